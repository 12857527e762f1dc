// Cost of writing many keys: making a saver of a folder of N pictures (imagesaver-make), and
// the dialog's OK (SaveSettings) on a settings file of N picture entries or of a given size.
// Both should grow linearly with the number of entries. All real files in a temporary folder;
// one iteration each, since the larger cases are slow where the cost is not linear.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tools/make/saver_maker.h"
#include "settings/profile_file.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "settings-write-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern + "/";
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string cameraName(int i) {
    char name[40];
    std::snprintf(name, sizeof name, "IMG_20240101_%06d.jpg", i);
    return name;
}

void BM_MakeSaver(benchmark::State& state) {
    const int count = int(state.range(0));
    TempFolder root;
    const std::string pictures = root.path() + "pictures/";
    fs::create_directories(pictures);
    for (int i = 0; i < count; ++i)
        std::ofstream(pictures + cameraName(i));
    std::ofstream(root.path() + "imagesaver") << "#!/bin/sh\n";

    maker::SaverRequest request;
    request.name = "Photos";
    request.folder = pictures;
    request.program = root.path() + "imagesaver";
    request.replace = true;
    maker::SaverResult result;
    for (auto _ : state) {
        result = maker::MakeSaver(request);
        if (!result.error.empty())
            state.SkipWithError(result.error.c_str());
    }
    state.counters["pictures"] = double(result.pictures);
}

// A settings file with a few "Set" keys, so that OK adds most of the saved keys, and `count`
// picture entries of a photo library's paths.
std::string settingsText(int count) {
    std::string text = "[Set]\r\nScrName=Photos\r\nImageInterval=8\r\n\r\n[Pictures]\r\n";
    for (int i = 0; i < count; ++i) {
        text += "/home/someone/Pictures/2024/";
        text += char('0' + (i / 1000) % 10);
        text += char('0' + (i / 100) % 10);
        text += "/" + cameraName(i) + "=1\r\n";
    }
    return text;
}

int entriesForSize(std::int64_t bytes) {
    const std::size_t perEntry = settingsText(1).size() - settingsText(0).size();
    return int(bytes / std::int64_t(perEntry));
}

void saveOn(benchmark::State& state, const std::string& text) {
    TempFolder root;
    const std::string path = root.path() + "Photos.002";
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        settings::SettingsFile = std::make_unique<settings::ProfileFile>(path);
        settings::SettingsFile->valueExists("Set", "ScrName");  // read, as at start-up
        state.ResumeTiming();
        if (!settings::SaveSettings())
            state.SkipWithError("SaveSettings failed");
    }
    settings::SettingsFile.reset();
    state.counters["bytes"] = double(text.size());
}

void BM_SaveSettingsEntries(benchmark::State& state) {
    saveOn(state, settingsText(int(state.range(0))));
}

void BM_SaveSettingsMegabytes(benchmark::State& state) {
    saveOn(state, settingsText(entriesForSize(state.range(0) * 1000 * 1000)));
}

BENCHMARK(BM_MakeSaver)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSettingsEntries)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSettingsMegabytes)->Arg(5)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
