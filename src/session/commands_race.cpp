// The text commands that steer the front end, the race setup, the race and
// the multiplayer session. They end in the same requests the screens and
// keys make (the race setup's ready and join, the race requests of the
// multiplayer layer), so that a script reaches a race exactly as a user
// does.
#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "platform/files.h"
#include "session/commands_local.h"

namespace {

// The length check refuses a name of 16 or more characters, so the longest set-up or colour name
// taken has 15.
constexpr size_t SetupNameLimit = 16;
// Room for 16 characters and the terminating zero, one more than the longest address accepted.
constexpr size_t AddressWordSize = 17;
// The shortest and longest texts of a dotted IPv4 address: four single digits with three dots make
// 7 characters, four groups of three digits make 15.
constexpr size_t MinAddressLength = 7, MaxAddressLength = 15;
// A port text of this length or more is refused: five characters are enough for 65535.
constexpr size_t PortLimit = 6;
// The race setup's clearing request (game packet 11, kind 2).
constexpr uint8_t ClearRequestPacket[4] = {11, 2, 0, 0};

// Answers 1 once the refusal has been replied, so callers return at once. Without a race there is
// no driver to find, and the answer is 0.
int RefuseDriverInRace(int quiet)
{
    if (CurrentRace == nullptr || !HasLocalPlayer(*CurrentRace))
        return 0;
    CommandReply(GetText(TX_3g_drv_alrd), quiet);
    return 1;
}

int IsDedicated() { return ProgramMode.dedicatedMode != 0; }

// The race cannot take another player: none exists, or it is at the race
// setup's player limit.
int IsRaceFull()
{
    // The null test has to come first, as it keeps the player count from being read through a
    // missing race.
    return CurrentRace == nullptr || CurrentRace->playerCount >= GetRaceHooks().raceSetupPlayerLimit();
}

// Car index 0 is a valid choice; only a negative index means that no car is chosen.
int RefuseWithoutChosenCar(int quiet)
{
    if (ChosenCarIndex() >= 0)
        return 0;
    CommandReply(GetText(TX_3a_nocarsel), quiet);
    return 1;
}

// The checks a new player of the race passes, for "join" and "ai": -1 when
// the word does not apply now (a lesson drive), 1 when refused with a
// reply, 0 when the player may be asked for.
int CheckNewPlayer(const CommandCall& call)
{
    if (!OutsideLessonDrive())
        return -1;
    if (IsDedicated())
        return RefuseOnDedicatedHost(call.quiet);
    // A missing race counts as full, so a caller that gets 0 from here knows that CurrentRace is
    // not null. CommandAi relies on this when it searches the race for a name.
    if (IsRaceFull()) {
        ReplyMessage(MsgRaceFull, call.quiet);
        return 1;
    }
    return RefuseWithoutChosenCar(call.quiet);
}

// Called after the car, set-up or colour has been stored, so that an open race setup takes up the
// new choice. When the race setup is not idle, nothing is sent and the stored choice simply stays.
void SelectOwnCarInRaceSetup()
{
    const CommandHooks& hooks = GetCommandHooks();
    if (hooks.isRaceSetupIdle())
        hooks.raceSetupSelectOwnCar();
}

// The set-up or colour of the chosen car by name: "data\<folder>\<car
// code>_<name>.<extension>" must exist. Returns the chosen car's index, -1
// with the reply given.
int CheckCarFileName(const CommandCall& call, const char* folder, const char* extension, const char* missing)
{
    // The chain stops at the first check that refuses, so the later ones neither run nor add a
    // second reply.
    if (RefuseFromOutside(call) || RefuseDriverInRace(call.quiet) || !NeedParameter(call.parameter, call.quiet))
        return -1;
    // The length is checked before the path is built. With 15 characters at most, the longer
    // folder "colours" gives 33 characters besides the car code, which leaves 62 for the code in
    // the 96-byte buffer.
    if (std::strlen(call.parameter) >= SetupNameLimit) {
        CommandReply(GetText(TX_3a_namelong), call.quiet);
        return -1;
    }
    if (!CheckFileName(call.parameter, call.quiet))
        return -1;
    const int car = ChosenCarIndex();
    if (car < 0) {
        ReplyMessage(MsgUnknownCar, call.quiet);
        return -1;
    }
    char path[96];
    std::snprintf(path, sizeof path, "data\\%s\\%s_%s.%s", folder, CarNameTable[car].code, call.parameter, extension);
    if (!platform::FileExists(path)) {
        CommandReply(missing, call.quiet);
        return -1;
    }
    // The index is handed back so that the caller works on the same car whose file was checked,
    // without asking for the choice again.
    return car;
}

// Shared by the ready and cancel commands, which differ only in the hook given as action. The hook
// runs only when the race setup is idle and the program is not a dedicated host.
int ReadyCommand(const CommandCall& call, void (*action)())
{
    if (!GetCommandHooks().isRaceSetupIdle()) {
        CommandReply("Command is for game setup screen", call.quiet);
        return 1;
    }
    if (IsDedicated())
        return RefuseOnDedicatedHost(call.quiet);
    action();
    return 1;
}

// Both replay commands end here; multiplayer is 0 or 1 and goes to the hook unchanged. The
// parameter is checked as a file name before the screen is asked whether it can take the request.
int ReplayCommand(const CommandCall& call, int multiplayer)
{
    if (!NeedParameter(call.parameter, call.quiet) || !CheckFileName(call.parameter, call.quiet))
        return 1;
    const CommandHooks& hooks = GetCommandHooks();
    if (hooks.isIdleForFileRequest())
        hooks.requestReplay(call.parameter, multiplayer);
    else
        CommandReply("Command is for entry screen only", call.quiet);
    return 1;
}

// Gives 0 when there is no race or no local player in it, so a message can still be sent without a
// driver.
int LocalPlayerId()
{
    const RacePlayer* own = CurrentRace != nullptr ? FindLocalPlayer(*CurrentRace) : nullptr;
    return own != nullptr ? own->descriptor.playerId : 0;
}

} // namespace

