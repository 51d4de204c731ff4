// The track screen's autocross layouts: the files of the selected track's
// code, the newest one selected, loading one (it becomes the newest),
// clearing and deleting.
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "session/services.h"
#include "ui/track_screen_local.h"
#include "world/services.h"

namespace {

constexpr int LayoutRows = 35;
constexpr int ErrorColour = 1;  // light red on the message list

TrackScreen* Track(Screen* screen) { return static_cast<TrackScreen*>(screen); }

// A layout makes the world's layout when the world shows the screen's
// track: the selected one, or the empty default one when none is selected.
void SendChosenLayout(TrackScreen* track)
{
    // Runs after ListTrackLayouts, because it reads the selectedLayout and defaultLayout set
    // there. Site, configuration and direction must all match the loaded world; otherwise the
    // choice stays on the screen and nothing is sent.
    const FrontEndHooks& hooks = GetFrontEndHooks();
    const World* world = CurrentWorld;
    if (!world || LoadedWorldSite() != track->site || world->configuration != track->selection.configuration ||
        world->reversed != track->selection.reversed)
        return;
    // Only the sending is refused here. The list was already rebuilt by the caller, so the screen
    // shows the new choice while the world keeps its layout.
    if (hooks.guestConnecting() || hooks.layoutTransferRunning()) {
        PrintMessage(hooks.guestConnecting() ? GetText(TX_3g_waitplyc) : GetText(TX_3a_loadinfo), ErrorColour);
        return;
    }
    if (hooks.sendLayout == nullptr) {
        LogLine("SendChosenLayout : no packet road : layout not sent");
        return;
    }
    // A selectedLayout of -1 means that the default layout is the chosen one, so its name goes out
    // instead of a row's.
    const int row = track->selectedLayout;
    hooks.sendLayout(row >= 0 && row < track->layouts.Count() ? track->layouts.entries[size_t(row)].name
                                                         : track->defaultLayout);
}

// A row click: the layout becomes the newest file (its time set to now,
// its bytes untouched), so that it is the one selected from now on.
void OnLayoutRow(Screen* screen, int, int row)
{
    TrackScreen* track = Track(screen);
    if (row < 0 || row >= track->layouts.Count())
        return;
    char path[96];
    MakeLayoutPath(path, sizeof path, track->layouts.entries[size_t(row)].name);
    // The file time is the only record of the choice. If it can't be set, the old selection stands
    // and nothing is sent.
    if (!platform::TouchFile(path)) {
        LogPrintf("OnLayoutRow : layout time not set : %s", path);
        return;
    }
    // Rebuilding the list selects the touched file by its time, so this has to come before the
    // sending. The row number belongs to the old list and must not be used after it.
    ListTrackLayouts(track);
    SendChosenLayout(track);
}

// "Clear": the default layout written empty again, and so the newest.
void OnClearButton(Screen* screen, int, int)
{
    TrackScreen* track = Track(screen);
    char path[96];
    MakeLayoutPath(path, sizeof path, track->defaultLayout);
    // Rewriting the default file makes it the newest, which the relisting below turns into no
    // selected row, and SendChosenLayout then sends the default name.
    if (!WriteEmptyLayout(path))
        return;
    ListTrackLayouts(track);
    SendChosenLayout(track);
}

// Deletes the file and lists again, so the selection passes to whichever remaining file is newest.
// Unlike a row click or Clear, it sends nothing to the world.
void OnDeleteAccepted(Screen* screen, int row, int)
{
    TrackScreen* track = Track(screen);
    if (row < 0 || row >= track->layouts.Count())
        return;
    char path[96];
    MakeLayoutPath(path, sizeof path, track->layouts.entries[size_t(row)].name);
    platform::RemoveFile(path);
    ListTrackLayouts(track);
}

void OnDeleteButton(Screen* screen, int, int)
{
    TrackScreen* track = Track(screen);
    const int row = track->selectedLayout;
    if (row < 0 || row >= track->layouts.Count())
        return;
    OpenConfirmDialog(track, OnDeleteAccepted, GetText(TX_3g_delete_l), track->layouts.entries[size_t(row)].name, row,
                      0, DialogYesNoPlainSecond);
}

} // namespace

