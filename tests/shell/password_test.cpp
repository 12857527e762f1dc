// The password calls against stand-in libraries built by the tests, with the registry stand-in
// in a temporary folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "platform/environment.h"
#include "platform/qt/cursor_display.h"
#include "shell/saver_password.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

// Each test gets a fresh temporary folder for the registry file and the call log. The process
// environment is swapped in SetUp and put back in TearDown, so no test sees another's settings.
class PasswordTest : public ::testing::Test {
protected:
    // The environment is saved before it is changed, so TearDown restores exactly what the process
    // had. The log path and answer variables are what the loaded library is expected to read: the
    // tests compare calls.log against the calls made.
    void SetUp() override {
        application();
        saved = platform::processEnvironment();
        platform::Environment environment = saved;
        environment.currentUserRegistry = path("user.reg");
        environment.systemLibraryFolder = std::string(IMAGESAVER_TEST_LIBS) + "/good/";
        platform::setProcessEnvironment(environment);
        setenv("FAKE_PASSWORD_LOG", path("calls.log").c_str(), 1);
        setenv("FAKE_PASSWORD_ANSWER", "1", 1);
    }
    // Restores the saved environment and removes both variables, so later tests that load
    // libraries see neither the log path nor a preset answer.
    void TearDown() override {
        platform::setProcessEnvironment(saved);
        unsetenv("FAKE_PASSWORD_LOG");
        unsetenv("FAKE_PASSWORD_ANSWER");
    }
    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
    // Truncates any earlier file and writes a REGEDIT4 text with the desktop key and a single
    // value line, so each case controls exactly one value.
    void writeRegistry(const std::string& valueLine) const {
        std::ofstream(path("user.reg"))
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"
            << valueLine << "\n";
    }
    // Only the library folder changes; the registry path set in SetUp stays. The trailing slash
    // matches the form SetUp uses.
    void useLibraries(const char* variant) const {
        platform::Environment environment = platform::processEnvironment();
        environment.systemLibraryFolder = std::string(IMAGESAVER_TEST_LIBS) + "/" + variant + "/";
        platform::setProcessEnvironment(environment);
    }
    // Returns the whole log, or an empty string when no file was written, because streaming a
    // buffer with no open file inserts nothing.
    std::string calls() const {
        std::ifstream in(path("calls.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir folder;
    platform::Environment saved;
};

// Both files are removed before each case, so a log or registry from the previous case cannot leak
// in. The password is asked for only when the value is a nonzero dword and the library and its
// export both load. In every other case closing is allowed without a call. The "0x100" answer is
// refused, because its low byte is zero.
TEST_F(PasswordTest, VerificationAsksOnlyWhenTheRegistrySaysSo) {
    struct Case {
        const char* name;
        const char* registry;  // null: no registry file
        const char* libraries;
        const char* answer;
        bool mayClose;
        bool asked;
    } cases[] = {
        {"no registry file", nullptr, "good", "0", true, false},
        {"value absent", "\"Other\"=dword:00000001", "good", "0", true, false},
        {"value 0", "\"ScreenSaveUsePassword\"=dword:00000000", "good", "0", true, false},
        {"value as text", "\"ScreenSaveUsePassword\"=\"1\"", "good", "0", true, false},
        {"accepted", "\"ScreenSaveUsePassword\"=dword:00000001", "good", "1", true, true},
        {"refused", "\"ScreenSaveUsePassword\"=dword:00000001", "good", "0", false, true},
        {"only the low byte counts", "\"ScreenSaveUsePassword\"=dword:00000001", "good", "0x100",
         false, true},
        {"no library", "\"ScreenSaveUsePassword\"=dword:00000001", "missing", "0", true, false},
        {"no export", "\"ScreenSaveUsePassword\"=dword:00000001", "no-export", "0", true, false},
    };
    for (const Case& c : cases) {
        std::remove(path("user.reg").c_str());
        std::remove(path("calls.log").c_str());
        if (c.registry)
            writeRegistry(c.registry);
        useLibraries(c.libraries);
        setenv("FAKE_PASSWORD_ANSWER", c.answer, 1);
        EXPECT_EQ(shell::VerifySaverPassword(1234, true), c.mayClose) << c.name;
        EXPECT_EQ(calls(), c.asked ? "verify 1234\n" : "") << c.name;
        EXPECT_EQ(platform::cursorDisplayCount(), 0) << c.name;  // shown and hidden again
    }
}

// With the good library, the result 42 is passed back and the log records the SCRSAVE tag, the
// owner window 77 and two zeros. A missing export or a missing library each give -1 without a
// call.
TEST_F(PasswordTest, ChangeCallsTheSystemWithTheOwnerWindow) {
    EXPECT_EQ(shell::ChangeSaverPassword(77), 42);
    EXPECT_EQ(calls(), "change SCRSAVE 77 0 0\n");
    useLibraries("no-export");
    EXPECT_EQ(shell::ChangeSaverPassword(77), -1);
    useLibraries("missing");
    EXPECT_EQ(shell::ChangeSaverPassword(77), -1);
}

}  // namespace
}  // namespace shell_test
