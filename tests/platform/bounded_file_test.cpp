/*
 * Tests readRegularFile against a fixture that makes a fresh temporary folder for each test and
 * deletes it afterwards, with write placing files in it and returning their paths. One table
 * checks the status and bytes returned for many kinds of path at a limit of 16 bytes. A second
 * test reads a 300000-byte file with the limit set to its exact size.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Status = BoundedFileContents::Status;

class ReadRegularFileTest : public testing::Test {
protected:
    ReadRegularFileTest() {
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern needs a writable buffer;
        // the returned folder path is copied into folder.
        std::string pattern = (fs::temp_directory_path() / "bounded-file-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~ReadRegularFileTest() override { fs::remove_all(folder); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = folder + "/" + name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string folder;
};

TEST_F(ReadRegularFileTest, KindsOfPath) {
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder + "/link";
    // write returns an absolute path, so the link points at the target by its absolute path.
    ASSERT_EQ(::symlink(write("target", "abc").c_str(), link.c_str()), 0);
    const struct {
        std::string path;
        Status status;
        std::string bytes;
    } cases[] = {
        {write("small", "hello"), Status::Read, "hello"},
        {write("empty", ""), Status::Read, ""},
        {write("limit", std::string(16, 'x')), Status::Read, std::string(16, 'x')},
        {write("over", std::string(17, 'x')), Status::TooLarge, ""},
        {link, Status::Read, "abc"},
        {folder + "/missing", Status::Missing, ""},
        {folder + "/small/below-a-file", Status::Missing, ""},
        {"", Status::Missing, ""},
        {folder, Status::NotRegular, ""},
        {fifo, Status::NotRegular, ""},  // returns at once: nobody writes to it
        {"/dev/zero", Status::NotRegular, ""},
    };
    for (const auto& c : cases) {
        // With a limit of 16, "limit" is exactly at the bound and reads fine, while "over" is one
        // byte past it.
        const BoundedFileContents file = readRegularFile(c.path, 16);
        EXPECT_EQ(file.status, c.status) << c.path;
        EXPECT_EQ(file.bytes, c.bytes) << c.path;
    }
    // A TooLarge result leaves bytes empty, but size still reports the file's real length of 17.
    EXPECT_EQ(readRegularFile(folder + "/over", 16).size, 17);
}

TEST_F(ReadRegularFileTest, LargerFilesAreReadWhole) {
    std::string bytes;
    // The letters cycle a to z, so a dropped or repeated chunk would change the bytes.
    for (int i = 0; i < 300000; ++i)
        bytes += char('a' + i % 26);
    const std::string path = write("large", bytes);
    const BoundedFileContents file = readRegularFile(path, bytes.size());
    EXPECT_EQ(file.status, Status::Read);
    EXPECT_EQ(file.bytes, bytes);
}

}  // namespace
}  // namespace platform
