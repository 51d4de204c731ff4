// The scenery object base: the stored record header, the factory that turns
// a type byte into an object, and the trackside camera.
#include "world/local.h"

// Header bytes: type, flags, contact radius, one more; then the mask (with
// its flag) and the position (every type but the surface).
namespace {

// The least a header takes in either format. Anything longer is caught by the overrun checks after
// reading.
constexpr int HeaderBytes = 4;
// Version 250 headers: the configuration word applies forwards and reversed.
constexpr uint8_t OldHeaderForwards = 0x01;
constexpr uint8_t OldHeaderReversed = 0x02;
constexpr uint8_t OldHeaderRadius = 0x80;

// Reader and writer both ask this, so the two coordinates are present or absent alike on both
// sides.
bool HasPosition(int type) { return type != ObjectTypeSurface; }

// Calls visit on every keyed light list of every configuration's path: its
// base lists, and with nodes also the state lists of each of its nodes.
template <typename Visit>
void VisitKeyedLists(World& world, bool nodes, Visit visit)
{
    for (WorldConfig& config : world.configs) {
        for (KeyedByteList& list : config.path.baseLists)
            visit(list);
        if (!nodes)
            continue;
        for (PathNode& node : config.path.nodes)
            for (KeyedByteList& list : node.states)
                visit(list);
    }
}

} // namespace

// Fills the gap with the last object, so the order of the list is not kept. Removing 3 of 10
// objects drops the path entries keyed 3, moves object 9 into slot 3 and renames its keys from 9
// to 3. An index out of range changes nothing and also returns 1.
int RemoveWorldObject(World& world, int index, int reset)
{
    const int count = static_cast<int>(world.objects.size());
    if (index < 0 || index >= count)
        return 1;
    if (reset)
        GetWorldRaceHooks().resetCarsForRestart();
    // Must run before the keys are swapped below, or entries of the removed object would pass to
    // the one that takes its slot.
    VisitKeyedLists(world, true, [index](KeyedByteList& list) { RemoveKeyedEntry(list, index); });
    delete world.objects[size_t(index)];
    const int last = count - 1;
    if (index != last) {
        world.objects[size_t(index)] = world.objects[size_t(last)];
        VisitKeyedLists(world, true, [index, last](KeyedByteList& list) { SwapKeyedKeys(list, last, index); });
    }
    world.objects.pop_back();
    return 1;
}

void AddObjectToPaths(World& world, int index, int reset)
{
    if (reset)
        GetWorldRaceHooks().resetCarsForRestart();
    // Only the base lists get the new key; the state lists of the nodes are not touched, though
    // RemoveWorldObject clears both.
    VisitKeyedLists(world, false, [index](KeyedByteList& list) { AddKeyedEntry(list, index); });
}

// The height is given as 0, and the heading as 0 too for a type whose HeadingField is null.
void WorldObject::GetPosition(FixedVector& point, float& heading) const
{
    GetPlainPosition(*this, point, heading);
    if (const float* own = HeadingField())
        heading = *own;
}

// The height of the point is ignored, and so is the heading for a type without one. The box and
// centre are not updated here.
void WorldObject::SetPosition(const FixedVector& point, float heading)
{
    x = point.x;
    y = point.y;
    if (float* own = HeadingField())
        *own = heading;
}

void GetPlainPosition(const WorldObject& object, FixedVector& point, float& heading)
{
    point = {object.x, object.y, Fixed(0)};
    heading = 0;
}

void SetBoxToPoint(WorldObject& object)
{
    object.boxMinX = object.boxMaxX = object.x.raw;
    object.boxMinY = object.boxMaxY = object.y.raw;
}

// Makes the object a mere point for bounds: a box without size, radius 0 and a centre at the given
// height. The flag set here is among those WriteWorldObject stores, so it outlasts a save.
void SetPointBounds(WorldObject& object, int32_t z)
{
    object.flags |= ObjectFlagKept;
    SetBoxToPoint(object);
    object.radius = 0;
    object.centre = MakeFixedVector(object.x.raw, object.y.raw, z);
}

WorldObject* NewWorldObject(int type)
{
    switch (type) {
    case ObjectTypeSolid: return new SolidObject;
    case ObjectTypeInstance: return new InstanceObject;
    case ObjectTypeFigure: return new FigureObject;
    case ObjectTypeSpeedZone: return new SpeedZoneObject;
    case ObjectTypeProfile: return new StripObject;
    case ObjectTypeSurface: return new CurvedSurfaceObject;
    case ObjectTypeCamera: return new CameraObject;
    case ObjectTypeTree: return new TreeObject;
    case ObjectTypeCrowd: return new CrowdObject;
    case ObjectTypeFlag: return new FlagObject;
    case ObjectTypeStartGrid: return new StartGridObject;
    default: return nullptr;
    }
}

