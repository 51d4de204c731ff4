// The lesson drive: the race a lesson builds, the measurements of the
// player's car, the end of the drive and its judging.
#include <algorithm>
#include <cstring>

#include "session/local.h"
#include "session/services.h"
#include "world/services.h"

namespace {

// The lesson open on the lesson screen; lives while the screen is open.
LessonRunRecord MutableLessonRun;
LessonRunHooks InstalledLessonHooks;

// What a lesson drive's race is: one lap, the lights going out 4 s after
// the drive starts, the AI drivers at their best.
constexpr int LessonLaps = 1;
constexpr int LessonStartCountdown = 4;
// A race lesson's three rivals, one per standard.
constexpr int LessonRivals = 3;
// The set-up of the car data for loose ground.
constexpr int LooseGroundSetup = 1;

// A drive is ended early (no replay, no judging) up to this many steps
// after its lights went out.
constexpr int32_t EarlyEndSteps = 200;
// Each object hit costs 2 s; a false start costs 30 s, which is not an
// object.
constexpr int32_t ObjectPenalty = 200;
constexpr int32_t FalseStartPenalty = 3000;
// The end countdowns (ms): after a result, and after a time-out.
constexpr int32_t EndAfterResultMs = 3000;
constexpr int32_t EndAfterTimeOutMs = 5000;
constexpr int32_t EndWithoutCarMs = 1000;

constexpr const char* NotInTimeText = "You didn't finish in time!";
constexpr const char* CollisionText = "You had a collision with another car";

bool IsLessonKind(int kind) { return MutableLessonRun.open && MutableLessonRun.lesson.kind == kind; }

// The time a stopping exercise took from its checkpoint to standing
// still: the lap's time at the finish (the car standing) less its split
// at the checkpoint.
int32_t StoppingTime(const CarObject& car)
{
    const int32_t time = car.lap.lastTime - car.lap.splits[0];
    return time > 0 ? time : 1;
}

// The descriptor of one of a race lesson's rivals, named after the
// standard it stands for.
PlayerDescriptor RivalDescriptor(int rival)
{
    DriverNameEntry entry;
    CopyFixedString(entry.name, LessonStandardName(rival), sizeof entry.name);
    std::memcpy(entry.plate, entry.name, sizeof entry.plate);
    PlayerDescriptor descriptor;
    FillAiDriverInfo(descriptor, entry, 0, nullptr);
    return descriptor;
}

// The profile's pit strategy, which every player of a lesson takes.
void TakeProfileStrategy(PlayerDescriptor& descriptor)
{
    descriptor.pitStrategy[0] = Settings.fuelStart;
    descriptor.pitStrategy[1] = Settings.fuelPit;
    descriptor.pitStrategy[2] = Settings.tyreLimit;
    descriptor.pitStrategy[3] = Settings.strategy;
}

// Appends the player with the lesson's car; its slot, or -1 when refused.
int AddLessonPlayer(Race& race, PlayerDescriptor descriptor, int forcedSetup)
{
    const int slot = RaceSlotsInUse(race);
    descriptor.playerId = uint8_t(slot + 1);
    TakeProfileStrategy(descriptor);
    if (PlayerSlotAdd(race, descriptor) != slot)
        return -1;
    const bool local = descriptor.type == PlayerLocal;
    PlayerCarBlock block;
    FillCarBlock(block, MutableLessonRun.lesson.car, forcedSetup, local ? -1 : slot + 1, nullptr);
    PlayerSlotSetCarBlock(race, slot, block);
    return block.carName[0] ? slot : -1;
}

void ShowLessonMessage(const char* text) { InstalledLessonHooks.showMessage(text); }

// The time-out: the drive went past its limit (objects hit count their
// two seconds against it).
void WatchTimeLimit(const CarObject& car)
{
    LessonRunRecord& run = MutableLessonRun;
    const int kind = run.lesson.kind;
    if (kind == LessonRace)
        return;
    const int32_t limit = kind == LessonStopping ? run.lesson.stopTimeLimit : run.lesson.time3;
    const int32_t driven = car.race.stepCounter - ObjectPenalty * run.drive.objectsHit - car.lap.timingStart;
    if (driven <= limit)
        return;
    ShowLessonMessage(NotInTimeText);
    run.drive.timeOut = 1;
    run.endCountdownMs = EndAfterTimeOutMs;
}

// What the player's car shows of the drive in this frame.
void MeasurePlayerCar(const CarObject& car)
{
    LessonRunRecord& run = MutableLessonRun;
    LessonDrive& drive = run.drive;
    const CarResultState& result = car.race.result;
    drive.falseStart = car.lap.falseStartSent ? 1 : 0;
    if (result.finished) {
        drive.resultTime = run.stopToFinish ? StoppingTime(car) : std::max(result.raceTime, 1);
        drive.checkpointSpeed = car.route.gateSpeed;
    } else {
        const int32_t penalty = std::max(result.timePenalty - (drive.falseStart ? FalseStartPenalty : 0), 0);
        drive.objectsHit = std::max(drive.objectsHit, penalty / ObjectPenalty);
    }
    if (result.penaltyReason == PenaltyReasonSpeeding)
        drive.pitLaneSpeeding = 1;
    drive.longestPitStop = std::max(drive.longestPitStop, car.pit.stopTime);
    if (run.endCountdownMs != 0)
        return;
    if (drive.resultTime)
        run.endCountdownMs = EndAfterResultMs;
    else
        WatchTimeLimit(car);
}

} // namespace

