// What the multiplayer layer gives the message list: the name of the
// participant on each connection, for the chat lines they send, and the
// start countdown that the in-race options show on the join row.
#include "net/services.h"
#include "ui/services.h"

void InstallNetUiHooks()
{
    MessageHooks hooks = GetMessageHooks();
    hooks.connectionName = [](int connection) -> const char* {
        if (connection < 0 || connection >= MaxConnections)
            return nullptr;
        return ConnectionTable.connections[connection].name;
    };
    SetMessageHooks(hooks);

    RaceMenuHooks menu = GetRaceMenuHooks();
    menu.formatStartCountdown = FormatStartCountdown;
    SetRaceMenuHooks(menu);
}
