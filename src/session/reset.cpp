// The session's run record, the read-only names it is exported under, and
// the one reset of this subsystem's tables.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "session/local.h"

SessionRecord MutableSession;
SessionFrameRecord MutableSessionFrame;
// These references are bound to the fields of MutableSession, so readers see each write at once,
// including the reset that assigns a fresh record in place.
const int& GameKind = MutableSession.gameKind;
InRaceSession* const& CurrentSession = MutableSession.session;
const uint32_t& SessionStartTime = MutableSession.startTime;
const int& RacePhase = MutableSession.racePhase;
Race* const& CurrentRace = MutableSession.race;
const int& RaceLengthSetting = MutableSession.raceLengthSetting;
CarObject* const& LessonWatchedCar = MutableSession.lessonWatchedCar;
const char (&ProgramVersion)[ProgramVersionSize] = MutableSession.programVersion;

void SetGameKind(int kind) { MutableSession.gameKind = kind; }
void SetSessionStartTime(uint32_t gameTimeMs) { MutableSession.startTime = gameTimeMs; }
void SetRacePhase(int phase) { MutableSession.racePhase = phase; }

// The players are removed while the race still exists, then the pointer is cleared. A second call
// finds null and frees nothing.
void FreeCurrentRace()
{
    if (Race* race = MutableSession.race) {
        RemoveAllPlayers(*race);
        delete race;
    }
    MutableSession.race = nullptr;
}

// The previous race is freed first, so a reference to it must not be used after this call. The new
// race is already CurrentRace when InitRace runs.
Race& CreateCurrentRace()
{
    FreeCurrentRace();
    MutableSession.race = new Race;
    InitRace(*MutableSession.race);
    return *MutableSession.race;
}

// The session and the race are freed before MutableSession is cleared, because clearing drops the
// pointers needed to free them. The hook tables of the race, input, drawing and cars go back to
// their defaults last.
void ResetSessionTables()
{
    if (InRaceSession* session = MutableSession.session) {
        ClearCurrentObjectSet();
        delete session;
    }
    SetSessionStepDrivers(nullptr);
    SetReplayHooks(ReplayHooks{});
    FreeCurrentRace();
    MutableSession = {};
    ResetSessionCars();
    MutableSessionFrame = {};
    ResetReplayControls();
    ResetLessonRun();
    std::fill(std::begin(MutableDriverNameTable), std::end(MutableDriverNameTable), DriverNameEntry{});
    std::memset(MutableMessageKeyTable, 0, sizeof MutableMessageKeyTable);
    MutableSessionDisplayWords() = {};
    FreeRacingLineDisplay();
    SetRaceHooks(RaceHooks{});
    SetSessionInputHooks(SessionInputHooks{});
    SetSessionDrawHooks(SessionDrawHooks{});
    SetCarRaceLogicHooks(CarRaceLogicHooks{});
    SetCarRaceNetHooks(CarRaceNetHooks{});
}
