// The preview window without a host (an ordinary window); embedding runs as a process under
// Xvfb in saver_process_test.
#include "shell/preview_form.h"
#include "shell/run_vantuscreen.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

using settings::SaverSetting;

TEST_F(ShowTest, PreviewWithoutHostIsAnOrdinaryWindowShowingThePreviewShow) {
    SaverSetting.Position = 3;
    SaverSetting.Pictures = {writePicture("a.png", 0x00ff00)};
    shell::TPreviewForm form(0);
    EXPECT_FALSE(form.embedded());
    EXPECT_EQ(form.windowTitle(), "PreviewForm");
    EXPECT_EQ(form.geometry(), QRect(235, 129, 517, 392));
    EXPECT_EQ(form.runner(), nullptr);  // the show starts when the window shows
    form.show();
    ASSERT_NE(form.runner(), nullptr);
    EXPECT_TRUE(form.runner()->PreviewMode());
    EXPECT_EQ(form.runner()->DisplayWidget()->size(), form.size());
    ASSERT_TRUE(spinUntil([&] {
        return form.runner()->Display().Picture().hasGraphic() && !form.runner()->Display().Busy();
    }));
    EXPECT_EQ(form.runner()->Display().CaptionText(), "");
}

}  // namespace
}  // namespace shell_test
