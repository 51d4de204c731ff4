// Single-player replays across processes: a race of 20 AI drivers is
// recorded by one headless race process and played by another, which
// rebuilds the race from the file alone and compares every checksum the
// recording holds; a replay with one input word changed is found out of
// step at the first checksum after the change, and one whose record names
// a slot beyond the players is refused as corrupt. With QV_OTHER_HEADLESS_RACE
// set to a headless race of another build (the Release build's), the
// replay is also played by that build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

// The codes of the replay check.
constexpr int ReplayEnded = 13;
constexpr int ReplayDrifted = 10;
constexpr int ReplayCorrupt = 11;

// Offsets of the replay file that the test walks: the player count, and
// the start table that precedes the players.
constexpr size_t PlayerCountAt = 131;
constexpr size_t StartTableAt = 1168;
constexpr size_t PerPlayerBytes = 12 + 260;
constexpr uint8_t ControlRecord = 254, ChecksumRecord = 252, EndRecord = 255;

struct Record {
    size_t at = 0;      // offset of its head
    uint32_t step = 0;  // low 16 bits
    uint8_t type = 0;
};

// Every record of a replay file, walked by its own lengths.
std::vector<Record> ListRecords(const std::vector<uint8_t>& file)
{
    std::vector<Record> records;
    const size_t players = file.at(PlayerCountAt);
    size_t at = StartTableAt + players * PerPlayerBytes;
    const size_t layoutObjects = file.at(at) | file.at(at + 1) << 8;
    at += 4 + layoutObjects * LayoutRecordBytes;
    while (at + 4 <= file.size()) {
        const Record record{at, uint32_t(file[at] | file[at + 1] << 8), file[at + 2]};
        records.push_back(record);
        const uint8_t byte = file[at + 3];
        at += 4;
        if (record.type == EndRecord)
            break;
        at += record.type == ControlRecord ? 4u * file.at(at) : record.type == ChecksumRecord ? 4u : byte;
    }
    return records;
}

class ReplayCheckTest : public GameFolderTest {
protected:
    std::string SprPath(const std::string& name) { return folder.Path() + "/data/spr/" + name + ".spr"; }

