/* A library planted where a program must never look for its libraries (the working folder, a
 * folder beside a copy of the program). Loaded anyway, it leaves a mark in the file named by
 * PLANTED_LIBRARY_MARK and ends the process with exit code 42. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void planted(void) {
    const char* mark = getenv("PLANTED_LIBRARY_MARK");
    if (mark) {
        int fd = open(mark, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            (void)write(fd, "loaded\n", 7);
            close(fd);
        }
    }
    _exit(42);
}
