// The standard input polled once per call, so that a dedicated host's main
// loop never blocks on a terminal or a pipe with nothing in it.
#include "platform/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// The standard input ended or failed; it is not read again. Lives for the
// whole run.
bool TerminalInputEnded = false;

} // namespace

int ReadTerminalInput(char* buffer, int size)
{
    if (TerminalInputEnded || size <= 0)
        return TerminalInputEnded ? -1 : 0;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, 0);
    if (ready <= 0)
        return 0;
    if ((input.revents & (POLLIN | POLLHUP)) == 0) {
        TerminalInputEnded = true;
        return -1;
    }
    const ssize_t count = read(STDIN_FILENO, buffer, static_cast<size_t>(size));
    if (count > 0)
        return static_cast<int>(count);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    TerminalInputEnded = true;
    return -1;
}

} // namespace platform
