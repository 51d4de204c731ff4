// The local driver's profile "data\misc\<driver name>.ply" and the
// driving-aid flags derived from it.
#include "core/local.h"
#include "core/services.h"

#include <cstdio>
#include <cstring>
#include <string>

// Lives for the whole run; reset by ResetCoreTables.
PlayerProfileRecord MutablePlayerProfile;
// A read-only view of the record above, not a copy: a load, an edit or a reset shows through it at
// once.
const PlayerProfileRecord& PlayerProfile = MutablePlayerProfile;

namespace {

constexpr const char* ProfileMagic = "QVNPLY";
constexpr int ProfileVersion = 7;
constexpr int OldestProfileVersion = 5;
// Validity flags of the file: engine names and lesson progress were
// written by a version that keeps them.
constexpr int ProfileEngineNamesValid = 0x1;
constexpr int ProfileLessonsValid = 0x2;
// English is primary language 9 of the Windows language ids.
constexpr int EnglishPrimaryLanguage = 9;

// The profile file of the driver; empty when no driver name is set or the
// name cannot be a file name.
std::string ProfilePath()
{
    // LoadProfile and SaveProfile both take the empty path as the sign that there is no file to
    // work with.
    const char* name = Settings.plyName;
    if (!IsSafeFileName(name))
        return {};
    return std::string("data\\misc\\") + name + ".ply";
}

void SetDefaultCarSettings(CarSettings (&cars)[CarCount])
{
    // Every record is cleared first, so the two cars below are the only ones that start with a
    // named skin; the -1 makes that name count.
    for (CarSettings& car : cars)
        car = {};
    cars[18].colourChoice = -1;
    CopyFixedString(cars[18].skinName, "Mavrek_NH", sizeof cars[18].skinName);
    cars[19].colourChoice = -1;
    CopyFixedString(cars[19].skinName, "TVK", sizeof cars[19].skinName);
}

// Reads a fixed string of a file into a field and terminates it.
void ReadFixedString(DataFile& reader, char* field, int n)
{
    // The string in the file may fill the whole field, so the last byte is given up: a 16-byte
    // skin name keeps at most 15 characters.
    ReadBlock(reader, field, n);
    field[n - 1] = 0;
}

} // namespace

void SetProfileDefaults()
{
    MutablePlayerProfile.reserved = 0;
    MutablePlayerProfile.driverFigure = 32;
    MutablePlayerProfile.horn = 0;
    std::memset(MutablePlayerProfile.lessonProgress, 0, sizeof MutablePlayerProfile.lessonProgress);
    CopyFixedString(MutablePlayerProfile.helmetSkin, "NQ1_NH", sizeof MutablePlayerProfile.helmetSkin);
    SetDefaultCarSettings(MutablePlayerProfile.cars);
    std::memset(MutablePlayerProfile.numberPlate, 0, sizeof MutablePlayerProfile.numberPlate);
}

void SetRegionalDefaults()
{
    // The low ten bits of a language id are the primary language, so every regional variant of
    // English counts as English: 0x0809 masked with 0x3FF is 9.
    int regional = (GetUserDefaultLanguageId() & 0x3FF) != EnglishPrimaryLanguage ? 1 : 0;
    MutablePlayerProfile.driverPosition = regional;
    MutablePlayerProfile.speedDisplay = regional;
    MutablePlayerProfile.pressureDisplay = regional;
}

