// The terminal of a program without a window: what the user types on the
// standard input, read without ever waiting for it.
#pragma once

namespace platform {

// Reads what has arrived on the standard input, at most size bytes,
// without waiting: the byte count, 0 when nothing is waiting, -1 once the
// input has ended (after which it is not read again).
int ReadTerminalInput(char* buffer, int size);

} // namespace platform
