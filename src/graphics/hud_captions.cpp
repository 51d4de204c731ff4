// The caption line across the centre of the screen (the first that
// applies: the session's status, the car's flags, pit stop, caption, wrong
// way, a penalty, a fresh split or lap time, the track line of a new drive
// with its wind, a layout's start count), and the virtual start lights that
// follow the world's start-light state through the countdown.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "graphics/gauges.h"
#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr uint32_t Red = MakeColour(255, 0, 0);
// A car turned against the path for this many node boundaries is told.
constexpr int WrongWayCaptionCount = 200;
// The track line shows for the first seconds of the world.
constexpr uint32_t TrackLineMs = 5000, LayoutTrackLineMs = 3000;

const char* const PenaltyCaptions[] = {"", "DRIVE-THROUGH PENALTY", "DRIVE-THROUGH PENALTY", "STOP-GO PENALTY",
                                       "STOP-GO PENALTY", "30 SECOND TIME PENALTY", "45 SECOND TIME PENALTY"};
const char* const PenaltyReasons[] = {"",
                                      "GIVEN BY ADMINISTRATOR",
                                      "WRONG WAY",
                                      "FALSE START",
                                      "SPEEDING IN THE PIT LANE",
                                      "PIT STOP TOO SHORT",
                                      "PIT STOP TOO LATE"};
const char* const SkillNames[] = {"NEWBIE", "LEARNER", "OK", "QUICK", "PRO"};
const char* const AnnouncedActions[] = {"", "KICK", "BAN", "SPECTATE"};

void Caption(const char* text, uint32_t colour) { GetHudInterfaceHooks().drawCaption(text, colour, 0); }
void SmallCaption(const char* text, uint32_t colour) { GetHudInterfaceHooks().drawCaption(text, colour, 1); }

// The track line of a new drive: the configuration and the kind of
// session with its length and the AI's skill.
void DrawTrackLine(const Race& race, uint32_t colour)
{
    char text[128];
    int n = std::snprintf(text, sizeof text, "%s ", race.trackName);
    if (race.reversed)
        n += std::snprintf(text + n, sizeof text - size_t(n), "[reversed] ");
    const int laps = GetLapCount(race);
    if (race.hotLapMode)
        n += std::snprintf(text + n, sizeof text - size_t(n), ": hot lapping");
    else if (IsQualifyingSession())
        n += race.qualifyMinutes == 1 ? std::snprintf(text + n, sizeof text - size_t(n), ": 1 min qualifying")
                                      : std::snprintf(text + n, sizeof text - size_t(n), ": %d mins qualifying",
                                                      race.qualifyMinutes);
    else if (!IsRaceSession() || race.raceLength == 0)
        n += std::snprintf(text + n, sizeof text - size_t(n), ": practice");
    else if (race.raceLength >= FirstHoursCode) {
        const int hours = race.raceLength - FirstHoursCode + 1;
        n += hours == 1 ? std::snprintf(text + n, sizeof text - size_t(n), ": 1 hour")
                        : std::snprintf(text + n, sizeof text - size_t(n), ": %d hours", hours);
    } else
        n += laps == 1 ? std::snprintf(text + n, sizeof text - size_t(n), ": 1 lap")
                       : std::snprintf(text + n, sizeof text - size_t(n), ": %d laps", laps);
    if (!HasLayoutStartPosition() && race.aiSkill < std::size(SkillNames))
        std::snprintf(text + n, sizeof text - size_t(n), " (%s)", SkillNames[race.aiSkill]);
    Caption(HudPoolText("%s", text), colour);
}

// Under the track line: the wind's speed in the player's units, and
// whether a pit stop is required.
void DrawWindLine(const Race& race, uint32_t colour)
{
    const bool stopRequired = GetRaceHooks().isPitStopRequired() != 0;
    const char* stop = stopRequired ? HudPoolText("%s ^3%s^8", "Pit stop required :", "yes") : "";
    if (!race.wind) {
        if (stopRequired)
            SmallCaption(stop, colour);
        return;
    }
    const char* unit = PlayerProfile.speedDisplay == 1 ? "km/h" : "mph";
    const char* wind = HudPoolText("wind speed %.0f %s", double(GetWorldWindStrength() * DashSpeedFactor()), unit);
    SmallCaption(stopRequired ? HudPoolText("%s - %s", stop, wind) : wind, colour);
}

// The host's wrong-way warning with the sanction it announced, while the
// car still faces against the path. 1 when drawn.
int DrawWrongWayWarning(const CarObject& car)
{
    if (!car.pit.wrongWayWarned || car.route.wrongWayTurns <= 0)
        return 0;
    const int action = car.pit.announcedAction;
    if (action > 0 && action < int(std::size(AnnouncedActions)))
        Caption(HudPoolText("%s : %s - %s", "WARNING", "WRONG WAY", AnnouncedActions[action]), Red);
    else
        Caption(HudPoolText("%s : %s", "WARNING", "WRONG WAY"), Red);
    return 1;
}

