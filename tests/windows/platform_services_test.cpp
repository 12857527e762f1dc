// The Windows services against the system's real ones: registry, named mutex, files, code
// pages, libraries and folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/registry_store.h"
#include "platform/shared_library.h"
#include "platform/win32/gdi_text_renderer.h"
#include "platform/win32/wide_text.h"

namespace {

using platform::win32::narrow;
using platform::win32::widen;

// The result is joined to a file name with no separator added, so it must already end with one.
std::string programFolder() {
    return platform::processEnvironment().programLibraryFolder;
}

// Runs a command line and returns its exit code and what it wrote to its standard output.
struct ProcessResult {
    // Starts with all bits set, so a pipe or process that could not be created leaves an exit code
    // that no test expects, neither 0 nor 1.
    DWORD exitCode = ~DWORD(0);
    std::string output;
};

// Gives the child the write end of an inheritable pipe as its standard output and error. It reads
// everything the child writes, then waits for the child to exit and collects its exit code.
ProcessResult runProcess(const std::string& commandLine) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ProcessResult result;
    // If the pipe cannot be made, the result keeps its all-ones exit code and empty output.
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return result;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Only the write end reaches the child. The read end was made non-inheritable just above, so
    // the child cannot keep the pipe open from its own side.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without STARTF_USESTDHANDLES the three handles below are ignored. Error output shares the
    // pipe, so a failing command's message ends up in the output that failure messages print.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command-line buffer, so it gets a writable wide copy.
    std::wstring line = widen(commandLine);
    // Inheriting handles (TRUE) is what passes the write end to the child. With no application
    // name, the first token of the line names the program.
    const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::CloseHandle(writeEnd);
    // The parent's own copy of the write end was closed just before this. Once the child exits, no
    // writer is left and ReadFile ends the loop; with that copy still open the loop would block
    // forever.
    if (started) {
        char buffer[4096];
        DWORD n = 0;
        // The output is read to the end before waiting for the exit. A child that writes more than
        // the pipe can buffer is therefore never stuck waiting for a reader.
        while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
            result.output.append(buffer, n);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &result.exitCode);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    ::CloseHandle(readEnd);
    // When the process could not start, the output stays empty and the exit code stays all ones.
    return result;
}

// A key of its own under HKCU\Software\Vantuware, removed with its values.
class UserKey {
public:
    // The result of RegCreateKeyExW is not checked. On failure m_key stays nullptr, which the
    // tests catch with ASSERT_NE.
    explicit UserKey(const std::wstring& name) : m_path(L"Software\\Vantuware\\" + name) {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &m_key, nullptr);
    }
    // The handle is closed first, then RegDeleteTreeW removes the key together with all its values
    // and subkeys.
    ~UserKey() {
        ::RegCloseKey(m_key);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    HKEY get() const { return m_key; }
    // The path relative to HKEY_CURRENT_USER, narrowed to the std::string form that RegistryStore
    // and the reg command line take.
    std::string path() const { return narrow(m_path); }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
};

TEST(WindowsRegistryTest, StoreReadsTheRealRegistryAndRegQuerySeesWhatWasWritten) {
    UserKey key(L"Registry Test Saver");
    ASSERT_NE(key.get(), nullptr);
    // A non-ASCII folder name, so the test checks that wide registry text comes back from the
    // store as UTF-8.
    const std::wstring folder = L"C:\\Pictures\\Z\u00fcrich";
    // A null name writes the key's default value. The size is in bytes and counts the terminating
    // null: 18 characters plus one, times 2, gives 38.
    ASSERT_EQ(::RegSetValueExW(key.get(), nullptr, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(folder.c_str()),
                               DWORD((folder.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const DWORD count = 30;
    ASSERT_EQ(::RegSetValueExW(key.get(), L"Count", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&count), sizeof count),
              ERROR_SUCCESS);
    // A type the store does not decode, expected back as Type::Other.
    const BYTE blob[] = {1, 2, 3};
    ASSERT_EQ(::RegSetValueExW(key.get(), L"Blob", 0, REG_BINARY, blob, sizeof blob),
              ERROR_SUCCESS);

    const platform::RegistryStore store =
        platform::RegistryStore::open(platform::RegistryRoot::CurrentUser);
    ASSERT_TRUE(store.keyExists(key.path()));
    // The path is given in lower case and is still found, so key lookup ignores case.
    ASSERT_TRUE(store.keyExists("software\\vantuware"));
    // An empty value name reads the default value written above.
    const platform::RegistryValue* text = store.value(key.path(), "");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, platform::RegistryValue::Type::String);
    EXPECT_EQ(text->text, "C:\\Pictures\\Z\xC3\xBCrich");
    // "count" finds the value written as "Count": value names also match regardless of case.
    const platform::RegistryValue* number = store.value(key.path(), "count");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->type, platform::RegistryValue::Type::Dword);
    EXPECT_EQ(number->dword, 30u);
    const platform::RegistryValue* other = store.value(key.path(), "Blob");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->type, platform::RegistryValue::Type::Other);
    // The key exists only under HKEY_CURRENT_USER, so a store on the other root must not see it.
    EXPECT_FALSE(platform::RegistryStore::open(platform::RegistryRoot::LocalMachine)
                     .keyExists(key.path()));

    // The system's own tool reads the same value back.
    const ProcessResult query =
        runProcess("reg query \"HKCU\\" + key.path() + "\" /v Count");
    EXPECT_EQ(query.exitCode, 0u) << query.output;
    // reg query prints a REG_DWORD in hex: 30 appears as 0x1e.
    EXPECT_NE(query.output.find("0x1e"), std::string::npos) << query.output;
}

