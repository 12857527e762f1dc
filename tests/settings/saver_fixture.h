#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace settings_test {

// A folder of its own below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending with '/'.
    const std::string& path() const { return m_path; }
    std::string operator/(std::string_view relative) const {
        return m_path + std::string(relative);
    }

    // Writes a file (creating its folders) and returns its full path.
    std::string write(std::string_view relative, std::string_view contents) const;
    std::string makeFolder(std::string_view relative) const;
    std::string read(std::string_view relative) const;
    // Every path below the folder, relative, sorted: to see that nothing else was written.
    std::vector<std::string> tree() const;

private:
    std::string m_path;
};

// A saver installed in a temporary folder: the program "saver/My Saver", the registry files,
// and the program-files stand-in, all pointed at by the process environment; the settings
// globals start empty.
class SaverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts over as a program of another name (before InitFolders).
    void setProgramName(std::string_view name);
    // The settings file of "My Saver".
    std::string writeSettings(std::string_view contents) const {
        return temp.write("saver/My Saver.002", contents);
    }
    std::string readSettings() const { return temp.read("saver/My Saver.002"); }
    void writeMachineRegistry(std::string_view contents) const {
        temp.write("etc/vantuware/system.reg", contents);
    }

    TempFolder temp;
};

}  // namespace settings_test
