/*
 * Feeds the settings loader broken input: random bytes, megabyte lines, byte order marks, UTF-16,
 * a folder, pipes, sparse 200 GB files and an unreadable file, both as the settings file and as
 * shortcuts and the registry. The fixture's SetUp loads once before any test writes, and keeps
 * that result as the defaults. Each test then writes its input and loads again. It checks that the
 * file tree and the settings bytes are unchanged and that every registered key still equals its
 * default. Tests that load more than once call setProgramName again before each further write.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <variant>

#include "settings/saver_fixture.h"
#include "settings/saver_setting.h"
#include "settings/setting_keys.h"
#include "settings/settings_file.h"

namespace {

using settings::SaverSetting;

// Whatever the settings file holds, loading never crashes, never writes, and every key that
// cannot be read takes its default.
class BadInputTest : public settings_test::SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        settings::LoadAllSettings();
        defaults = SaverSetting;
        setProgramName("My Saver");
    }

    // Snapshots the file tree listing and the settings bytes around one load, so a load that
    // creates, removes or rewrites any file fails.
    void loadUnchanged() {
        const std::vector<std::string> before = temp.tree();
        const std::string bytes = readSettings();
        settings::LoadAllSettings();
        EXPECT_EQ(temp.tree(), before);
        EXPECT_EQ(readSettings(), bytes);
    }

    void expectDefaults() const {
        // Each key holds a pointer to a member in a variant; std::visit compares that member in
        // SaverSetting and in defaults, tagging any failure with the key's name.
        for (const settings::SettingKey& key : settings::SettingKeys()) {
            std::visit(
                [&](auto field) { EXPECT_EQ(SaverSetting.*field, defaults.*field) << key.name; },
                key.field);
        }
        // The five lists are expected to be empty rather than compared with the defaults.
        for (auto list : {&settings::TSaverSetting::Pictures, &settings::TSaverSetting::Music,
                          &settings::TSaverSetting::Flash, &settings::TSaverSetting::Video,
                          &settings::TSaverSetting::Web}) {
            EXPECT_TRUE((SaverSetting.*list).empty());
        }
    }

    settings::TSaverSetting defaults;
};

TEST_F(BadInputTest, RandomBinaryBytes) {
    // A fixed seed keeps the 256 KiB of noise the same on every run.
    std::mt19937 generator(20240601);
    std::string bytes(256 * 1024, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    writeSettings(bytes);
    loadUnchanged();
    expectDefaults();
}

TEST_F(BadInputTest, OneMegabyteLines) {
    const std::string huge(1 << 20, 'x');
    // The over-long value is read in full, while the long key line and the long section header are
    // passed over without losing the ImageInterval line after them.
    writeSettings(huge + "\n[Set]\nScrName=" + huge + "\n" + huge + "=1\nImageInterval=7\n[" +
                  huge + "]\n[Pictures]\n" + huge + "\n");
    loadUnchanged();
    EXPECT_EQ(SaverSetting.ScrName, huge);
    EXPECT_EQ(SaverSetting.ImageInterval, 7);
    EXPECT_TRUE(SaverSetting.Pictures.empty());

    setProgramName("My Saver");
    writeSettings(std::string(1 << 20, '['));
    loadUnchanged();
    expectDefaults();
}

TEST_F(BadInputTest, ByteOrderMarkIsSkipped) {
    writeSettings("\xEF\xBB\xBF[Set]\r\nImageInterval=7\r\n");
    loadUnchanged();
    EXPECT_EQ(SaverSetting.ImageInterval, 7);

    setProgramName("My Saver");
    writeSettings("\xEF\xBB\xBF");
    loadUnchanged();
    expectDefaults();

    // A UTF-16 file is not a settings file this saver can read.
    setProgramName("My Saver");
    // The explicit length of 16 keeps the embedded NUL bytes, which a plain C-string constructor
    // would stop at.
    writeSettings(std::string("\xFF\xFE[\0S\0e\0t\0]\0\r\0\n\0", 16));
    loadUnchanged();
    expectDefaults();
}

TEST_F(BadInputTest, SettingsFileIsAFolder) {
    // A folder in place of the settings file, with a subfolder named like a section, must count as
    // unreadable.
    temp.makeFolder("saver/My Saver.002/[Set]");
    loadUnchanged();
    expectDefaults();
}

TEST_F(BadInputTest, SettingsFileIsAPipe) {
    // A pipe with no writer would block a plain open for reading forever.
    ASSERT_EQ(::mkfifo((temp / "saver/My Saver.002").c_str(), 0600), 0);
    settings::LoadAllSettings();  // must not wait for a writer
    expectDefaults();
}

// Sparse files of 200 GB (no disk space used) and pipes in every place that is read whole: they
// count as unreadable, and nothing waits for a writer or tries to hold them in memory.
void makeSparse(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // truncate sets the length without writing data, and the quotes keep the space in "My Saver"
    // inside one argument.
    const std::string command = "truncate -s 200G '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST_F(BadInputTest, HugeSettingsFileGivesDefaultsAndIsNotOverwritten) {
    const std::string path = temp / "saver/My Saver.002";
    makeSparse(path);
    const auto written = std::filesystem::last_write_time(path);
    settings::LoadAllSettings();
    expectDefaults();
    SaverSetting.ImageInterval = 9;
    settings::SaveSettings();
    // Saving after a load that gave up on the file must leave it alone: the same size and the same
    // write time.
    EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t(200) << 30);
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

TEST_F(BadInputTest, HugeOrPipeShortcutsAndRegistryAreSkipped) {
    temp.write("links/one.url", "[InternetShortcut]\nURL=http://one.example/\n");
    makeSparse(temp / "links/huge.url");
    ASSERT_EQ(::mkfifo((temp / "links/pipe.url").c_str(), 0600), 0);
    // Of the three shortcuts in the linked folder, only the ordinary one yields a URL.
    writeSettings("[Web]\n" + temp / "links/=1\n");
    settings::LoadAllSettings();
    EXPECT_EQ(SaverSetting.Web, std::vector<std::string>{"http://one.example/"});

    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "sparse");
        const std::string registry = temp / "etc/vantuware/system.reg";
        std::filesystem::remove(registry);
        if (pipe)
            ASSERT_EQ(::mkfifo(registry.c_str(), 0600), 0);
        else
            makeSparse(registry);
        setProgramName("My Saver");
        settings::LoadAllSettings();  // the data folder falls back; nothing waits
        EXPECT_EQ(SaverSetting.Web, std::vector<std::string>{"http://one.example/"});
    }
}

TEST_F(BadInputTest, SettingsFileCannotBeRead) {
    // Root ignores permission bits, so chmod 0 would not make the file unreadable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = writeSettings("[Set]\nImageInterval=7\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    settings::LoadAllSettings();
    expectDefaults();
    SaverSetting.ImageInterval = 9;
    settings::SaveSettings();
    // The permissions are restored first so that the check can read the original bytes back, which
    // proves the save did not replace them.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(readSettings(), "[Set]\nImageInterval=7\n");
}

}  // namespace
