// Single-player replays across processes: a 3-lap race of 20 AI drivers
// and the player's car (a robot driving it through the controller from the
// local driver's seat) is recorded by one headless race process and played
// by another, which rebuilds the race from the file alone and compares
// every checksum the recording holds; a replay with one of the player's
// input words changed is found out of step at the first checksum after the
// change, and one whose record names a slot beyond the players is refused
// as corrupt. With QV_OTHER_HEADLESS_RACE set to a headless race of another
// build (the sanitizer build's), that build plays the replay and the
// changed one with the same results.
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
constexpr size_t PlayerCountAt = 131, DurationAt = 156;
constexpr size_t StartTableAt = 1168;
// Within a player record: the type byte (0 the local driver).
constexpr size_t PlayerTypeAt = 33;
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

// The length in steps that the header gives.
uint32_t HeaderDuration(const std::vector<uint8_t>& file)
{
    return uint32_t(file.at(DurationAt) | file[DurationAt + 1] << 8 | file[DurationAt + 2] << 16 |
                    uint32_t(file[DurationAt + 3]) << 24);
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

// The player's car, last on the grid, in the local driver's slot.
constexpr int RaceCars = 21, PlayerSlot = 20;

// The first control record of the slot past the middle of the file that
// changes the steering.
const Record* SteeringRecordPastMiddle(const std::vector<uint8_t>& file, const std::vector<Record>& records, int slot)
{
    for (const Record& record : records)
        if (record.type == ControlRecord && record.at > file.size() / 2 && file[record.at + 3] == slot &&
            file[record.at + 5] == InputSteer)
            return &record;
    return nullptr;
}

// The step a drifted play names as the first whose checksum differs.
uint32_t DriftStep(const std::string& log)
{
    const size_t said = log.find("the checksum of step ");
    return said == std::string::npos ? 0 : uint32_t(std::stoul(log.substr(said + 21)));
}

TEST_F(ReplayCheckTest, AnAiRaceWithThePlayersCarRecordedInOneProcessPlaysInAnotherToTheLastStep)
{
    const ProcessResult race = RunProcess(
        QV_HEADLESS_RACE,
        {folder.Path(), "16", "20", "3", "600", "6", "4", "--ai", "--player", "--trace-every", "0", "--record", "ai"},
        folder.Path());
    ASSERT_EQ(race.exitCode, 0) << race.output;
    ASSERT_NE(race.output.find("replay ai saved"), std::string::npos) << race.output;
    ASSERT_NE(race.output.find("21 of 21 cars classified"), std::string::npos) << race.output;
    const std::vector<uint8_t> file = ReadReplay("ai");
    ASSERT_EQ(file.at(PlayerCountAt), RaceCars);
    EXPECT_EQ(file.at(StartTableAt + RaceCars * 12 + PlayerSlot * 260 + PlayerTypeAt), 0) << "the local driver";
    const std::vector<Record> records = ListRecords(file);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back().type, EndRecord);

    // One steering word of the player's car changed in the last lap, a
    // quarter turn of the wheel: the first checksum after it differs.
    const Record* target = SteeringRecordPastMiddle(file, records, PlayerSlot);
    ASSERT_NE(target, nullptr);
    std::vector<uint8_t> changed = file;
    changed[target->at + 7] ^= 0x40;  // the high byte of the first entry's value
    WriteReplay("changed", changed);
    // A control record naming slot 40 of a race of 21: corrupt, refused.
    std::vector<uint8_t> corrupt = file;
    corrupt[target->at + 3] = 40;
    WriteReplay("corrupt", corrupt);

    // The replays played side by side, each in a process of its own; with
    // another build given, that build plays the first two as well.
    const char* other = std::getenv("QV_OTHER_HEADLESS_RACE");
    struct Playing {
        const char* name;
        const char* program;
        std::future<ProcessResult> result;
    };
    std::vector<Playing> plays;
    for (const char* name : {"ai", "changed", "corrupt"})
        plays.push_back({name, QV_HEADLESS_RACE, {}});
    if (other)
        for (const char* name : {"ai", "changed"})
            plays.push_back({name, other, {}});
    for (Playing& play : plays)
        play.result = std::async(std::launch::async, [this, &play] { return Play(play.name, play.program); });
    std::vector<ProcessResult> results;
    for (Playing& play : plays)
        results.push_back(play.result.get());
    const ProcessResult &played = results[0], &drifted = results[1], &refused = results[2];

    EXPECT_EQ(played.exitCode, ReplayEnded) << played.output;
    EXPECT_NE(played.output.find("every checksum matching"), std::string::npos) << played.output;
    // One checksum every 256 steps, each compared, to the race's last step.
    const size_t checksums = size_t(std::count_if(records.begin(), records.end(),
                                                  [](const Record& r) { return r.type == ChecksumRecord; }));
    const size_t raceSteps = race.output.find("race steps ");
    ASSERT_NE(raceSteps, std::string::npos) << race.output;
    const std::string steps = race.output.substr(raceSteps + 11, race.output.find(' ', raceSteps + 11) - raceSteps - 11);
    const std::string matched = "steps " + steps + " checksums matched " + std::to_string(checksums) + "\n";
    EXPECT_NE(played.output.find(matched), std::string::npos) << matched << played.output;
    EXPECT_EQ(std::to_string(HeaderDuration(file)), steps);

    EXPECT_EQ(refused.exitCode, ReplayCorrupt) << refused.output;
    EXPECT_NE(refused.output.find("a control record names a slot beyond the players"), std::string::npos)
        << refused.output;

    // The changed steering word: out of step at the first checksum after it.
    EXPECT_EQ(drifted.exitCode, ReplayDrifted) << drifted.output;
    const uint32_t step = DriftStep(drifted.output);
    EXPECT_GT(step & 0xFFFF, target->step) << drifted.output;
    EXPECT_LE(step & 0xFFFF, target->step + 256);

    if (other) {
        const ProcessResult &elsewhere = results[3], &driftedElsewhere = results[4];
        EXPECT_EQ(elsewhere.exitCode, ReplayEnded) << elsewhere.output;
        EXPECT_NE(elsewhere.output.find(matched), std::string::npos) << matched << elsewhere.output;
        EXPECT_EQ(driftedElsewhere.exitCode, ReplayDrifted) << driftedElsewhere.output;
        EXPECT_EQ(DriftStep(driftedElsewhere.output), step) << driftedElsewhere.output;
    }
}

