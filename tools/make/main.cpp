// imagesaver-make NAME FOLDER: makes a saver named NAME of the pictures (and music) in FOLDER:
// the link FOLDER/NAME to the saver program and its settings file FOLDER/NAME.002 beside it.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/terminal_progress.h"
#include "platform/file_system.h"
#include "saver_maker.h"

namespace {

// The usage text goes to stderr with exit code 2 for bad arguments, and to stdout with exit code 0
// for --help.
int usage(std::FILE* to = stderr, int exitCode = 2) {
    std::fprintf(to,
                 "usage: imagesaver-make [--copy] [--force] [--top-only] [--xscreensaver] [--] "
                 "NAME FOLDER\n"
                 "  Makes the saver NAME of the pictures and music in FOLDER and its subfolders\n"
                 "  (hidden ones left out; --top-only takes FOLDER's own files only): FOLDER/NAME\n"
                 "  (a link to the saver program, or a copy with --copy) and its settings file\n"
                 "  FOLDER/NAME.002. --force replaces a saver of that name. --xscreensaver makes\n"
                 "  it the saver that XScreenSaver's \"Image Saver\" runs. -- ends the options,\n"
                 "  for a NAME or FOLDER that starts with '-'.\n");
    return exitCode;
}

// A file name on one line: control characters shown as C escapes.
std::string printable(const std::string& name) {
    // Only line feed, carriage return and tab are escaped; every other byte is copied as it is.
    std::string shown;
    for (char c : name) {
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            shown += c;
        }
    }
    return shown;
}

// The saver program: beside this tool.
std::string saverProgram() {
    std::string self(4096, '\0');
    // readlink does not end the text with a NUL, so the buffer is cut to the n bytes it returned.
    // If the call fails, the bare name "imagesaver" is returned.
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0) return "imagesaver";
    self.resize(std::size_t(n));
    // rfind('/') + 1 keeps the directory together with its trailing slash.
    return self.substr(0, self.rfind('/') + 1) + "imagesaver";
}

}  // namespace

int main(int argc, char** argv) {
    maker::SaverRequest request;
    std::vector<std::string> names;
    bool forXScreenSaver = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        // After "--", every argument is a name, even if it starts with '-'.
        if (!options) {
            names.emplace_back(argv[i]);
        } else if (std::strcmp(argv[i], "--") == 0) {
            options = false;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return usage(stdout, 0);
        } else if (std::strcmp(argv[i], "--copy") == 0) {
            request.copyProgram = true;
        } else if (std::strcmp(argv[i], "--force") == 0) {
            request.replace = true;
        } else if (std::strcmp(argv[i], "--top-only") == 0) {
            request.subfolders = false;
        } else if (std::strcmp(argv[i], "--xscreensaver") == 0) {
            forXScreenSaver = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else {
            names.emplace_back(argv[i]);
        }
    }
    // Exactly two names are needed: NAME, then FOLDER.
    if (names.size() != 2) return usage();
    request.name = names[0];
    request.folder = names[1];
    request.program = saverProgram();

    tools::TerminalProgress progress;
    // The callback is called for each step of MakeSaver, but it redraws only when the progress
    // display is due. The Looking stage has no total, so only its running count is shown.
    request.progress = [&progress](const maker::MakeProgress& step) {
        if (!progress.due()) return;
        progress.show(step.stage == maker::MakeProgress::Stage::Looking
                          ? "Looking through the folders: " + tools::groupedCount(step.done) +
                                " files"
                          : "Writing the settings file: " + tools::groupedCount(step.done) +
                                " of " + tools::groupedCount(step.total) + " entries");
    };
    const maker::SaverResult result = maker::MakeSaver(request);
    // The progress line is cleared before any error or result is printed, so the two never share a
    // line.
    progress.clear();
    if (!result.error.empty()) {
        std::fprintf(stderr, "imagesaver-make: %s\n", result.error.c_str());
        return 1;
    }
    // The XScreenSaver link is made only after the saver itself was made, and a failure there
    // still exits with 1.
    if (forXScreenSaver) {
        const std::string link = maker::UseForXScreenSaver(result.saverPath);
        if (link.empty()) {
            std::fprintf(stderr, "imagesaver-make: cannot make the saver XScreenSaver's\n");
            return 1;
        }
        std::printf("XScreenSaver's \"Image Saver\" now runs it (%s).\n", link.c_str());
    }
    std::printf("Made the saver \"%s\": %zu pictures, %zu tracks", request.name.c_str(),
                result.pictures, result.tracks);
    if (result.skipped > 0) std::printf(" (%zu other files left out)", result.skipped);
    std::printf(".\n");
    // This note appears only when the Windows key-list limit would hide some pictures.
    if (result.windowsPictures < result.pictures) {
        std::printf("  (The Windows version of the saver would show only the first %zu pictures:\n"
                    "  its settings functions list at most 16,384 bytes of a section's names.)\n",
                    result.windowsPictures);
    }
    std::printf("  program:       %s\n  settings file: %s\n", result.saverPath.c_str(),
                result.settingsPath.c_str());
    if (!result.leftOut.empty()) {
        std::printf("Left out %zu %s that no settings file can list:\n", result.leftOut.size(),
                    result.leftOut.size() == 1 ? "file" : "files");
        // File names are passed through printable, so a name holding a line break stays on one
        // output line.
        for (const maker::FileNote& file : result.leftOut)
            std::printf("  \"%s\": %s\n", printable(file.name).c_str(), file.reason.c_str());
    }
    for (const maker::FileNote& file : result.notes)
        std::printf("Note: \"%s\" is %s.\n", printable(file.name).c_str(), file.reason.c_str());
    std::printf("Run it full screen:  \"%s\" /s\nChange its settings: \"%s\" /c\n"
                "Check it:            imagesaver-doctor \"%s\"\n",
                result.saverPath.c_str(), result.saverPath.c_str(), result.saverPath.c_str());
    // A saver made with no pictures is still written, but the exit code is 1.
    return result.pictures > 0 ? 0 : 1;
}