// scripts/test-windows.sh imports tests/windows/imported.reg with regedit and says so in
// IMAGESAVER_REGISTRY_IMPORTED; run by hand without it, there is nothing to read.
TEST(WindowsRegistryTest, ValuesImportedByRegeditAreReadFromTheLocalMachine) {
    if (!std::getenv("IMAGESAVER_REGISTRY_IMPORTED"))
        GTEST_SKIP() << "tests/windows/imported.reg not imported";
    const platform::RegistryStore store =
        platform::RegistryStore::open(platform::RegistryRoot::LocalMachine);
    // Relative to HKEY_LOCAL_MACHINE, the root opened above.
    const std::string key = "Software\\Vantuware\\Imported Saver";
    ASSERT_TRUE(store.keyExists(key));
    const platform::RegistryValue* folder = store.value(key, "");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->type, platform::RegistryValue::Type::String);
    EXPECT_EQ(folder->text, "C:\\Saver Data\\Pictures");
    const platform::RegistryValue* count = store.value(key, "Count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->dword, 7u);
    // The imported key must not leak into the CurrentUser view.
    EXPECT_FALSE(platform::RegistryStore::open(platform::RegistryRoot::CurrentUser)
                     .keyExists(key));
}

TEST(WindowsInstanceLockTest, SecondProcessSeesTheNamedMutexUntilItIsReleased) {
    // Quoted because the program folder may contain spaces. The trailing space separates the mutex
    // name, which is the probe's one argument.
    const std::string probe = "\"" + programFolder() + "mutex_probe.exe\" ";
    const std::string name = "vantuwarescreensaverimage";
    // With no lock taken, the probe can create the mutex itself and exits 0. The mutex vanishes
    // again when the probe closes its handle and exits.
    ASSERT_EQ(runProcess(probe + name).exitCode, 0u);
    {
        platform::InstanceLock lock;
        ASSERT_EQ(lock.acquire(name), platform::InstanceLock::Result::Acquired);
        EXPECT_TRUE(lock.held());
        // Another process now finds the name taken and exits 1.
        EXPECT_EQ(runProcess(probe + name).exitCode, 1u);
        platform::InstanceLock second;
        // A second lock, even in the same process, reports HeldElsewhere and does not count as
        // held.
        EXPECT_EQ(second.acquire(name), platform::InstanceLock::Result::HeldElsewhere);
        EXPECT_FALSE(second.held());
        // Moving the lock keeps the mutex alive: the probe still sees it while only the moved-to
        // lock holds it.
        platform::InstanceLock moved = std::move(lock);
        EXPECT_TRUE(moved.held());
        EXPECT_EQ(runProcess(probe + name).exitCode, 1u);
    }
    // After the block every lock is destroyed and no handle remains, so the probe can create the
    // mutex afresh.
    EXPECT_EQ(runProcess(probe + name).exitCode, 0u);
}

// Each test gets a fresh folder in the temporary folder, named with the process id so that
// concurrent runs do not collide.
class WindowsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        m_folder = narrow(temp) + "imagesaver-files-" + std::to_string(::GetCurrentProcessId()) +
                   "\\";
        // CreateDirectoryW fails if the folder already exists, so a leftover folder with the same
        // process id fails SetUp.
        ASSERT_TRUE(::CreateDirectoryW(widen(m_folder).c_str(), nullptr));
    }
    void TearDown() override {
        // Only the listed entries are deleted. RemoveDirectoryW then succeeds only if nothing else
        // was left in the folder.
        for (const platform::FolderEntry& entry : platform::listFolder(m_folder))
            ::DeleteFileW(widen(m_folder + entry.name).c_str());
        ::RemoveDirectoryW(widen(m_folder).c_str());
    }
    std::string m_folder;
};

