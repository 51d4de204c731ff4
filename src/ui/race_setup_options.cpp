// The race setup's race options: the AI skill level and the two
// single-player rules (local settings), the race length, wind and
// qualifying (game packets, so that every computer changes them in the
// same frame), and the start grid "cfg" that keeps the race's drivers and
// options from one race setup to the next, across restarts of the program.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "ui/race_setup_local.h"
#include "world/services.h"

namespace {

// Builds the rows of text and arrows for the race setup and handles the clicks on them. An arrow
// passes its value to its handler, where 1 raises and 0 lowers. The handlers for skill and rules
// edit the settings directly, while those for length, wind and qualifying leave the race as it is
// and only queue a packet with the wanted value. The option texts are formatted from the current
// race into buffers of the screen whenever their rows are added. The grid functions at the end
// load the kept grid into a race and copy the local driver's car and pit choices back into the
// settings.
const RaceSetupRoadHooks& Road() { return GetRaceSetupRoadHooks(); }

// The first byte of each packet. Qualifying and wind carry their value in the second byte, the
// race length in the third and fourth.
enum : uint8_t { PacketQualify = 27, PacketRaceLength = 28, PacketWind = 29 };
// A right click steps by ten.
constexpr int RightButtonBit = 2;
constexpr int BigStep = 10;
// The start grid the race setup keeps for itself.
constexpr const char* SetupGridName = "cfg";
// Used only to test for the file; loading and saving go by SetupGridName, so the two constants
// have to change together.
constexpr const char* SetupGridPath = "data\\grids\\cfg.rac";

// The skill row, in the left column.
constexpr float SkillX1 = -0.95f, SkillArrowWidth = 0.05f, SkillX2 = -0.45f, RowHeight = 0.05f;
// The arrows of the option rows: code page 0 characters.
constexpr const char* LeftArrow = "\x8B";
constexpr const char* RightArrow = "\x9B";
constexpr float ArrowWidth = 0.1f;
// The race length and wind texts; the qualifying text with and without
// its arrows.
constexpr float OptionX1 = 0.4f, OptionX2 = 0.6f;
// The wind row starts one RowHeight below the length row: 0.85 + 0.05 = 0.9.
constexpr float LengthY1 = 0.85f, WindY1 = 0.9f;
// Qualifying shares the wind's row. With arrows it reaches from -0.15 to 0.25, clear of the wind's
// left arrow at 0.3; without arrows its text moves right to end at 0.35, just before the wind text
// at 0.4.
constexpr float QualifyX1 = -0.05f, QualifyX2 = 0.15f, QualifyPlainX1 = 0.15f, QualifyPlainX2 = 0.35f;
// The clock block, offline and online.
constexpr float ClockX1Offline = -0.7f, ClockX1Online = -0.6f, ClockLabelWidth = 0.15f, ClockTextWidth = 0.15f;
constexpr float ClockY1 = 0.85f;

// Indexed by Settings.skillLevel, so the order is the order of the levels. SkillCount bounds that
// index and must equal the number of entries.
const TextId SkillNames[] = {TX_3a_rsk_noob, TX_3a_rsk_lrnr, TX_3a_rsk_okok, TX_3a_rsk_quik, TX_3a_rsk_prof};
constexpr int SkillCount = 5;

void SendPacket4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t packet[4] = {a, b, c, d};
    Road().queueGamePacket(packet, sizeof packet);
    Road().sendGameBundle(1);
}

// The press is tested as a bit mask, so other bits set along with the right button still give the
// big step.
int StepOf(int press) { return (press & RightButtonBit) ? BigStep : 1; }