const LessonRunRecord& LessonRun = MutableLessonRun;

void SetLessonRunHooks(const LessonRunHooks& hooks) { InstalledLessonHooks = hooks; }

void OpenLessonRun(const Lesson& lesson, int index)
{
    MutableLessonRun = {};
    MutableLessonRun.open = 1;
    MutableLessonRun.lesson = lesson;
    MutableLessonRun.index = index;
    // The lesson's layout is laid with the lesson open: a stopping
    // exercise's route, which has no finish line, is usable then.
    MutableLessonRun.stopToFinish = lesson.kind == LessonStopping ? 1 : 0;
}

void CloseLessonRun()
{
    MutableLessonRun = {};
    MutableSession.lessonWatchedCar = nullptr;
}

int CreateLessonRace()
{
    if (!CurrentWorld || !MutableLessonRun.open)
        return 0;
    const Lesson& lesson = MutableLessonRun.lesson;
    Race& race = CreateCurrentRace();
    SetRaceAiSkill(race, MaxAiSkill);
    SetRaceTrack(race, GetLoadedWorldName(), CurrentWorld->configuration, 0, 0);
    race.startCountdown = LessonStartCountdown;
    race.qualifyMinutes = 0;
    SetRaceLengthCode(race, lesson.kind == LessonFreeDrive ? 0 : LessonLaps);
    SetRaceWind(race, 0);
    const int forcedSetup = IsMostlyOffRoad(*CurrentWorld) ? LooseGroundSetup : 0;
    bool made = true;
    if (lesson.kind == LessonRace && !HasLayoutFinishLine())
        for (int rival = 0; made && rival < LessonRivals; rival++)
            made = AddLessonPlayer(race, RivalDescriptor(rival), forcedSetup) >= 0;
    PlayerDescriptor local;
    FillLocalDriverInfo(local, nullptr);
    made = made && AddLessonPlayer(race, local, forcedSetup) >= 0;
    if (!made) {
        LogPrintf("CreateLessonRace : a player was refused : %s", lesson.car);
        FreeCurrentRace();
        return 0;
    }
    return 1;
}

void BeginLessonDrive()
{
    LessonRunRecord& run = MutableLessonRun;
    run.state = LessonDriveSetUp;
    run.drive = {};
    run.endCountdownMs = 0;
    run.verdict = {};
    run.pitStopCheck = int32_t(run.lesson.pitStopSeconds) * 100;
    run.stopToFinish = run.lesson.kind == LessonStopping ? 1 : 0;
    run.freeDrive = run.lesson.kind == LessonFreeDrive ? 1 : 0;
}