int CommandCar(const CommandCall& call)
{
    if (RefuseDriverInRace(call.quiet) || !NeedParameter(call.parameter, call.quiet))
        return 1;
    const int car = FindCarByCode(call.parameter);
    if (car < 0) {
        ReplyMessage(MsgUnknownCar, call.quiet);
        return 1;
    }
    // Choosing the same car again must stop here: the steps below would clear its set-up and
    // colour.
    if (car == ChosenCarIndex())
        return 1;
    const CommandHooks& hooks = GetCommandHooks();
    if (!hooks.isCarAllowed(car)) {
        if (call.quiet) {
            ReplyWithName("Not allowed", CarNameTable[car].name, call.quiet);
        } else {
            char line[96];
            std::snprintf(line, sizeof line, "This host does not allow you to drive the %s", CarNameTable[car].name);
            CommandReply(line, 0);
        }
        return 1;
    }
    // The car's full name is stored, although the command was given its code.
    EditSettings([&](SettingsRecord& settings) {
        CopyFixedString(settings.selectedCar, CarNameTable[car].name, sizeof settings.selectedCar);
    });
    // A new car starts from its own set-up and colours.
    hooks.chooseSetup("");
    hooks.chooseColour("");
    // Comes last, so that the race setup is told once the car is stored and the old set-up and
    // colour are cleared.
    SelectOwnCarInRaceSetup();
    return 1;
}

// The parameter is the bare name. With "fast" the file looked for is the car code followed by
// "_fast.set" in data\setups, and only "fast" is handed on as the choice.
int CommandSetup(const CommandCall& call)
{
    if (CheckCarFileName(call, "setups", "set", "Setup was not found") < 0)
        return 1;
    GetCommandHooks().chooseSetup(call.parameter);
    SelectOwnCarInRaceSetup();
    return 1;
}