// Returns an object the caller owns, or null. A record of version 251 or later has the radius, a
// skipped byte and an optional mask; an older one has a 16-bit word and four more bytes only if
// its radius flag is set.
WorldObject* CreateWorldObject(RecordReading& in)
{
    DataFile& reader = in.reader;
    if (!in.Fits(1, HeaderBytes))
        return nullptr;
    const int type = ReadByte(reader);
    const int headerFlags = ReadByte(reader);
    // All bits set is the value for a record without a mask, which is why the writer can leave
    // such a mask out.
    uint32_t mask = 0xFFFFFFFFu;
    int radius = 0;
    if (in.version >= 251) {
        radius = ReadByte(reader);
        ReadByte(reader);
        if (headerFlags & ObjectHeaderHasMask)
            mask = static_cast<uint32_t>(ReadInt(reader)) | ConfigZeroBits;
    } else {
        // The word goes to the low half for forwards and the high half for reversed: 0x0006 with
        // both flags gives 0x00060006, plus ConfigZeroBits. The cast to 16 bits stops a word such
        // as 0x8000 from spreading its sign into the reversed half.
        const uint32_t word = static_cast<uint16_t>(ReadShort(reader));
        mask = ConfigZeroBits;
        if (headerFlags & OldHeaderForwards)
            mask |= word;
        if (headerFlags & OldHeaderReversed)
            mask |= word << 16;
        if (headerFlags & OldHeaderRadius) {
            radius = ReadByte(reader);
            for (int i = 0; i < 3; i++)
                ReadByte(reader);
        }
    }
    WorldObject* object = NewWorldObject(type);
    if (!object) {
        in.Fail("an object's type has no class");
        return nullptr;
    }
    if (HasPosition(type)) {
        object->x = Fixed(ReadInt(reader));
        object->y = Fixed(ReadInt(reader));
    }
    object->contactRadius = static_cast<uint8_t>(radius);
    object->configMask = mask;
    object->flags = static_cast<uint8_t>(headerFlags & ObjectFlagKept);
    object->spare[0] = object->spare[1] = 0;
    // Checked before Load, so that a type's own reading never starts from a header that was cut
    // short.
    if (reader.Overran())
        in.Fail("an object header runs past the end of the file");
    // The general message is used only when Load returned false without giving an error of its
    // own.
    if (!in.error && !object->Load(in) && !in.error)
        in.Fail("an object record holds a bad value");
    if (!in.error && reader.Overran())
        in.Fail("an object record runs past the end of the file");
    // The single way out for failures after the object exists: it is deleted here, so the caller
    // has nothing to free.
    if (in.error) {
        delete object;
        return nullptr;
    }
    return object;
}

// Writes the newer header layout whatever version the object was read from. Fields must keep the
// order in which CreateWorldObject reads them.
void WriteWorldObject(const WorldObject& object, DataFile& writer)
{
    const int type = object.GetType();
    const bool withMask = object.configMask != 0xFFFFFFFFu;
    WriteByte(writer, type);
    WriteByte(writer, (object.flags & ObjectFlagKept) | (withMask ? ObjectHeaderHasMask : 0));
    WriteByte(writer, object.contactRadius);
    WriteByte(writer, 0);
    if (withMask)
        WriteInt(writer, static_cast<int32_t>(object.configMask));
    if (HasPosition(type)) {
        WriteInt(writer, object.x.raw);
        WriteInt(writer, object.y.raw);
    }
    object.Save(writer);
}

// ---------------------------------------------------------------------------
// Cameras.

bool CameraObject::Load(RecordReading& in)
{
    DataFile& r = in.reader;
    // Read first because it decides the length of the record: the three zoom fields follow only
    // with CameraFlagZooms. No value is checked here; a record cut short is caught by
    // CreateWorldObject.
    cameraFlags = ReadInt(r);
    height = ReadFloat(r);
    heading = ReadFloat(r);
    pitch = ReadFloat(r);
    farZoom = ReadFloat(r);
    if (cameraFlags & CameraFlagZooms) {
        farDistance = ReadFloat(r);
        nearZoom = ReadFloat(r);
        nearDistance = ReadFloat(r);
    }
    return true;
}

void CameraObject::Save(DataFile& writer) const
{
    // Must mirror Load field by field, with the same flag deciding on the last three.
    WriteInt(writer, cameraFlags);
    WriteFloat(writer, height);
    WriteFloat(writer, heading);
    WriteFloat(writer, pitch);
    WriteFloat(writer, farZoom);
    if (cameraFlags & CameraFlagZooms) {
        WriteFloat(writer, farDistance);
        WriteFloat(writer, nearZoom);
        WriteFloat(writer, nearDistance);
    }
}

void CameraObject::Init()
{
    SetPointBounds(*this);
}
