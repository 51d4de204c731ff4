// Keeping the replay of a drive: the finished temporary replay takes a
// name, either the automatic one (the driver, the track, the car and how
// the drive went) or one the driver types in the save dialog, and the
// saved replay can be played at once. A user's replay is never replaced
// without the dialog having asked first.
#include <cstdio>
#include <cstring>

#include "net/local.h"
#include "net/race_settings.h"
#include "net/spr_replay.h"
#include "session/services.h"
#include "ui/services.h"

namespace {

// The longest driver name the automatic name takes.
constexpr int AutomaticDriverLength = 24;
// The save dialog's longest name, and where it looks for existing replays.
constexpr int SaveDialogNameLength = 32;
constexpr const char* SprPattern = "data\\spr\\%s.spr";

// Appends "_" and the text to the name.
void AppendPart(char* name, size_t size, const char* text)
{
    const size_t used = std::strlen(name);
    if (used + 1 < size)
        std::snprintf(name + used, size - used, "_%s", text);
}

// The lap time as the automatic name holds it: minutes, then the seconds
// and the hundredths each with a leading "0" below 10 (1:05.07 is
// "10507").
void LapTimeDigits(uint32_t hundredths, char* out, size_t size)
{
    const uint32_t minutes = hundredths / 6000, seconds = hundredths % 6000 / 100, rest = hundredths % 100;
    std::snprintf(out, size, "%u%s%u%s%u", minutes, seconds < 10 ? "0" : "", seconds, rest < 10 ? "0" : "", rest);
}

// The automatic name of the race's replay (see SaveSpr).
void MakeAutomaticName(const Race& race, char* name, size_t size)
{
    char code[TrackCodeSize];
    SprTrackCode(race, code);
    const int chosen = SprChosenSlot(race);
    if (chosen < 0) {
        std::snprintf(name, size, "%s", code);
        return;
    }
    const RacePlayer& player = race.players[chosen];
    // No online user name is kept offline: the hot lap, too, is named
    // after the driver.
    char driver[AutomaticDriverLength + 1] = {};
    StripColourCodes(driver, player.descriptor.name, AutomaticDriverLength, 0);
    std::snprintf(name, size, "%s", driver);
    AppendPart(name, size, code);
    const CarObject* car = player.car;
    if (!car)
        return;
    if (const char* shortCode = GetCarCode(player.carBlock.carName))
        AppendPart(name, size, shortCode);
    const uint32_t lapTime = SprLastLapTime();
    if (race.hotLapMode && race.bestLap.lapNumber != 0 && lapTime != 0) {
        char digits[24];
        LapTimeDigits(lapTime, digits, sizeof digits);
        AppendPart(name, size, digits);
        return;
    }
    const CarResultState& result = car->race.result;
    if (result.tag[0]) {
        char tag[CarStatusTagSize + 2] = {};
        CopyFixedString(tag, result.tag, CarStatusTagSize);
        AddCodePageMarker(tag, int(sizeof tag), result.tagCodePage);
        AppendPart(name, size, tag);
    }
}

// The name the save dialog checked for an existing replay is the name the
// file gets only when it holds no character that a file name cannot:
// otherwise the file gets another name, which the dialog did not check.
bool IsKeptAsTyped(const char* name)
{
    char clean[64];
    CopyFixedString(clean, name, sizeof clean);
    RemoveFileNameSpecials(clean);
    return std::strlen(name) < sizeof clean && std::strcmp(clean, name) == 0 && std::strchr(name, '.') == nullptr;
}

void AskSprReplayName(Screen* owner, int multiplayer)
{
    if (multiplayer || !owner)
        return;
    OpenTextEntry(owner, SaveSprDialogDone, "Name of SPR replay to SAVE", SaveDialogNameLength, 0, "", 0,
                  EntryTypeSaveFile, SprPattern);
}

} // namespace

int SaveSpr()
{
    const Race* race = CurrentRace;
    if (!race)
        return 0;
    char name[96] = {};
    MakeAutomaticName(*race, name, sizeof name);
    return RenameTempSpr(name, 0);
}

void SaveSprDialogDone(Screen*, const char* name, int)
{
    FinishSprRecording();
    char typed[SaveDialogNameLength + 1] = {};
    CopyFixedString(typed, name, sizeof typed);
    // The dialog asked before an existing replay of this name is replaced;
    // a name changed on its way to the disk is never allowed to replace
    // one.
    if (!RenameTempSpr(typed, IsKeptAsTyped(typed) ? 1 : 0))
        return;
    if (InRaceSession* session = CurrentSession)
        PlaySavedSprReplay(*session);
}

void InstallSprSaving()
{
    SessionInputHooks keys = GetSessionInputHooks();
    keys.askReplayName = AskSprReplayName;
    keys.isRecording = [](int multiplayer) { return multiplayer ? IsMprRecording() : IsSprRecording(); };
    SetSessionInputHooks(keys);
}
