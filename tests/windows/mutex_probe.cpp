// Asks, as a process of its own, whether the named mutex in argv[1] exists: exit code 1 when
// another process holds it, 0 when this one could make it, 2 on error.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, argv[1]);
    if (!mutex)
        return 2;
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    ::CloseHandle(mutex);
    return existed ? 1 : 0;
}
