// The folder a drawing test keeps its screenshots in: one for each test the
// process was asked to run. The test runner starts a process for each test
// of a suite, side by side, and a suite's shared set-up draws and reads back
// its pictures in every one of them: in a folder shared by all, one
// process's picture is overwritten by another's between writing and reading.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

inline std::string ShotFolder(const std::string& base)
{
    std::string name = ::testing::GTEST_FLAG(filter);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_')
            c = '_';
    const std::string folder = base + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
}