    std::vector<uint8_t> ReadReplay(const std::string& name)
    {
        std::ifstream in(SprPath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void WriteReplay(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(SprPath(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
    }

    ProcessResult Play(const std::string& name, const char* program = QV_HEADLESS_RACE)
    {
        return RunProcess(program, {folder.Path(), "16", "--play", name, "600"}, folder.Path());
    }
};

TEST_F(ReplayCheckTest, AnAiRaceRecordedInOneProcessPlaysInAnotherToTheLastStep)
{
    const ProcessResult race = RunProcess(QV_HEADLESS_RACE,
                                          {folder.Path(), "16", "20", "1", "300", "6", "4", "--ai", "--record", "ai"},
                                          folder.Path());
    ASSERT_EQ(race.exitCode, 0) << race.output;
    ASSERT_NE(race.output.find("replay ai saved"), std::string::npos) << race.output;
    const std::vector<uint8_t> file = ReadReplay("ai");
    const std::vector<Record> records = ListRecords(file);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back().type, EndRecord);

    // One steering word changed halfway, a quarter turn of the wheel: the
    // first checksum after it differs.
    std::vector<uint8_t> changed = file;
    const Record* target = nullptr;
    for (const Record& record : records)
        if (record.type == ControlRecord && record.at > file.size() / 2 && file[record.at + 5] == InputSteer) {
            target = &record;
            break;
        }
    ASSERT_NE(target, nullptr);
    changed[target->at + 7] ^= 0x40;  // the high byte of the first entry's value
    WriteReplay("changed", changed);
    // A control record naming slot 40 of a race of 20: corrupt, refused.
    std::vector<uint8_t> corrupt = file;
    corrupt[target->at + 3] = 40;
    WriteReplay("corrupt", corrupt);

    // The three replays played side by side, each in a process of its own.
    std::future<ProcessResult> plays[3];
    const char* const names[3] = {"ai", "changed", "corrupt"};
    for (int i = 0; i < 3; ++i)
        plays[i] = std::async(std::launch::async, [this, name = names[i]] { return Play(name); });
    const ProcessResult played = plays[0].get(), drifted = plays[1].get(), refused = plays[2].get();
    EXPECT_EQ(played.exitCode, ReplayEnded) << played.output;
    EXPECT_NE(played.output.find("every checksum matching"), std::string::npos) << played.output;
    // One checksum every 256 steps, each compared.
    const size_t checksums = size_t(std::count_if(records.begin(), records.end(),
                                                  [](const Record& r) { return r.type == ChecksumRecord; }));
    EXPECT_NE(played.output.find("checksums matched " + std::to_string(checksums) + "\n"), std::string::npos)
        << played.output;
    // The replay runs exactly as many steps as the race it recorded.
    const size_t raceSteps = race.output.find("race steps ");
    ASSERT_NE(raceSteps, std::string::npos) << race.output;
    const std::string steps = race.output.substr(raceSteps + 11, race.output.find(' ', raceSteps + 11) - raceSteps - 11);
    EXPECT_NE(played.output.find("steps " + steps + " checksums"), std::string::npos) << steps << "\n" << played.output;

    if (const char* other = std::getenv("QV_OTHER_HEADLESS_RACE")) {
        const ProcessResult elsewhere = Play("ai", other);
        EXPECT_EQ(elsewhere.exitCode, ReplayEnded) << elsewhere.output;
    }

    EXPECT_EQ(refused.exitCode, ReplayCorrupt) << refused.output;
    EXPECT_NE(refused.output.find("a control record names a slot beyond the players"), std::string::npos)
        << refused.output;

    // The changed steering word: out of step at the first checksum after it.
    EXPECT_EQ(drifted.exitCode, ReplayDrifted) << drifted.output;
    const size_t said = drifted.output.find("the checksum of step ");
    ASSERT_NE(said, std::string::npos) << drifted.output;
    const uint32_t step = uint32_t(std::stoul(drifted.output.substr(said + 21)));
    EXPECT_GT(step & 0xFFFF, target->step);
    EXPECT_LE(step & 0xFFFF, target->step + 256);
}

// The program's own replay check (/hlvc=) on a hot lap that the headless
// race recorded, with the robot in the driver's seat: the replay plays to
// its end with the code for a match; with one input word changed the check
// ends with the code for drift and its log names the first step whose
// checksum differs.
TEST_F(ReplayCheckTest, TheProgramsReplayCheckPassesARecordedHotLapAndFindsAChangedOneOutOfStep)
{
    const ProcessResult lap = RunProcess(
        QV_HEADLESS_RACE, {folder.Path(), "16", "1", "1", "600", "0", "1", "--hot-lap", "--record", "hot"},
        folder.Path());
    ASSERT_EQ(lap.exitCode, 0) << lap.output;
    const std::vector<uint8_t> file = ReadReplay("hot");
    const std::vector<Record> records = ListRecords(file);
    ASSERT_FALSE(records.empty());
    const Record* target = nullptr;
    for (const Record& record : records)
        if (record.type == ControlRecord && record.at > file.size() / 2 && file[record.at + 5] == InputSteer) {
            target = &record;
            break;
        }
    ASSERT_NE(target, nullptr);
    std::vector<uint8_t> changed = file;
    changed[target->at + 7] ^= 0x40;
    WriteReplay("hotchanged", changed);

    const ProcessResult check = RunProcess(QV_PROGRAM, {"/hlvc=hot"}, folder.Path());
    const std::string log = folder.ReadFile("deb.log");
    EXPECT_EQ(check.exitCode, ReplayEnded) << check.output << log;
    EXPECT_NE(log.find("Replay check : the replay reached its end"), std::string::npos) << log;

    const ProcessResult drifted = RunProcess(QV_PROGRAM, {"/hlvc=hotchanged"}, folder.Path());
    const std::string driftLog = folder.ReadFile("deb.log");
    EXPECT_EQ(drifted.exitCode, ReplayDrifted) << drifted.output << driftLog;
    const size_t said = driftLog.find("the checksum of step ");
    ASSERT_NE(said, std::string::npos) << driftLog;
    const uint32_t step = uint32_t(std::stoul(driftLog.substr(said + 21)));
    EXPECT_GT(step & 0xFFFF, target->step);
    EXPECT_LE(step & 0xFFFF, target->step + 256);
}

} // namespace
