/*
 * Tests how the saver finds its program, its settings file and its data folder. Registry text in
 * REGEDIT4 form is parsed into a store that is read by root, key and value name. The start path
 * from argv[0] is resolved against the current folder and a PATH-like list without following
 * links. XDG variables choose where the machine and user registry files lie. InitFolders combines
 * all of this into the exe folder, the saver's name, the settings file name and the data folder.
 * The last test gives each case a fresh environment, so it sees only the registry files it writes
 * itself.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "settings/folders.h"
#include "settings/shared_routines.h"
#include "settings/saver_fixture.h"
#include "settings/saver_setting.h"
#include "settings/settings_file.h"

namespace {

using platform::RegistryRoot;
using platform::RegistryStore;
using platform::RegistryValue;

TEST(RegistryStore, ReadsTypedValuesOfItsOwnRoot) {
    // The text covers several forms: escaped quotes and backslashes, a dword in hex (0x1E is 30),
    // a hex value continued onto a second line by a trailing backslash, a string with no closing
    // quote, and a dword of nine hex digits. It also has a comment, a key under another root, the
    // HKLM short form with a doubled backslash in its path, and a default value set twice.
    const RegistryStore store = RegistryStore::fromText(
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Vantuware\\My Saver]\r\n"
        "@=\"/srv/savers/my \\\"quoted\\\" saver\\\\x\"\r\n"
        "\"Count\"=dword:0000001E\r\n"
        "\"Blob\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"Broken\"=\"no end\r\n"
        "\"Bad\"=dword:123456789\r\n"
        "; a comment\r\n"
        "[HKEY_CURRENT_USER\\Control Panel\\desktop]\r\n"
        "\"ScreenSaveUsePassword\"=dword:00000001\r\n"
        "[HKLM\\SOFTWARE\\vantuware\\\\VantuPro]\r\n"
        "@=\"first\"\r\n"
        "@=\"later wins\"\r\n",
        RegistryRoot::LocalMachine);

    // A parent of a stored key counts as existing. Names compare without case, and a leading
    // backslash is ignored. A name that is only the start of a component does not match, and keys
    // of another root are not kept.
    EXPECT_TRUE(store.keyExists("\\Software\\Vantuware\\My Saver"));
    EXPECT_TRUE(store.keyExists("software\\VANTUWARE"));
    EXPECT_FALSE(store.keyExists("Software\\Vantuware\\My"));
    EXPECT_FALSE(store.keyExists("Control Panel\\desktop")) << "another root's key";

    // The empty value name reads the key's "@" default value.
    const RegistryValue* folder = store.value("Software\\Vantuware\\My Saver", "");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->type, RegistryValue::Type::String);
    EXPECT_EQ(folder->text, "/srv/savers/my \"quoted\" saver\\x");

    // Value names also compare without case.
    const RegistryValue* count = store.value("Software\\Vantuware\\My Saver", "COUNT");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->type, RegistryValue::Type::Dword);
    EXPECT_EQ(count->dword, 30u);

    // A hex value is kept with type Other. The unterminated string and the dword that needs more
    // than 32 bits are dropped entirely. Of two default values in one key, the later one wins.
    const RegistryValue* blob = store.value("Software\\Vantuware\\My Saver", "Blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->type, RegistryValue::Type::Other);
    EXPECT_EQ(store.value("Software\\Vantuware\\My Saver", "Broken"), nullptr);
    EXPECT_EQ(store.value("Software\\Vantuware\\My Saver", "Bad"), nullptr);
    EXPECT_EQ(store.value("Software\\Vantuware\\VantuPro", "")->text, "later wins");

    // A store built for the current user keeps that root's keys, so the same text yields the value
    // it lacked above.
    const RegistryStore user = RegistryStore::fromText(
        "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"
        "\"ScreenSaveUsePassword\"=dword:00000001\n",
        RegistryRoot::CurrentUser);
    ASSERT_NE(user.value("Control Panel\\Desktop", "screensaveusepassword"), nullptr);
    EXPECT_EQ(user.value("Control Panel\\Desktop", "screensaveusepassword")->dword, 1u);
}

// A start name with a slash is kept if it is absolute, or joined to the current folder if not;
// "//" and "./" collapse but ".." stays. A name without a slash is searched in the PATH list,
// where an empty entry stands for the current folder. If nothing is found, or the name is empty,
// the result is "". The link "My Saver" is returned under its own name, not as imagesaver.
TEST(ProgramPath, IsResolvedAsStartedWithoutFollowingLinks) {
    settings_test::TempFolder temp;
    temp.write("bin/imagesaver", "");
    ASSERT_EQ(::chmod((temp / "bin/imagesaver").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("imagesaver", (temp / "bin/My Saver").c_str()), 0);
    const std::string bin = temp / "bin";
    const struct {
        const char* argv0;
        const char* current;
        std::string path;
        std::string expected;
    } cases[] = {
        {"/opt/s/My Saver", "/home/u", "", "/opt/s/My Saver"},
        {"./My Saver", "/opt/s", "", "/opt/s/My Saver"},
        {"bin//./x", "/opt/s/", "", "/opt/s/bin/x"},
        {"../s/x", "/opt/t", "", "/opt/t/../s/x"},
        {"My Saver", "/", "/nonexistent:" + bin, bin + "/My Saver"},
        {"My Saver", bin.c_str(), "/nonexistent::", bin + "/My Saver"},
        {"absent", "/", bin, ""},
        {"", "/", bin, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::resolveStartPath(c.argv0, c.current, c.path), c.expected) << c.argv0;
    }
}

// The system folder is the first absolute entry of XDG_CONFIG_DIRS, else /etc/xdg. The user folder
// is XDG_CONFIG_HOME if it is absolute, else HOME plus "/.config", else "".
TEST(ProgramPath, XdgFoldersLocateTheRegistryFiles) {
    EXPECT_EQ(platform::systemConfigFolder(nullptr), "/etc/xdg");
    EXPECT_EQ(platform::systemConfigFolder(""), "/etc/xdg");
    EXPECT_EQ(platform::systemConfigFolder("relative:/first:/second"), "/first");
    EXPECT_EQ(platform::userConfigFolder("/cfg", "/home/u"), "/cfg");
    EXPECT_EQ(platform::userConfigFolder("relative", "/home/u"), "/home/u/.config");
    EXPECT_EQ(platform::userConfigFolder(nullptr, nullptr), "");

    // Both variables are saved and restored around fromProcess, so later tests see the process's
    // own values. A variable that was empty is restored as unset.
    const std::string savedDirs = getenv("XDG_CONFIG_DIRS") ? getenv("XDG_CONFIG_DIRS") : "";
    const std::string savedHome = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_DIRS", "/sys-cfg:/other", 1);
    setenv("XDG_CONFIG_HOME", "/user-cfg", 1);
    const platform::Environment environment = platform::Environment::fromProcess("/opt/s/x");
    EXPECT_EQ(environment.programPath, "/opt/s/x");
    // Each registry file sits in a fixed subfolder of its XDG config folder; the program-files
    // folder is fixed.
    EXPECT_EQ(environment.localMachineRegistry, "/sys-cfg/vantuware/system.reg");
    EXPECT_EQ(environment.currentUserRegistry, "/user-cfg/vantuware/user.reg");
    EXPECT_EQ(environment.programFilesFolder, "/usr/share/");
    savedDirs.empty() ? unsetenv("XDG_CONFIG_DIRS")
                      : setenv("XDG_CONFIG_DIRS", savedDirs.c_str(), 1);
    savedHome.empty() ? unsetenv("XDG_CONFIG_HOME")
                      : setenv("XDG_CONFIG_HOME", savedHome.c_str(), 1);
}

class InitFoldersTest : public settings_test::SaverTest {};

// Started through a link, the saver takes the link's name and reads the settings file named after
// the link. The real program's own .002 file is left unread.
TEST_F(InitFoldersTest, SettlesTheSaversOwnNamesFromThePathItWasStartedUnder) {
    // "My Saver" is a link to the real program: it is a saver of its own.
    temp.write("saver/imagesaver", "");
    ASSERT_EQ(::symlink("imagesaver", (temp / "saver/My Saver").c_str()), 0);
    writeSettings("[Set]\nScrName=Linked\n");
    temp.write("saver/imagesaver.002", "[Set]\nScrName=Real\n");
    settings::LoadAllSettings();

    EXPECT_EQ(settings::ExeFolder, temp / "saver/");
    EXPECT_EQ(settings::GetExeFolder(), temp / "saver/");
    EXPECT_EQ(settings::SaverName, "My Saver");
    EXPECT_EQ(settings::SettingsFileName, temp / "saver/My Saver.002");
    // The temporary image file sits in the exe folder, under a fixed name.
    EXPECT_EQ(settings::SaverSetting.TempImageFile, temp / "saver/tempimagefile");
    EXPECT_EQ(settings::SaverSetting.ScrName, "Linked");

    // The whole name of the link, dots and all; only the ".scr" of a saver brought from
    // Windows is cut. The program's own path splits at '/' only: '\' and ':' are letters of
    // a Linux name.
    const struct {
        const char* started;
        const char* name;
    } cases[] = {
        {"Trip.2024", "Trip.2024"}, {"v1", "v1"},
        {"Mr. Smith", "Mr. Smith"}, {"Old Saver.scr", "Old Saver"},
        {"LOUD.SCR", "LOUD"},       {"a.scr.scr", "a.scr"},
        {".scr", ".scr"},           {"photos.tar.gz", "photos.tar.gz"},
        {"my:saver", "my:saver"},   {"my\\saver.scr", "my\\saver"},
        {"c:\\x\\my saver", "c:\\x\\my saver"},
    };
    // For each name, the program name is set and InitFolders reruns. SaverNameOf on the full path
    // must give the same name. ".scr" is cut without regard to case and only once ("a.scr.scr"
    // becomes "a.scr"), but never when it is the whole name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.started);
        setProgramName(c.started);
        settings::InitFolders();
        EXPECT_EQ(settings::ExeFolder, temp / "saver/");
        EXPECT_EQ(settings::SaverName, c.name);
        EXPECT_EQ(settings::SaverNameOf(temp / ("saver/" + std::string(c.started))), c.name);
        EXPECT_EQ(settings::SettingsFileName, temp / "saver/" + c.name + ".002");
    }
}

// A second InitFolders keeps the very same ProfileFile object but clears the media lists filled
// since the first call.
TEST_F(InitFoldersTest, KeepsTheOpenSettingsFileAndEmptiesTheLists) {
    settings::InitFolders();
    const settings::ProfileFile* first = settings::SettingsFile.get();
    settings::SaverSetting.Pictures = {"x"};
    settings::SaverSetting.Web = {"y"};
    settings::InitFolders();
    EXPECT_EQ(settings::SettingsFile.get(), first);
    EXPECT_TRUE(settings::SaverSetting.Pictures.empty());
    EXPECT_TRUE(settings::SaverSetting.Web.empty());
}

// The data folder is the default value of the saver's own key in the machine registry, with '/'
// added even after an existing slash. The shared key is read only when the own key is absent or
// its value is not a string. An empty value, a one-character value or no value at all falls back
// to a fixed folder under program files, whose name depends on whether the Pro folder exists. The
// user registry is never read.
TEST_F(InitFoldersTest, FindsTheDataFolderInTheRegistryOrTheFixedFallbacks) {
    const std::string own = "[HKEY_LOCAL_MACHINE\\Software\\Vantuware\\My Saver]\n";
    const std::string pro = "[HKEY_LOCAL_MACHINE\\Software\\Vantuware\\VantuPro]\n";
    const struct {
        const char* name;
        std::string registry;
        bool proFolderExists;
        std::string expected;  // "SHARE/" stands for the program-files stand-in
    } cases[] = {
        {"own key", own + "@=\"/data/own\"\n" + pro + "@=\"/data/pro\"\n", false, "/data/own/"},
        {"own key, value with its own slash", own + "@=\"/data/own/\"\n", false, "/data/own//"},
        {"only the shared key", pro + "@=\"/data/pro\"\n", false, "/data/pro/"},
        {"key names ignore case",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VANTUWARE\\my saver]\n"
         "@=\"/data/own\"\n",
         false, "/data/own/"},
        {"own key with an empty value: no second key", own + "@=\"\"\n" + pro + "@=\"/data/pro\"\n",
         false, "SHARE/avantu/Screensaver/"},
        {"own key without a value: no second key", own + pro + "@=\"/data/pro\"\n", true,
         "SHARE/avantu/Screensaver Pro/"},
        {"own key's value is no string", own + "@=dword:00000001\n" + pro + "@=\"/data/pro\"\n",
         false, "/data/pro/"},
        {"value too short", own + "@=\"x\"\n", false, "SHARE/avantu/Screensaver/"},
        {"no registry, no Pro folder", "", false, "SHARE/avantu/Screensaver/"},
        {"no registry, Pro folder exists", "", true, "SHARE/avantu/Screensaver Pro/"},
        {"the user's registry does not count", "", false, "SHARE/avantu/Screensaver/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings_test::TempFolder fresh;
        // Both registry files and the program-files folder point into a fresh folder per case, so
        // nothing carries over between cases.
        platform::Environment environment = platform::processEnvironment();
        environment.localMachineRegistry = fresh / "system.reg";
        environment.currentUserRegistry = fresh / "user.reg";
        environment.programFilesFolder = fresh / "share/";
        platform::setProcessEnvironment(environment);
        if (!c.registry.empty())
            fresh.write("system.reg", "REGEDIT4\n\n" + c.registry);
        // Every case has a user registry holding a value for the saver's own key, yet no case
        // expects that value.
        fresh.write("user.reg",
                    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vantuware\\My Saver]\n"
                    "@=\"/data/user\"\n");
        if (c.proFolderExists)
            fresh.makeFolder("share/avantu/Screensaver Pro");

        settings::InitFolders();
        std::string expected = c.expected;
        // An expected value beginning "SHARE/" has that prefix replaced by this case's
        // program-files folder.
        if (expected.rfind("SHARE/", 0) == 0)
            expected.replace(0, 6, fresh / "share/");
        EXPECT_EQ(settings::DataFolder, expected);
    }
}

}  // namespace
