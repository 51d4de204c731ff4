// The custom in-car view settings and their file per car,
// "data\views\<code>.cvw": read from every version that had one, each value
// held to its range, a damaged file refused whole.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "graphics/local.h"
#include "platform/files.h"

namespace {

// Keeps the view settings of one car in memory and carries them to and from that car's file.
// Loading first makes a default record with the car's name current, then replaces it only if the
// file reads whole, holds finite numbers and has been held to the ranges. Edits pass the same
// number check and ranges but keep the loaded name, which also decides where saving writes.
// Readers see the record through a const reference, so changes go through the functions here.
CustomViewRecord MutableCustomView;

constexpr const char* CustomViewMagic = "QVNCVW";
// Versions before this one hold nothing the program reads.
constexpr int OldestCustomViewVersion = 3;
// The first version with the look function and the fields of view, and
// the first with the driver view's mirror offsets.
constexpr int LookAndFovVersion = 5;
constexpr int DriverMirrorVersion = 4;
constexpr int MaxDrawKind = 2;
// Only this many characters of a car's name are used, for the record and the file name alike.
constexpr int CustomNameLength = 3;

// Both ends are allowed values.
struct Range {
    float least, greatest;
};
constexpr Range CustomX{-2.0f, 2.0f}, CustomY{-3.0f, 3.0f}, CustomZ{-0.6f, 0.6f};
constexpr Range DriverX{-0.05f, 0.05f}, DriverY{0.0f, 0.2f}, DriverZ{-0.05f, 0.05f};
constexpr Range MirrorLateral{0.0f, 0.4f}, MirrorVertical{0.0f, 0.1f};
constexpr Range FieldOfView{LeastFieldOfView, GreatestFieldOfView};

// A NaN compares false with both ends and would come through unchanged, so EveryValueIsANumber has
// to run first.
float Hold(float value, Range range) { return std::clamp(value, range.least, range.greatest); }

// The path of a car's view file; false for a name that could leave the
// views folder.
bool CustomViewPath(const char* name, char (&path)[96])
{
    // Without separators, dots and colons a name cannot climb out of the folder or name a drive.
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == '.' || *c == ':')
            return false;
    std::snprintf(path, sizeof path, "data\\views\\%s.cvw", name);
    return true;
}

// Every value held to its range, as the options screen and the file
// reader hold them.
void HoldCustomViewRanges(CustomViewRecord& view)
{
    // The field is unsigned, so only the upper end needs holding. The pitches, rotations and mode
    // bytes have no range here and pass through as they are.
    view.drawKind = std::min<uint8_t>(view.drawKind, MaxDrawKind);
    view.fieldOfView = Hold(view.fieldOfView, FieldOfView);
    view.wideFieldOfView = Hold(view.wideFieldOfView, FieldOfView);
    view.x = Hold(view.x, CustomX);
    view.y = Hold(view.y, CustomY);
    view.z = Hold(view.z, CustomZ);
    view.mirrorLateral = Hold(view.mirrorLateral, MirrorLateral);
    view.mirrorVertical = Hold(view.mirrorVertical, MirrorVertical);
    view.driverX = Hold(view.driverX, DriverX);
    view.driverY = Hold(view.driverY, DriverY);
    view.driverZ = Hold(view.driverZ, DriverZ);
    view.driverMirrorLateral = Hold(view.driverMirrorLateral, MirrorLateral);
    view.driverMirrorVertical = Hold(view.driverMirrorVertical, MirrorVertical);
}

bool EveryValueIsANumber(const CustomViewRecord& view)
{
    // A float added to the record belongs in this list too, and in the writer's and reader's order
    // if it is stored.
    const float values[] = {view.fieldOfView, view.wideFieldOfView, view.x, view.y, view.z, view.pitch,
                            view.rotation, view.mirrorLateral, view.mirrorVertical, view.driverX, view.driverY,
                            view.driverZ, view.driverPitch, view.driverRotation, view.driverMirrorLateral,
                            view.driverMirrorVertical};
    return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

// The fields after the header as the file's version stores them. Older
// versions kept the driver's pitch and rotation before the mirror offsets
// and had no driver offsets.
void ReadCustomViewFields(DataFile& reader, int version, CustomViewRecord& view)
{
    // Clamped as an int before it is narrowed to a byte, so an out-of-range value goes to the
    // nearest end and does not wrap.
    view.drawKind = uint8_t(std::clamp(ReadByte(reader), 0, MaxDrawKind));
    // These bytes carry nothing but must be consumed, or the fields after them would be read from
    // the wrong place.
    for (int i = 0; i < 3; ++i)
        ReadByte(reader);
    view.clocksMode = uint8_t(ReadByte(reader));
    view.drawDriver = uint8_t(ReadByte(reader));
    view.mirrorMode = uint8_t(ReadByte(reader));
    view.accelerationShifts = uint8_t(ReadByte(reader));
    // For older files the look function and both fields of view keep the defaults already in the
    // record.
    if (version >= LookAndFovVersion) {
        view.lookFunction = uint8_t(ReadByte(reader));
        for (int i = 0; i < 3; ++i)
            ReadByte(reader);
        view.fieldOfView = ReadFloat(reader);
        view.wideFieldOfView = ReadFloat(reader);
    }
    view.x = ReadFloat(reader);
    view.y = ReadFloat(reader);
    view.z = ReadFloat(reader);
    view.pitch = ReadFloat(reader);
    view.rotation = ReadFloat(reader);
    // The current layout: 12 bytes in all before the first float, then 16 floats, matching
    // SaveCustomView field by field.
    if (version >= CustomViewVersion) {
        view.mirrorLateral = ReadFloat(reader);
        view.mirrorVertical = ReadFloat(reader);
        view.driverX = ReadFloat(reader);
        view.driverY = ReadFloat(reader);
        view.driverZ = ReadFloat(reader);
        view.driverPitch = ReadFloat(reader);
        view.driverRotation = ReadFloat(reader);
        view.driverMirrorLateral = ReadFloat(reader);
        view.driverMirrorVertical = ReadFloat(reader);
        return;
    }
    // Here the same kinds of value come in another order, so reading them with the branch above
    // would put a pitch into a mirror offset. The driver offsets keep their defaults.
    view.driverPitch = ReadFloat(reader);
    view.driverRotation = ReadFloat(reader);
    view.mirrorLateral = ReadFloat(reader);
    view.mirrorVertical = ReadFloat(reader);
    // A version 3 file ends before these two, and reading them would overrun it and have the whole
    // file refused.
    if (version >= DriverMirrorVersion) {
        view.driverMirrorLateral = ReadFloat(reader);
        view.driverMirrorVertical = ReadFloat(reader);
    }
}

} // namespace

