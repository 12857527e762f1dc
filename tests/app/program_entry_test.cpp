#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/program_entry.h"
#include "platform/instance_lock.h"

namespace app {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/imagesaver-entry-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// Runs the program entry in a real child process and returns whether it got as far as
// loading the settings, which it records in `marker`.
bool childLoadsSettings(const fs::path& lockFolder, const fs::path& marker) {
    const pid_t pid = fork();
    if (pid == 0) {
        ProgramServices services;
        services.lockFolder = lockFolder;
        services.loadAllSettings = [&] { std::ofstream(marker) << "loaded"; };
        _exit(RunProgram({"/s"}, services));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const bool loaded = fs::exists(marker);
    fs::remove(marker);
    return loaded;
}

TEST(ProgramEntryTest, SecondCopyEndsAtOnceWhileTheFirstHoldsTheGuard) {
    TempFolder folder;
    const fs::path marker = folder.path / "marker";
    {
        platform::InstanceLock first;
        ASSERT_EQ(first.acquire(kInstanceName, folder.path),
                  platform::InstanceLock::Result::Acquired);
        EXPECT_FALSE(childLoadsSettings(folder.path, marker));
    }
    // Released with its holder: the next copy runs.
    EXPECT_TRUE(childLoadsSettings(folder.path, marker));
}

// A guard that cannot be made is no reason not to run: a missing folder, or one that another
// user owns or may write to (and could fill with a lock of its own).
TEST(ProgramEntryTest, RunsWhenNoGuardCanBeMade) {
    TempFolder folder;
    const fs::path marker = folder.path / "marker";
    EXPECT_TRUE(childLoadsSettings(folder.path / "missing", marker));

    const fs::path open = folder.path / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    EXPECT_TRUE(childLoadsSettings(open, marker));

    if (::geteuid() == 0) {
        // Another user's folder, holding a lock file that user keeps locked.
        const fs::path foreign = folder.path / "foreign";
        fs::create_directory(foreign);
        fs::permissions(foreign, fs::perms::owner_all);
        const fs::path file = foreign / (std::string(kInstanceName) + ".lock");
        std::ofstream(file).put('x');
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        const int held = ::open(file.c_str(), O_RDONLY);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        EXPECT_TRUE(childLoadsSettings(foreign, marker));
        ::close(held);
    }
}

TEST(ProgramEntryTest, ModesReachTheirWorkInOrder) {
    struct Case {
        std::vector<std::string> args;
        std::string trace;
    };
    const Case cases[] = {
        {{}, "load window1 "},
        {{"/c"}, "load window2 "},
        {{"/s"}, "load window3 foreground77 "},
        {{"/p", "42"}, "load window4 "},
        {{"/a", "42"}, "load password42 "},
        {{"/a", "0"}, "load "},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const pid_t pid = fork();  // the guard is held for the life of a process
        if (pid == 0) {
            std::string trace;
            ProgramServices services;
            services.lockFolder = folder.path;
            services.foregroundWindow = [] { return WindowId(77); };
            services.loadAllSettings = [&] { trace += "load "; };
            services.changeSaverPassword = [&](WindowId w) { trace += "password" + std::to_string(w) + " "; };
            services.runMainWindow = [&](std::int32_t mode) {
                trace += "window" + std::to_string(mode) + " ";
                return 0;
            };
            services.setForegroundWindow = [&](WindowId w) { trace += "foreground" + std::to_string(w) + " "; };
            RunProgram(c.args, services);
            _exit(trace == c.trace ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

}  // namespace
}  // namespace app
