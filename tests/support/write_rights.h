// Runs a check without the right to write in one folder: the folder is
// made read-only and the check runs in a child process that is an
// ordinary user (a process of the superuser writes anywhere, and the tests
// run as root), so that every change the check tries there is refused by
// the file system itself.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

// The folder lies two levels below the test's own folder, which is private
// to its maker and is opened to the child. Returns the check's exit code
// (98 when the child did not exit, 99 when it could not drop its rights);
// the folder is writable again afterwards.
inline int RunWithoutWriteRights(const std::string& folder, const std::function<int()>& check)
{
    chmod(std::filesystem::path(folder).parent_path().parent_path().c_str(), 0755);
    chmod(folder.c_str(), 0555);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(folder.c_str(), 0755);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}
