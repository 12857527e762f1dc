#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace maker {

// How far a long make has come: files found so far while looking through the folders, then
// list entries written of all.
struct MakeProgress {
    enum class Stage { Looking, Writing };
    Stage stage = Stage::Looking;
    std::size_t done = 0;
    std::size_t total = 0;  // while writing
};

struct SaverRequest {
    std::string name;     // the saver's name: the program's file name in the folder
    std::string folder;   // holds the pictures and music, and receives the saver
    std::string program;  // the saver program the saver runs
    bool copyProgram = false;  // a copy of the program instead of a link to it
    bool replace = false;      // replace a saver of the same name
    bool subfolders = true;    // take the pictures and music of subfolders too
    std::function<void(const MakeProgress&)> progress;  // hears how far the work has come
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
    std::size_t pictures = 0;         // picture entries the written file holds
    std::size_t windowsPictures = 0;  // of them, those Windows' key-list limit would show
    std::size_t tracks = 0;
    std::size_t skipped = 0;        // files that are neither pictures nor music
    std::vector<FileNote> leftOut;  // pictures and tracks that no list entry can name
    std::vector<FileNote> notes;    // listed in a form with a catch (see ListEntryFor)
};

// Makes the saver: the program under the saver's name and its settings file beside it, with
// every picture (JPEG, GIF, BMP, icons, metafiles, PNG, WebP) and every track (MP3, WAV, Ogg,
// FLAC, MIDI) of the folder and its subfolders, by path relative to the folder and in path
// order (each in a form the saver's entry rules bring back to it, see ListEntryFor), shown
// shuffled with every transition,
// the music shuffled and looped, ending on any key, click or mouse move.
SaverResult MakeSaver(const SaverRequest& request);

// Points the link $XDG_CONFIG_HOME/imagesaver/saver (~/.config/...), which the XScreenSaver
// hack runs, at `saverPath` (made absolute). Returns the link, or empty on failure.
std::string UseForXScreenSaver(const std::string& saverPath);

}  // namespace maker
