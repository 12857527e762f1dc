#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace maker {

struct SaverRequest {
    std::string name;     // the saver's name: the program's file name in the folder
    std::string folder;   // holds the pictures and music, and receives the saver
    std::string program;  // the saver program the saver runs
    bool copyProgram = false;  // a copy of the program instead of a link to it
    bool replace = false;      // replace a saver of the same name
};

// A picture or track of the folder, and what holds for it.
struct FileNote {
    std::string name;
    std::string reason;
};

struct SaverResult {
    std::string error;  // empty on success
    std::string saverPath;
    std::string settingsPath;  // named after the saver as the saver reads it (less ".scr")
    std::size_t pictures = 0;
    std::size_t tracks = 0;
    std::size_t skipped = 0;        // files that are neither pictures nor music
    std::vector<FileNote> leftOut;  // pictures and tracks that no list entry can name
    std::vector<FileNote> notes;    // listed in a form with a catch (see ListEntryFor)
};

// Makes the saver: the program under the saver's name and its settings file beside it, with
// every picture (JPEG, GIF, BMP, icons, metafiles, PNG, WebP) and every track (MP3, WAV, Ogg,
// FLAC, MIDI) of the folder, by name and in name order (each in a form the saver's entry rules
// bring back to it, see ListEntryFor), shown shuffled with every transition,
// the music shuffled and looped, ending on any key, click or mouse move.
SaverResult MakeSaver(const SaverRequest& request);

// Points the link $XDG_CONFIG_HOME/imagesaver/saver (~/.config/...), which the XScreenSaver
// hack runs, at `saverPath` (made absolute). Returns the link, or empty on failure.
std::string UseForXScreenSaver(const std::string& saverPath);

}  // namespace maker
