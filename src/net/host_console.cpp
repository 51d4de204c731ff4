// The dedicated host's console on the terminal: the debug log's lines are
// written to the standard output, and the lines typed on the standard input
// run through the same executor as the typed lines of a player.
#include <cstring>

#include "net/local.h"
#include "platform/terminal.h"
#include "session/services.h"

namespace {

constexpr int KeyEnter = 13, KeyEscape = 27, KeyBackspace = 8;

} // namespace

void InitHostConsole()
{
    SetConsoleMode(1);
    MutableNet.consoleLength = 0;
    // The terminal shows the debug log, from its first line on (an
    // invisible host shows nothing).
    if (ProgramMode.dedicatedMode < 3)
        EchoDebugLog(true);
}

void PaintHostWindow() {}
void MarkHostConsoleStatus() {}
void MarkHostConsoleConnections() {}

void RunHostConsoleLine()
{
    char* line = MutableNet.consoleLine;
    line[MutableNet.consoleLength] = 0;
    MutableNet.consoleLength = 0;
    const char* start = line;
    while (*start == ' ')
        ++start;
    int length = static_cast<int>(std::strlen(start));
    while (length > 0 && start[length - 1] == ' ')
        --length;
    if (length == 0)
        return;
    char command[HostConsoleLineSize];
    std::memcpy(command, start, static_cast<size_t>(length));
    command[length] = 0;
    ExecuteCommand(nullptr, command, 0);
}

void OnHostConsoleKey(int code)
{
    char* line = MutableNet.consoleLine;
    int& length = MutableNet.consoleLength;
    if (code == KeyEnter) {
        RunHostConsoleLine();
    } else if (code == KeyEscape) {
        length = 0;
    } else if (code == KeyBackspace) {
        if (length > 0)
            --length;
    } else if (code >= 32 && code < 256 && length < HostConsoleLineSize - 1) {
        line[length++] = static_cast<char>(code);
    }
}

void UpdateHostWindow()
{
    // Lines end with LF, CR or both; a CR LF pair runs one line, as the
    // empty line between them is not run.
    char bytes[256];
    int count = 0;
    while ((count = platform::ReadTerminalInput(bytes, sizeof bytes)) > 0) {
        for (int i = 0; i < count && ProgramMode.quitState == 0; ++i) {
            const unsigned char byte = static_cast<unsigned char>(bytes[i]);
            OnHostConsoleKey(byte == '\n' || byte == '\r' ? KeyEnter : byte == 127 ? KeyBackspace : byte);
        }
    }
}