// Rebuilds the list and derives the selection from the file times. It clears both first, so each
// early return, such as for no site or an online guest, leaves no rows and selectedLayout at -1.
void ListTrackLayouts(TrackScreen* track)
{
    ClearFileList(track->layouts);
    track->selectedLayout = -1;
    if (track->site < 0 || GetFrontEndHooks().onlineGuest())
        return;
    char code[8];
    GetFrontEndHooks().formatTrackCode(code, SiteTable[track->site].code, track->selection.configuration,
                                       track->selection.reversed);
    if (code[0] == 0)
        return;
    // The default layout is named by the track code and an underscore alone: code AB1 gives AB1_,
    // which the pattern AB1_*.lyt below also matches. It is created when missing, so it takes part
    // in the comparison of times, and a fresh one counts as the newest.
    std::snprintf(track->defaultLayout, sizeof track->defaultLayout, "%s_", code);
    char path[96];
    MakeLayoutPath(path, sizeof path, track->defaultLayout);
    if (!platform::FileExists(path) && !WriteEmptyLayout(path))
        return;
    char pattern[96];
    std::snprintf(pattern, sizeof pattern, "data\\layout\\%s_*.lyt", code);
    if (ScanFileList(track->layouts, pattern, FileSortByName, 32, nullptr, 0, nullptr, 0) == 0)
        return;
    // The newest file has to be found while the default is still in the list, since a newest
    // default means that no layout is selected.
    const int newest = NewestFile(track->layouts);
    const bool defaultNewest = EqualsNoCase(track->layouts.entries[size_t(newest)].name, track->defaultLayout) != 0;
    RemoveFile(track->layouts, track->defaultLayout);
    // The index is looked up again because taking out the default can move the entries. With AB1_,
    // AB1_a and AB1_b in that order, AB1_b goes from index 2 to 1.
    if (!defaultNewest && track->layouts.Count() > 0)
        track->selectedLayout = NewestFile(track->layouts);
    track->layouts.selection = track->selectedLayout;
}

void AddLayoutRows(TrackScreen* track, float y)
{
    if (track->layouts.Count() == 0)
        return;
    // With nothing selected, one heading fills the whole width and there are no Delete or Clear
    // buttons, as both act on a chosen layout.
    if (track->selectedLayout < 0) {
        std::snprintf(track->layoutLabel, sizeof track->layoutLabel, "%s : %s", GetText(TX_3h_layt_hdr),
                      GetText(TX_3h_none_sel));
        AddUiItem(nullptr, -0.1f, y, 0.3f, y + 0.05f, UiWord(), UiWord(track->layoutLabel), UiWord(), UiWord(), UiLabel,
                  InterfaceColour(UiColour::TitleGrey), nullptr);
    } else {
        AddUiItem(nullptr, -0.1f, y, 0.1f, y + 0.05f, UiWord(), UiWord(GetText(TX_3h_layt_hdr)), UiWord(), UiWord(),
                  UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
        AddUiItem(track, 0.1f, y, 0.2f, y + 0.05f, UiWord(0), UiWord(GetText(TX_3a_del_butt)), UiWord(), UiWord(),
                  UiButton, InterfaceColour(UiColour::BigText), OnDeleteButton);
        AddUiItem(track, 0.2f, y, 0.3f, y + 0.05f, UiWord(-1), UiWord(GetText(TX_3h_clear_bt)), UiWord(), UiWord(),
                  UiButton, InterfaceColour(UiColour::BigText), OnClearButton);
    }
    // Layout rows share a limit of 35 with the site's configurations: 7 configurations leave room
    // for 28 layouts. Files beyond that are listed but not drawn.
    const int rows = std::min(track->layouts.Count(), LayoutRows - SiteTable[track->site].configCount);
    for (int row = 0; row < rows; ++row) {
        // The heading takes the first 0.05, so with y at 0.2 row 0 starts at 0.25 and row 2 at
        // 0.35.
        const float top = y + 0.05f + 0.05f * row;
        const UiColour colour = row == track->selectedLayout ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItemUntranslated(track, -0.1f, top, 0.3f, top + 0.05f, UiWord(row),
                              UiWord(track->layouts.entries[size_t(row)].name), UiWord(), UiWord(), UiButton,
                              InterfaceColour(colour), OnLayoutRow);
    }
}
