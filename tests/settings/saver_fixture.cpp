/*
 * Builds the scratch folder and the base fixture that the settings tests share. TempFolder creates
 * a new folder below the system's temporary folder when it is constructed. It stores that path
 * with a trailing '/' so `write`, `read`, `makeFolder`, `tree` and `operator/` can append relative
 * paths by plain concatenation. Its destructor restores owner permissions and deletes the whole
 * tree. SaverTest uses `setProgramName` to point the process environment at paths inside that
 * folder and to clear the settings globals; TearDown clears the globals again and gives the
 * process its real environment back.
 */
#include "settings/saver_fixture.h"

#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/code_pages.h"
#include "platform/environment.h"
#include "settings/folders.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"

namespace settings_test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
#ifdef _WIN32
    // No mkdtemp: a name of this process and a counter, made only when it is new.
    static int counter = 0;
    // `create_directory` returns false when the name already exists, so the loop keeps advancing
    // the static counter until it finds an unused name; the counter is shared by every TempFolder
    // in the process.
    std::string pattern;
    do {
        pattern = (fs::temp_directory_path() / ("settings-test-" + std::to_string(::_getpid()) +
                                                "-" + std::to_string(counter++)))
                      .string();
    } while (!fs::create_directory(pattern));
#else
    // `mkdtemp` replaces the trailing XXXXXX in place, which is why it is given the string's own
    // writable buffer.
    std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
#endif
    m_path = pattern + "/";
}

TempFolder::~TempFolder() {
    // Every call here uses the error_code overloads so the destructor never throws; any failure
    // just ends the walk or leaves the folder behind.
    std::error_code error;
    // Folders a test made unreadable must be opened again to be removed.
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // `perm_options::add` sets the owner bits without clearing any others.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(m_path, error);
}

std::string TempFolder::write(std::string_view relative, std::string_view contents) const {
    const fs::path path = m_path + std::string(relative);
    // The parent folders are created first because the file stream does not create them.
    fs::create_directories(path.parent_path());
    // `trunc` makes a second write replace the earlier contents, and `binary` keeps CRLF bytes
    // exactly as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), std::streamsize(contents.size()));
    return path.string();
}

std::string TempFolder::makeFolder(std::string_view relative) const {
    const std::string path = m_path + std::string(relative);
    fs::create_directories(path);
    return path;
}

std::string TempFolder::read(std::string_view relative) const {
    std::ifstream in(m_path + std::string(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> TempFolder::tree() const {
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Paths are made relative and converted to '/' form, so an entry reads like "saver/My
        // Saver.002" on every platform; they are sorted because the directory walk has no defined
        // order.
        paths.push_back(it->path().lexically_relative(m_path).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void SaverTest::SetUp() {
    setProgramName("My Saver");
}

void SaverTest::TearDown() {
    settings::SettingsFile.reset();
    settings::SaverSetting = {};
    settings::SaverCodePage = platform::kDefaultCodePage;
    platform::setProcessEnvironment(platform::Environment::fromProcess(nullptr));
}

void SaverTest::setProgramName(std::string_view name) {
    // Only the program folder is created; the registry files and the share folder exist only if a
    // test writes them.
    temp.makeFolder("saver");
    platform::Environment environment;
    environment.programPath = temp / "saver/" + std::string(name);
    environment.localMachineRegistry = temp / "etc/vantuware/system.reg";
    environment.currentUserRegistry = temp / "home/.config/vantuware/user.reg";
    environment.programFilesFolder = temp / "share/";
    // The library folder is still taken from the real process, unlike every other path here.
    environment.programLibraryFolder = platform::Environment::fromProcess(nullptr).programLibraryFolder;
    platform::setProcessEnvironment(environment);

    // Clearing the derived name and folder globals lets the next folder setup work them out again
    // from the new programPath.
    settings::SettingsFile.reset();
    settings::SaverSetting = {};
    settings::ExeFolder.clear();
    settings::SaverName.clear();
    settings::SettingsFileName.clear();
    settings::DataFolder.clear();
}

}  // namespace settings_test
