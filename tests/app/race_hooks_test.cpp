// The race's hooks into the subsystems above it, as the program's start-up
// installs them: each one is installed by its subsystem, or its comment in
// the hook record says which part, not yet built, will answer it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "session/services.h"

namespace {

constexpr const char* AwaitingPartMark = "Answered by a part not yet built";

struct HookField {
    std::string name;
    bool awaitingPart = false;
};

// The name of the function pointer a line declares ("(*name)("); empty
// when it declares none.
std::string DeclaredHookName(const std::string& line)
{
    const size_t open = line.find("(*");
    const size_t close = open == std::string::npos ? open : line.find(")(", open);
    return close == std::string::npos ? std::string() : line.substr(open + 2, close - open - 2);
}

// The hook record's function pointers in their order, read from its header,
// each with whether the comment just above it carries the mark.
std::vector<HookField> ReadRaceHookFields()
{
    std::ifstream in(QV_SOURCE_DIR "/src/session/hooks.h");
    std::vector<HookField> fields;
    std::string line, comment;
    bool inRecord = false;
    while (std::getline(in, line)) {
        if (line.find("struct RaceHooks {") != std::string::npos) {
            inRecord = true;
            continue;
        }
        if (!inRecord)
            continue;
        if (line.find("RaceHooks();") != std::string::npos)
            break;
        const size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos && line.compare(text, 2, "//") == 0) {
            comment += line;
        } else if (const std::string name = DeclaredHookName(line); !name.empty()) {
            fields.push_back({name, comment.find(AwaitingPartMark) != std::string::npos});
            comment.clear();
        } else {
            comment.clear();
        }
    }
    return fields;
}

TEST(RaceHooksTest, StartUpInstallsEveryHookNotMarkedAsAwaitingAPart)
{
    const std::vector<HookField> fields = ReadRaceHookFields();
    using AnyFunction = void (*)();
    // The record holds nothing but its hooks, so the header's list is the
    // record's layout.
    ASSERT_EQ(sizeof(RaceHooks), fields.size() * sizeof(AnyFunction));

    const RaceHooks leastBodies;
    InstallSubsystemHooks();
    const RaceHooks installed = GetRaceHooks();
    SetRaceHooks(RaceHooks{});

    int awaiting = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        AnyFunction least = nullptr, now = nullptr;
        std::memcpy(&least, reinterpret_cast<const char*>(&leastBodies) + i * sizeof(AnyFunction), sizeof least);
        std::memcpy(&now, reinterpret_cast<const char*>(&installed) + i * sizeof(AnyFunction), sizeof now);
        const bool isInstalled = now != least;
        if (fields[i].awaitingPart) {
            ++awaiting;
            EXPECT_FALSE(isInstalled) << fields[i].name << " is installed: its mark is stale";
        } else {
            EXPECT_TRUE(isInstalled) << fields[i].name << " keeps its least body and is not marked";
        }
    }
    // The marks are read from the comments: a mark that never matched would
    // let the walk above pass with none.
    EXPECT_GT(awaiting, 0);
}

} // namespace
