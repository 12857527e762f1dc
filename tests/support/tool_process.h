#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tool_process {

// A folder of its own below /tmp for one test, removed with everything in it.
struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/imagesaver-tool-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

struct ToolRun {
    int exitCode = -1;  // -1 when it did not end normally
    std::string out;
    std::string err;
};

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the tool `name` of the build (build/bin) with `args`, its output kept in `scratch`.
// `environment` is prefixed to the command as it stands ("NAME=value ...").
inline ToolRun runTool(const std::string& name, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch, const std::string& environment = {}) {
    std::string command = environment + " " + quoted(std::string(IMAGESAVER_BIN_DIR) + "/" + name);
    for (const std::string& arg : args) command += " " + quoted(arg);
    const auto out = scratch / "tool-stdout.txt";
    const auto err = scratch / "tool-stderr.txt";
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

}  // namespace tool_process
