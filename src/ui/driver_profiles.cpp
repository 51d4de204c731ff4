// Driver profiles on disk: renaming, creating, choosing and deleting the
// "data\misc\<name>.ply" files of the Driver tab, each step ordered so that
// a refusal or a failed write leaves the driver and its file as they were.
#include "ui/driver_profiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "ui/local.h"

namespace {

constexpr int DriverNameSize = 24;
constexpr int PlateSize = 8;
// Profiles are listed with names up to 24 characters (the driver name's room).
constexpr int ProfileListNameLength = DriverNameSize - 1;
// The message of a file that could not be written.
constexpr int CouldNotSaveFileMessage = 53;

std::string ProfileFile(const char* name) { return std::string("data\\misc\\") + name + ".ply"; }

// A name that can be a profile file of the folder.
bool IsUsableName(const char* name)
{
    return name[0] != 0 && std::strlen(name) < size_t(DriverNameSize) && IsSafeFileName(name) != 0;
}

void TakeName(const char* name)
{
    EditSettings([name](SettingsRecord& s) { CopyFixedString(s.plyName, name, sizeof s.plyName); });
}

// Saves the driver's profile when there is one to save; false only when a
// named driver's file could not be written.
bool SaveCurrentDriver()
{
    return Settings.plyName[0] == 0 || SaveProfile() != 0;
}

// The driver's file under a name that differs only in case: written under
// the old spelling, then moved to the new one through a name of its own,
// since a file system that tells case apart would otherwise keep the old
// spelling (paths match existing files without regard to case).
int RenameInCase(const char* name)
{
    const std::string oldPath = platform::NativePath(ProfileFile(Settings.plyName));
    if (!SaveProfile())
        return ProfileNotSaved;
    const std::string folder = oldPath.substr(0, oldPath.find_last_of('/') + 1);
    const std::string moving = folder + name + ".ply.renaming";
    const std::string newPath = folder + name + ".ply";
    if (std::rename(oldPath.c_str(), moving.c_str()) != 0)
        return ProfileNotSaved;
    if (std::rename(moving.c_str(), newPath.c_str()) != 0) {
        std::rename(moving.c_str(), oldPath.c_str());
        return ProfileNotSaved;
    }
    TakeName(name);
    return ProfileDone;
}

// Loads the named profile in place of the driver; the driver's record
// comes back when it cannot be read.
int LoadNamedProfile(const char* name)
{
    char previous[DriverRecordSize];
    SaveDriverRecord(previous);
    TakeName(name);
    if (!LoadProfile(false)) {
        RestoreDriverRecord(previous);
        return ProfileNotLoaded;
    }
    return ProfileDone;
}

} // namespace

const char* DriverProfileResultText(int result)
{
    switch (result) {
    case ProfileNoName: return GetText(TX_3a_nosvnonm);
    case ProfileExists: return GetText(TX_3g_plyexist);
    case ProfileNotSaved: return GetMessageText(CouldNotSaveFileMessage);
    case ProfileNotLoaded: return GetText(TX_3a_plynotfd);
    default: return "";
    }
}

void SaveDriverRecord(char (&record)[DriverRecordSize])
{
    std::memset(record, 0, sizeof record);
    CopyFixedString(record, Settings.plyName, DriverNameSize);
    std::memcpy(record + DriverNameSize, PlayerProfile.numberPlate, PlateSize);
}

void RestoreDriverRecord(const char (&record)[DriverRecordSize])
{
    char name[DriverNameSize + 1] = {};
    std::memcpy(name, record, DriverNameSize);
    TakeName(name);
    EditPlayerProfile([&record](PlayerProfileRecord& p) {
        std::memcpy(p.numberPlate, record + DriverNameSize, PlateSize);
    });
}

int RenameDriverProfile(const char* name)
{
    if (name[0] == 0)
        return ProfileNoName;
    if (!IsUsableName(name))
        return ProfileNotSaved;
    const char* current = Settings.plyName;
    if (std::strcmp(name, current) == 0)
        return SaveProfile() ? ProfileDone : ProfileNotSaved;
    const bool hadFile = current[0] != 0 && platform::FileExists(ProfileFile(current));
    if (EqualsNoCase(name, current)) {
        if (hadFile)
            return RenameInCase(name);
    } else if (platform::FileExists(ProfileFile(name))) {
        return ProfileExists;
    }
    // The new file first; the old one goes only once it stands.
    const std::string oldFile = ProfileFile(current);
    char previous[DriverRecordSize];
    SaveDriverRecord(previous);
    TakeName(name);
    if (!SaveProfile()) {
        RestoreDriverRecord(previous);
        return ProfileNotSaved;
    }
    if (hadFile && !platform::RemoveFile(oldFile))
        LogPrintf("RenameDriverProfile : old profile not deleted : %s", oldFile.c_str());
    return ProfileDone;
}

int CreateDriverProfile(const char* name)
{
    if (name[0] == 0)
        return ProfileNoName;
    if (!IsUsableName(name))
        return ProfileNotSaved;
    if (platform::FileExists(ProfileFile(name)))
        return ProfileExists;
    if (!SaveCurrentDriver())
        return ProfileNotSaved;
    const PlayerProfileRecord previousProfile = PlayerProfile;
    char previous[DriverRecordSize];
    SaveDriverRecord(previous);
    SetProfileDefaults();
    TakeName(name);
    if (!SaveProfile()) {
        SetPlayerProfile(previousProfile);
        RestoreDriverRecord(previous);
        return ProfileNotSaved;
    }
    return ProfileDone;
}

int ChooseDriverProfile(const char* name)
{
    if (!IsUsableName(name))
        return ProfileNotLoaded;
    if (!SaveCurrentDriver())
        return ProfileNotSaved;
    return LoadNamedProfile(name);
}

int DeleteDriverProfile()
{
    const char* current = Settings.plyName;
    if (current[0] != 0 && platform::FileExists(ProfileFile(current)) &&
        !platform::RemoveFile(ProfileFile(current)))
        return ProfileNotSaved;
    char cleared[DriverRecordSize] = {};
    RestoreDriverRecord(cleared);
    // The first profile that remains; none leaves the defaults unnamed.
    FileList remaining;
    ScanFileList(remaining, "data\\misc\\*.ply", FileSortByName, ProfileListNameLength + 1, nullptr, 0, nullptr, 0);
    for (const FileEntry& entry : remaining.entries)
        if (LoadNamedProfile(entry.name) == ProfileDone)
            return ProfileDone;
    SetProfileDefaults();
    return ProfileDone;
}

int ScanDriverProfiles(FileList& list)
{
    const int count =
        ScanFileList(list, "data\\misc\\*.ply", FileSortByName, ProfileListNameLength + 1, nullptr, 0, nullptr, 0);
    SelectFile(list, Settings.plyName);
    return count;
}
