// The lap timing panel at the top right: the session's clock (qualifying
// time left or a race's total), the running lap, the best lap, the last
// split or lap time while it is fresh, a penalty, and the lap counter with
// the viewed car's place beside it.
#include <algorithm>
#include <cstdio>

#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

constexpr float LabelGap = 0.02f;
constexpr float LeastPanelHeight = 0.15f;
constexpr float CounterCharWidth = 0.0675f, CounterCharHeight = 0.12f;
// The panel starts lower while the frame rate takes the right corner.
constexpr float TopWithRightCorner = 0.08f, TopPlain = 0.02f;
constexpr int StepsPerMinute = 6000, StepsPerSecond = 100;

constexpr uint32_t White = MakeColour(255, 255, 255);
constexpr uint32_t Orange = MakeColour(255, 150, 20);
constexpr uint32_t Slower = MakeColour(250, 140, 120);
constexpr uint32_t Faster = MakeColour(160, 255, 160);
constexpr uint32_t PenaltyRed = MakeColour(255, 40, 40);
constexpr uint32_t Yellow = MakeColour(255, 255, 120);

// One line of the panel: its label and its time, in a colour.
struct TimingLine {
    const char* label = "";
    int32_t hundredths = 0;
    uint32_t colour = White;
};
constexpr int MaxTimingLines = 10;
struct TimingLines {
    TimingLine lines[MaxTimingLines];
    int count = 0;
    void Add(const char* label, int32_t hundredths, uint32_t colour)
    {
        if (count < MaxTimingLines)
            lines[count++] = {label, hundredths, colour};
    }
};

bool IsBestLapValid(int32_t best) { return best > 0 && best < UntimedLap; }

bool IsRaceOfHours(const Race& race) { return race.raceLength >= FirstHoursCode; }

// The session's clock line and the colour the values take from it: the
// qualifying time left, or a race of hours' total; orange once it is over.
uint32_t AddSessionClockLine(TimingLines& out, const Race& race, const CarObject& car)
{
    uint32_t colour = White;
    const int32_t now = int32_t(race.stepCounter);
    const int32_t startDelay = int32_t(race.startCountdown) * StepsPerSecond;
    if (IsQualifyingSession() && now >= startDelay) {
        const int32_t left = std::max(0, int32_t(race.qualifyMinutes) * StepsPerMinute + startDelay - now);
        if (left == 0)
            colour = Orange;
        out.Add("qualify", left, colour);
    } else if (IsRaceSession() && IsRaceOfHours(race)) {
        const int32_t total = std::max(0, car.race.stepCounter - car.lap.timingStart);
        const int hours = race.raceLength - FirstHoursCode + 1;
        if (total >= hours * 60 * StepsPerMinute)
            colour = Orange;
        out.Add("total", total, colour);
    } else if (IsRaceSession() && RaceResultRows(race) > 0 && !HasLayoutStartPosition()) {
        colour = Orange;
    }
    return colour;
}

// The lap lines of a timed car: the running lap (or the best in its place),
// the best lap in a race of laps, and the last split or lap while fresh.
void AddLapLines(TimingLines& out, const Race& race, const CarObject& car, uint32_t colour)
{
    const int32_t best = car.race.result.bestLap;
    const int32_t last = car.lap.lastTime;
    const bool raceOfLaps = IsRaceSession() && !IsRaceOfHours(race);
    const bool showBestInstead =
        !raceOfLaps && IsBestLapValid(best) &&
        ((InputState.ctrlHeld && InputState.shiftHeld) || (last < UntimedLap && last > best));
    if (showBestInstead)
        out.Add("best", best, colour);
    else
        out.Add("time", RunningLapTime(car), colour);
    if (raceOfLaps && IsBestLapValid(best))
        out.Add("best", best, colour);
    if (last > 0 && last < UntimedLap && car.race.lapTimeCountdown > 0) {
        const bool lap = LastTimeWasLap(car);
        uint32_t c = colour;
        if (lap && IsBestLapValid(best))
            c = best < last ? Slower : Faster;
        out.Add(lap ? "lap" : "split", last, c);
    }
}

// The hot lap's validity over the panel, in yellow.
float DrawHotLapLine(const Race& race, float y)
{
    char text[96];
    int n = std::snprintf(text, sizeof text, "HLVC :");
    auto word = [](int validity) { return validity == LapValid ? "OK" : "invalid"; };
    if (race.lapValidity[0] == LapUntimed && race.lapValidity[1] == LapUntimed)
        n += std::snprintf(text + n, sizeof text - size_t(n), " start lap");
    else
        n += std::snprintf(text + n, sizeof text - size_t(n), " Lap-%s Next-%s", word(race.lapValidity[0]),
                           word(race.lapValidity[1]));
    if (race.bestLap.splitCount > 0) {
        char time[24];
        FormatRaceTime(time, sizeof time, "", 0, race.bestLap.splits[race.bestLap.splitCount - 1], 0);
        n += std::snprintf(text + n, sizeof text - size_t(n), " [%s lap %d]", time, race.bestLap.lapNumber);
    }
    if (race.hotLapMode == 2)
        std::snprintf(text + n, sizeof text - size_t(n), " [modified]");
    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    hooks.drawText(HudPoolText("%s", text), TimingValueRight, y, TimingCharWidth, TimingCharHeight, Yellow,
                   hooks.textCodePage(), 1);
    return y + TimingLineStep;
}

