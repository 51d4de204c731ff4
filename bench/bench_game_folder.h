// The data builder's folder for a benchmark: made once for the program's
// run under the system's temporary folder and removed at exit; the folder
// is made current. An empty path: the builder failed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

struct BenchGameFolder {
    std::string path;
    explicit BenchGameFolder(const char* name)
    {
        path = std::filesystem::temp_directory_path().string() + "/" + name + "_" + std::to_string(getpid());
        std::string command = std::string(QV_MKDATA) + " " + path + " > /dev/null 2>&1";
        int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            path.clear();
        else
            std::filesystem::current_path(path);
    }
    ~BenchGameFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};
