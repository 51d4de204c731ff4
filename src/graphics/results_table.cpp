// The two lists of the race over the view: the results table (place,
// driver, car, best lap, total or laps down, pit stops and penalty of
// every result row) and the running order at the right edge with the time
// gaps to the viewed car. Both are items of the interface's display list,
// built again every frame.
#include <algorithm>
#include <climits>

#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

// Up to this many rows keep their full height; more shrink every row.
constexpr int FullSizeRows = 24;
constexpr float RowHeight = 0.04f;
// Standard colours of the lists: the header and the viewed car, the
// rows, a car behind and ahead, another player's vote.
constexpr int HeaderColour = 7, ViewedColour = 7, RowColour = 18;
constexpr int BehindColour = 12, AheadColour = 11;
// A layout's route shows this many rows from its first shown row.
constexpr int LayoutRows = 12;
// The running order's bottom: above a digital (kind 2) or dial (kind 1)
// virtual dashboard with its steering gauge, raised in the letterboxed
// layout, and above the Display tab's rows while that tab is open.
constexpr float AboveDigitalDash = 0.8f, AboveDialDash = 0.5f, LetterboxRaise = 0.25f, ClearOfDisplayTab = 0.85f;
// The disqualified mark in place of a place number.
constexpr const char* DisqualifiedMark = "\x95";

float RowScale(int rows) { return rows > FullSizeRows ? float(FullSizeRows) / float(rows) : 1.0f; }

void AddItem(void* owner, float x1, float y1, float x2, float y2, uint8_t kind, uint8_t page, int colour, int value,
             const char* text)
{
    HudItem item;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.kind = kind;
    item.page = page;
    item.colour = colour;
    item.value = value;
    item.text = text;
    GetHudInterfaceHooks().addItem(item, owner);
}

// The penalty tag of a result row: its first penalty flag.
const char* PenaltyTag(uint8_t flags)
{
    if (flags & Result30Seconds)
        return "[30]";
    if (flags & Result45Seconds)
        return "[45]";
    if (flags & ResultDsqDriveThrough)
        return "[DT]";
    if (flags & ResultDsqStopGo)
        return "[SG]";
    if (flags & ResultDsqPitStop)
        return "[PIT]";
    return "";
}

// The row's player is the viewed car's.
bool IsViewedRow(const Race& race, const RaceResult& row, const CarObject* viewed)
{
    if (!viewed)
        return false;
    const int slot = FindPlayerIndexOfCar(race, viewed);
    return slot >= 0 && race.players[slot].descriptor.playerId == row.playerId;
}

// The column boundaries of the table from its right edge.
struct TableColumns {
    float place, driver, car, best, total, pit, penalty, right;
};
TableColumns ColumnsFrom(float right, float s)
{
    return {right - 0.6f * s, right - 0.55f * s, right - 0.35f * s, right - 0.3f * s,
            right - 0.2f * s, right - 0.1f * s,  right - 0.05f * s, right};
}

} // namespace