// The lap counter in large characters left of the labels, and the car's
// place (or its caption once finished) left of that.
void DrawLapCounter(const Race& race, const CarObject& car, float right, float y, uint32_t colour)
{
    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    char counter[24];
    const int laps = GetLapCount(race);
    // A car that has finished has done all the laps: it is on none past them.
    if (IsRaceSession() && laps > 0)
        std::snprintf(counter, sizeof counter, "%d/%d", std::min(car.race.lapCount + 1, laps), laps);
    else
        std::snprintf(counter, sizeof counter, "%d", car.race.lapCount + 1);
    const float left = hooks.drawText(HudPoolText("%s", counter), right, y, CounterCharWidth, CounterCharHeight,
                                      colour, hooks.textCodePage(), 1);
    if (car.race.result.finished && car.race.result.tag[0]) {
        hooks.drawText(car.race.result.tag, left - LabelGap, y, TimingCharWidth, TimingCharHeight, Yellow,
                       car.race.result.tagCodePage, 1);
    } else if (HudState.viewedPosition >= 0) {
        char place[24];
        GetPlaceName(place, sizeof place, HudState.viewedPosition + 1);
        hooks.drawText(HudPoolText("%s", place), left - LabelGap, y, TimingCharWidth, TimingCharHeight, Yellow,
                       hooks.textCodePage(), 1);
    }
}

bool IsCarTimed(const CarObject& car) { return car.race.stepCounter >= car.lap.timingStart; }

} // namespace

int32_t RunningLapTime(const CarObject& car) { return std::max(0, car.race.stepCounter - car.race.lapStart); }

// After a lap the timing starts over at its first split; after a split it
// has moved on.
bool LastTimeWasLap(const CarObject& car) { return car.race.timingState == 2 && car.race.lapCount > 0; }

float TimingPanelTop(float bottom)
{
    return (HudShowFps() == 2 && bottom == 1.0f ? TopWithRightCorner : TopPlain) - bottom;
}

float DrawLapTimingPanel(const CarObject* viewed, float bottom)
{
    const float top = TimingPanelTop(bottom);
    const Race* race = CurrentRace;
    if (!viewed || !race || SessionDisplayWords.overlayMode != OverlayNone)
        return top + LeastPanelHeight;
    // A lesson keeps its panel while the display is hidden.
    if ((HudState.frameMode != HudShown && GetLessonState() == LessonNoDrive) ||
        !IsHudPartShownUnderTab(HudPartTiming, GetHudInterfaceHooks().shownOptionsTab()))
        return top + LeastPanelHeight;
    const CarObject& car = *viewed;
    float y = top;
    if (race->hotLapMode)
        y = DrawHotLapLine(*race, y);
    TimingLines lines;
    const uint32_t colour = AddSessionClockLine(lines, *race, car);
    if (IsCarTimed(car) && (car.race.lapCount > 0 || IsRaceSession() || race->hotLapMode))
        AddLapLines(lines, *race, car, colour);
    if (car.race.result.timePenalty > 0)
        lines.Add("penalty", car.race.result.timePenalty, PenaltyRed);

    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    const float firstLine = y;
    float labelRight = TimingValueRight;
    for (int i = 0; i < lines.count; ++i) {
        const TimingLine& line = lines.lines[i];
        char time[24];
        FormatRaceTime(time, sizeof time, "", 0, line.hundredths, ClockGlyphSet);
        const float left = hooks.drawText(HudPoolText("%s", time), TimingValueRight, y + TimingLineStep * float(i),
                                          TimingCharWidth, TimingCharHeight, line.colour, SymbolCodePage, 1);
        labelRight = std::min(labelRight, left);
    }
    labelRight -= LabelGap;
    float counterRight = labelRight;
    for (int i = 0; i < lines.count; ++i) {
        const TimingLine& line = lines.lines[i];
        const float left = hooks.drawText(line.label, labelRight, y + TimingLineStep * float(i), TimingCharWidth,
                                          TimingCharHeight, line.colour, hooks.textCodePage(), 1);
        counterRight = std::min(counterRight, left);
    }
    y += TimingLineStep * float(lines.count);
    if (IsCarTimed(car))
        DrawLapCounter(*race, car, counterRight - LabelGap, firstLine, colour);
    return std::max(y, top + LeastPanelHeight);
}
