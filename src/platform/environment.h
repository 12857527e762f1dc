#pragma once

#include <string>

namespace platform {

// Where the Linux stand-ins of the Windows services live for this process. Everything that
// reads the program's own path, the registry or the fixed data folders takes it from here,
// so tests point all of it at temporary folders with one call.
struct Environment {
    // Absolute path the program was started under, symbolic links not resolved: a link named
    // "My Saver" beside "My Saver.002" is a saver of its own.
    std::string programPath;
    // REGEDIT4 text files standing for the local-machine and the current-user registry.
    std::string localMachineRegistry;
    std::string currentUserRegistry;
    // Stand-in for "C:\Program Files\", ending with '/': the root of the fixed data folders.
    std::string programFilesFolder;
    // Stand-in for the system folder that holds the password libraries, ending with '/'.
    std::string systemLibraryFolder;
    // The folder of the program's own run-time libraries (the MP3 decoder library), ending
    // with '/': the build tree's lib folder for a program that runs from the build tree, else
    // the folder the project installs its libraries into. Never a folder found from where a
    // copy of the program lies: a saver copied next to someone's pictures loads no library
    // from there.
    std::string programLibraryFolder;

    // The real locations, from argv[0], the current folder and the XDG variables. Without a
    // usable argv[0] the program path is that of the running binary.
    static Environment fromProcess(const char* argv0);
};

// The environment of this process: the one set last, else fromProcess(nullptr).
const Environment& processEnvironment();
void setProcessEnvironment(Environment environment);

}  // namespace platform
