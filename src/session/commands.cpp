// The text-command executor: every typed, scripted, received or console
// line goes through ExecuteCommand. A "/" line's word is looked up in the
// command table; a word the table does not take goes to the host's
// executor when this computer decides about the session, and otherwise on
// as chat for the host to read.
#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "session/commands_local.h"

namespace {

CommandHooks InstalledCommandHooks;

int CommandSay(const CommandCall& call)
{
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    ExecuteCommand(nullptr, call.parameter, CommandQuiet | (call.outside ? CommandFromOutside : 0));
    return 1;
}

int CommandEcho(const CommandCall& call)
{
    if (NeedParameter(call.parameter, call.quiet))
        GetRaceHooks().printMessage(call.parameter, ValueColour);
    return 1;
}

int CommandExit(const CommandCall&)
{
    RequestQuit(0);
    return 1;
}

int CommandEntry(const CommandCall&)
{
    RequestQuit(1);
    return 1;
}

int CommandOut(const CommandCall&) { return 1; }

struct CommandRow {
    const char* word;
    CommandHandler run;
};

// Every command word of the client, in the order they are compared.
constexpr CommandRow CommandTable[] = {
    {"run", CommandRun},
    {"log", CommandLog},
    {"exec", CommandExec},
    {"wait", CommandWait},
    {"say", CommandSay},
    {"echo", CommandEcho},
    {"exit", CommandExit},
    {"entry", CommandEntry},
    {"view", CommandView},
    {"ff", CommandFf},
    {"fov", CommandFov},
    {"head_tilt", CommandHeadTilt},
    {"lateral_shift", CommandLateralShift},
    {"forward_shift", CommandForwardShift},
    {"vertical_shift", CommandVerticalShift},
    {"wheel_turn", CommandWheelTurn},
    {"press", CommandPress},
    {"ctrl", CommandPress},
    {"shift", CommandPress},
    {"alt", CommandPress},
    {"axis", CommandAxis},
    {"invert", CommandInvert},
    {"button", CommandButton},
    {"key", CommandKey},
    {"hidetext", CommandHideText},
    {"shifter", CommandShifter},
    {"autoclutch", CommandAutoClutch},
    {"ctrlf", CommandCtrlF},
    {"altf", CommandAltF},
    {"speedreduce", CommandSpeedReduce},
    {"reducehalf", CommandReduceHalf},
    {"loadkb", CommandLoadKb},
    {"savekb", CommandSaveKb},
    {"car", CommandCar},
    {"setup", CommandSetup},
    {"colour", CommandColour},
    {"player", CommandPlayer},
    {"spec", CommandSpec},
    {"join", CommandJoin},
    {"leave", CommandLeave},
    {"insim", CommandInSim},
    {"o", CommandInSimOut},
    {"sp", CommandSinglePlayer},
    {"mp", CommandMultiplayer},
    {"spr", CommandSinglePlayerReplay},
    {"mpr", CommandMultiplayerReplay},
    {"ai", CommandAi},
    {"ready", CommandReady},
    {"cancel", CommandCancel},
    {"clear", CommandClear},
    {"out", CommandOut},
};

// A word the client does not take: the host's executor decides when this
// computer decides about the session (offline, while a multiplayer replay
// plays, or hosting). 1 when it took the line, 0 when the line goes on as
// chat.
int RunHostCommand(const char* line, int quiet)
{
    const CommandHooks& hooks = GetCommandHooks();
    const RaceHooks& race = GetRaceHooks();
    if (race.isOnline() && !hooks.isMultiplayerReplayPlaying() && !race.isHost())
        return 0;
    const int result = hooks.executeHostCommand(line, 0);
    if (result == 0)
        return 0;
    if (result == 2) {
        bool translated = false;
        const char* reply = FindMessageTranslation(hooks.hostReplyText(), translated);
        CommandReply(reply, quiet);
    }
    return 1;
}

// A chat line goes to the others (unless it is for an InSim program only),
// into a recording replay, and onto this computer's message list.
void SendChat(const char* line, int typedChat)
{
    const CommandHooks& hooks = GetCommandHooks();
    if (typedChat && !CheckChatRate())
        return;
    const bool inSimOnly = hooks.isInSimPrefix(line[0]) != 0;
    // The packet's size byte holds at most 255: a longer line from a
    // console or an outside program is cut to what the entry line takes.
    char text[ChatTextMax + 1];
    CopyFixedString(text, line, sizeof text);
    const int textLength = static_cast<int>(std::strlen(text));
    const int size = (textLength + 5 + 3) / 4 * 4;
    uint8_t packet[4 + ChatTextMax + 4] = {};
    packet[0] = 1;
    packet[1] = static_cast<uint8_t>(size);
    std::memcpy(packet + 4, text, static_cast<size_t>(textLength));
    if (!inSimOnly)
        hooks.sendChatPacket(packet, size);
    hooks.addOwnChatMessage(packet);
}

} // namespace