// Fills a copy in the exact order in which SaveProfile writes and puts it in place only when the
// whole file was read. A missing, too old or short file ends in the same result, 0, with the
// defaults set if asked for.
int LoadProfile(bool useDefaults)
{
    std::string path = ProfilePath();
    DataFile reader;
    int version = 0;
    if (!path.empty())
        LoadDataFile(reader, nullptr, path, ProfileMagic, version, ProfileVersion, false);
    // Closing the reader here sends a file that is too old down the same path as a missing one.
    if (reader.IsOpen() && version < OldestProfileVersion)
        CloseDataFile(reader);
    if (!reader.IsOpen()) {
        if (useDefaults)
            SetProfileDefaults();
        return 0;
    }

    // Read into a copy, so a short file leaves the profile as it was.
    PlayerProfileRecord profile = MutablePlayerProfile;
    profile.reserved = ReadInt(reader);
    profile.driverFigure = ReadInt(reader);
    profile.horn = ReadByte(reader);
    profile.driverPosition = ReadByte(reader);
    profile.gearShiftMode = ReadByte(reader);
    profile.autoGearShift = ReadByte(reader);
    profile.autoClutchSequential = ReadByte(reader);
    profile.autoClutchHPatternSequential = ReadByte(reader);
    profile.autoClutchHPatternShifter = ReadByte(reader);
    // These five bytes are unused, and SaveProfile writes them as zeros; they must still be read
    // to keep the following fields aligned.
    for (int i = 0; i < 5; ++i)
        ReadByte(reader);
    // The three bytes are in older files too, so they are read above and replaced only afterwards.
    if (version < 7) {
        // Older versions kept these options differently; they restart from
        // their usual values.
        profile.autoClutchSequential = 1;
        profile.autoClutchHPatternSequential = 1;
        profile.autoClutchHPatternShifter = 0;
    }
    profile.brakeHelpKeyboard = ReadByte(reader);
    profile.brakeHelpController = ReadByte(reader);
    profile.speedDisplay = ReadByte(reader);
    profile.pressureDisplay = ReadByte(reader);
    ReadBlock(reader, profile.lessonProgress, LessonProgressSize);
    // The flags stand after the lesson block in the file, so the progress is read first and
    // cleared below if it turns out not to be valid.
    int flags = ReadInt(reader);
    // The flags of a version 5 file are not used; with 0 both the lesson progress and the engine
    // names are cleared.
    if (version < 6)
        flags = 0;
    if (!(flags & ProfileLessonsValid))
        std::memset(profile.lessonProgress, 0, sizeof profile.lessonProgress);
    ReadFixedString(reader, profile.helmetSkin, sizeof profile.helmetSkin);
    ReadBlock(reader, profile.numberPlate, sizeof profile.numberPlate);

    // The number of records comes from the file and may differ from CarCount. Three filler bytes
    // follow it.
    int count = ReadByte(reader);
    for (int i = 0; i < 3; ++i)
        ReadByte(reader);
    // The overrun test ends the loop early when a short file claims more records than it holds.
    for (int i = 0; i < count && !reader.Overran(); ++i) {
        CarSettings car;
        car.colourChoice = ReadInt(reader);
        ReadFixedString(reader, car.skinName, sizeof car.skinName);
        // A version 5 record has no engine name, so it takes 20 bytes in the file instead of 52.
        if (version >= 6)
            ReadFixedString(reader, car.engineName, sizeof car.engineName);
        if (!(flags & ProfileEngineNamesValid))
            ClearCarEngineName(car);
        // Records past the car table are read and dropped. Cars for which the file has no record
        // keep the settings they had before the load.
        if (i < CarCount)
            profile.cars[i] = car;
    }
    bool complete = !reader.Overran();
    CloseDataFile(reader);
    if (!complete) {
        LogPrintf("LoadProfile : file ends early : %s", path.c_str());
        if (useDefaults)
            SetProfileDefaults();
        return 0;
    }
    MutablePlayerProfile = profile;
    return 1;
}

