// Start-up cost of the settings: LoadAllSettings on a settings file with 200 keys and 10,000
// picture entries, all real files in a temporary folder.
//
// Every one of the 10,000 single-file entries is resolved (counter "pictures"); a folder entry
// holding the same 10,000 files is measured beside them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/environment.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 10000;
constexpr int kKeys = 200;

class SaverOnDisk {
public:
    SaverOnDisk() {
        // mkdtemp replaces the XXXXXX in the buffer itself, so it needs the string's writable
        // data; without the folder nothing can run, hence the abort.
        std::string pattern = (fs::temp_directory_path() / "settings-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern + "/";
        fs::create_directories(m_root + "saver");
        fs::create_directories(m_root + "pics");
        // Empty files: for resolving an entry they only have to exist.
        for (int i = 0; i < kPictures; ++i)
            std::ofstream(picture(i));

        // Every path the environment gives lies in the temporary folder.
        platform::Environment environment;
        environment.programPath = m_root + "saver/My Saver";
        environment.localMachineRegistry = m_root + "system.reg";
        environment.programFilesFolder = m_root + "share/";
        platform::setProcessEnvironment(environment);
    }
    ~SaverOnDisk() { fs::remove_all(m_root); }

    std::string picture(int i) const {
        char name[32];
        // 7919 has no factor in common with 10000, so i -> i * 7919 % 10000 names each of the
        // 10,000 files exactly once, out of order: i = 1 gives 07919, i = 2 gives 05838.
        std::snprintf(name, sizeof name, "Picture %05d.jpg", (i * 7919) % kPictures);
        return m_root + "pics/" + name;
    }

    // 200 keys in "Set" and "Caption", then the picture section.
    void writeSettings(bool folderEntry) const {
        // Binary mode writes "\r\n" as given.
        std::ofstream out(m_root + "saver/My Saver.002", std::ios::binary);
        out << "[Set]\r\nuseeffects=";
        for (int style = 1; style <= 150; ++style)
            out << style << ',';
        out << "\r\n";
        // 190 keys here, plus useeffects and the 9 Caption keys, make the 200.
        for (int i = 0; i < kKeys - 10; ++i)
            out << "Key" << i << "=" << i * 31 << "\r\n";
        out << "[Caption]\r\nPosition=1\r\nX=20\r\nY=30\r\nFontName=Arial\r\nFontSize=12\r\n"
               "FontColor=255\r\nFontBold=1\r\nFontItalic=0\r\nFontUnderline=0\r\n\r\n";
        out << "[Pictures]\r\n";
        if (folderEntry) {
            // One entry, the folder's path, in place of the 10,000 file entries.
            out << m_root << "pics/=1\r\n";
        } else {
            for (int i = 0; i < kPictures; ++i)
                out << picture(i) << "=1\r\n";
        }
    }

private:
    std::string m_root;
};

// The file is written once; resetting SettingsFile before each load keeps the previous iteration's
// from being used.
void load(benchmark::State& state, bool folderEntry) {
    SaverOnDisk saver;
    saver.writeSettings(folderEntry);
    for (auto _ : state) {
        settings::SettingsFile.reset();
        settings::LoadAllSettings();
        benchmark::DoNotOptimize(settings::SaverSetting.Pictures.data());
    }
    // The picture count of the last load.
    state.counters["pictures"] = double(settings::SaverSetting.Pictures.size());
}

void BM_LoadFileEntries(benchmark::State& state) {
    load(state, false);
}
void BM_LoadFolderEntry(benchmark::State& state) {
    load(state, true);
}

BENCHMARK(BM_LoadFileEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFolderEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