const CommandHooks& GetCommandHooks() { return InstalledCommandHooks; }
void SetCommandHooks(const CommandHooks& hooks) { InstalledCommandHooks = hooks; }

const char* GetCommandReply() { return MutableSession.commandReply; }
void ClearCommandReply() { MutableSession.commandReply[0] = 0; }

void CommandReply(const char* text, int quiet)
{
    if (quiet)
        CopyFixedString(MutableSession.commandReply, text, sizeof MutableSession.commandReply);
    else
        GetRaceHooks().printMessage(text, ReplyColour);
}

void ReplyMessage(int number, int quiet) { CommandReply(GetMessageText(number), quiet); }

void ReplyWithName(const char* text, const char* name, int quiet)
{
    char line[CommandReplySize];
    std::snprintf(line, sizeof line, "%s : %s", text, name);
    CommandReply(line, quiet);
}

int NeedParameter(const char* parameter, int quiet)
{
    if (parameter[0] != 0)
        return 1;
    ReplyMessage(MsgNeedsParameter, quiet);
    return 0;
}

namespace {

// The first word of the parameter (at most 15 characters) into word and
// the rest after blanks into text; 40 when the rest is empty.
int SplitFirstWord(const char* parameter, char* word, char* text, int size)
{
    int length = 0;
    const char* at = parameter;
    for (; *at != 0 && *at != ' '; ++at)
        if (length < CommandWordSize - 1)
            word[length++] = *at;
    word[length] = 0;
    while (*at == ' ')
        ++at;
    CopyFixedString(text, at, size);
    return *at == 0 ? MsgNeedsTwoParameters : 0;
}

} // namespace

int ParseNumberAndText(const char* parameter, int& number, char* text, int size)
{
    char word[CommandWordSize];
    const int result = SplitFirstWord(parameter, word, text, size);
    number = ParseInt(word);
    return result;
}

int ParseKeyAndText(const char* parameter, int& key, char* text, int size)
{
    char word[CommandWordSize];
    const int result = SplitFirstWord(parameter, word, text, size);
    if (result != 0)
        return result;
    if (std::strlen(word) > 1)
        return MsgNotValid;
    key = AsciiToUpper(word[0]);
    return 0;
}

int RefuseFromOutside(const CommandCall& call)
{
    if (!call.outside)
        return 0;
    ReplyWithName("Not allowed", call.word, call.quiet);
    return 1;
}

int CheckFileName(const char* name, int quiet)
{
    if (IsSafeFileName(name))
        return 1;
    ReplyMessage(MsgNotValid, quiet);
    return 0;
}

int RefuseOnDedicatedHost(int quiet)
{
    CommandReply("Command is not for dedicated host", quiet);
    return 1;
}

int OutsideLessonDrive() { return GetLessonState() == 0; }

int ChosenCarIndex() { return Settings.selectedCar[0] != 0 ? FindCarByName(Settings.selectedCar) : -1; }

void ExecuteCommand(void*, const char* line, int flags)
{
    if (line == nullptr || line[0] == 0)
        return;
    if (line[0] != '/') {
        SendChat(line, 1);
        return;
    }
    if (line[1] == 0)
        return;
    CommandCall call;
    call.quiet = (flags & CommandQuiet) != 0;
    call.outside = (flags & CommandFromOutside) != 0;
    char word[CommandWordSize];
    if (line[1] == '/') {
        // A line of two slashes runs the script named after them.
        std::strcpy(word, "run");
        call.parameter = line + 2;
        while (*call.parameter == ' ')
            ++call.parameter;
    } else {
        call.parameter = GetCommandWord(sizeof word, word, line);
    }
    call.word = word;
    if (EqualsNoCase(word, "me")) {
        if (!CheckChatRate())
            return;
    } else if (!call.quiet) {
        GetCommandHooks().addHiddenMessage(line);
    }
    for (const CommandRow& row : CommandTable)
        if (EqualsNoCase(word, row.word) && row.run(call))
            return;
    if (RunHostCommand(line, call.quiet))
        return;
    SendChat(line, 0);
}
