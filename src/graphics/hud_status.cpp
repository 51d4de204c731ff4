// The caption line's race states: the session's own status (leaving, a
// decided vote's countdown, a race request waiting for the connection, a
// replay out of step, the pause), and the viewed car's flags and pit stop
// captions, each shown in place of the lower captions while it lasts.
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr uint32_t YellowFlagColour = MakeColour(255, 255, 120);
constexpr uint32_t BlueFlagColour = MakeColour(80, 80, 255);
constexpr uint32_t GoColour = MakeColour(0, 240, 0);
// The blinking states show while this bit of the game clock is set.
constexpr uint32_t BlinkBit = 0x400;
// A car that marks itself a hazard this many path nodes ahead or nearer
// raises the yellow flag.
constexpr int YellowFlagNodesAhead = 30;
constexpr int StepsPerSecond = 100;
// A stop-go penalty's stop lasts this long (hundredths of a second).
constexpr int32_t StopGoHundredths = 1000;
// "GO" shows for this long after a layout's start (steps).
constexpr int32_t GoSteps = 200;
constexpr int StartLightsOut = 4;

const char* const RequestTexts[] = {"", "join", "pits", "spectate", "restart", "qualify", "end race"};
const char* const PitPositions[] = {"FRONT", "LEFT FRONT", "RIGHT FRONT", "REAR", "LEFT REAR", "RIGHT REAR"};

void Caption(const char* text, uint32_t colour) { GetHudInterfaceHooks().drawCaption(text, colour, 0); }
void SmallCaption(const char* text, uint32_t colour) { GetHudInterfaceHooks().drawCaption(text, colour, 1); }

// Whether the status states show at all: the options screen is closed and
// the display is shown, or hidden with its flags kept outside a lesson.
bool StatusShows()
{
    if (GetHudInterfaceHooks().shownOptionsTab() != 0)
        return false;
    if (HudState.frameMode == HudShown)
        return true;
    return HudState.frameMode == HudHidden && GetLessonState() == LessonNoDrive &&
           (Settings.editorOptions & HudOptionFlagsWhenHidden) != 0;
}

// Whether another car of the race, marked a hazard, lies a short way ahead
// of the viewed car on the path.
bool HazardAhead(const Race& race, const CarObject& car)
{
    const Path* path = GetCurrentPath();
    const int node = GetCarPathNode(car);
    if (!path || path->nodeCount <= 0 || node < 0)
        return false;
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const CarObject* other = GetRaceSlotCar(race, i);
        if (!other || other == &car || !(other->net.flagBits & YellowFlag))
            continue;
        const int otherNode = GetCarPathNode(*other);
        if (otherNode < 0)
            continue;
        const int ahead = ((otherNode - node) % path->nodeCount + path->nodeCount) % path->nodeCount;
        if (ahead >= 1 && ahead <= YellowFlagNodesAhead)
            return true;
    }
    return false;
}

// The text of a pit work item: the stop, a wheel's repair or new tyre,
// body repair, set-up changes or refuelling.
const char* PitWorkText(int item)
{
    if (item >= 2 && item <= 13) {
        const char* position = PitPositions[(item - 2) / 2];
        return (item % 2) == 0 ? HudPoolText("DAMAGE TO %s", position) : HudPoolText("%s TYRE CHANGE", position);
    }
    switch (item) {
    case 1: return "STOP";
    case PitItemBodyRepair: return "MINOR DAMAGE";
    case PitItemMajorBodyRepair: return "MAJOR DAMAGE";
    case 16: return "SETUP CHANGES";
    case PitItemRefuel: return "REFUELLING";
    default: return "";
    }
}

