// Starting other programs through posix_spawn: the program's own exit code
// does not matter to the caller, only whether it could be started.
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace platform {

namespace {

// Programs started without waiting and not yet seen to end: each start
// collects those that ended, so that they do not stay behind as zombies.
constexpr int MaxRunningPrograms = 64;
pid_t RunningPrograms[MaxRunningPrograms] = {};
int RunningProgramCount = 0;

void ReapEndedPrograms()
{
    int kept = 0;
    for (int i = 0; i < RunningProgramCount; ++i) {
        int status = 0;
        if (waitpid(RunningPrograms[i], &status, WNOHANG) == 0)
            RunningPrograms[kept++] = RunningPrograms[i];
    }
    RunningProgramCount = kept;
}

void RememberProgram(pid_t child)
{
    if (RunningProgramCount < MaxRunningPrograms)
        RunningPrograms[RunningProgramCount++] = child;
}

} // namespace

int StartProgram(const char* program, const char* argument, bool wait)
{
    if (program == nullptr || program[0] == 0)
        return 0;
    char* argv[3] = {const_cast<char*>(program), nullptr, nullptr};
    if (argument != nullptr && argument[0] != 0)
        argv[1] = const_cast<char*>(argument);
    ReapEndedPrograms();
    // A program started without waiting runs in its own session, so that a
    // signal to the game's terminal does not reach it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (!wait)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int error = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return 0;
    if (!wait) {
        RememberProgram(child);
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 1;
}

} // namespace platform