void MeasureLessonDrive(int frameMs)
{
    LessonRunRecord& run = MutableLessonRun;
    if (!CurrentSession || run.state != LessonDriveSetUp)
        return;
    CarObject* car = SessionCars.playerCar;
    MutableSession.lessonWatchedCar = car;
    if (!car) {
        if (run.endCountdownMs == 0)
            run.endCountdownMs = EndWithoutCarMs;
    } else {
        MeasurePlayerCar(*car);
    }
    if (run.endCountdownMs <= 0)
        return;
    run.endCountdownMs -= frameMs;
    if (run.endCountdownMs <= 0) {
        run.endCountdownMs = -1;
        EndSessionDriveIfRunning();
    }
}

void JudgeLessonRun()
{
    LessonRunRecord& run = MutableLessonRun;
    if (run.state != LessonEndedToJudge)
        return;
    run.verdict = JudgeLessonDrive(run.lesson, run.drive);
    run.drive.raceResult = run.verdict.raceResult;
    if (run.verdict.passed)
        StoreLessonStandard(run.index, run.verdict.raceResult);
    run.state = LessonJudged;
}

void SetLessonPendingAction(int action) { MutableLessonRun.pendingAction = action; }

int FinishLessonSession()
{
    FreeCurrentRace();
    MutableSession.lessonWatchedCar = nullptr;
    LessonRunRecord& run = MutableLessonRun;
    run.state = LessonNoDrive;
    run.stopToFinish = 0;
    run.freeDrive = 0;
    const int action = run.pendingAction;
    run.pendingAction = LessonActionNone;
    return action;
}

// Ending a lesson drive: within its first 2 s the session ends without a
// replay (nothing is judged); later the recording is finished and the
// drive waits for judging. Once judged, leaving ends the session.
// Pending: the replay of the attempt does not play under the result page
// yet (single-player replays do not restart within a session); the race
// runs on live beneath it.
void EndSessionDrive()
{
    InRaceSession* session = CurrentSession;
    LessonRunRecord& run = MutableLessonRun;
    if (!session)
        return;
    ClearPause();
    if (run.state >= LessonEndedToJudge) {
        EndLessonDrive();
        return;
    }
    if (run.state != LessonDriveSetUp)
        return;
    MutableSession.lessonWatchedCar = nullptr;
    if (SessionCars.stepCount <= 100 * SessionCars.startCountdown + EarlyEndSteps) {
        RequestSessionExit();
        run.state = LessonEndedEarly;
        return;
    }
    StopSessionRecordingIfAny();
    run.state = LessonEndedToJudge;
}

void EndSessionDriveIfRunning()
{
    if (CurrentSession && MutableLessonRun.state == LessonDriveSetUp)
        EndSessionDrive();
}

void EndLessonDrive()
{
    if (!MutableLessonRun.open || !CurrentSession)
        return;
    RequestSessionExit();
    MutableLessonRun.pendingAction = LessonActionBack;
}

void OnLessonCarCollision()
{
    LessonRunRecord& run = MutableLessonRun;
    const CarObject* car = LessonWatchedCar;
    if (!IsLessonKind(LessonRace) || run.state != LessonDriveSetUp || run.drive.collision || !car ||
        car->race.result.finished)
        return;
    run.drive.collision = 1;
    ShowLessonMessage(CollisionText);
}

void CheckLessonCarStopped() { OnLessonCarCollision(); }

void OnLessonRaceResult(int slot, int row)
{
    LessonRunRecord& run = MutableLessonRun;
    const Race* race = CurrentRace;
    if (!IsLessonKind(LessonRace) || run.state != LessonDriveSetUp || !race || slot < 0 ||
        slot >= RaceSlotsInUse(*race))
        return;
    if (race->players[slot].descriptor.type == PlayerLocal) {
        run.drive.raceResult = std::min(row, int(LessonResultFailed));
        run.endCountdownMs = EndAfterResultMs;
    } else if (row == LessonResultOk && run.drive.raceResult < 0) {
        ShowLessonMessage(NotInTimeText);
        run.drive.timeOut = 1;
        run.drive.raceResult = LessonResultFailed;
        run.endCountdownMs = EndAfterTimeOutMs;
    }
}

int LessonSuppliesFinish() { return MutableLessonRun.stopToFinish; }

int GetLessonState() { return MutableLessonRun.state; }

void ShowLessonPictureIfAny() { InstalledLessonHooks.reloadPicture(); }

void ResetLessonRun()
{
    MutableLessonRun = {};
    InstalledLessonHooks = {};
}