// The program's own replay check (/hlvc=) on a hot lap that the headless
// race recorded, with the robot in the driver's seat: the replay plays to
// its end with the code for a match; with one input word changed the check
// ends with the code for drift and its log names the first step whose
// checksum differs; a copy whose header lost its length is measured by a
// pass through its records before it plays, to the same length.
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
    const uint32_t duration = HeaderDuration(file);
    ASSERT_GT(duration, 0u);
    std::vector<uint8_t> unmeasured = file;
    std::fill_n(unmeasured.begin() + DurationAt, 4, uint8_t(0));
    WriteReplay("hotunmeasured", unmeasured);

    const ProcessResult check = RunProcess(QV_PROGRAM, {"/hlvc=hot"}, folder.Path());
    const std::string log = folder.ReadFile("deb.log");
    EXPECT_EQ(check.exitCode, ReplayEnded) << check.output << log;
    const std::string ended = "Replay check : the replay reached its end at step " + std::to_string(duration) + "\r\n";
    EXPECT_NE(log.find(ended), std::string::npos) << log;
    EXPECT_EQ(log.find("MeasureSprLength"), std::string::npos) << "a replay with its length is not measured";

    const ProcessResult measured = RunProcess(QV_PROGRAM, {"/hlvc=hotunmeasured"}, folder.Path());
    const std::string measuredLog = folder.ReadFile("deb.log");
    EXPECT_EQ(measured.exitCode, ReplayEnded) << measured.output << measuredLog;
    EXPECT_NE(measuredLog.find("MeasureSprLength : the replay is " + std::to_string(duration) + " steps long"),
              std::string::npos)
        << measuredLog;
    EXPECT_NE(measuredLog.find(ended), std::string::npos) << measuredLog;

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
