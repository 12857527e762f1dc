#pragma once

#include <cstddef>
#include <string>

namespace maker {

struct SaverRequest {
    std::string name;     // the saver's name: the program's file name in the folder
    std::string folder;   // holds the pictures and music, and receives the saver
    std::string program;  // the saver program the saver runs
    bool copyProgram = false;  // a copy of the program instead of a link to it
    bool replace = false;      // replace a saver of the same name
};

struct SaverResult {
    std::string error;  // empty on success
    std::string saverPath;
    std::string settingsPath;
    std::size_t pictures = 0;
    std::size_t tracks = 0;
    std::size_t skipped = 0;  // files of other kinds, and names no settings file can hold
};

// Makes the saver: the program under the saver's name and its settings file beside it, with
// every picture (JPEG, GIF, BMP, icons, metafiles, PNG, WebP) and every track (MP3, WAV, Ogg,
// FLAC, MIDI) of the folder, by name and in name order, shown shuffled with every transition,
// the music shuffled and looped, ending on any key, click or mouse move.
SaverResult MakeSaver(const SaverRequest& request);

// Points the link $XDG_CONFIG_HOME/imagesaver/saver (~/.config/...), which the XScreenSaver
// hack runs, at `saverPath` (made absolute). Returns the link, or empty on failure.
std::string UseForXScreenSaver(const std::string& saverPath);

}  // namespace maker
