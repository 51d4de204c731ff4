// The garage's personal files: setups "data\setups\<code>_<name>.set" and
// colours "data\colours\<code>_<name>.col". Names are compared without
// regard to case, as the game always has, so that two files never differ
// only in case; a rename never replaces another file, and every write goes
// through a temporary file, so a failed one keeps the old file.
#pragma once

#include "ui/file_list.h"
#include "vehicle/services.h"

enum GarageFileKind : int {
    GarageSetupFiles = 0,
    GarageColourFiles = 1,
};

// What a file operation came to; each refusal has its message.
enum GarageFileResult : int {
    GarageFileDone = 0,
    GarageFileUnnamed = 1,     // "Can't create unnamed setup" / "... colours"
    GarageFileNameUsed = 2,    // "Name is already used"
    GarageFileNameTooLong = 3, // "Name is too long"
    GarageFileBadName = 4,     // a path separator, "..", or no car code
    GarageFileFailed = 5,      // the folder refused the write, rename or delete
};

// A personal name keeps at most this many characters (the settings' name
// fields hold 16 bytes with the terminator).
constexpr int GarageNameSize = 16;
// The car code and its underscore before every listed name.
constexpr int GarageCodePrefixLength = 4;

// The game path of a personal file; 0 when the code or name cannot be part
// of a file name, or the name is too long.
int FormatGarageFilePath(int kind, const char* carCode, const char* name, char* path, int size);
// A file of the car whose name equals name without regard to case exists,
// other than the one named except (null: none).
int IsGarageNameUsed(int kind, const char* carCode, const char* name, const char* except);
// Writes a new personal setup or colour file under the name; refused when
// the name is empty, too long, unsafe or already used (any case).
int CreateGarageSetupFile(const char* carCode, const char* name, const CarSetup& setup);
int CreateGarageColourFile(const char* carCode, const char* name, const ColourConfig& colours);
// Saves the edited setup or colours over the personal file (1 when saved;
// on failure the old file stays).
int SaveGarageSetupFile(const char* carCode, const char* name, const CarSetup& setup);
int SaveGarageColourFile(const char* carCode, const char* name, const ColourConfig& colours);
// Renames a personal file; a name that differs from the old one only in
// case renames it in place, one used by another file is refused.
int RenameGarageFile(int kind, const char* carCode, const char* oldName, const char* newName);
// Deletes a personal file: GarageFileDone, or GarageFileFailed.
int DeleteGarageFile(int kind, const char* carCode, const char* name);
// The car's personal files into the list, by name or by date, each name
// without its car-code prefix.
void ScanGarageFileList(int kind, const char* carCode, FileList& list, int byName);