int CommandColour(const CommandCall& call)
{
    const int car = CheckCarFileName(call, "colours", "col", "Colour was not found");
    if (car < 0)
        return 1;
    const CommandHooks& hooks = GetCommandHooks();
    // When the garage takes the colour itself, the command is done, and neither the chosen colour
    // nor the player profile is changed from here.
    if (hooks.selectGarageColour(call.parameter))
        return 1;
    hooks.chooseColour(call.parameter);
    EditPlayerProfile([&](PlayerProfileRecord& profile) {
        // The index cannot be negative here, as the failed check has already returned; -1 would
        // reach in front of the array.
        CarSettings& record = profile.cars[car];
        record.colourChoice = -1;
        CopyFixedString(record.skinName, call.parameter, sizeof record.skinName);
    });
    SelectOwnCarInRaceSetup();
    return 1;
}

// Answers 0, the word does not apply, without a race or in a lesson drive. An empty parameter
// means the local player's own car, other text is matched against part of a player's name.
int CommandSpec(const CommandCall& call)
{
    if (CurrentRace == nullptr || !OutsideLessonDrive())
        return 0;
    const CommandHooks& hooks = GetCommandHooks();
    if (call.parameter[0] == 0) {
        if (IsDedicated())
            return RefuseOnDedicatedHost(call.quiet);
        const RacePlayer* own = FindLocalPlayer(*CurrentRace);
        if (own == nullptr)
            CommandReply("Driver is not in race", call.quiet);
        else
            hooks.spectatePlayer(own->descriptor.playerId, 0);
        return 1;
    }
    const RacePlayer* player = FindPlayerByPartName(*CurrentRace, call.parameter, 0);
    if (player == nullptr)
        CommandReply(GetText(TX_3a_plynotfd), call.quiet);
    else
        hooks.spectatePlayer(player->descriptor.playerId, 0);
    return 1;
}

int CommandJoin(const CommandCall& call)
{
    const int checked = CheckNewPlayer(call);
    // Turns the three-way answer into the command's own: -1 becomes 0, the word does not apply,
    // and 1 stays 1, handled with a reply.
    if (checked != 0)
        return checked > 0;
    // Needed for join alone: an AI driver may be added while the local driver is already in the
    // race.
    if (RefuseDriverInRace(call.quiet))
        return 1;
    const CommandHooks& hooks = GetCommandHooks();
    // The race setup has its own way of joining; from elsewhere the request goes to the
    // multiplayer layer.
    if (hooks.isRaceSetupIdle())
        hooks.raceSetupJoin();
    else
        hooks.requestJoinRace();
    return 1;
}

int CommandLeave(const CommandCall& call)
{
    if (CurrentRace == nullptr)
        return 0;
    if (IsDedicated())
        return RefuseOnDedicatedHost(call.quiet);
    const RaceHooks& race = GetRaceHooks();
    // A host has no other host to disconnect from, so only a guest gets past this test.
    if (race.isHost())
        CommandReply("Command is for multiplayer guests", call.quiet);
    else
        race.disconnectFromHost();
    return 1;
}

int CommandInSim(const CommandCall& call)
{
    const CommandHooks& hooks = GetCommandHooks();
    if (call.parameter[0] != 0) {
        const int port = ParseInt(call.parameter);
        // A number outside the port range closes InSim, so "0" serves as the closing command.
        // Without a parameter the connection is left alone and only the status is shown.
        if (port >= 1 && port <= 65535)
            hooks.openInSim(port);
        else
            hooks.closeInSim();
    }
    hooks.showInSimStatus();
    return 1;
}

int CommandInSimOut(const CommandCall& call)
{
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    const CommandHooks& hooks = GetCommandHooks();
    if (!hooks.isInSimOpen())
        CommandReply("InSim is not open", call.quiet);
    else
        hooks.sendInSimMessageOut(call.parameter, LocalPlayerId());
    return 1;
}