// An option text with its arrows (values 0 and 1) when they are offered.
void AddOptionRow(RaceSetupScreen* screen, float x1, float x2, float y1, const char* text, int withArrows,
                  UiAction action)
{
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    const float y2 = y1 + RowHeight;
    AddUiItemUntranslated(screen, x1, y1, x2, y2, UiWord(), UiWord(text), UiWord(), UiWord(), UiLabel, colour,
                          nullptr);
    // Without arrows the row is a plain label with no action, so the option can be read but not
    // changed.
    if (!withArrows)
        return;
    AddUiItemUntranslated(screen, x1 - ArrowWidth, y1, x1, y2, UiWord(0), UiWord(LeftArrow), UiWord(), UiWord(1),
                          UiTextButtonCentre, colour, action);
    AddUiItemUntranslated(screen, x2, y1, x2 + ArrowWidth, y2, UiWord(1), UiWord(RightArrow), UiWord(), UiWord(1),
                          UiTextButtonCentre, colour, action);
}

// The pointer tests come first because the later terms read through them. A race length code of 0
// also rules qualifying out.
bool IsQualifyOffered()
{
    return CurrentRace && CurrentRace->raceLength != 0 && CurrentWorld && CurrentWorld->racingPath &&
           !HasLayoutStartPosition();
}

void FlipRuleFlag(uint32_t mask)
{
    // The exclusive or turns over only the masked rule and leaves the other bits of mpFlags alone.
    EditSettings([mask](SettingsRecord& settings) { settings.mpFlags ^= int(mask); });
    // Must follow the edit: SinglePlayerRaceFlags reads Settings.mpFlags, so the other order would
    // give the race the old rule.
    Road().setRaceFlags(SinglePlayerRaceFlags());
}

void FlipPitStopRule(Screen*, int, int) { FlipRuleFlag(SetupFlagPitStopRequired); }
void FlipCarResetRule(Screen*, int, int) { FlipRuleFlag(SetupFlagCarReset); }

void AddRuleRow(RaceSetupScreen* screen, float y, const char* label, uint32_t mask, UiAction action)
{
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    AddUiItem(screen, -0.4f, y, 0.0f, y + RowHeight, UiWord(), UiWord(label), UiWord(), UiWord(), UiLabel, colour,
              nullptr);
    const bool set = (uint32_t(Settings.mpFlags) & mask) != 0;
    // The button's text is the rule's present state, and clicking it flips that state; the flip
    // handlers therefore need no value.
    AddUiItem(screen, 0.0f, y, 0.15f, y + RowHeight, UiWord(), UiWord(GetText(set ? TX_3a_smlysbrk : TX_3a_smlnobrk)),
              UiWord(), UiWord(1), UiTextButtonCentre, colour, action);
}

} // namespace

uint32_t SinglePlayerRaceFlags()
{
    // Only the two rule bits are let through from the settings, so other bits stored in mpFlags do
    // not reach a single-player race.
    return SinglePlayerBaseFlags | (uint32_t(Settings.mpFlags) & (SetupFlagPitStopRequired | SetupFlagCarReset));
}

void ChangeSkillLevel(Screen*, int, int value)
{
    EditSettings([value](SettingsRecord& settings) {
        // Any value but 1 lowers the level. The clamp holds it at the ends, and also brings a
        // stored level of 9 down to 4 at the next click. The race takes the level over in
        // BeginSession.
        settings.skillLevel = std::clamp(settings.skillLevel + (value == 1 ? 1 : -1), 0, SkillCount - 1);
    });
}

void ChangeLaps(Screen*, int press, int value)
{
    const Race* race = CurrentRace;
    if (!race)
        return;
    // A layout with its own start position has a fixed length, so the click ends in a notice
    // before anything is queued.
    if (HasLayoutStartPosition()) {
        PrintNotice(GetText(TX_3a_ac_fixlp));
        return;
    }
    if (Road().refuseIfBusy(GetText(TX_3a_cf_chlap)))
        return;
    const int code = race->raceLength;
    const int step = StepOf(press);
    // Stays equal to the present code when the arrow points past an end, and then no length packet
    // is queued.
    int next = code;
    if (value == 1 && code < MaxRaceLengthCode)
        next = std::min(code + step, MaxRaceLengthCode);
    else if (value == 0 && code > 0)
        next = std::max(code - step, 0);
    if (next != code) {
        // The code is sent low byte first in two bytes: 300 would travel as 44 and 1.
        const uint8_t packet[4] = {PacketRaceLength, 0, uint8_t(next), uint8_t(next >> 8)};
        Road().queueGamePacket(packet, sizeof packet);
    }
    // Sent even when the length did not change, as the other option handlers do at their limits.
    Road().sendGameBundle(1);
}

