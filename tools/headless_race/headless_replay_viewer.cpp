// The headless replay viewer (see headless_replay_viewer.h).
#include "headless_race/headless_replay_viewer.h"

#include "headless_race/headless_race.h"
#include "net/services.h"
#include "session/services.h"

namespace {

// The game clock when the replay opens: past 0, as after a start-up.
constexpr uint32_t OpeningClockMs = 1000;

} // namespace

ReplayCarStates TakeReplayCarStates(const Race& race)
{
    ReplayCarStates states;
    states.step = race.stepCounter;
    states.raceChecksum = ChecksumRacePlayers(race);
    // Starts at zero, so a race with no cars still gives a defined checksum: the CRC of four zero
    // words.
    uint32_t values[4] = {};
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
        if (const CarObject* car = GetRaceSlotCar(race, slot))
            GetCarChecksum(*car, values);
    states.carChecksum = CrcAddBuffer(0, values, sizeof values);
    return states;
}

int OpenHeadlessReplayViewer(const std::string& name, int exitAtEnd)
{
    ResetEverything();
    EditProgramMode([](ProgramModeRecord& mode) {
        mode.graphicsOn = 0;
        mode.dedicatedMode = 0;
    });
    InstallRaceHooks();
    // The record is copied, changed and set back whole, which keeps its other fields as they were.
    GameTimeRecord time = GameTime;
    time.clockMs = OpeningClockMs;
    SetGameTime(time);
    // Playback must open before the race is set up from it. After a failure here,
    // CloseHeadlessReplayViewer still resets the tables, session or not.
    if (!OpenSprForPlayback(nullptr, name.c_str(), 1) || !SetUpRaceFromSpr(nullptr))
        return 0;
    if (ReplayFrameCount() == 0)
        MeasureSprLength();
    SetRacePhase(CurrentRace->qualifyMinutes != 0 ? 2 : 1);
    SetGameKind(GameKindReplay);
    if (!CreateSession(nullptr, 2, 0))
        return 0;
    SetExitAtReplayEnd(exitAtEnd);
    return 1;
}

void RunHeadlessReplayFrame(int frameMs)
{
    // The elapsed time is the caller's frameMs, not a measured one, so the same calls feed the
    // clock the same times.
    GameTimeRecord time = GameTime;
    time.realElapsedMs = frameMs;
    SetGameTime(time);
    AdvanceGameClock(0);
    UpdateSession(CurrentSession);
}

int RunHeadlessReplayUntilSeekEnds(int frameMs, int maxFrames)
{
    // The session is tested again before each frame because a frame may end it. With no seek under
    // way, no frame runs and the result is 1.
    for (int frame = 0; frame < maxFrames && CurrentSession && SessionCars.seeking; ++frame)
        RunHeadlessReplayFrame(frameMs);
    return SessionCars.seeking ? 0 : 1;
}

void CloseHeadlessReplayViewer()
{
    if (CurrentSession) {
        // The exit is only requested here; the update after it lets the session act on it before
        // the tables are reset.
        RequestSessionExit();
        UpdateSession(CurrentSession);
    }
    ResetEverything();
}