// Writes the layout that LoadProfile reads, always as the newest version. A change of order or
// size here needs the same change there and a new version number.
int SaveProfile()
{
    std::string path = ProfilePath();
    if (path.empty())
        return 0;
    DataFile writer;
    CreateDataFile(writer, nullptr, path, ProfileMagic, ProfileVersion);
    if (!writer.IsOpen())
        return 0;
    const PlayerProfileRecord& profile = MutablePlayerProfile;
    WriteInt(writer, profile.reserved);
    WriteInt(writer, profile.driverFigure);
    WriteByte(writer, profile.horn);
    WriteByte(writer, profile.driverPosition);
    WriteByte(writer, profile.gearShiftMode);
    WriteByte(writer, profile.autoGearShift);
    WriteByte(writer, profile.autoClutchSequential);
    WriteByte(writer, profile.autoClutchHPatternSequential);
    WriteByte(writer, profile.autoClutchHPatternShifter);
    for (int i = 0; i < 5; ++i)
        WriteByte(writer, 0);
    WriteByte(writer, profile.brakeHelpKeyboard);
    WriteByte(writer, profile.brakeHelpController);
    WriteByte(writer, profile.speedDisplay);
    WriteByte(writer, profile.pressureDisplay);
    WriteBlock(writer, profile.lessonProgress, LessonProgressSize);
    // Both parts are written by this function, so both flags are set; without them the next load
    // would clear the lesson progress and the engine names.
    WriteInt(writer, ProfileEngineNamesValid | ProfileLessonsValid);
    WriteFixedString(writer, profile.helmetSkin, sizeof profile.helmetSkin);
    WriteBlock(writer, profile.numberPlate, sizeof profile.numberPlate);
    // The count is a single byte, so CarCount must stay at 255 or below.
    WriteByte(writer, CarCount);
    for (int i = 0; i < 3; ++i)
        WriteByte(writer, 0);
    for (const CarSettings& car : profile.cars) {
        WriteInt(writer, car.colourChoice);
        WriteFixedString(writer, car.skinName, sizeof car.skinName);
        WriteFixedString(writer, car.engineName, sizeof car.engineName);
    }
    return CloseDataFile(writer);
}

const CarSettings* GetCurrentCarSettings()
{
    // The result points into the live profile, so its contents change when the profile is loaded
    // or replaced.
    int car = FindCarByName(Settings.selectedCar);
    return car >= 0 ? &MutablePlayerProfile.cars[car] : nullptr;
}

const CarSettings* GetCarSettings(const char* shortCode)
{
    int car = FindCarByCode(shortCode);
    return car >= 0 ? &MutablePlayerProfile.cars[car] : nullptr;
}

void ClearCarColourChoice(CarSettings& record)
{
    record.colourChoice = 0;
    std::memset(record.skinName, 0, sizeof record.skinName);
}

void ClearCarEngineName(CarSettings& record) { std::memset(record.engineName, 0, sizeof record.engineName); }

void ClearCarEngineChoice(const char* shortCode)
{
    int car = FindCarByCode(shortCode);
    if (car >= 0)
        ClearCarEngineName(MutablePlayerProfile.cars[car]);
}

void SetPlayerProfile(const PlayerProfileRecord& profile) { MutablePlayerProfile = profile; }

// Settles gears first, then the clutch, then the brakes, because automatic gears bring the
// automatic clutch with them and the clutch axis depends on that result. With a controller in
// shift mode 2, gearbox kind 1, no clutch aid and clutch control mode 0, the gear and clutch part
// is 0x10 + 0x80 = 0x90.
int GetAssistFlags(int gearboxKind)
{
    const PlayerProfileRecord& profile = MutablePlayerProfile;
    int flags = Settings.driverPosView ? AssistDriverPosView : 0;
    bool controller = Settings.controlType == 1;
    // The two control styles keep separate options: a controller uses the shift mode, where 0 is
    // automatic, and other control types use the plain on/off option.
    bool autoGears = controller ? profile.gearShiftMode == 0 : profile.autoGearShift != 0;
    int clutchAid = 0;
    if (autoGears) {
        flags |= AssistAutoClutch | AssistAutoGears;
    } else if (gearboxKind == 1) {
        if (controller && profile.gearShiftMode > 1) {
            flags |= AssistHShifter;
            clutchAid = profile.autoClutchHPatternShifter;
        } else {
            clutchAid = profile.autoClutchHPatternSequential;
        }
    } else if (gearboxKind >= 2 && gearboxKind <= 4) {
        clutchAid = profile.autoClutchSequential;
    } else {
        // Kinds outside 1 to 4, such as the paddle gearbox, get the automatic clutch whatever the
        // profile says.
        flags |= AssistAutoClutch;
    }
    if (clutchAid)
        flags |= AssistAutoClutch;
    // The axis flag is set only when the driver works the clutch, so this test must come after the
    // clutch aid has been added.
    if (!(flags & AssistAutoClutch) && Settings.controlType != 0 && GetSettingsHooks().clutchControlMode() == 0)
        flags |= AssistClutchAxis;
    int brakeHelp = Settings.controlType == 0 ? profile.brakeHelpKeyboard : profile.brakeHelpController;
    if (brakeHelp)
        flags |= AssistBrakeHelp;
    return flags;
}
