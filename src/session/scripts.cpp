// Scripts: small text files of commands run line by line, at start-up
// ("autoexec"), when a car becomes the player's car (the car's short code)
// and by the "run" command, also from inside another script.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/services.h"
#include "platform/files.h"
#include "session/local.h"

namespace {

// A script is read whole: at most this many bytes.
constexpr int64_t MaxScriptBytes = 2048;
// Scripts run inside scripts at most this deep.
constexpr int MaxScriptDepth = 16;
// A command of a script line, the "/" put in front counted; a longer line
// stops the script.
constexpr int MaxScriptCommand = 96;
constexpr int ErrorColour = 9;

void ShowScriptError(const char* text) { GetRaceHooks().printMessage(text, ErrorColour); }

// The line end at the cursor skipped: CR LF, LF or CR alone each end one
// line, so that a script reads the same whatever system wrote it.
const char* SkipLineEnd(const char* at)
{
    if (*at == '\r')
        ++at;
    if (*at == '\n')
        ++at;
    return at;
}

// The command of one script line into command (the "/" added when the line
// has none); the cursor is left on the line's end. 0 when the command is
// longer than a script may give.
int ReadScriptCommand(const char*& at, std::string& command)
{
    while (*at == ' ' || *at == '\t')
        ++at;
    command.clear();
    if (*at != '/' && *at != 0 && *at != '\r' && *at != '\n')
        command.push_back('/');
    for (; *at != 0 && *at != '\r' && *at != '\n'; ++at) {
        if (static_cast<unsigned char>(*at) < 32)
            continue;
        command.push_back(*at);
        if (static_cast<int>(command.size()) > MaxScriptCommand)
            return 0;
    }
    return 1;
}

// Runs one script command quietly; a reply is shown with the script's name
// and the line number.
void RunScriptCommand(const char* name, int lineNumber, std::string& command)
{
    if (command.size() <= 1)
        return;
    while (!command.empty() && command.back() == ' ')
        command.pop_back();
    if (command.size() > 1 && command[1] == '/')
        return;
    ClearCommandReply();
    ExecuteCommand(nullptr, command.c_str(), CommandQuiet);
    if (GetCommandReply()[0] != 0) {
        char line[256];
        std::snprintf(line, sizeof line, "%s : line %d - %s", name, lineNumber, GetCommandReply());
        ShowScriptError(line);
    }
}

void RunScriptText(const char* name, const char* text)
{
    int lineNumber = 1;
    std::string command;
    for (const char* at = text; *at != 0;) {
        if (!ReadScriptCommand(at, command)) {
            char line[128];
            std::snprintf(line, sizeof line, "%s : line %d is too long", name, lineNumber);
            ShowScriptError(line);
            return;
        }
        RunScriptCommand(name, lineNumber, command);
        if (*at != 0) {
            at = SkipLineEnd(at);
            ++lineNumber;
        }
    }
}

} // namespace

void RunScript(const char* name)
{
    if (MutableSession.scriptDepth >= MaxScriptDepth) {
        ShowScriptError("Too many scripts");
        return;
    }
    char path[96];
    std::snprintf(path, sizeof path, "data\\script\\%s.qvn", name);
    const int64_t size = platform::FileSize(path);
    if (size < 0)
        return;
    if (size > MaxScriptBytes) {
        ShowScriptError("Script is too long");
        return;
    }
    if (size == 0) {
        ShowScriptError(GetText(TX_3g_scrempty));
        return;
    }
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return;
    // A file that grew after its size was read is still held to the limit.
    if (bytes.size() > static_cast<size_t>(MaxScriptBytes)) {
        ShowScriptError("Script is too long");
        return;
    }
    bytes.push_back(0);
    ++MutableSession.scriptDepth;
    RunScriptText(name, reinterpret_cast<const char*>(bytes.data()));
    --MutableSession.scriptDepth;
}
