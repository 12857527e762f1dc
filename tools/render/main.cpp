// imagesaver-render: frames of a transition between two pictures, as the saver composes them.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "effects/effect_table.h"
#include "image_io.h"
#include "render_options.h"
#include "transition/frame_renderer.h"

namespace {

// Every error goes to stderr with the tool's prefix and ends the run with status 2.
int fail(const std::string& message) {
    std::fprintf(stderr, "imagesaver-render: %s\n", message.c_str());
    return 2;
}

// Style 0 is labelled "cut" without a table lookup; other styles take their name from the effect
// table, as in "0 cut".
QString styleLabel(int style) {
    const char* name = style == 0 ? "cut" : effects::EffectEntry(style).Name;
    return QString("%1 %2").arg(style).arg(QString::fromLatin1(name));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = render::parseRenderOptions(args, error);
    if (!options) return fail(error);
    if (options->help) {
        std::printf("%s\n", render::kRenderUsage);
        return 0;
    }

    // Labels on contact sheets need fonts, which need a GUI application; no screen is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own remarks (a missing runtime folder and the like) are not the tool's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Made after QT_QPA_PLATFORM is set and before any picture is read, because the loader decodes
    // through Qt.
    QGuiApplication app(argc, argv);

    const auto oldPicture = render::loadPicture(options->oldPath);
    if (!oldPicture) return fail("cannot read picture " + options->oldPath);
    const auto newPicture = render::loadPicture(options->newPath);
    if (!newPicture) return fail("cannot read picture " + options->newPath);

    // One frame per style, from 0 to kLastStyle, all at the single progress value and seed, so the
    // cells can be compared side by side; each style gets a fresh renderer.
    if (options->allStyles) {
        render::ContactSheet sheet;
        for (int style = 0; style <= effects::kLastStyle; ++style) {
            transition::FrameRenderer renderer(*oldPicture, *newPicture, style, options->step);
            renderer.begin(options->progress[0], options->seed);
            sheet.add(renderer.frameAt(options->progress[0]), styleLabel(style));
        }
        if (!render::savePng(sheet.image(), options->sheet)) {
            return fail("cannot write " + options->sheet);
        }
        return 0;
    }

    transition::FrameRenderer renderer(*oldPicture, *newPicture, options->style, options->step);
    if (!options->sheet.empty()) {
        // The whole run: the frame at 0, then every step up to 100.
        std::vector<int> run{0};
        // A step of 30 gives 0, 30, 60, 90, 100, and a step of 25 gives 0, 25, 50, 75, 100 with no
        // repeated 100. A step of 100 gives just 0 and 100.
        for (int p = options->step; p < 100; p += options->step) run.push_back(p);
        run.push_back(100);
        render::ContactSheet sheet;
        renderer.begin(0, options->seed);
        for (int p : run) sheet.add(renderer.frameAt(p), QString("%1%").arg(p));
        if (!render::savePng(sheet.image(), options->sheet)) {
            return fail("cannot write " + options->sheet);
        }
        return 0;
    }

    // Begins at the first value listed, then renders the frames in the order given, each to its
    // own file.
    renderer.begin(options->progress.front(), options->seed);
    for (int p : options->progress) {
        const std::string file = render::frameFileName(options->out, p);
        if (!render::savePng(render::toImage(renderer.frameAt(p)), file)) {
            return fail("cannot write " + file);
        }
    }
    return 0;
}