// A local car's pit stop: the item being worked on and the seconds the
// stop has lasted, or once the work is done what still keeps the car.
void DrawPitStopCaption(const CarObject& car, uint32_t colour)
{
    const int32_t hundredths = car.race.stepCounter - car.race.stopStep;
    const int seconds = hundredths / StepsPerSecond;
    if (car.race.pitState != PitDone) {
        SmallCaption(PitWorkText(car.race.pitWork), colour);
        Caption(HudPoolText("PIT STOP : %d", seconds), colour);
        return;
    }
    const int penalty = car.race.result.penaltyState;
    const char* state = "[finished]";
    // A lesson's pit stop counts as no work until it has lasted the time
    // the lesson asks for.
    const bool lessonStopShort = GetLessonState() == LessonDriveSetUp && hundredths < LessonRun.pitStopCheck;
    if (penalty == PenaltyDriveThroughToServe || lessonStopShort)
        state = "[no work]";
    else if (penalty == PenaltyStopGoToServe && hundredths < StopGoHundredths)
        state = "[penalty]";
    Caption(HudPoolText("PIT STOP %s : %d", state, seconds), colour);
}

} // namespace

int DrawVoteCountdown(uint32_t colour)
{
    GameVoteWords votes;
    GetRaceHooks().readVoteWords(votes);
    const int vote = votes.decidedVote;
    if (vote < 1 || vote > 3)
        return 0;
    const char* what = vote == 3 ? "Qualifying" : "Race";
    const char* act = "ENDS";
    if (vote == 2)
        act = RacePhase == 1 ? "RESTARTS" : "STARTS";
    else if (vote == 3)
        act = RacePhase == 2 ? "RESTARTS" : "STARTS";
    const int seconds = votes.countdown / StepsPerSecond + 1;
    Caption(HudPoolText("%s %s : %d", what, act, seconds), colour);
    return 1;
}

int DrawStatusText(uint32_t colour)
{
    if (!StatusShows())
        return 1;
    if (GetSessionLeaveState() != 0) {
        Caption("exiting...", colour);
        return 1;
    }
    if (DrawVoteCountdown(colour))
        return 1;
    const int request = GetPendingRaceRequest();
    if (request > 0 && request < int(std::size(RequestTexts))) {
        Caption(RequestTexts[request], colour);
        return 1;
    }
    const bool blinkOn = (GameTime.clockMs & BlinkBit) != 0;
    if (IsReplayOutOfStep() || IsGamePaused()) {
        if (blinkOn)
            Caption(IsReplayOutOfStep() ? "replay OOS error" : "paused", colour);
        return 1;
    }
    return 0;
}

int DrawRaceFlagCaption(const Race& race, const CarObject& car)
{
    if (car.step.speed > car.step.halfRoadSpeed && HazardAhead(race, car))
        RaiseHudFlag(HudYellowFlag);
    if (car.net.flagBits & BlueFlag)
        RaiseHudFlag(HudBlueFlag);
    if (GetHudFlagSteps(HudYellowFlag) > 0) {
        Caption("YELLOW FLAG", YellowFlagColour);
        return 1;
    }
    if (GetHudFlagSteps(HudBlueFlag) > 0) {
        Caption("BLUE FLAG", BlueFlagColour);
        return 1;
    }
    return 0;
}

int DrawPitCaption(const CarObject& car, uint32_t colour)
{
    if (car.race.pitWork == 0)
        return 0;
    if (car.net.remote)
        Caption("PIT STOP", colour);
    else
        DrawPitStopCaption(car, colour);
    return 1;
}

int DrawLayoutStartCaption(const CarObject& car, uint32_t colour)
{
    if (!HasLayoutStartPosition())
        return 0;
    const int lights = GetStartLightState();
    if (lights > 0 && lights < StartLightsOut) {
        Caption(HudPoolText("Ready : %d", StartLightsOut - lights), colour);
        return 1;
    }
    const int32_t now = car.race.stepCounter, start = car.race.raceStartStep;
    if (start == INT32_MIN)
        return 0;
    if (now < start) {
        Caption(HudPoolText("Ready : %d", (start - now) / StepsPerSecond + 1), colour);
        return 1;
    }
    if (now < start + GoSteps) {
        Caption("GO", GoColour);
        return 1;
    }
    return 0;
}