// The captions of the viewed car's own state, the first that applies: the
// host's wrong-way warning, a lesson's message, a flag, a pit stop, the
// car's caption, wrong way, a penalty, a fresh split or lap time. 1 when
// one was drawn.
int DrawCarStateCaption(const Race& race, const CarObject& car, uint32_t colour)
{
    if (DrawWrongWayWarning(car))
        return 1;
    if (HudState.topMessage[0]) {
        Caption(HudState.topMessage, colour);
        return 1;
    }
    if (DrawRaceFlagCaption(race, car) || DrawPitCaption(car, colour))
        return 1;
    if (car.race.result.tag[0] && car.race.result.finished) {
        Caption(car.race.result.tag, colour);
        return 1;
    }
    if (car.route.wrongWayCount > WrongWayCaptionCount && !(GetCarRaceNetHooks().hostRules() & WrongWayAllowed)) {
        Caption("WRONG WAY", Red);
        return 1;
    }
    const int penalty = car.race.result.penaltyState;
    if (penalty > 0 && penalty < int(std::size(PenaltyCaptions))) {
        Caption(PenaltyCaptions[penalty], colour);
        const int reason = car.race.result.penaltyReason;
        if (reason > 0 && reason < int(std::size(PenaltyReasons)))
            SmallCaption(PenaltyReasons[reason], colour);
        return 1;
    }
    if (car.race.lapTimeCountdown > 0 && (Settings.screenFlags & HudFlagSplitCaptions)) {
        char time[32];
        FormatRaceTime(time, sizeof time, LastTimeWasLap(car) ? "lap time" : "split time", 1, car.lap.lastTime, 0);
        Caption(HudPoolText("%s", time), colour);
        return 1;
    }
    return 0;
}

} // namespace

void DrawTopMessageLine(const Race& race, const CarObject* viewed)
{
    const uint32_t colour = MakeColour(Settings.splitText);
    if (DrawStatusText(colour))
        return;
    if (!viewed) {
        if (!ProgramMode.dedicatedMode)
            Caption("no cars in race", colour);
        return;
    }
    if (DrawCarStateCaption(race, *viewed, colour) || GetLessonState() != LessonNoDrive)
        return;
    const uint32_t trackLineMs = HasLayoutStartPosition() ? LayoutTrackLineMs : TrackLineMs;
    if (GameTime.clockMs - SessionStartTime < trackLineMs) {
        DrawTrackLine(race, colour);
        DrawWindLine(race, colour);
        return;
    }
    DrawLayoutStartCaption(*viewed, colour);
}

uint32_t StartLightsEndStep(int countdownSeconds) { return uint32_t((countdownSeconds * 5 + 10) * 20); }

int IsStartLightLit(int light, int state)
{
    if (state >= 4)
        return light == 3;
    return light < 3 && light < state;
}

namespace {

constexpr int Lights = 4;
constexpr float LightStep = 0.045f, LightTopGap = 0.03f, LightHalfSize = 0.01575f, BoxExtra = 0.015f;
constexpr float LeftColumn = -0.9f, RightColumn = 0.76f, ColumnWidth = 0.04f, ColumnStep = 0.05f;
constexpr int Columns = 3;
constexpr float LightsTop = -0.9f, LetterboxLightsTop = -0.7f;
// A lit light's own channel, an unlit one's, and the other channels.
constexpr int LitLevel = 255, UnlitLevel = 60, OtherLevel = 20;
// The boxes behind the lights let the scene show through.
constexpr uint32_t BoxAlpha = 0x80;

uint32_t LightColour(int light, int lit)
{
    const int level = lit ? LitLevel : UnlitLevel;
    return light == 3 ? MakeColour(OtherLevel, level, OtherLevel) : MakeColour(level, OtherLevel, OtherLevel);
}

} // namespace

int DrawStartLightsIfDue(const Race& race, float yTiming)
{
    if (race.stepCounter >= StartLightsEndStep(race.startCountdown) || !IsRaceSession() || race.raceLength == 0)
        return 0;
    if (HudState.frameMode == HudHidden || (Settings.startLights == 0 && !HasLayoutStartPosition()))
        return 0;
    const int side = Settings.startLights == 2 && RaceResultRows(race) == 0 ? 2 : 1;
    const float a = HudAspect();
    // A world whose start lights are single lamps shows as many; one
    // gantry (or none) shows all four.
    const int objects = CurrentWorld ? CurrentWorld->startLightObjectCount : 0;
    const int count = objects >= 2 ? std::min(objects, Lights) : Lights;
    const float height = (float(count) * LightStep + BoxExtra) * a;
    float top = ViewState.layout == 1 ? LetterboxLightsTop : LightsTop;
    if (side == 2)
        top = std::max(top, yTiming + LightTopGap * a);
    const float left = side == 2 ? RightColumn : LeftColumn;
    const int state = GetStartLightState();

    SetBlendMode(1, 0, 0, 1);
    BeginScreenBatch(nullptr);
    const uint32_t box = (BoxAlpha << 24) | (MakeColour(StandardColours[0]) & 0xFFFFFFu);
    for (int column = 0; column < Columns; ++column) {
        const float x = left + ColumnStep * float(column);
        AddHudQuad(x, top, x + ColumnWidth, top + height, box);
    }
    EndScreenBatch();
    BeginScreenBatch(FindMaterialByName("LIGHTALPHA", 0, 0, 1, 0, nullptr));
    for (int column = 0; column < Columns; ++column) {
        const float cx = left + ColumnStep * float(column) + ColumnWidth / 2;
        for (int i = 0; i < count; ++i) {
            const int light = Lights - count + i;
            const float cy = top + (LightTopGap + LightStep * float(i)) * a;
            AddHudQuad(cx - LightHalfSize, cy - LightHalfSize * a, cx + LightHalfSize, cy + LightHalfSize * a,
                          LightColour(light, IsStartLightLit(light, state)));
        }
    }
    EndScreenBatch();
    return side;
}