void DrawResultsTable(const Race& race, const CarObject* viewed, float y, void* owner)
{
    const int count = RaceResultRows(race);
    const bool layout = HasLayoutStartPosition() != 0;
    const int first = layout ? std::min<int>(race.listOffset, count) : 0;
    const int end = layout ? std::min(count, first + LayoutRows) : count;
    const int rows = end - first;
    if (rows <= 0)
        return;
    const bool qualifying = IsQualifyingSession() != 0;
    const float s = RowScale(rows);
    const float right = qualifying ? 1.0f + 0.2f * s : layout ? 1.0f + 0.1f * s : 1.0f;
    const TableColumns c = ColumnsFrom(right, s);
    const RaceResult& leader = race.results[first];
    int32_t fastest = 0;
    for (int i = first; i < end; ++i)
        if (race.results[i].bestLap > 0 && (fastest == 0 || int32_t(race.results[i].bestLap) < fastest))
            fastest = int32_t(race.results[i].bestLap);

    float top = y + RowHeight * s;
    const float h = RowHeight * s;
    AddItem(owner, c.driver, top, c.car, top + h, HudItemText, HudPageLanguage, HeaderColour, 0, "DRIVER");
    AddItem(owner, c.car, top, c.best, top + h, HudItemText, HudPageLanguage, HeaderColour, 0, "CAR");
    AddItem(owner, c.best, top, c.total, top + h, HudItemText, HudPageLanguage, HeaderColour, 0, "BEST LAP");
    if (!qualifying) {
        if (leader.laps >= 2)
            AddItem(owner, c.total, top, c.pit, top + h, HudItemNumber, HudPageLanguage, HeaderColour, leader.laps,
                    "%d LAPS");
        else
            AddItem(owner, c.total, top, c.pit, top + h, HudItemText, HudPageLanguage, HeaderColour, 0, "TOTAL");
        if (!layout) {
            AddItem(owner, c.pit, top, c.penalty, top + h, HudItemText, HudPageLanguage, HeaderColour, 0, "PIT");
            AddItem(owner, c.penalty, top, c.right, top + h, HudItemText, HudPageLanguage, HeaderColour, 0, "PTY");
        }
    }
    const bool absolute = (Settings.screenFlags & HudFlagAbsoluteTimes) != 0 || layout;
    for (int i = first; i < end; ++i) {
        const RaceResult& row = race.results[i];
        top += h;
        const bool disqualified = (row.flags & ResultDisqualified) != 0;
        const int highlight = IsViewedRow(race, row, viewed) ? HudTextHighlighted : HudTextNormal;
        if (disqualified)
            AddItem(owner, c.place, top, c.driver, top + h, HudItemText, HudPageNames, RowColour, 0,
                    DisqualifiedMark);
        else if ((row.flags & ResultConfirmed) || qualifying || layout)
            AddItem(owner, c.place, top, c.driver, top + h, HudItemNumber, HudPageLanguage, RowColour, i + 1, "%d");
        else
            AddItem(owner, c.place, top, c.driver, top + h, HudItemText, HudPageLanguage, RowColour, 0, "?");
        AddItem(owner, c.driver, top, c.car, top + h, HudItemText, HudPageNames, highlight, 0, row.nameAndPlate);
        AddItem(owner, c.car, top, c.best, top + h, HudItemText, HudPageNames, RowColour, 0, row.carCode);
        AddItem(owner, c.best, top, c.total, top + h, HudItemTime, HudPageLanguage,
                int32_t(row.bestLap) == fastest ? HudTextHighlighted : HudTextNormal, int32_t(row.bestLap), "");
        if (qualifying)
            continue;
        const int lapsDown = int(leader.laps) - int(row.laps);
        if (disqualified)
            AddItem(owner, c.total, top, c.pit, top + h, HudItemText, HudPageLanguage, HudTextNormal, 0,
                    "DISQUALIFIED");
        else if (lapsDown == 1)
            AddItem(owner, c.total, top, c.pit, top + h, HudItemText, HudPageLanguage, HudTextNormal, 0, "+1 lap");
        else if (lapsDown > 1)
            AddItem(owner, c.total, top, c.pit, top + h, HudItemNumber, HudPageLanguage, HudTextNormal, lapsDown,
                    "+%d laps");
        else if (i == first || absolute)
            AddItem(owner, c.total, top, c.pit, top + h, HudItemTime, HudPageLanguage,
                    i == first ? HudTextHighlighted : HudTextNormal, int32_t(row.totalTime), "");
        else
            AddItem(owner, c.total, top, c.pit, top + h, HudItemTime, HudPageLanguage, HudTextNormal,
                    int32_t(row.totalTime) - int32_t(leader.totalTime), "+");
        if (layout)
            continue;
        AddItem(owner, c.pit, top, c.penalty, top + h, HudItemNumber, HudPageLanguage, HudTextNormal, row.pitStops,
                "%d");
        AddItem(owner, c.penalty, top, c.right, top + h, HudItemText, HudPageLanguage, HudTextNormal, 0,
                PenaltyTag(row.flags));
    }
}

namespace {

// The other car's gap to the viewed car at the timing point both passed
// last (positive: behind), while either car's last time still shows;
// INT32_MIN when they are not on the same lap and split.
int32_t PositionGap(const CarObject& viewed, const CarObject& other)
{
    if (viewed.race.lapCount != other.race.lapCount || viewed.race.timingState != other.race.timingState)
        return INT32_MIN;
    if (!IsLapTimeShown(viewed) && !IsLapTimeShown(other))
        return INT32_MIN;
    return other.race.result.raceTime - viewed.race.result.raceTime;
}

} // namespace

float PositionListBottom(int virtualDashKind)
{
    float bottom = 1.0f;
    if ((Settings.screenFlags & HudFlagSteeringGauge) && virtualDashKind != 0)
        bottom = virtualDashKind == 2 ? AboveDigitalDash : AboveDialDash;
    if (ViewState.layout == 1)
        bottom -= LetterboxRaise;
    if (GetHudInterfaceHooks().shownOptionsTab() == OptionsDisplayTab)
        bottom = std::min(bottom, ClearOfDisplayTab);
    return bottom;
}

void DrawPositionList(const Race& race, const CarObject* viewed, int virtualDashKind, float right, void* owner)
{
    const int length = std::min<int>(race.orderLength, MaxRacePlayers);
    const float s = RowScale(length);
    const float h = RowHeight * s;
    float bottom = PositionListBottom(virtualDashKind);
    const float nameLeft = right - 0.15f * s;
    const float gapLeft = nameLeft - 0.075f * s;
    for (int i = length - 1; i >= 0; --i) {
        const int slot = race.runningOrder[i];
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (!car)
            continue;
        const float top = bottom - h;
        const bool isViewed = car == viewed;
        AddItem(owner, nameLeft, top, right, bottom, HudItemText, HudPageNames, isViewed ? ViewedColour : RowColour,
                0, race.players[slot].descriptor.name);
        if (!isViewed && viewed) {
            const int32_t gap = PositionGap(*viewed, *car);
            if (gap != INT32_MIN)
                AddItem(owner, gapLeft, top, nameLeft, bottom, HudItemTime, HudPageLanguage,
                        gap >= 0 ? BehindColour : AheadColour, gap >= 0 ? gap : -gap, "");
        }
        bottom = top;
    }
    SetHudRightEdge(right - 0.225f);
}