int CommandSinglePlayer(const CommandCall& call)
{
    const CommandHooks& hooks = GetCommandHooks();
    if (hooks.isRootIdle())
        hooks.openRaceSetupFromRoot();
    else
        CommandReply("Command is for entry screen only", call.quiet);
    return 1;
}

// Takes an address and a port separated by spaces. The port is passed on as text.
int CommandMultiplayer(const CommandCall& call)
{
    const CommandHooks& hooks = GetCommandHooks();
    if (!hooks.isRootIdle()) {
        CommandReply("Command is for entry screen only", call.quiet);
        return 1;
    }
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    char address[AddressWordSize] = {};
    const char* at = call.parameter;
    size_t length = 0;
    // The length goes on counting after the buffer is full, so a word of 20 characters is still
    // seen as 20 and refused below. At most 16 characters are copied into the zeroed buffer, which
    // keeps its terminating zero.
    for (; *at != 0 && *at != ' '; ++at, ++length)
        if (length < AddressWordSize - 1)
            address[length] = *at;
    if (length < MinAddressLength || length > MaxAddressLength || !hooks.isLocalAddress(address)) {
        ReplyMessage(MsgNotValid, call.quiet);
        return 1;
    }
    while (*at == ' ')
        ++at;
    if (*at == 0) {
        ReplyMessage(MsgNotEnoughParameters, call.quiet);
        return 1;
    }
    if (std::strlen(at) >= PortLimit) {
        ReplyMessage(MsgNotValid, call.quiet);
        return 1;
    }
    hooks.joinHost(address, at);
    return 1;
}

int CommandSinglePlayerReplay(const CommandCall& call) { return ReplayCommand(call, 0); }
int CommandMultiplayerReplay(const CommandCall& call) { return ReplayCommand(call, 1); }

int CommandAi(const CommandCall& call)
{
    const int checked = CheckNewPlayer(call);
    if (checked != 0)
        return checked > 0;
    const CommandHooks& hooks = GetCommandHooks();
    // Either case ends the command before a name is looked up, and no reply is given from here.
    if (hooks.refuseIfBusy("add AI driver") || hooks.isTrackUnsettled())
        return 1;
    if (const char* warning = hooks.aiStartWarning()) {
        CommandReply(warning, call.quiet);
        return 1;
    }
    if (call.parameter[0] == 0) {
        const int free = hooks.pickFreeAiName();
        // A negative index means that no name is free; the command then ends without adding a
        // driver.
        if (free >= 0)
            hooks.requestAddAi(free);
        return 1;
    }
    // The name table's search answers its first entry for an unknown name,
    // so the name found is compared once more.
    const int index = FindDriverName(call.parameter);
    if (!EqualsNoCase(DriverNameTable[index].name, call.parameter)) {
        CommandReply(GetText(TX_3g_unknwnai), call.quiet);
        return 1;
    }
    // The race is known to exist, since CheckNewPlayer refuses a missing one. The table's spelling
    // is searched for, so a name typed in other case still finds its duplicate.
    if (FindPlayerByName(*CurrentRace, DriverNameTable[index].name) != nullptr) {
        CommandReply(GetText(TX_3g_drv_alrd), call.quiet);
        return 1;
    }
    hooks.requestAddAi(index);
    return 1;
}

int CommandReady(const CommandCall& call) { return ReadyCommand(call, GetCommandHooks().raceSetupReady); }
int CommandCancel(const CommandCall& call) { return ReadyCommand(call, GetCommandHooks().raceSetupNotReady); }

int CommandClear(const CommandCall& call)
{
    // The clearing request is queued only from an idle race setup; elsewhere the command just
    // replies.
    if (!GetCommandHooks().isRaceSetupIdle()) {
        CommandReply("Command is for game setup screen", call.quiet);
        return 1;
    }
    GetRaceHooks().queueGamePacket(ClearRequestPacket, sizeof ClearRequestPacket);
    return 1;
}
