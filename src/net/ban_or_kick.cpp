// The host's kick and ban of a user: the ban goes into the ban file, and the
// user's connection is dropped with the matching reason.
#include <cstdio>

#include "net/local.h"
#include "ui/services.h"

int BanOrKick(const char* userName, int ban, int days, int firstLink)
{
    // A guest without a user name is dropped but not listed: an empty name
    // would stand for every such guest.
    if (ban && userName[0]) {
        LoadBans();
        AddBan(userName, days);
        char line[96];
        if (days == 0)
            std::snprintf(line, sizeof line, "%s", GetText(TX_3a_banun12h));
        else if (days == 1)
            std::snprintf(line, sizeof line, "%s", GetText(TX_3b_banusr1d));
        else
            std::snprintf(line, sizeof line, GetText(TX_3b_banusrxd), days);
        PrintNotice(line);
    }
    if (firstLink < 0 || firstLink >= ClientLinkTable.linkCount)
        return ClientLinkTable.linkCount;
    for (int i = firstLink; i < ClientLinkTable.linkCount; ++i) {
        const int c = ClientLinkTable.links[i].connection;
        if (c <= 0 || c >= ConnectionTable.count || !EqualsNoCase(ConnectionTable.connections[c].userName, userName))
            continue;
        MutableConnectionTable.connections[c].kickState = ban ? KickBanned : KickKicked;
        return c;
    }
    return ClientLinkTable.linkCount;
}
