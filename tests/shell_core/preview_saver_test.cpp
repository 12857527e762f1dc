/*
 * Checks PreviewGeometry on fixed cases and the PreviewSaver's lifetime through a
 * FakePreviewWindow. The fake window records show, end and hide in a trace shared with FakeHost.
 * ShownPreview builds, creates and shows a preview for a given host handle. With a handle, the
 * preview takes its bounds from the host's client size and asks the host to watch that window.
 * With 0 it does neither.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/core/preview_saver.h"
#include "shell_core/fake_host.h"

namespace shell_core_test {
namespace {

using shell::PreviewBounds;
using shell::PreviewWindow;

// In each case left and top are minus the frame, and the size is the host's plus the frame plus
// 10: frame 8×27 on a 152×112 host gives -8, -27, 170 and 149.
TEST(PreviewGeometryTest, TheClientAreaCoversTheHostAndReachesOverItsRightAndBottomEdges) {
    struct Case {
        int frameWidth, frameHeight, hostWidth, hostHeight;
        PreviewBounds expected;
    } cases[] = {
        {0, 0, 152, 112, {0, 0, 162, 122}},  // a child window has no frame
        {8, 27, 152, 112, {-8, -27, 170, 149}},
        {0, 0, 0, 0, {0, 0, 10, 10}},  // a host that could not be measured
    };
    for (const Case& c : cases) {
        const PreviewBounds b =
            shell::PreviewGeometry(c.frameWidth, c.frameHeight, c.hostWidth, c.hostHeight);
        EXPECT_EQ(b.left, c.expected.left);
        EXPECT_EQ(b.top, c.expected.top);
        EXPECT_EQ(b.width, c.expected.width);
        EXPECT_EQ(b.height, c.expected.height);
    }
}

class FakePreviewWindow final : public PreviewWindow {
public:
    explicit FakePreviewWindow(std::vector<std::string>& trace) : m_trace(trace) {}
    Size FrameExtent() const override { return {0, 0}; }
    // Answers the same size for any handle, so the preview's bounds follow `host`.
    std::optional<Size> HostClientSize(std::uint32_t) const override { return host; }
    void SetBounds(const PreviewBounds& b) override { bounds = b; }
    shell::SlideshowRunner* Slideshow() override { return nullptr; }
    void StartSlideshow() override { m_trace.push_back("show"); }
    void EndSlideshow() override { m_trace.push_back("end show"); }
    void HideWindow() override { m_trace.push_back("hide"); }

    // The default matches the first geometry case, so a frameless preview of it gets 162×122.
    std::optional<Size> host = Size{152, 112};
    std::optional<PreviewBounds> bounds;

private:
    std::vector<std::string>& m_trace;
};

// A preview of host window `hostWindow` (0: none), created and shown.
struct ShownPreview {
    // FormCreate runs before FormShow, as a toolkit would call them.
    explicit ShownPreview(std::uint32_t hostWindow) : preview(host, window, hostWindow) {
        preview.FormCreate();
        preview.FormShow();
    }
    // Declared before host and window, which keep references to it.
    std::vector<std::string> trace;
    FakeHost host{trace};
    FakePreviewWindow window{trace};
    shell::PreviewSaver preview;
};

TEST(PreviewSaverTest, WithAHostItCoversItAndEndsTheProgramWhenTheHostGoes) {
    // "watch 77" comes before "show": the host window is watched before the show starts.
    ShownPreview p(77);
    ASSERT_TRUE(p.window.bounds);
    EXPECT_EQ(p.window.bounds->width, 162);
    EXPECT_EQ(p.window.bounds->height, 122);
    ASSERT_TRUE(p.host.watchedGone);
    // Calls the callback the preview gave the fake host, as if host window 77 had gone.
    p.host.watchedGone();
    // The show stops before the window goes, and the window before the program ends.
    EXPECT_EQ(p.trace,
              (std::vector<std::string>{"watch 77", "show", "end show", "hide", "exit 0"}));
}

TEST(PreviewSaverTest, WithoutAHostItStaysAnOrdinaryWindowAndWatchesNothing) {
    ShownPreview p(0);
    EXPECT_FALSE(p.window.bounds);
    EXPECT_EQ(p.trace, (std::vector<std::string>{"show"}));
}

}  // namespace
}  // namespace shell_core_test
