// The text commands that run scripts, start programs, move the debug log,
// load and save keyboard steering and change the driver. Every one of them
// names a file or a program, so lines from outside this computer's user
// are refused, and names are plain file names only.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/services.h"
#include "platform/files.h"
#include "platform/process.h"
#include "session/commands_local.h"

namespace {

// The longest script, log or player name plus one.
constexpr size_t FileNameLimit = 32;
constexpr size_t PlayerNameLimit = 24;
// A program's command line, and its program word, are shorter than this.
constexpr size_t ProgramLineLimit = 80;

// Starts the program named by the parameter's first word with the rest as
// its one argument, waiting for it to end or not.
int StartProgramCommand(const CommandCall& call, bool wait)
{
    if (RefuseFromOutside(call) || !NeedParameter(call.parameter, call.quiet))
        return 1;
    if (std::strlen(call.parameter) >= ProgramLineLimit) {
        ReplyMessage(MsgTooLong, call.quiet);
        return 1;
    }
    const char* blank = std::strchr(call.parameter, ' ');
    const std::string program(call.parameter, blank ? static_cast<size_t>(blank - call.parameter)
                                                    : std::strlen(call.parameter));
    const char* argument = blank ? blank + 1 : "";
    while (*argument == ' ')
        ++argument;
    if (!platform::StartProgram(program.c_str(), argument, wait))
        ReplyMessage(MsgNotValid, call.quiet);
    return 1;
}

// A keyboard steering file loaded or saved by name.
int KeyboardSteeringCommand(const CommandCall& call, int (*action)(const char*), int failure)
{
    if (RefuseFromOutside(call) || !NeedParameter(call.parameter, call.quiet) ||
        !CheckFileName(call.parameter, call.quiet))
        return 1;
    if (!action(call.parameter))
        ReplyMessage(failure, call.quiet);
    return 1;
}

// The driver's name (24 bytes) and number plate (8) side by side, as the
// name change takes them.
void SaveNameAndPlate(char* nameAndPlate)
{
    std::memset(nameAndPlate, 0, PlayerNameLimit + 8);
    CopyFixedString(nameAndPlate, Settings.plyName, PlayerNameLimit);
    std::memcpy(nameAndPlate + PlayerNameLimit, PlayerProfile.numberPlate, 8);
}

void RestoreNameAndPlate(const char* nameAndPlate)
{
    EditSettings([&](SettingsRecord& settings) { CopyFixedString(settings.plyName, nameAndPlate, PlayerNameLimit); });
    EditPlayerProfile([&](PlayerProfileRecord& profile) {
        std::memcpy(profile.numberPlate, nameAndPlate + PlayerNameLimit, 8);
    });
}

} // namespace

int CommandRun(const CommandCall& call)
{
    if (RefuseFromOutside(call) || !NeedParameter(call.parameter, call.quiet))
        return 1;
    if (std::strlen(call.parameter) >= FileNameLimit) {
        CommandReply(GetText(TX_3a_namelong), call.quiet);
        return 1;
    }
    if (!CheckFileName(call.parameter, call.quiet))
        return 1;
    char path[64];
    std::snprintf(path, sizeof path, "data\\script\\%s.qvn", call.parameter);
    if (platform::FileExists(path))
        RunScript(call.parameter);
    else if (call.quiet)
        ReplyWithName("Can't open", call.parameter, call.quiet);
    else
        GetInterfaceHooks().printLoadError(path);
    return 1;
}

int CommandLog(const CommandCall& call)
{
    if (RefuseFromOutside(call))
        return 1;
    const char* name = call.parameter[0] != 0 ? call.parameter : "deb.log";
    if (std::strlen(name) >= FileNameLimit) {
        ReplyMessage(MsgTooLong, call.quiet);
        return 1;
    }
    const std::string refusal = UseDebugLogFile(name);
    if (!refusal.empty()) {
        LogPrintf("log : %s : %s", name, refusal.c_str());
        ReplyMessage(MsgUnknownError, call.quiet);
    }
    return 1;
}

int CommandExec(const CommandCall& call) { return StartProgramCommand(call, false); }
int CommandWait(const CommandCall& call) { return StartProgramCommand(call, true); }

int CommandLoadKb(const CommandCall& call)
{
    return KeyboardSteeringCommand(call, GetCommandHooks().loadKeyboardSteering, MsgCouldNotLoad);
}

int CommandSaveKb(const CommandCall& call)
{
    return KeyboardSteeringCommand(call, GetCommandHooks().saveKeyboardSteering, MsgCouldNotSave);
}

int CommandPlayer(const CommandCall& call)
{
    if (RefuseFromOutside(call) || !NeedParameter(call.parameter, call.quiet))
        return 1;
    char path[64];
    std::snprintf(path, sizeof path, "data\\misc\\%s.ply", call.parameter);
    if (std::strlen(call.parameter) >= PlayerNameLimit || !IsSafeFileName(call.parameter) ||
        !platform::FileExists(path)) {
        CommandReply(GetText(TX_3a_plynotfd), call.quiet);
        return 1;
    }
    const CommandHooks& hooks = GetCommandHooks();
    if (hooks.isGuestConnecting()) {
        CommandReply(GetText(TX_3g_waitplyc), call.quiet);
        return 1;
    }
    SaveProfile();
    char previous[PlayerNameLimit + 8];
    SaveNameAndPlate(previous);
    EditSettings([&](SettingsRecord& settings) {
        CopyFixedString(settings.plyName, call.parameter, sizeof settings.plyName);
    });
    if (LoadProfile(false)) {
        if (!hooks.sendNameChange(previous))
            RestoreNameAndPlate(previous);
        return 1;
    }
    if (call.quiet)
        ReplyWithName("Can't open", call.parameter, call.quiet);
    else
        GetInterfaceHooks().printLoadError(path);
    RestoreNameAndPlate(previous);
    return 1;
}
