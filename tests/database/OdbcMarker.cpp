// A library that leaves a mark when it is loaded: its constructor appends a
// line to the file named by TABREL_TEST_MARKER, and does nothing when the
// variable is not set. Tests hand its path to whatever might load a library
// a data source names (an ODBC driver, a setup library) and look for the
// file afterwards.
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void LeaveMark()
{
    const char* path = std::getenv("TABREL_TEST_MARKER");
    if (!path || !*path)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    static const char line[] = "loaded\n";
    ssize_t written;
    do
        written = write(fd, line, sizeof line - 1);
    while (written < 0 && errno == EINTR);
    close(fd);
}

} // namespace
