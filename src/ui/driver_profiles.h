// The driver profiles "data\misc\<name>.ply" as the Driver tab manages
// them: rename, new, choose and delete. The driver's record is the name of
// the "Ply Name " setting and the profile's number plate. Every operation
// keeps the profile on disk until its replacement stands, so that no
// refused or failed step loses a driver.
#pragma once

struct FileList;

// What an operation did; the tab shows the text of any other result.
enum DriverProfileResult : int {
    ProfileDone = 0,
    ProfileNoName = 1,      // "Can't save with no name"
    ProfileExists = 2,      // "Driver already exists"
    ProfileNotSaved = 3,    // a file could not be written, renamed or deleted
    ProfileNotLoaded = 4,   // the chosen profile could not be read
};
// The text a result shows; "" for ProfileDone.
const char* DriverProfileResultText(int result);

// The driver's name (24 bytes) and plate (8) side by side, as a name
// change compares them.
constexpr int DriverRecordSize = 32;
void SaveDriverRecord(char (&record)[DriverRecordSize]);
void RestoreDriverRecord(const char (&record)[DriverRecordSize]);

// Renames the driver: an empty or unusable name is refused, and so is the
// name of another existing profile (a name equal without regard to case is
// the driver's own). The profile is written under the new name before the
// old file goes; a name that differs only in case renames the file.
int RenameDriverProfile(const char* name);
// Saves the driver, then starts a new one with the profile's defaults
// under the name; a refused or failed save leaves the driver as it was.
int CreateDriverProfile(const char* name);
// Saves the driver and loads the named profile; when it cannot be read
// the driver stays (its load error is for the caller to report).
int ChooseDriverProfile(const char* name);
// Deletes the driver's profile file, then loads the first profile that
// remains in the folder, or, with none left, the defaults with no name.
int DeleteDriverProfile();
// Lists "data\misc\*.ply" into the list (names up to 24 characters) and
// selects the driver's name; the count.
int ScanDriverProfiles(FileList& list);
