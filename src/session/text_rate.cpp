// The small helpers every command reader shares: the command word of a
// line, the classes of command words, and the two flood limits, at most one
// chat line and one message command every half second.
#include <cstring>

#include "core/services.h"
#include "platform/clock.h"
#include "session/local.h"

namespace {

constexpr uint32_t FloodIntervalMs = 500;
// The interface sound of a refused key or line.
constexpr int RefusedSound = 3;

// 1 (and the stamp set to now) when more than half a second passed since
// the stamp; else the refused-key sound and 0.
int PassFloodLimit(uint32_t& stampMs, bool& stamped)
{
    const uint32_t now = platform::NowMs();
    if (stamped && now - stampMs <= FloodIntervalMs) {
        GetRaceHooks().playInterfaceSound(RefusedSound);
        return 0;
    }
    stampMs = now;
    stamped = true;
    return 1;
}

} // namespace

int CheckMessageCommandRate()
{
    return PassFloodLimit(MutableSession.messageCommandMs, MutableSession.messageCommandSent);
}

int CheckChatRate()
{
    if (GetRaceHooks().isHost())
        return 1;
    return PassFloodLimit(MutableSession.chatMs, MutableSession.chatSent);
}

const char* GetCommandWord(int size, char* word, const char* line)
{
    int length = 0;
    const char* at = line[0] != 0 ? line + 1 : line;
    while (*at != 0 && *at != ' ' && *at != '=') {
        if (length < size - 1)
            word[length++] = *at;
        ++at;
    }
    if (size > 0)
        word[length] = 0;
    if (*at != 0)
        ++at;
    while (*at == ' ')
        ++at;
    return at;
}

int GetChatCommandKind(const char* word)
{
    static const char* const Words[] = {"m", "find", "w", "ws", "i"};
    return FindInList(word, Words, 5) + 1;
}

int GetRaceLengthKeyword(const char* word)
{
    static const char* const Words[] = {"qual", "laps", "hours", "wind"};
    return FindInList(word, Words, 4) + 1;
}

int MaySendText(const char* line, int passChat)
{
    if (line[0] == '/') {
        char word[CommandWordSize];
        GetCommandWord(sizeof word, word, line);
        if (GetChatCommandKind(word) != 0)
            return CheckMessageCommandRate();
        if (!EqualsNoCase(word, "me"))
            return 1;
    }
    return passChat ? 1 : CheckMessageCommandRate();
}
