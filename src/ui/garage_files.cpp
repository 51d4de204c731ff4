// The garage's personal setup and colour files on disk.
#include "ui/garage_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/services.h"
#include "platform/files.h"

namespace {

// Checks, saves, renames, deletes and lists per-car files of two kinds, setups and colours, each
// found by a car code and a personal name. One table row per kind supplies folder and extension,
// so both kinds run through the same path code. Creating a file passes the name check, the
// duplicate search and the path check before it reaches the save functions, which themselves
// overwrite without asking. Nothing is remembered between calls; the folder is read again for each
// duplicate search.
struct GarageFolder {
    const char* folder;     // game path of the folder
    const char* extension;  // with its dot
};
constexpr GarageFolder GarageFolders[] = {
    {"data\\setups", ".set"},
    {"data\\colours", ".col"},
};

// A kind other than GarageColourFiles falls to the setups row, so the index cannot leave the
// table.
const GarageFolder& FolderOf(int kind)
{
    return GarageFolders[kind == GarageColourFiles ? 1 : 0];
}

// A name the garage may give a file: not empty, short enough, one plain
// component.
int CheckGarageName(const char* carCode, const char* name)
{
    if (!name || !name[0])
        return GarageFileUnnamed;
    // The terminator counts towards the 16 bytes: 15 characters pass, 16 are refused.
    if (std::strlen(name) >= size_t(GarageNameSize))
        return GarageFileNameTooLong;
    // The car code is checked as strictly as the name because both go into the same path.
    if (!carCode || !carCode[0] || !IsSafeFileName(carCode) || !IsSafeFileName(name))
        return GarageFileBadName;
    return GarageFileDone;
}

} // namespace

int FormatGarageFilePath(int kind, const char* carCode, const char* name, char* path, int size)
{
    if (CheckGarageName(carCode, name) != GarageFileDone)
        return 0;
    const GarageFolder& f = FolderOf(kind);
    const int n = std::snprintf(path, size_t(size), "%s\\%s_%s%s", f.folder, carCode, name, f.extension);
    // snprintf returns the length it wanted to write, so n >= size means the path was cut; the
    // caller gets 0 and must not use the buffer.
    return n > 0 && n < size ? 1 : 0;
}

// Both carCode and name must be non-null, since strings are built from them at once; callers here
// run CheckGarageName first.
int IsGarageNameUsed(int kind, const char* carCode, const char* name, const char* except)
{
    const GarageFolder& f = FolderOf(kind);
    const std::string wanted = std::string(carCode) + "_" + name + f.extension;
    // When "wet" is renamed to "WET", the file on disk matches the wanted name without regard to
    // case but equals this one exactly, so it does not block its own rename.
    const std::string kept = except ? std::string(carCode) + "_" + except + f.extension : std::string();
    for (const platform::FolderEntry& entry : platform::ListFolder(f.folder, "*")) {
        if (entry.isFolder || !EqualsNoCase(entry.name.c_str(), wanted.c_str()))
            continue;
        // The file under rename is known by its exact spelling.
        if (except && entry.name == kept)
            continue;
        return 1;
    }
    return 0;
}

namespace {

// The checks every new name passes before a file is written under it.
int CheckNewName(int kind, const char* carCode, const char* name, char* path, int size)
{
    const int check = CheckGarageName(carCode, name);
    if (check != GarageFileDone)
        return check;
    if (IsGarageNameUsed(kind, carCode, name, nullptr))
        return GarageFileNameUsed;
    // The name has already passed its check, so a failure here means the whole path did not fit.
    return FormatGarageFilePath(kind, carCode, name, path, size) ? GarageFileDone : GarageFileNameTooLong;
}

} // namespace

int SaveGarageSetupFile(const char* carCode, const char* name, const CarSetup& setup)
{
    char path[128];
    if (!FormatGarageFilePath(GarageSetupFiles, carCode, name, path, sizeof path))
        return 0;
    // The result is not looked at: if the folder cannot be made, the save after it fails and
    // reports that.
    platform::MakeFolder(FolderOf(GarageSetupFiles).folder);
    return SaveSetup(setup, path);
}

int SaveGarageColourFile(const char* carCode, const char* name, const ColourConfig& colours)
{
    char path[128];
    if (!FormatGarageFilePath(GarageColourFiles, carCode, name, path, sizeof path))
        return 0;
    platform::MakeFolder(FolderOf(GarageColourFiles).folder);
    return SaveColourConfig(colours, path);
}

int CreateGarageSetupFile(const char* carCode, const char* name, const CarSetup& setup)
{
    char path[128];
    const int check = CheckNewName(GarageSetupFiles, carCode, name, path, sizeof path);
    if (check != GarageFileDone)
        return check;
    // The path built by the check only proves that it fits; the save builds it again in a buffer
    // of the same size.
    return SaveGarageSetupFile(carCode, name, setup) ? GarageFileDone : GarageFileFailed;
}

int CreateGarageColourFile(const char* carCode, const char* name, const ColourConfig& colours)
{
    char path[128];
    const int check = CheckNewName(GarageColourFiles, carCode, name, path, sizeof path);
    if (check != GarageFileDone)
        return check;
    return SaveGarageColourFile(carCode, name, colours) ? GarageFileDone : GarageFileFailed;
}

int RenameGarageFile(int kind, const char* carCode, const char* oldName, const char* newName)
{
    // Checked on its own first, so that the player gets the exact reason for refusing the new
    // name; a later path failure is only GarageFileBadName.
    const int check = CheckGarageName(carCode, newName);
    if (check != GarageFileDone)
        return check;
    char from[128], to[128];
    if (!FormatGarageFilePath(kind, carCode, oldName, from, sizeof from) ||
        !FormatGarageFilePath(kind, carCode, newName, to, sizeof to))
        return GarageFileBadName;
    // Another file of the name in any case is never replaced; the file
    // itself may take another case.
    if (IsGarageNameUsed(kind, carCode, newName, oldName))
        return GarageFileNameUsed;
    // With identical names there is nothing to move, so the answer only tells whether the file
    // exists.
    if (std::strcmp(oldName, newName) == 0)
        return platform::FileExists(from) ? GarageFileDone : GarageFileFailed;
    return platform::RenameFileNoReplace(from, to) ? GarageFileDone : GarageFileFailed;
}

int DeleteGarageFile(int kind, const char* carCode, const char* name)
{
    char path[128];
    if (!FormatGarageFilePath(kind, carCode, name, path, sizeof path))
        return GarageFileFailed;
    return platform::RemoveFile(path) ? GarageFileDone : GarageFileFailed;
}

void ScanGarageFileList(int kind, const char* carCode, FileList& list, int byName)
{
    // Cleared before the code is checked, so a bad code leaves an empty list and not the previous
    // car's names.
    ClearFileList(list);
    if (!carCode || !carCode[0] || !IsSafeFileName(carCode))
        return;
    const GarageFolder& f = FolderOf(kind);
    char pattern[96];
    std::snprintf(pattern, sizeof pattern, "%s\\%s_*%s", f.folder, carCode, f.extension);
    ScanFileList(list, pattern, byName ? FileSortByName : FileSortByTime, FileNameSize, nullptr, 0, nullptr, 0);
    for (FileEntry& entry : list.entries) {
        const size_t length = std::strlen(entry.name);
        // Cuts a fixed four characters, so "ABC_wet" becomes "wet". The ranges overlap, hence
        // memmove, and the + 1 carries the terminator along.
        if (length >= size_t(GarageCodePrefixLength))
            std::memmove(entry.name, entry.name + GarageCodePrefixLength, length - GarageCodePrefixLength + 1);
    }
}
