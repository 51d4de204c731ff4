// The entry screen's built-in intro replay: a hot lap of the default track
// driven by the headless race's robot through the program's own session and
// recorded by the program's own replay recorder, so that it plays back step
// for step in the program that the builder was built with. It is kept with
// the program's data ("data\misc\intro.spr"), away from the player's replay
// folder, where the entry screen finds it.
#include <cstdio>
#include <string>
#include <vector>

#include "builder.h"
#include "headless_race/headless_race.h"
#include "net/services.h"
#include "platform/files.h"
#include "world/services.h"

namespace {

// The recording's name while it passes through the replay folder, and the
// built-in replay's place.
constexpr const char* RecordingName = "mkdata_intro";
constexpr const char* RecordingPath = "data\\spr\\mkdata_intro.spr";
constexpr const char* IntroPath = "data\\misc\\intro.spr";
// The recorder's temporary file, which the recording writes first.
constexpr const char* TemporaryPath = "data\\spr\\temp_spr.spr";
// Where a player's files of those two names wait while the builder records.
constexpr const char* const HeldPaths[][2] = {
    {TemporaryPath, "data\\spr\\temp_spr.spr.mkdata"},
    {RecordingPath, "data\\spr\\mkdata_intro.spr.mkdata"},
};
// The default track ("Hollowmere", configuration 1: the valley circuit).
constexpr int IntroSite = 0, IntroConfiguration = 1;
// Game time after which the lap is given up.
constexpr int MostSeconds = 400;

// The rubber line of the intro's track, which the session saves when the
// drive ends: the data folder keeps the rubber it had (none when fresh), so
// that no later race starts on the builder's rubber.
struct RubberFile {
    char path[KnowledgeFileNameSize] = {};
    std::string held;
};

RubberFile IntroRubberFile()
{
    RubberFile rubber;
    MakeKnowledgeFileName(SiteTable[IntroSite].code, IntroConfiguration, 0, rubber.path);
    rubber.held = std::string(rubber.path) + ".mkdata";
    return rubber;
}

// A player's files that the recording would replace are set aside before
// it and put back after it; 0 when one could not be moved.
int SetPlayerFilesAside(const RubberFile& rubber)
{
    for (const auto& held : HeldPaths)
        if (platform::FileExists(held[0]) && !platform::RenameFileNoReplace(held[0], held[1]))
            return BuilderFail("Could not set aside %s", held[0]);
    if (platform::FileExists(rubber.path) && !platform::RenameFileNoReplace(rubber.path, rubber.held.c_str()))
        return BuilderFail("Could not set aside %s", rubber.path);
    return 1;
}

int PutPlayerFilesBack(const RubberFile& rubber)
{
    int back = 1;
    for (const auto& held : HeldPaths)
        if (platform::FileExists(held[1]) && !platform::RenameFile(held[1], held[0]))
            back = BuilderFail("Could not put back %s (it is %s)", held[0], held[1]);
    platform::RemoveFile(rubber.path);
    if (platform::FileExists(rubber.held.c_str()) && !platform::RenameFile(rubber.held.c_str(), rubber.path))
        back = BuilderFail("Could not put back %s (it is %s)", rubber.path, rubber.held.c_str());
    return back;
}

// The recording read back as the program reads a replay: every record up to
// its end record, the steps it spans, and a hot lap with its best lap, as
// the replay check asks.
int CheckIntroReplay(uint32_t raceSteps)
{
    std::vector<uint8_t> image;
    if (!platform::ReadWholeFile(IntroPath, image))
        return BuilderFail("Could not read back %s", IntroPath);
    uint32_t steps = 0;
    const char* problem = nullptr;
    if (!ScanSprImage(image.data(), image.size(), steps, problem))
        return BuilderFail("The intro replay does not read back : %s", problem ? problem : "");
    constexpr size_t HotLapAt = 15, BestLapNumberAt = 134;
    if (image.size() <= BestLapNumberAt || image[HotLapAt] == 0 || image[BestLapNumberAt] == 0)
        return BuilderFail("The intro replay holds no timed hot lap");
    if (steps + 1 < raceSteps || steps > raceSteps)
        return BuilderFail("The intro replay spans %u steps of a drive of %u", unsigned(steps), unsigned(raceSteps));
    return 1;
}

} // namespace

int BuildIntroReplay()
{
    const RubberFile rubber = IntroRubberFile();
    if (!SetPlayerFilesAside(rubber))
        return 0;
    HeadlessRaceOptions options;
    options.cars = 1;
    options.hotLap = 1;
    options.site = IntroSite;
    options.configuration = IntroConfiguration;
    options.frameMs = 100;  // the drive is the same in every frame length
    options.maxSeconds = MostSeconds;
    options.traceEvery = 0;
    options.recordName = RecordingName;
    const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
    int built = 1;
    if (!outcome.loaded || !outcome.finished)
        built = BuilderFail("The intro's hot lap on %s was not driven to its end", outcome.trackName.c_str());
    else if (!outcome.recorded || !platform::RenameFile(RecordingPath, IntroPath))
        built = BuilderFail("The intro replay could not be written to %s", IntroPath);
    else
        built = CheckIntroReplay(outcome.steps);
    platform::RemoveFile(RecordingPath);
    platform::RemoveFile(TemporaryPath);
    if (!PutPlayerFilesBack(rubber))
        built = 0;
    if (built)
        LogPrintf("Intro replay : %s, a hot lap of %s, %u steps", IntroPath, outcome.trackName.c_str(),
                  unsigned(outcome.steps));
    return built;
}
