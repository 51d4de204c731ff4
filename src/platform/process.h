// Starting other programs: the text commands that run a program, with or
// without waiting for it.
#pragma once

namespace platform {

// Starts the program (found on PATH when the name has no slash) with the
// argument as its single argument (none when null or empty). With wait set
// the call returns when the program has ended. Returns 1 when the program
// was started (whatever it then returned), 0 when it could not be started.
int StartProgram(const char* program, const char* argument, bool wait);

} // namespace platform