void ChangeQualifyTime(Screen*, int press, int value)
{
    const Race* race = CurrentRace;
    if (!race || Road().refuseIfBusy(GetText(TX_3a_cf_chqul)))
        return;
    const int minutes = race->qualifyMinutes;
    const int step = StepOf(press);
    // The limits are applied before the cast to a byte. A right click down from 7 minutes gives 0;
    // without the max, -3 would be sent as 253.
    if (value == 1 && minutes < MaxQualifyMinutes)
        SendPacket4(PacketQualify, uint8_t(std::min(minutes + step, MaxQualifyMinutes)), 0, 0);
    else if (value == 0 && minutes > 0)
        SendPacket4(PacketQualify, uint8_t(std::max(minutes - step, 0)), 0, 0);
    else
        Road().sendGameBundle(1);
}

// The wind goes no higher than its highest level: a level beyond it would
// be held back by every receiver anyway.
void ChangeWind(Screen*, int, int value)
{
    const Race* race = CurrentRace;
    if (!race || Road().refuseIfBusy(GetText(TX_3a_cf_chwin)))
        return;
    // The press is ignored, so a right click also moves the wind by a single level.
    const int level = race->wind;
    if (value == 1 && level < MaxWindLevel)
        SendPacket4(PacketWind, uint8_t(level + 1), 0, 0);
    else if (value == 0 && level > 0)
        SendPacket4(PacketWind, uint8_t(level - 1), 0, 0);
    else
        Road().sendGameBundle(1);
}

void RefreshOptionTexts(RaceSetupScreen* screen)
{
    const Race* race = CurrentRace;
    // The formatting hooks get a pointer but no size, so each buffer's room is checked here when
    // compiling.
    static_assert(sizeof screen->qualifyText >= 32 && sizeof screen->raceText >= 32 && sizeof screen->windText >= 32);
    // With no race the texts are still written, for the value 0.
    Road().formatQualifyLength(screen->qualifyText, race ? race->qualifyMinutes : 0);
    Road().formatRaceLength(screen->raceText, race ? race->raceLength : 0);
    Road().formatWind(screen->windText, race ? race->wind : 0);
}

void AddRaceOptionRows(RaceSetupScreen* screen, int withArrows)
{
    // Comes before the rows, which take their text from these buffers.
    RefreshOptionTexts(screen);
    AddOptionRow(screen, OptionX1, OptionX2, LengthY1, screen->raceText, withArrows, ChangeLaps);
    AddOptionRow(screen, OptionX1, OptionX2, WindY1, screen->windText, withArrows, ChangeWind);
    if (IsQualifyOffered())
        AddOptionRow(screen, withArrows ? QualifyX1 : QualifyPlainX1, withArrows ? QualifyX2 : QualifyPlainX2, WindY1,
                     screen->qualifyText, withArrows, ChangeQualifyTime);
}

