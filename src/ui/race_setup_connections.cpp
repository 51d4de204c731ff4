// The race setup's connections list of a multiplayer lobby: a row for each
// computer in the session with its name, the kick and ban buttons where
// this side may use them, and its state; and the actions of those rows
// (a message to the driver, a kick, a ban, the host's options). A kick or
// ban goes to the host as an immediate packet: an admin's is done at once,
// anyone else's is a vote.
#include <cstdio>
#include <cstdlib>

#include "graphics/services.h"
#include "ui/race_setup_local.h"

namespace {

const RaceSetupRoadHooks& Road() { return GetRaceSetupRoadHooks(); }

// The list keeps the height of this many rows.
constexpr int ListRows = 24;
constexpr float RowHeight = 0.05f;
constexpr float ListX = -0.4f, NameWidth = 0.3f, ActionWidth = 0.2f, StatusWidth = 0.5f;
// Kicks and bans of the vote packets and the host's requests.
constexpr int KickKind = 1, BanKind = 2;
// The ban entry takes up to four digits; the host keeps a ban of at most
// 255 days, which the request refuses with a message.
constexpr int BanDaysLength = 4;
// The message entry: the line holds one character less than its buffer.
constexpr int MessageLength = EntryLineSize - 1;
// The mouse press's left-button bit.
constexpr int PressLeftBit = 1;

bool ValidConnection(int c) { return c > 0 && c < Road().connectionCount(); }

const char* NameOf(int c)
{
    const char* name = Road().connectionName(c);
    return name != nullptr ? name : "";
}

const char* UserNameOf(int c)
{
    const char* name = Road().connectionUserName(c);
    return name != nullptr ? name : "";
}

bool LocalIsAdmin() { return Road().isConnectionAdmin(Road().ownConnection()) != 0; }

// The state text of a row: ready, this computer, the host's direct link,
// a fellow admin, or another computer.
const char* StatusText(int c, const ColourRecord*& colour)
{
    colour = InterfaceColour(UiColour::TextUnselected);
    if (Road().isConnectionReady(c)) {
        colour = &StandardColours[ColourReadyDriver];
        return GetText(TX_3a_readybtn);
    }
    if (c == Road().ownConnection())
        return GetText(TX_3a_localsml);
    if (c == 0)
        return GetText(TX_3a_dirctsml);
    if (LocalIsAdmin() && Road().isConnectionAdmin(c))
        return GetText(TX_3g_adminsml);
    return GetText(TX_3a_ptp_remt);
}

// The kick and ban column of a row: the host's options on the host's row
// (an empty box on a guest), an empty box on this computer's row and on an
// admin's row for a side that is none, else the two buttons.
void AddActionColumn(RaceSetupScreen* screen, int c, float x, float y, float rowHeight)
{
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    const float width = ActionWidth * (rowHeight / RowHeight);
    const bool admin = LocalIsAdmin();
    if (c == 0 && Road().isHost()) {
        AddUiItem(screen, x, y, x + width, y + rowHeight, UiWord(0), UiWord(GetText(TX_3a_hoptions)), UiWord(),
                  UiWord(1), UiTextButtonCentre, colour, OpenHostOptions);
        return;
    }
    if (c == 0 || c == Road().ownConnection() || (!admin && Road().isConnectionAdmin(c))) {
        AddUiItem(nullptr, x, y, x + width, y + rowHeight, UiWord(), UiWord(""), UiWord(), UiWord(1),
                  UiTextButtonCentre, colour, nullptr);
        return;
    }
    AddUiItem(screen, x, y, x + width / 2, y + rowHeight, UiWord(c), UiWord(GetText(TX_3a_smlb_kik)), UiWord(),
              UiWord(1), UiTextButtonCentre, colour, KickAction);
    AddUiItem(screen, x + width / 2, y, x + width, y + rowHeight, UiWord(c), UiWord(GetText(TX_3a_smlb_ban)),
              UiWord(), UiWord(1), UiTextButtonCentre, colour, BanAction);
}

// The id of the connection whose kick or ban an admin is asked about.
int AskedId()
{
    return ActiveRaceSetup != nullptr ? static_cast<const RaceSetupScreen*>(ActiveRaceSetup)->kickId : 0;
}

void OnKickConfirmed(Screen*, int, int) { Road().requestKickOrBan(AskedId(), KickKind, 0); }

void OnBanDays(Screen*, const char* typed, int) { Road().requestKickOrBan(AskedId(), BanKind, std::atoi(typed)); }

// Notes the connection's id on the race setup for the question's answer.
void NoteAskedId(int id) { static_cast<RaceSetupScreen*>(ActiveRaceSetup)->kickId = id; }

// A typed message runs as a text command or goes out as chat.
void OnMessageTyped(Screen*, const char* typed, int) { ExecuteCommand(nullptr, typed, 0); }

// The question of an admin's kick or ban: the name and user name of the
// connection in the text of the key.
void FormatAboutConnection(char* out, size_t size, TextId textKey, int c)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s", PrepareColourText(NameOf(c)));
    std::snprintf(out, size, GetText(textKey), name, PrepareColourText(UserNameOf(c)));
}

} // namespace

