// The session's side of single-player replays: the input words of every
// car recorded once per step, or written back from a playing replay, and
// the end of a replay.
#include "session/local.h"
#include "session/replay_step.h"

namespace {

// Installed by the multiplayer layer. Lives for the whole run.
ReplayHooks InstalledReplayHooks;

bool IsReplayCheck() { return ProgramMode.startMode == 4; }

// cfg "SPR Auto Save": 2 saves every drive long enough to keep.
constexpr int SprAutoSaveAlways = 2;
// A drive shorter than 30 s is not saved automatically.
constexpr uint32_t AutoSavedReplaySteps = 3000;

} // namespace

const ReplayHooks& GetReplayHooks() { return InstalledReplayHooks; }
// The whole table is copied over the old one in place, so a reference obtained earlier from
// GetReplayHooks calls the new hooks from then on. Passing ReplayHooks{} puts the do-nothing
// defaults back.
void SetReplayHooks(const ReplayHooks& hooks) { InstalledReplayHooks = hooks; }

// Each slot's controls hold the words as last recorded, and the car's inputs hold the current
// ones. Only the words that differ are written, so a step without changes costs no control record.
void RecordReplayInputs(Race& race)
{
    const ReplayHooks& hooks = InstalledReplayHooks;
    if (!hooks.isRecording())
        return;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        RacePlayer& player = MutablePlayers(race)[slot];
        if (!player.car)
            continue;
        // One entry per input word is enough, since the loop below adds each word at most once. If
        // words 0 and 3 changed, count ends at 2 and the entries carry indexes 0 and 3.
        ReplayInputChange changes[InputWordCount];
        int count = 0;
        for (int word = 0; word < InputWordCount; ++word) {
            const uint16_t value = player.car->inputs.words[word];
            if (value == player.controls.words[word])
                continue;
            changes[count].index = uint8_t(word);
            changes[count].value = value;
            ++count;
            // The recorded value becomes the base for the next step. Without this, a word that
            // changed once would be written again in every later step.
            player.controls.words[word] = value;
        }
        if (count > 0)
            hooks.writeControlRecord(changes, count, slot);
    }
    // Step counters 0, 256, 512 and so on match. The checksum follows the input records of all
    // slots of the same step.
    if (race.stepCounter % ReplayChecksumSteps == 0)
        hooks.writeChecksumRecord(ChecksumRacePlayers(race));
}

// Takes the cars' present inputs as already recorded, without writing a record. The next
// RecordReplayInputs then reports only what changes after this call.
void KeepRecordedInputs(Race& race)
{
    if (!InstalledReplayHooks.isRecording())
        return;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        RacePlayer& player = MutablePlayers(race)[slot];
        if (player.car)
            player.controls = player.car->inputs;
    }
}

// Returns 1 when the replay has ended, after OnSprReplayEnd has chosen what follows, and 0 while
// it goes on.
int PlayReplayStep(InRaceSession& session, Race& race)
{
    if (!InstalledReplayHooks.playStep(race.stepCounter))
        return 0;
    OnSprReplayEnd(session);
    return 1;
}

// A replay check quits the program with its exit code. Otherwise the session either exits or asks
// for a restart. The restart is only flagged here and carried out by RestartReplayIfEnded, because
// restarting frees the cars while PlayReplayStep has yet to return to its caller.
void OnSprReplayEnd(InRaceSession& session)
{
    if (IsReplayCheck()) {
        LogPrintf("Replay check : the replay reached its end at step %u",
                  unsigned(CurrentRace ? CurrentRace->stepCounter : 0));
        GetShellHooks().quitWithExitCode(ReplayCheckEnded);
        MutableSessionFrame.seekStop = 1;
        return;
    }
    if (session.exitAtReplayEnd)
        RequestSessionExit();
    else
        RequestReplayRestart();
}

void SetExitAtReplayEnd(int exitAtEnd)
{
    if (CurrentSession)
        CurrentSession->exitAtReplayEnd = exitAtEnd ? 1 : 0;
}

// The value goes straight into the car's inputs; the slot's own controls, the base for recording,
// are not touched. Without a race the answer is 0 as well.
int SetReplayInputWord(int slot, int index, uint16_t value)
{
    Race* race = MutableSession.race;
    if (!race || slot < 0 || slot >= RaceSlotsInUse(*race) || index < 0 || index >= InputWordCount)
        return 0;
    CarObject* car = race->players[slot].car;
    if (!car)
        return 0;
    car->inputs.words[index] = value;
    return 1;
}

// While seekStop is set, SeekReplay refuses a target ahead and FinishReplaySeekIfReached ends a
// running seek. PlaySavedSprReplay clears it when the replay is opened again.
void StopReplayOutOfStep()
{
    MutableSessionFrame.seekStop = 1;
}

int IsReplayOutOfStep() { return MutableSessionFrame.seekStop; }

void StopSessionRecordingIfAny()
{
    const ReplayHooks& hooks = InstalledReplayHooks;
    // Read before finishRecording, which ends the recording that the test below asks about.
    const bool wasRecording = hooks.isRecording() != 0;
    hooks.finishRecording();
    // With automatic saving chosen, a drive long enough to keep is saved
    // under its automatic name, unless a menu or dialog is open over it.
    const InRaceSession* session = CurrentSession;
    const Race* race = CurrentRace;
    if (!wasRecording || !session || !race || GameKind == GameKindReplay || Settings.sprAutoSave != SprAutoSaveAlways)
        return;
    // Both counters must reach 3000. A race at step 5000 whose session has run only 1200 steps is
    // not saved.
    if (race->stepCounter < AutoSavedReplaySteps || uint32_t(SessionCars.stepCount) < AutoSavedReplaySteps ||
        GetSessionInputHooks().isChildOpen(session->owner))
        return;
    hooks.saveAutomatic();
}

void SetRaceFromReplay(Race& race, const ReplayRaceStart& start)
{
    race.startCountdown = static_cast<uint8_t>(start.countdown);
    SetRaceQualifyMinutes(race, start.qualifyMinutes);
    SetRaceLengthCode(race, start.raceLength);
    SetRaceAiSkill(race, start.aiSkill);
    SetRaceWind(race, start.wind);
    race.hotLapMode = start.hotLap ? 1 : 0;
    race.hotLapOption = static_cast<uint8_t>(race.hotLapMode);
    race.worldRandom = start.worldRandom;
    // The count is held to 0..MaxRacePlayers, so a header's count cannot send the loop past the
    // race's start table. Entries from count onwards keep what they held.
    const int count = start.startCount < 0 ? 0 : start.startCount > MaxRacePlayers ? MaxRacePlayers : start.startCount;
    for (int n = 0; n < count; ++n) {
        // The raw 16.16 values are copied without conversion, so no rounding moves a car from its
        // recorded place.
        race.startTable[n].x.raw = start.startTable[n][0];
        race.startTable[n].y.raw = start.startTable[n][1];
        race.startTable[n].z.raw = start.startTable[n][2];
    }
}