void AddSkillRow(RaceSetupScreen* screen, float y0)
{
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    AddUiItem(screen, SkillX1, y0, SkillX2, y0 + RowHeight, UiWord(), UiWord(GetText(TX_3a_skillhdr)), UiWord(),
              UiWord(), UiPlainLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    const float y1 = y0 + RowHeight, y2 = y1 + RowHeight;
    // Clamped again for display, because the stored level is about to index SkillNames and may lie
    // outside it.
    const int level = std::clamp(Settings.skillLevel, 0, SkillCount - 1);
    AddUiItemUntranslated(screen, SkillX1, y1, SkillX1 + SkillArrowWidth, y2, UiWord(0), UiWord(LeftArrow), UiWord(),
                          UiWord(1), UiTextButtonCentre, colour, ChangeSkillLevel);
    AddUiItem(screen, SkillX1 + SkillArrowWidth, y1, SkillX2 - SkillArrowWidth, y2, UiWord(),
              UiWord(GetText(SkillNames[level])), UiWord(), UiWord(), UiCentredText, colour, nullptr);
    AddUiItemUntranslated(screen, SkillX2 - SkillArrowWidth, y1, SkillX2, y2, UiWord(1), UiWord(RightArrow), UiWord(),
                          UiWord(1), UiTextButtonCentre, colour, ChangeSkillLevel);
}

void AddSinglePlayerRules(RaceSetupScreen* screen, float top)
{
    AddUiItem(screen, -0.4f, top, 0.1f, top + RowHeight, UiWord(), UiWord(GetText(TX_3a_opselect)), UiWord(),
              UiWord(), UiPlainLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    // The heading takes the first row, so the rules start one and two row heights below top.
    AddRuleRow(screen, top + RowHeight, GetText(TX_3g_pitstopr), SetupFlagPitStopRequired, FlipPitStopRule);
    AddRuleRow(screen, top + 2 * RowHeight, GetText(TX_3g_carreset), SetupFlagCarReset, FlipCarResetRule);
}

void AddClockBlock(RaceSetupScreen* screen)
{
    FormatClockTime(screen->localTime, screen->utcTime);
    // Online the whole block moves right by 0.1: the labels then start at -0.6 and the times at
    // -0.45.
    const float x1 = Road().isOnline() ? ClockX1Online : ClockX1Offline;
    const float x2 = x1 + ClockLabelWidth, x3 = x2 + ClockTextWidth;
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    const char* texts[2] = {screen->localTime, screen->utcTime};
    const TextId labels[2] = {TX_3g_time_loc, TX_3g_time_utc};
    for (int i = 0; i < 2; ++i) {
        const float y1 = ClockY1 + float(i) * RowHeight, y2 = y1 + RowHeight;
        AddUiItem(screen, x1, y1, x2, y2, UiWord(), UiWord(GetText(labels[i])), UiWord(), UiWord(), UiRightLabel,
                  colour, nullptr);
        // The code page is set on the finished item, and only if one was returned.
        if (UiItem* time = AddUiItemUntranslated(screen, x2, y1, x3, y2, UiWord(), UiWord(texts[i]), UiWord(),
                                                 UiWord(), UiLabel, colour, nullptr))
            time->codePage = ClockCodePage;
    }
}

// Returns 1 only when a grid was loaded. On 0, CreateOfflineRace sets a starting length if the
// track has a racing path, and asks for the local driver's join if the chosen car is allowed.
int LoadSetupGrid(Race& race)
{
    // Read quietly: a first race setup has no grid of its own yet.
    if (!platform::FileExists(SetupGridPath))
        return 0;
    if (!LoadGrid(race, SetupGridName, nullptr, 1))
        return 0;
    // Runs before the player check, so the settings come from the drivers as they were loaded.
    TakeGridOptions(race);
    CheckPlayersBeforeStart(race);
    return 1;
}

// CloseRaceSetup calls this for a screen opened offline, before the race is freed.
void SaveSetupGrid(const Race& race) { SaveNamedGrid(race, SetupGridName); }

void TakeGridOptions(const Race& race)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const RacePlayer& slot = race.players[i];
        // Only this computer's drivers count. With several of them in the grid, the last one's
        // choices remain in the settings.
        if (slot.descriptor.type != PlayerLocal)
            continue;
        // An empty car name keeps the car already selected, but the pit values are taken over all
        // the same.
        EditSettings([&slot](SettingsRecord& settings) {
            if (slot.carBlock.carName[0])
                CopyFixedString(settings.selectedCar, slot.carBlock.carName, sizeof settings.selectedCar);
            // The four pitStrategy entries are positional: starting fuel, pit fuel, tyre limit,
            // strategy.
            settings.fuelStart = slot.descriptor.pitStrategy[0];
            settings.fuelPit = slot.descriptor.pitStrategy[1];
            settings.tyreLimit = slot.descriptor.pitStrategy[2];
            settings.strategy = slot.descriptor.pitStrategy[3];
        });
    }
}
