// Replacing a file through links: followed when the links are this user's (or root's), refused
// when one belongs to someone else, as a link planted in a folder that others can write would.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kSomeoneElse = 65534;  // "nobody"

class ReplaceFileTest : public testing::Test {
protected:
    ReplaceFileTest() {
        std::string pattern = (fs::temp_directory_path() / "replace-file-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~ReplaceFileTest() override { fs::remove_all(folder); }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void link(const std::string& target, const std::string& name, uid_t owner) const {
        ASSERT_EQ(::symlink(target.c_str(), path(name).c_str()), 0);
        ASSERT_EQ(::lchown(path(name).c_str(), owner, gid_t(-1)), 0);
    }
    std::string folder;
};

TEST_F(ReplaceFileTest, ALinkOfThisUserIsFollowed) {
    write("target", "old");
    link("target", "own", ::geteuid());
    link(path("own"), "chain", ::geteuid());  // an absolute link to a relative one
    EXPECT_TRUE(replaceFile(path("chain"), "new"));
    EXPECT_EQ(read("target"), "new");
    EXPECT_TRUE(fs::is_symlink(path("own")));
    EXPECT_TRUE(fs::is_symlink(path("chain")));
}

TEST_F(ReplaceFileTest, ALinkOfAnotherUserIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    write("bashrc", "the user's own file");
    link("bashrc", "planted", kSomeoneElse);
    link("planted", "own", ::geteuid());  // the planted link further down a chain
    link(path("bashrc"), "mine", ::geteuid());
    for (const char* name : {"planted", "own"}) {
        EXPECT_FALSE(replaceFile(path(name), "[Set]\n")) << name;
        EXPECT_EQ(read("bashrc"), "the user's own file") << name;
        EXPECT_TRUE(fs::is_symlink(path(name))) << name;
    }
    EXPECT_TRUE(replaceFile(path("mine"), "written"));
    EXPECT_EQ(read("bashrc"), "written");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 4u);  // no temporary file left behind
}

TEST_F(ReplaceFileTest, ALoopOfLinksIsRefused) {
    link("b", "a", ::geteuid());
    link("a", "b", ::geteuid());
    EXPECT_FALSE(replaceFile(path("a"), "x"));
    EXPECT_TRUE(fs::is_symlink(path("a")));
}

}  // namespace
}  // namespace platform