void AddSetupConnections(RaceSetupScreen* screen, float top)
{
    const int count = Road().connectionCount();
    const float scale = count > ListRows ? float(ListRows) / float(count) : 1.0f;
    const float rowHeight = RowHeight * scale;
    std::snprintf(screen->connectionsHeading, sizeof screen->connectionsHeading, "%s (%d)",
                  GetText(TX_3a_connects), count);
    AddUiItemUntranslated(screen, ListX, top, ListX + 0.5f, top + RowHeight, UiWord(),
                          UiWord(screen->connectionsHeading), UiWord(), UiWord(), UiPlainLabel,
                          InterfaceColour(UiColour::TitleGrey), nullptr);
    const bool actions = LocalIsAdmin() || (Road().raceFlags() & SetupFlagVoteKick) != 0;
    const bool userNames = InputState.ctrlHeld && InputState.shiftHeld;
    float y = top + RowHeight;
    for (int c = 0; c < count; ++c, y += rowHeight) {
        float x = ListX;
        const bool own = c == Road().ownConnection();
        const ColourRecord* nameColour = LocalIsAdmin() && Road().isConnectionAdmin(c)
                                             ? InterfaceColour(UiColour::TitleGrey)
                                             : InterfaceColour(UiColour::TextUnselected);
        AddUiItemUntranslated(own ? nullptr : screen, x, y, x + NameWidth * scale, y + rowHeight, UiWord(c),
                              UiWord(userNames ? UserNameOf(c) : NameOf(c)), UiWord(), UiWord(1), UiTextButtonLeft,
                              nameColour, own ? nullptr : ConnectionNameAction);
        x += NameWidth * scale;
        if (actions) {
            AddActionColumn(screen, c, x, y, rowHeight);
            x += ActionWidth * scale;
        }
        const ColourRecord* statusColour = nullptr;
        const char* status = StatusText(c, statusColour);
        AddUiItem(nullptr, x, y, x + StatusWidth * scale, y + rowHeight, UiWord(), UiWord(status), UiWord(), UiWord(),
                  UiPlainLabel, statusColour, nullptr);
    }
}

void ConnectionNameAction(Screen* owner, int press, int c)
{
    if (c < 0 || c >= Road().connectionCount())
        return;
    if (press & PressLeftBit) {
        char prefix[EntryLineSize];
        std::snprintf(prefix, sizeof prefix, "^3%s^7 - ^8", PrepareColourText(NameOf(c)));
        AskCommandLine(owner, prefix);
        return;
    }
    OpenTextEntry(owner, OnMessageTyped, GetText(TX_3a_entermsg), MessageLength, 0, NameOf(c), 0, EntryTypeText,
                  nullptr);
}

void KickAction(Screen* owner, int, int c)
{
    if (ActiveRaceSetup == nullptr || !ValidConnection(c))
        return;
    const int id = Road().connectionId(c);
    if (!LocalIsAdmin()) {
        Road().requestKickOrBan(id, KickKind, 0);
        return;
    }
    char question[160];
    FormatAboutConnection(question, sizeof question, TX_3h_kickplyr, c);
    NoteAskedId(id);
    OpenConfirmDialog(owner, OnKickConfirmed, question, GetText(TX_3a_plydisco), id, 0, DialogYesNo);
}

void BanAction(Screen* owner, int, int c)
{
    if (ActiveRaceSetup == nullptr || !ValidConnection(c))
        return;
    const int id = Road().connectionId(c);
    if (!LocalIsAdmin()) {
        Road().requestKickOrBan(id, BanKind, 0);
        return;
    }
    char question[160];
    FormatAboutConnection(question, sizeof question, TX_3h_howlongb, c);
    NoteAskedId(id);
    OpenTextEntry(owner, OnBanDays, question, BanDaysLength, id, "", 0, EntryTypeText, nullptr);
}

void OpenHostOptions(Screen* owner, int, int) { Road().openHostOptions(owner); }
