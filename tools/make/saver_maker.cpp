/*
 * Checks the request, then walks the folder and splits the files found into pictures and tracks by
 * extension, leaving out the saver and its settings file. Each list is sorted and turned into list
 * keys by ListEntryFor, relative to the folder's absolute path. A new settings file then gets
 * fixed "Set" options and the two list sections, and its "Pictures" keys are read back to count
 * them. Only after that is the program copied or linked under the saver's name. The progress
 * callback hears "Looking" counts during the walk and "Writing" counts while the lists are
 * written. UseForXScreenSaver stands apart and points a per-user link at a saver that is already
 * made.
 */
#include "saver_maker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folder_walk.h"
#include "list_entry.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "settings/profile_file.h"
#include "settings/shared_routines.h"

namespace maker {
namespace {

// Matched against the lowercased text from the last dot on, so "Photo.JPG" is a picture and
// "a.tar.gz" is checked only as ".gz".
constexpr std::string_view kPictureExtensions[] = {".jpg", ".jpeg", ".gif", ".bmp", ".ico",
                                                   ".wmf", ".emf",  ".png", ".webp"};
constexpr std::string_view kMusicExtensions[] = {".mp3", ".wav", ".ogg", ".oga", ".flac",
                                                 ".mid", ".midi"};

// A name with no dot is never a match; a name such as ".png" matches because its last dot is its
// first character.
bool hasExtensionIn(const std::string& name, std::span<const std::string_view> extensions) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = platform::lowerAscii(std::string_view(name).substr(dot));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// Reads the whole program into memory, capped at 1 << 30 bytes, and treats any status other than
// Read as failure. The chmod to 0755 makes the copy executable whatever the source's mode was, and
// the copy counts only when all three steps succeed.
bool copyFile(const std::string& from, const std::string& to) {
    const platform::FileContents contents = platform::readWholeFile(from, std::int64_t(1) << 30);
    if (contents.status != platform::FileContents::Status::Read) return false;
    if (!platform::replaceFile(to, contents.bytes)) return false;
    return ::chmod(to.c_str(), 0755) == 0;
}

// The keys of a list section for the files `names` of `folder`; files that no entry can name,
// and those named in a form with a catch, go to the result with the reason.
std::vector<std::string> listEntries(const std::string& folder,
                                     const std::vector<std::string>& names, SaverResult& result) {
    // One set of given keys serves every name of this call, so ListEntryFor sees each key handed
    // out before; pictures and tracks each get their own set.
    std::unordered_set<std::string> taken;
    std::vector<std::string> keys;
    for (const std::string& name : names) {
        ListEntry entry = ListEntryFor(folder, name, taken);
        // A reason without a key leaves the file out, while a reason with a key only notes it and
        // the file is still listed. A file with neither a reason nor a key is silently dropped.
        if (!entry.reason.empty())
            (entry.key.empty() ? result.leftOut : result.notes).push_back({name, entry.reason});
        if (!entry.key.empty()) keys.push_back(std::move(entry.key));
    }
    return keys;
}

// Gives "1,2,...,150," with a trailing comma: all 150 styles from 1, and never style 0.
std::string allStyles() {
    std::string list;
    for (int style = 1; style <= 150; ++style) list += std::to_string(style) + ",";
    return list;
}

// The files of the folder (and its subfolders, unless the request says otherwise), telling
// the request's progress how many were found.
std::vector<std::string> findFiles(const std::string& folder, const SaverRequest& request) {
    // Stays an empty function when the request has no progress callback. The lambda holds the
    // request by reference, which is valid because WalkFolder runs inside this call.
    std::function<void(std::size_t)> seen;
    if (request.progress) {
        seen = [&request](std::size_t count) {
            request.progress({MakeProgress::Stage::Looking, count, 0});
        };
    }
    return WalkFolder(folder, request.subfolders, seen);
}

// The entries of the list sections, each enabled, in one pass telling the progress.
bool writeLists(settings::ProfileFile& file, const std::vector<std::string>& pictures,
                const std::vector<std::string>& tracks, const SaverRequest& request) {
    // The count runs across both sections, so progress goes once from 1 to total, pictures first.
    // With 3 pictures and 2 tracks it reports 1..5 of 5. The first failed write stops everything.
    const std::size_t total = pictures.size() + tracks.size();
    std::size_t done = 0;
    // The pairs hold pointers, so the brace list does not copy the key vectors.
    for (const auto& [section, keys] : {std::pair{"Pictures", &pictures}, {"Music", &tracks}}) {
        for (const std::string& key : *keys) {
            if (!file.writeString(section, key, "1")) return false;
            if (request.progress) request.progress({MakeProgress::Stage::Writing, ++done, total});
        }
    }
    return true;
}

}  // namespace

SaverResult MakeSaver(const SaverRequest& request) {
    SaverResult result;
    // The name is rejected before anything on disk is touched, because it becomes a path inside
    // the folder.
    if (request.name.empty() || request.name.find('/') != std::string::npos ||
        request.name == "." || request.name == "..") {
        result.error = "the saver's name must be a plain file name";
        return result;
    }
    if (!platform::folderExists(request.folder)) {
        result.error = "no such folder: " + request.folder;
        return result;
    }
    // "pics" becomes "pics/" and "pics/" stays as it is, so plain concatenation builds the paths.
    const std::string folder =
        request.folder.back() == '/' ? request.folder : request.folder + "/";
    result.saverPath = folder + request.name;
    // The name the saver will read its settings under.
    result.settingsPath = folder + settings::SaverNameOf(result.saverPath) + ".002";
    // lstat counts a dangling symlink as an existing saver. saverExists is kept because the old
    // saver is removed only just before the new one is made.
    struct stat existing {};
    const bool saverExists = ::lstat(result.saverPath.c_str(), &existing) == 0;
    // When the saver exists, the settings path is not checked at all. Either one blocks the make
    // unless replace is set.
    if (!request.replace && (saverExists || ::lstat(result.settingsPath.c_str(), &existing) == 0)) {
        result.error = "a saver named \"" + request.name + "\" is there already (--force replaces it)";
        return result;
    }
    // The program is checked after the clash checks, so a name clash is reported first.
    if (!platform::fileExists(request.program)) {
        result.error = "the saver program is not there: " + request.program;
        return result;
    }

    std::vector<std::string> pictureNames, trackNames;
    for (const std::string& name : findFiles(folder, request)) {
        // Names are relative to the folder, so only a top-level file can match the saver's name;
        // neither file is listed or counted as skipped.
        if (name == request.name || folder + name == result.settingsPath) continue;
        if (hasExtensionIn(name, kPictureExtensions)) {
            pictureNames.push_back(name);
        } else if (hasExtensionIn(name, kMusicExtensions)) {
            trackNames.push_back(name);
        } else {
            // Counts every other file, whatever its kind.
            ++result.skipped;
        }
    }
    // Compares without case first, then by bytes on a tie, so "A.jpg" and "a.jpg" always fall in
    // the same order (uppercase first).
    const auto byName = [](const std::string& a, const std::string& b) {
        const int folded = platform::compareNoCase(a, b);
        return folded != 0 ? folded < 0 : a < b;
    };
    std::sort(pictureNames.begin(), pictureNames.end(), byName);
    std::sort(trackNames.begin(), trackNames.end(), byName);
    std::error_code error;
    std::string fullFolder = std::filesystem::absolute(folder, error).lexically_normal().string();
    // Makes sure the prefix ends in '/' before ListEntryFor builds keys relative to it.
    if (fullFolder.empty() || fullFolder.back() != '/') fullFolder += '/';
    const std::vector<std::string> pictures = listEntries(fullFolder, pictureNames, result);
    const std::vector<std::string> tracks = listEntries(fullFolder, trackNames, result);
    // Counts track keys after the left-out files are dropped; the picture count comes later from
    // the file read back.
    result.tracks = tracks.size();

    // A fresh settings file: nothing of an earlier one is kept.
    if (saverExists || platform::fileExists(result.settingsPath)) {
        ::unlink(result.settingsPath.c_str());
    }
    settings::ProfileFile file(result.settingsPath);
    bool ok = true;
    // Once a write fails, ok stays false and the && skips every later write, so one check after
    // all the writes covers them.
    const auto set = [&](std::string_view section, std::string_view key, std::string_view value) {
        ok = ok && file.writeString(section, key, value);
    };
    set("Set", "ScrName", request.name);
    set("Set", "useeffects", allStyles());
    set("Set", "ImageSize", "0");
    set("Set", "RandomImage", "1");
    set("Set", "ImageInterval", "8");
    set("Set", "BackgroundColor", "0");
    set("Set", "EffectSpeed2", "3");
    set("Set", "PlayMusic", tracks.empty() ? "0" : "1");
    set("Set", "RandomMusic", "1");
    set("Set", "LoopMusic", "1");
    set("Set", "MouseMove", "1");
    set("Set", "MousePress", "1");
    set("Set", "KeyboardPress", "1");
    set("Set", "ShowCursor", "0");
    set("Set", "OnlyEscKeyExit", "0");
    set("Set", "Back_Mode_UseColor", "1");
    set("Caption", "Position", "0");
    // The list writes run only when every "Set" write succeeded.
    ok = ok && writeLists(file, pictures, tracks, request);
    // On failure the program is not made, and the settings file may be left as far as it got.
    if (!ok || !file.flush()) {
        result.error = "cannot write " + result.settingsPath;
        return result;
    }
    // What the saver will read back, not what was meant to be written.
    const std::vector<std::string> written =
        settings::ProfileFile(result.settingsPath).readSectionKeys("Pictures");
    result.pictures = written.size();
    result.windowsPictures = settings::ProfileFile::WindowsKeyListCount(written);

    // symlink fails when the path exists, so an old saver is removed first.
    if (saverExists) ::unlink(result.saverPath.c_str());
    // A link stores request.program exactly as given, so a relative path resolves against the
    // saver's folder, not the caller's working directory.
    const bool made = request.copyProgram
                          ? copyFile(request.program, result.saverPath)
                          : ::symlink(request.program.c_str(), result.saverPath.c_str()) == 0;
    // The counts and the settings file stay in the result even when making the program fails.
    if (!made) result.error = "cannot make " + result.saverPath;
    return result;
}

// A non-empty XDG_CONFIG_HOME wins; otherwise HOME/.config is used. With both unset or empty, or
// when the path cannot be made absolute, the result is empty. Each filesystem call resets error,
// so only create_symlink's outcome decides the return value, and any old link is removed first.
std::string UseForXScreenSaver(const std::string& saverPath) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(saverPath, error);
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (error || ((!configHome || !*configHome) && (!home || !*home))) return {};
    const std::filesystem::path folder =
        (configHome && *configHome ? std::filesystem::path(configHome)
                                   : std::filesystem::path(home) / ".config") /
        "imagesaver";
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path link = folder / "saver";
    std::filesystem::remove(link, error);
    std::filesystem::create_symlink(target, link, error);
    return error ? std::string() : link.string();
}

}  // namespace maker
