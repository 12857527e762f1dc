// The single-instance lock with real files, folders and processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/instance_lock.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Result = InstanceLock::Result;

// The lock file is this name plus ".lock" inside the chosen folder, as the cases below build it by
// hand.
constexpr const char* kName = "isv-lock-test";

struct TempFolder {
    TempFolder() {
        // mkdtemp creates the folder with mode 0700, which makes it an acceptable private folder
        // for the lock.
        char pattern[] = "/tmp/imagesaver-lock-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// What acquire gives in a child process (the lock belongs to a process).
Result acquireInChild(const std::string& folder) {
    // The lock belongs to a process, so contention is tested from a forked child, whose result
    // returns as its exit status.
    const pid_t pid = ::fork();
    if (pid == 0) {
        InstanceLock lock;
        // _exit ends the child at once without running its copied exit handlers; the Result's
        // integer becomes the exit code.
        _exit(int(lock.acquire(kName, folder)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only the low 8 bits of the exit code survive, so Result values must stay within 0 to 255.
    return Result(WEXITSTATUS(status));
}

TEST(InstanceLockTest, OnlyAnotherProcessHoldingTheLockKeepsItFromUs) {
    TempFolder temp;
    InstanceLock first;
    ASSERT_EQ(first.acquire(kName, temp.path), Result::Acquired);
    EXPECT_EQ(acquireInChild(temp.path), Result::HeldElsewhere);
    // Replacing first with a fresh InstanceLock must release the lock, after which a child can
    // take it.
    first = InstanceLock();
    EXPECT_EQ(acquireInChild(temp.path), Result::Acquired);
}

TEST(InstanceLockTest, FoldersThatAreNotPrivateAreRefused) {
    TempFolder temp;
    struct Case {
        const char* name;
        fs::path folder;
    };
    const fs::path open = temp.path / "open";
    fs::create_directory(open);
    // perms::all is mode 0777, which opens the folder to everyone.
    fs::permissions(open, fs::perms::all);
    const fs::path groupWritable = temp.path / "group";
    fs::create_directory(groupWritable);
    // Mode 0770: the group can write even though others cannot.
    fs::permissions(groupWritable, fs::perms::owner_all | fs::perms::group_all);
    const fs::path link = temp.path / "link";
    // The link's target is private, but a link standing in for the folder is still refused.
    fs::create_directory_symlink(temp.path, link);
    const fs::path linkedFile = temp.path / "linked";
    fs::create_directory(linkedFile);
    fs::permissions(linkedFile, fs::perms::owner_all);
    // The lock file's name is a dangling link; the check after the loop confirms acquire never
    // created its target through it.
    fs::create_symlink(temp.path / "elsewhere", linkedFile / (std::string(kName) + ".lock"));
    const Case cases[] = {
        {"missing", temp.path / "missing"},       {"open to others", open},
        {"writable by the group", groupWritable}, {"a link to a folder", link},
        {"lock file is a link", linkedFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceLock lock;
        EXPECT_EQ(lock.acquire(kName, c.folder), Result::Unavailable);
        // A refused acquire must leave the lock not held.
        EXPECT_FALSE(lock.held());
    }
    EXPECT_FALSE(fs::exists(temp.path / "elsewhere"));
}

TEST(InstanceLockTest, AnotherUsersFolderOrFileIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    TempFolder temp;
    const fs::path foreign = temp.path / "foreign";
    fs::create_directory(foreign);
    fs::permissions(foreign, fs::perms::owner_all);
    // Handing the folder to another uid requires root, hence the skip above.
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(kName, foreign), Result::Unavailable);

    // Our own folder with a lock file another user made.
    const fs::path own = temp.path / "own";
    fs::create_directory(own);
    fs::permissions(own, fs::perms::owner_all);
    const fs::path file = own / (std::string(kName) + ".lock");
    std::ofstream(file).put('x');
    // The folder is ours and private, but a lock file owned by someone else is enough for acquire
    // to refuse.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(lock.acquire(kName, own), Result::Unavailable);
}

// With the runtime folder unset or missing, the lock goes to the user's own folder in /tmp.
TEST(InstanceLockTest, FallsBackToAPrivateFolderInTmp) {
    // An empty variable and a folder that does not exist must both lead to the fallback.
    for (const char* runtime : {"", "/nonexistent/run/user"}) {
        SCOPED_TRACE(runtime);
        // Each case runs in a child, so neither the changed environment nor the held lock reaches
        // the test process.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_RUNTIME_DIR", runtime, 1);
            InstanceLock lock;
            const bool ok = lock.acquire(kName) == Result::Acquired;
            struct stat st {};
            const std::string folder = InstanceLock::fallbackFolder(kName);
            // lstat means a link at that path does not count as a folder; the mode must be exactly
            // 0700 and the owner the effective user.
            const bool privateFolder = ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                                       (st.st_mode & 0777) == 0700 && st.st_uid == ::geteuid();
            const bool file = fs::exists(folder + "/" + kName + ".lock");
            _exit(ok && privateFolder && file ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // The fallback folder lies outside any TempFolder, so it is removed here.
    fs::remove_all(InstanceLock::fallbackFolder(kName));
}

}  // namespace
}  // namespace platform