const CustomViewRecord& CustomView = MutableCustomView;

// Replaces the whole record, the car's name included.
void SetDefaultViews() { MutableCustomView = CustomViewRecord{}; }

int IsCustomViewActive() { return MutableCustomView.name[0] != 0 ? 1 : 0; }

// All or nothing: one value that is not finite leaves the current view untouched. The change is in
// memory until SaveCustomView is called.
void EditCustomView(const CustomViewRecord& view)
{
    CustomViewRecord held = view;
    // The caller's name is ignored, so an edit cannot redirect the next save to another car's
    // file.
    std::memcpy(held.name, MutableCustomView.name, sizeof held.name);
    if (!EveryValueIsANumber(held))
        return;
    HoldCustomViewRanges(held);
    MutableCustomView = held;
}

// Returns 1 only when a file was read and accepted. A 0 may still have changed the current view:
// from the assignment before the file test on, the car has its defaults.
int LoadCustomView(const char* name)
{
    // The length test also keeps the copy below from reading past the end of a short name.
    if (!name || std::strlen(name) < CustomNameLength)
        return 0;
    CustomViewRecord view;
    std::memcpy(view.name, name, CustomNameLength);
    char path[96];
    if (!CustomViewPath(view.name, path))
        return 0;
    // Made current before the file is tried, so a missing, too old or damaged file leaves this car
    // with defaults and not with the previous car's view. The name is set too, so a later save can
    // create the file.
    MutableCustomView = view;
    if (!platform::FileExists(path))
        return 0;
    DataFile reader;
    int version = 0;
    if (const char* error = OpenDataFile(reader, nullptr, path, CustomViewMagic, version, CustomViewVersion)) {
        LogPrintf("LoadCustomView : %s %s", error, path);
        return 0;
    }
    if (version < OldestCustomViewVersion) {
        CloseDataFile(reader);
        return 0;
    }
    ReadCustomViewFields(reader, version, view);
    // Asked before the reader is closed; an overrun means some fields were not really in the file.
    const bool whole = !reader.Overran();
    CloseDataFile(reader);
    // The fields went into the local record, so dropping it here leaves the defaults current.
    if (!whole || !EveryValueIsANumber(view)) {
        LogPrintf("LoadCustomView : damaged file, defaults kept : %s", path);
        return 0;
    }
    HoldCustomViewRanges(view);
    MutableCustomView = view;
    return 1;
}

// Returns 0 without touching the disk when no car's view is loaded.
int SaveCustomView()
{
    const CustomViewRecord& view = MutableCustomView;
    char path[96];
    if (!IsCustomViewActive() || !CustomViewPath(view.name, path))
        return 0;
    platform::MakeFolder("data\\views");
    DataFile writer;
    CreateDataFile(writer, nullptr, path, CustomViewMagic, CustomViewVersion);
    if (!writer.IsOpen())
        return 0;
    WriteByte(writer, view.drawKind);
    // Three bytes of no meaning to the reader, written as they always were.
    WriteByte(writer, 0);
    WriteByte(writer, 1);
    WriteByte(writer, 0);
    WriteByte(writer, view.clocksMode);
    WriteByte(writer, view.drawDriver);
    WriteByte(writer, view.mirrorMode);
    WriteByte(writer, view.accelerationShifts);
    WriteByte(writer, view.lookFunction);
    for (int i = 0; i < 3; ++i)
        WriteByte(writer, 0);
    // The order is the file format: it must follow the current-version branch of
    // ReadCustomViewFields, or values would change places on the next load.
    const float values[] = {view.fieldOfView, view.wideFieldOfView, view.x, view.y, view.z, view.pitch,
                            view.rotation, view.mirrorLateral, view.mirrorVertical, view.driverX, view.driverY,
                            view.driverZ, view.driverPitch, view.driverRotation, view.driverMirrorLateral,
                            view.driverMirrorVertical};
    for (float value : values)
        WriteFloat(writer, value);
    // The result of closing is the result of the save, so callers learn of a failure at that stage
    // as well.
    return CloseDataFile(writer);
}
