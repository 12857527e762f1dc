/*
 * Loads the saver's settings the way the saver does and writes a plain-words report of them,
 * section by section, to one stream. WriteSaverReport runs settings::LoadAllSettings first, which
 * fills the global SaverSetting and hands every list entry's outcome to a callback that groups
 * them by section name. The report functions then run in a fixed order: folders, changed keys,
 * Windows limits, pictures, splash and background, captions, music and the other lists. They read
 * SaverSetting and settings::SettingsFile as that load left them, so none of them may run before
 * it. Only the picture pass counts anything, and its count of showable pictures decides both the
 * closing verdict and the exit code.
 */
#include "saver_report.h"

#include <QFontInfo>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../common/terminal_progress.h"
#include "picture/qt/qt_picture_decoder.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/qt/qt_fonts.h"
#include "settings/folders.h"
#include "platform/code_pages.h"
#include "settings/profile_file.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "settings/setting_keys.h"
#include "settings/settings_file.h"
#include "transition/picture_loading.h"
#include "transition/vantuscreen.h"

namespace doctor {
namespace {

using settings::MediaEntryReport;
using settings::SaverSetting;

using ListReports = std::map<std::string, std::vector<MediaEntryReport>, std::less<>>;

// A key's value in its stored form, as SaveSettings would write it.
std::string storedForm(const settings::SettingKey& key, const settings::TSaverSetting& record) {
    // A scratch profile takes the key through WriteSettingKey and gives it back with readString,
    // so two records can be compared as the text the settings file would hold rather than field by
    // field.
    settings::ProfileFile scratch{std::string()};
    settings::WriteSettingKey(scratch, key, record);
    return scratch.readString(key.section, key.name, "");
}

void reportFolders(std::ostream& out) {
    // The program path is printed as it was given, not resolved, because a saver made as a link is
    // known by the link's own name.
    const std::string& program = platform::processEnvironment().programPath;
    out << "Saver \"" << settings::SaverName << "\"\n";
    out << "  program:       " << program
        << "\n                 (the path it was started under: a link keeps its own name)\n";
    out << "  settings file: " << settings::SettingsFileName << "\n                 ";
    // The file's presence comes from the file system, while its state comes from the loaded
    // profile; a null SettingsFile counts as Missing.
    const platform::FileStamp stamp = platform::fileStamp(settings::SettingsFileName);
    using FileState = settings::ProfileFile::FileState;
    const FileState state =
        settings::SettingsFile ? settings::SettingsFile->fileState() : FileState::Missing;
    // The branches are ordered from worst to mildest: a missing file first, then one too large or
    // unreadable, then one read but without a [Set] section, and only then the normal case.
    if (!stamp.exists) {
        out << "missing: every setting takes its default and every list is empty\n";
    } else if (state == FileState::TooLarge) {
        out << settings::TooLargeWords(settings::SettingsFile->fileSize())
            << ": every setting takes its default, every list is empty, and the dialog's OK\n"
               "                 leaves the file as it is\n";
    } else if (state == FileState::Unreadable) {
        out << "cannot be read (no permission, or not a regular file): every setting takes its\n"
               "                 default, every list is empty, and the dialog's OK leaves it as "
               "it is\n";
    } else if (!settings::SettingsFile || (settings::SettingsFile->readSectionKeys("Set").empty() &&
                                               !settings::SettingsFile->valueExists("Set", ""))) {
        // With no [Set] section, any [Pictures] or [Caption] keys are taken as a sign that the
        // file is a saver's settings file after all, which chooses the milder of the two messages.
        const bool anySection = settings::SettingsFile &&
                                (!settings::SettingsFile->readSectionKeys("Pictures").empty() ||
                                 !settings::SettingsFile->readSectionKeys("Caption").empty());
        out << (anySection ? "read; it has no [Set] section, so those settings take their defaults\n"
                           : "holds no section of a saver's settings (is it a settings file at "
                             "all?): every setting takes its default\n");
    } else {
        out << "read (the program's name + \".002\", beside the program)\n";
    }
    // The code page is reported only when a file exists and a profile was loaded, since
    // ChooseCodePage needs that profile.
    if (stamp.exists && settings::SettingsFile) {
        const settings::CodePageChoice codePage = settings::ChooseCodePage(*settings::SettingsFile);
        out << "  code page:     " << platform::codePageTitle(codePage.codePage)
            << "\n                 " << codePage.rule
            << "\n                 (its titles, captions and entries are read in it; "
               "[Set] CodePage=NUMBER sets another)\n";
    }
    const settings::DataFolderChoice data = settings::ChooseDataFolder();
    out << "  data folder:   " << data.folder
        << (platform::folderExists(data.folder) ? "" : " (does not exist)") << "\n                 "
        << data.rule << "\n\n";
}

void reportChangedKeys(std::ostream& out) {
    // `defaults` starts as a default-built record, and each key is then read into it from the
    // scratch profile `empty`, so it holds the value ReadSettingKey yields for a key the file
    // lacks.
    settings::TSaverSetting defaults;
    const settings::ProfileFile empty{std::string()};
    std::vector<std::string> lines;
    for (const settings::SettingKey& key : settings::SettingKeys()) {
        settings::ReadSettingKey(empty, key, settings::DataFolder, defaults);
        const std::string value = storedForm(key, SaverSetting);
        const std::string standard = storedForm(key, defaults);
        // Only keys whose stored text differs are listed. The loaded value is converted to UTF-8
        // for printing, and an empty default is shown as the word "empty".
        if (value != standard) {
            lines.push_back("  [" + std::string(key.section) + "] " + std::string(key.name) +
                            " = " + settings::SaverTextToUtf8(value) + "   (default: " +
                            (standard.empty() ? "empty" : standard) + ")");
        }
    }
    // The lines are gathered first so that their count can head the list.
    out << "Settings that differ from their defaults: " << lines.size() << "\n";
    for (const std::string& line : lines) out << line << "\n";
    out << "\n";
}

const char* outcomeWords(MediaEntryReport::Outcome outcome) {
    // Taken and Repaired both read "found"; reportEntries adds the repaired path after it, which
    // tells them apart.
    switch (outcome) {
        case MediaEntryReport::Outcome::Taken: return "found";
        case MediaEntryReport::Outcome::Repaired: return "found";
        case MediaEntryReport::Outcome::Expanded: return "a folder";
        case MediaEntryReport::Outcome::Disabled: return "disabled";
        case MediaEntryReport::Outcome::Dropped: return "dropped";
    }
    return "";
}

void reportEntries(std::ostream& out, const std::vector<MediaEntryReport>& reports) {
    for (const MediaEntryReport& r : reports) {
        out << "  " << settings::SaverTextToUtf8(r.key) << ": " << outcomeWords(r.outcome);
        switch (r.outcome) {
            case MediaEntryReport::Outcome::Repaired: out << " as " << r.resolved; break;
            case MediaEntryReport::Outcome::Expanded:
                // For a folder entry, the folder it resolved to is printed, then the number of
                // entries it was expanded into, then each added entry on its own indented line.
                out << " (" << r.resolved << "), expanded into " << r.added.size()
                    << (r.added.size() == 1 ? " entry" : " entries");
                for (const std::string& added : r.added) out << "\n      " << added;
                break;
            case MediaEntryReport::Outcome::Dropped: out << ": " << r.reason; break;
            case MediaEntryReport::Outcome::Disabled:
                out << " (its value in the file is 0)";
                break;
            case MediaEntryReport::Outcome::Taken: break;
        }
        out << "\n";
    }
}

// Where the file goes beyond what Windows' profile functions read: the list entries past the
// key-list limit, which a Windows saver never sees, and values it would cut.
void reportWindowsLimits(std::ostream& out) {
    // Without a loaded profile there is nothing to measure, and nothing at all is printed.
    if (!settings::SettingsFile) return;
    const settings::ProfileFile& file = *settings::SettingsFile;
    std::vector<std::string> lines;
    for (const char* section : {"Pictures", "Music", "Flash", "Video", "Web"}) {
        const std::vector<std::string> keys = file.readSectionKeys(section);
        // WindowsKeyListCount gives how many of the keys fit in the Windows key list. When it is
        // less than the count of keys, keys[seen] exists and is the first key that would not be
        // seen.
        const std::size_t seen = settings::ProfileFile::WindowsKeyListCount(keys);
        if (seen == keys.size()) continue;
        lines.push_back("  [" + std::string(section) + "]: only the first " +
                        tools::groupedCount(seen) + " of " + tools::groupedCount(keys.size()) +
                        " entries; the " + tools::groupedCount(keys.size() - seen) +
                        " from \"" + keys[seen] + "\" to \"" + keys.back() +
                        "\" would not be seen (its key list holds 16,384 bytes of names)");
    }
    for (const char* section : {"Set", "Caption", "captions", "effects"}) {
        for (const auto& [key, value] : file.readSectionValues(section)) {
            // Values no longer than kWindowsMaxValueLength are passed over; longer ones are listed
            // with their full length.
            if (value.size() <= settings::ProfileFile::kWindowsMaxValueLength) continue;
            lines.push_back("  [" + std::string(section) + "] " + key + ": only the first 2,047 of " +
                            tools::groupedCount(value.size()) + " characters of its value");
        }
    }
    // The heading is written only when at least one section or value would lose something.
    if (lines.empty()) return;
    out << "On Windows, whose settings functions read less, this file would lose:\n";
    for (const std::string& line : lines) out << line << "\n";
    out << "  (this saver reads all of it)\n\n";
}

// Decodes every picture of the list as the saver would; returns how many decode.
int reportPictures(std::ostream& out, const ListReports& lists) {
    const auto it = lists.find("Pictures");
    // The count from the file covers every entry as written, dropped and disabled ones included,
    // while SaverSetting.Pictures below is the resolved list the show uses.
    out << "Pictures: " << (it == lists.end() ? 0 : it->second.size()) << " entries in the file\n";
    if (it != lists.end()) reportEntries(out, it->second);

    // The decoder and a TVantuscreen set up with the saver's background colour are used so that
    // LoadPictureFile decodes each picture the way the show would.
    picture::QtPictureDecoder decoder;
    transition::TVantuscreen control;
    control.setPictureDecoder(&decoder);
    control.setColor(raster::ColorRef(SaverSetting.BackgroundColor));
    int showable = 0;
    out << "  The list the show goes through: " << SaverSetting.Pictures.size() << "\n";
    // Decoding takes a while for a large list: the lines wait while progress is shown.
    std::ostringstream decoded;
    tools::TerminalProgress progress;
    std::size_t done = 0;
    for (const std::string& file : SaverSetting.Pictures) {
        // `done` is read before it is incremented, so the progress line counts the pictures
        // already finished.
        if (progress.due()) {
            progress.show("Decoding the pictures: " + tools::groupedCount(done) + " of " +
                          tools::groupedCount(SaverSetting.Pictures.size()));
        }
        ++done;
        decoded << "    " << file << ": ";
        // Entries that are not local files are passed over and are not counted as showable.
        if (!platform::fileExists(file)) {
            decoded << "not a file here (a web address?), passed over\n";
            continue;
        }
        // Scrambled pictures are counted as showable without being decoded here.
        if (SaverSetting.ImageEncrypt) {
            decoded << "stored scrambled (\"ImageEncrypt\"); decoded when shown\n";
            ++showable;
            continue;
        }
        // Any std::exception thrown while loading marks that picture as not showable, and the loop
        // goes on with the next one.
        try {
            transition::TPicture picture;
            transition::LoadPictureFile(control, picture, file);
            decoded << "decodes, " << picture.width() << "x" << picture.height() << "\n";
            ++showable;
        } catch (const std::exception& e) {
            decoded << "cannot be shown: " << e.what() << "\n";
        }
    }
    // The progress line is cleared before the buffered lines are written, so the two never mix on
    // the terminal.
    progress.clear();
    out << decoded.str() << "\n";
    return showable;
}

void reportCaptions(std::ostream& out) {
    out << "Captions: ";
    // Captions are off if ForceHide is set or Position is 0, and in that case no font is looked
    // up.
    if (SaverSetting.ForceHide || SaverSetting.Position == 0) {
        out << "off\n\n";
        return;
    }
    platform::FontSpec spec;
    spec.family = SaverSetting.FontName;
    spec.sizePoints = SaverSetting.FontSize;
    spec.bold = SaverSetting.FontBold;
    spec.italic = SaverSetting.FontItalic;
    // The Windows fonts are registered before the QFont is built, so they take part in matching.
    // QFontInfo then reports the face and pixel size actually matched, which may differ from the
    // family asked for.
    platform::registerWindowsFonts();
    const QFontInfo info(platform::qtFont(spec));
    out << "\"" << SaverSetting.FontName << "\" " << SaverSetting.FontSize
        << " points is drawn with the installed face \"" << info.family().toStdString() << "\", "
        << info.pixelSize() << " pixels high\n\n";
}

// What an audio file's first bytes say it is; empty when they match no format played. Only
// regular files are opened.
std::string audioKind(const std::string& file) {
    if (!platform::fileExists(file)) return {};
    // At most 16 bytes are read, and the buffer is cut to the count actually read, so a short file
    // is compared only on the bytes it has.
    std::string b(16, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(b.data(), std::streamsize(b.size()));
    b.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    // MP3 is recognised either by an ID3 tag or by an MPEG frame sync: a first byte of 0xFF and
    // the top three bits of the second byte set.
    if (b.rfind("ID3", 0) == 0 ||
        (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xff &&
         (static_cast<unsigned char>(b[1]) & 0xe0) == 0xe0)) {
        return "MPEG audio (MP3)";
    }
    // WAV needs "RIFF" at offset 0 and "WAVE" at offset 8.
    if (b.rfind("RIFF", 0) == 0 && b.compare(8, 4, "WAVE") == 0) return "WAV";
    if (b.rfind("OggS", 0) == 0) return "Ogg";
    if (b.rfind("fLaC", 0) == 0) return "FLAC";
    if (b.rfind("MThd", 0) == 0) return "MIDI";
    return {};
}

bool hasExtension(const std::string& file, const char* extension) {
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) return false;
    // Only the text from the last '.' on is taken and lower-cased, so "A.MP3" matches ".mp3". The
    // extension passed in must be lower case and include its dot.
    std::string ext = file.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == extension;
}

void reportMusic(std::ostream& out, const ListReports& lists) {
    const auto it = lists.find("Music");
    out << "Music: " << (SaverSetting.PlayMusic ? "on" : "off (\"PlayMusic\" is not set)") << ", "
        << (it == lists.end() ? 0 : it->second.size()) << " entries in the file\n";
    if (it != lists.end()) reportEntries(out, it->second);
    for (const std::string& file : SaverSetting.Music) {
        // MP3 files go to the MPEG player unless MediaPlayerMp3 is set; every other file goes to
        // the media player.
        const bool mp3 = hasExtension(file, ".mp3");
        out << "    " << file << ": "
            << (mp3 && !SaverSetting.MediaPlayerMp3 ? "the MPEG player (the decoder library)"
                                                    : "the media player (Qt Multimedia)");
        const std::string kind = audioKind(file);
        // A missing file is checked first, because audioKind also returns empty for it and the
        // next branch would otherwise call it non-audio.
        if (!platform::fileExists(file)) {
            out << "; not a file here, so it ends the music when its turn comes\n";
        } else if (kind.empty()) {
            out << "; does not look like audio: playing it ends the music\n";
        } else {
            out << "; looks like " << kind << "\n";
        }
    }
    out << "\n";
}

void reportOtherLists(std::ostream& out, const ListReports& lists) {
    for (const char* section : {"Flash", "Video", "Web"}) {
        const auto it = lists.find(section);
        // Sections that are absent or hold no entries print nothing.
        if (it == lists.end() || it->second.empty()) continue;
        out << section << " (kept in the settings; this saver shows pictures only): "
            << it->second.size() << " entries\n";
        reportEntries(out, it->second);
        out << "\n";
    }
}

}  // namespace

int WriteSaverReport(std::ostream& out) {
    ListReports lists;
    // The callback is called once for each list entry as the settings load, and it appends that
    // entry's report under its section's name. It must run before the reports, which all read the
    // settings this call loads.
    settings::LoadAllSettings([&](std::string_view section, const MediaEntryReport& report) {
        lists[std::string(section)].push_back(report);
    });
    reportFolders(out);
    reportChangedKeys(out);
    reportWindowsLimits(out);
    const int showable = reportPictures(out, lists);
    if (SaverSetting.ShowSplash) {
        // ResolveMediaEntry works on a copy and may rewrite it to the resolved path, so the line
        // shows the name as written followed by what it became.
        std::string splash = SaverSetting.SplashImage;
        out << "Splash picture: " << SaverSetting.SplashImage << ": "
            << (settings::ResolveMediaEntry(splash) ? "found, shown first (" + splash + ")"
                                                    : std::string("not found, so none is shown"))
            << "\n\n";
    }
    // The background picture is checked only when the background is not set to a plain colour.
    if (!SaverSetting.Back_Mode_UseColor) {
        out << "Background picture: " << SaverSetting.Back_Image_Filename << ": "
            << (platform::fileExists(SaverSetting.Back_Image_Filename)
                    ? "found"
                    : "not found, so the background colour is used")
            << "\n\n";
    }
    reportCaptions(out);
    reportMusic(out, lists);
    reportOtherLists(out, lists);
    // The exit code follows only from the pictures counted as showable; a splash or background
    // picture does not change it.
    if (showable > 0) {
        out << "Verdict: the saver will show " << showable
            << (showable == 1 ? " picture.\n" : " pictures.\n");
        return 0;
    }
    out << "Verdict: the saver will show no picture, only its background colour.\n";
    return 1;
}

}  // namespace doctor
