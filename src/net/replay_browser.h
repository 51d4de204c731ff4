// The replay browser's parts below its screen: where a replay's file is,
// the summary of a replay read from its header, and the changes the
// browser makes on the files (delete, rename), each refused with its
// reason rather than done halfway.
#pragma once

#include "core/services.h"

// The two kinds of replay; a file list entry marked as from the second
// pattern is a multiplayer one.
constexpr int ReplayKindSpr = 0;
constexpr int ReplayKindMpr = 1;
constexpr const char* SprListPattern = "data\\spr\\*.spr";
constexpr const char* MprListPattern = "data\\mpr\\*.mpr";
// A listed name keeps at most ReplayListNameSize - 1 characters, so a name
// of that length may be a longer one cut short: names the browser plays,
// renames or deletes are shorter.
constexpr int ReplayListNameSize = 64;
constexpr int LongestReplayName = ReplayListNameSize - 2;

// "data\spr\<name>.spr" or "data\mpr\<name>.mpr"; 0 when the name is no
// plain file name of the folder or is too long.
int FormatReplayPath(int kind, const char* name, char* path, int size);

// The summary page of a replay: its name, track, configuration and light
// scheme, the kind of race and the program version that made it; or the
// reason its header cannot be read (followed by the name when the reason
// ends in a colon).
void DescribeReplay(TextPage& page, int kind, const char* name);

enum ReplayFileResult : int {
    ReplayFileDone = 0,
    ReplayFileUnnamed = 1,
    ReplayFileNameTooLong = 2,
    ReplayFileBadName = 3,   // not a plain file name
    ReplayFileNameUsed = 4,  // another replay of the kind has the name, in any case
    ReplayFileFailed = 5,    // the file system refused; nothing changed
};
// Removes the replay's file.
int DeleteReplayFile(int kind, const char* name);
// Gives the replay a new name; another file is never replaced. The same
// name in another case renames the file itself.
int RenameReplayFile(int kind, const char* oldName, const char* newName);

// What the browser remembers between openings: the list kind (0 all, 1
// single-player, 2 multiplayer), the sort order (a file list sort kind) and
// the replay viewed last. Lives for the whole run; ResetReplayBrowser sets
// it back.
struct ReplayBrowserMemory {
    int listKind = 0;
    int sortOrder = 1;  // by date
    int lastKind = ReplayKindSpr;
    char lastName[ReplayListNameSize] = {};
};
extern const ReplayBrowserMemory& ReplayBrowserState;
void ResetReplayBrowser();
