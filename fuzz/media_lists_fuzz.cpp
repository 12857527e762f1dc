// Any bytes as a settings file, whose list sections are resolved as the saver does at start:
// the music list (and the picture and web lists with it) holds only what resolved, each entry
// usable as it stands.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_file.h"
#include "settings/folders.h"
#include "settings/media_lists.h"
#include "settings/profile_file.h"
#include "settings/saver_setting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Entries that name no existing file are looked up beside the saver and in sample/.
    settings::ExeFolder = fuzzFolder();
    settings::DataFolder = fuzzFolder() + "data/";
    const std::string path = writeFuzzFile("saver.002", data, size);
    settings::SettingsFile = std::make_unique<settings::ProfileFile>(path);
    for (const char* section : {"Music", "Pictures", "Web"}) {
        settings::StringList list;
        settings::ReadMediaList(section, list, [](const settings::MediaEntryReport& report) {
            if (report.outcome == settings::MediaEntryReport::Outcome::Dropped &&
                report.reason.empty())
                std::abort();
        });
        for (const std::string& entry : list) {
            if (entry.empty() || entry.find('\n') != std::string::npos)
                std::abort();
            // Resolving a resolved entry changes nothing.
            std::string again = entry;
            if (entry.find("**") == std::string::npos &&
                (!settings::ResolveMediaEntry(again) || again != entry))
                std::abort();
        }
    }
    settings::SettingsFile.reset();
    return 0;
}