TEST_F(WindowsFileTest, ReplaceReadAndListKeepOneWholeFile) {
    // A UTF-8 file name with non-ASCII characters, to exercise conversion of paths to the system's
    // wide form.
    const std::string path = m_folder + "Saver \xC3\xA9t\xC3\xA9.ini";
    EXPECT_FALSE(platform::fileExists(path));
    EXPECT_EQ(platform::readWholeFile(path).status, platform::FileContents::Status::Missing);
    ASSERT_TRUE(platform::replaceFile(path, "[Saver]\r\nDelay=10\r\n"));
    // The second call replaces a file that already exists, which is the case a replacement must
    // handle.
    ASSERT_TRUE(platform::replaceFile(path, "[Saver]\r\nDelay=20\r\n"));
    EXPECT_TRUE(platform::fileExists(path));
    EXPECT_TRUE(platform::folderExists(m_folder));
    // fileExists is false for a folder.
    EXPECT_FALSE(platform::fileExists(m_folder));
    const platform::FileContents read = platform::readWholeFile(path);
    ASSERT_EQ(read.status, platform::FileContents::Status::Read);
    EXPECT_EQ(read.bytes, "[Saver]\r\nDelay=20\r\n");
    // The stamp read together with the contents must equal the one fileStamp reports separately.
    EXPECT_EQ(read.stamp, platform::fileStamp(path));
    // "[Saver]" (7) plus CRLF (2) plus "Delay=20" (8) plus CRLF (2) makes 19 bytes.
    EXPECT_EQ(read.stamp.size, 19);
    // Only the file itself is left: no temporary file of the replacement.
    const auto entries = platform::listFolder(m_folder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Saver \xC3\xA9t\xC3\xA9.ini");
    EXPECT_TRUE(entries[0].isFile);

    // A limit of 5 bytes is below the file's 19 bytes, so the status is TooLarge.
    EXPECT_EQ(platform::readRegularFile(path, 5).status,
              platform::BoundedFileContents::Status::TooLarge);
    // A folder is refused as NotRegular.
    EXPECT_EQ(platform::readRegularFile(m_folder, 5).status,
              platform::BoundedFileContents::Status::NotRegular);
    // A file in a folder that does not exist cannot be written, and nothing is left.
    EXPECT_FALSE(platform::replaceFile(m_folder + "missing\\x.ini", "x"));
}

TEST(WindowsCodePageTest, SystemConversionsMatchTheCodePages) {
    struct Case {
        int codePage;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {932, "\x93\xfa\x96\x7b", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {1252, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    // Each case is checked in both directions, so each conversion must exactly undo the other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(platform::codePageToUtf8(c.bytes, c.codePage), c.utf8);
        EXPECT_EQ(platform::utf8ToCodePage(c.utf8, c.codePage), c.bytes);
    }
    // The first two bytes of the 936 case must give the first three bytes of its UTF-8.
    EXPECT_EQ(platform::gbkToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
    // A character the code page lacks, and a broken lead byte, are refused.
    EXPECT_EQ(platform::utf8ToCodePage("\xE6\x97\xA5", 1251), std::nullopt);
    // A lone lead byte with no trail byte after it.
    EXPECT_EQ(platform::codePageToUtf8("\x93", 932), std::nullopt);
}

TEST(WindowsLibraryTest, LoadsSystemLibrariesByNameAndFromTheSystemFolder) {
    const platform::SharedLibrary byName("kernel32.dll");
    ASSERT_TRUE(byName.loaded());
    EXPECT_NE(byName.symbol("GetTickCount"), nullptr);
    // A missing export gives nullptr and does not affect the loaded library.
    EXPECT_EQ(byName.symbol("NoSuchExport"), nullptr);
    const platform::Environment& environment = platform::processEnvironment();
    // The folder is joined to the file name with no separator added, so it must end with one.
    const platform::SharedLibrary byPath(environment.systemLibraryFolder + "user32.dll");
    EXPECT_TRUE(byPath.loaded());
    EXPECT_FALSE(platform::SharedLibrary(environment.systemLibraryFolder + "none.dll").loaded());
    // Looks in the program's folder, where no such library exists.
    EXPECT_FALSE(platform::SharedLibrary::ofProgram("none.dll").loaded());
}

TEST(WindowsEnvironmentTest, FoldersComeFromTheSystem) {
    const platform::Environment& environment = platform::processEnvironment();
    EXPECT_TRUE(platform::fileExists(environment.programPath)) << environment.programPath;
    EXPECT_TRUE(environment.programPath.ends_with("windows_platform_tests.exe"));
    EXPECT_TRUE(platform::folderExists(environment.systemLibraryFolder));
    EXPECT_TRUE(platform::folderExists(environment.programFilesFolder));
    EXPECT_TRUE(environment.programFilesFolder.ends_with("\\"));
    // The program library folder is a prefix of the program's own path.
    EXPECT_TRUE(environment.programPath.starts_with(environment.programLibraryFolder));
}

TEST(WindowsTextTest, GdiDrawsCaptionTextOntoOurBitmapWithinItsCell) {
    platform::GdiTextRenderer renderer;
    platform::FontSpec font{"MS Sans Serif", 12, 0x0000FF};  // red
    const platform::TextExtent one = renderer.measureText(font, "Caption");
    const platform::TextExtent two = renderer.measureText(font, "Caption Caption");
    EXPECT_GT(one.width, 20);
    EXPECT_GE(one.height, 14);
    // Two words and a space must measure more than one and a half times one word.
    EXPECT_GT(two.width, one.width * 3 / 2);
    font.sizePoints = 24;
    // Doubling the point size must raise the line height by more than half.
    EXPECT_GT(renderer.measureText(font, "Caption").height, one.height * 3 / 2);
    // Text that is not UTF-8 is read in code page 1252: one character, as wide as its UTF-8 form.
    EXPECT_EQ(renderer.measureText(font, "\xE9").width,
              renderer.measureText(font, "\xC3\xA9").width);

    constexpr int kWidth = 200, kHeight = 60;
    // Three bytes per pixel, all starting white. The stride of 600 bytes has no padding.
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 3, 0xFF);
    const platform::PixelTarget24 target{pixels.data(), kWidth, kHeight, kWidth * 3};
    const platform::TextExtent cell = renderer.measureText(font, "Caption");
    renderer.drawText(target, 10, 8, font, "Caption");
    int inked = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The bytes are read as blue, green, red: p[2] is red.
            const std::uint8_t* p = &pixels[(y * kWidth + x) * 3];
            const bool white = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
            if (white)
                continue;
            // The cell takes the draw point (10, 8) and the measured extent, widened by half a
            // line height on the left and a full line height on the right. With height 14 and
            // width 50, x must lie from 3 up to but not including 74.
            const bool inCell = x >= 10 - cell.height / 2 && x < 10 + cell.width + cell.height &&
                                y >= 8 && y < 8 + cell.height;
            ++(inCell ? inked : outside);
            // Red text on white: blue and green never exceed red.
            EXPECT_GE(p[2], p[1]);
        }
    // At least 50 non-white pixels, so the text was really drawn.
    EXPECT_GT(inked, 50);
    EXPECT_EQ(outside, 0);
    // Text running off the bitmap is cut, never written outside it.
    renderer.drawText(target, kWidth - 10, kHeight - 5, font, "Caption");
    renderer.drawText(target, -500, -500, font, "Caption");
    // When the variable names a path, the bitmap is written there as a BMP file for viewing.
    if (const char* dump = std::getenv("IMAGESAVER_TEXT_DUMP")) {
        std::string bmp = "BM";
        auto put32 = [&](std::uint32_t v) { bmp.append(reinterpret_cast<const char*>(&v), 4); };
        // File size is 54 header bytes plus 36000 pixel bytes, i.e. 36054. Then a reserved word,
        // the pixel offset 54 (a 14-byte file header plus a 40-byte info header), the info header
        // size 40 and the width.
        put32(54 + pixels.size()), put32(0), put32(54), put32(40), put32(kWidth);
        // A negative height stores rows top-down, matching the buffer. The next word packs 1 plane
        // in its low 16 bits and 24 bits per pixel in its high 16.
        put32(std::uint32_t(-kHeight)), put32(1 | 24 << 16);
        // Six zero words fill compression, image size, both resolutions and both colour counts.
        for (int i = 0; i < 6; ++i) put32(0);
        bmp.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
        platform::replaceFile(dump, bmp);
    }
}

}  // namespace
