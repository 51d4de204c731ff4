// Start grids the user names in the race setup: the race's drivers and
// options saved under a name of the grids folder, and loaded back in
// place of the race's own, the local driver's car and start options taken
// with them.
#include <cstdio>

#include "platform/files.h"
#include "ui/race_setup_local.h"

namespace {

constexpr const char* GridFolder = "data\\grids";
constexpr const char* GridPattern = "data\\grids\\%s.rac";
constexpr int GridNameLength = 32;

// The typed name as plain text.
void PlainGridName(const char* typed, char (&name)[EntryLineSize])
{
    ParseCaretText(nullptr, name, sizeof name, typed, 0);
}

void OnGridNameToSave(Screen*, const char* typed, int)
{
    if (!CurrentRace)
        return;
    char name[EntryLineSize];
    PlainGridName(typed, name);
    SaveNamedGrid(*CurrentRace, name);
}

void OnGridNameToLoad(Screen* owner, const char* typed, int)
{
    char name[EntryLineSize];
    PlainGridName(typed, name);
    LoadGridFromDialog(owner, name);
}

} // namespace

int SaveNamedGrid(const Race& race, const char* name)
{
    platform::MakeFolder(GridFolder);
    if (SaveGrid(race, name))
        return 1;
    char path[EntryLineSize + 32];
    std::snprintf(path, sizeof path, GridPattern, name);
    PrintSaveError(path);
    return 0;
}

void OpenGridDialog(Screen* owner, int, int value)
{
    if (value == 1)
        OpenTextEntry(owner, OnGridNameToSave, GetText(TX_3h_gridsave), GridNameLength, 0, "", 0, EntryTypeSaveFile,
                      GridPattern);
    else
        OpenTextEntry(owner, OnGridNameToLoad, GetText(TX_3h_gridload), GridNameLength, 0, "", 0, EntryTypeLoadFile,
                      GridPattern);
}

int LoadGridFromDialog(Screen* owner, const char* name)
{
    if (!CurrentRace || !LoadGrid(*CurrentRace, name, owner, 1))
        return 0;
    TakeGridOptions(*CurrentRace);
    CheckPlayersBeforeStart(*CurrentRace);
    ResetSetupPreview();
    return 1;
}
