// Track and world: declarations shared only inside the subsystem.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/services.h"

// ---------------------------------------------------------------------------
// The world's global records. Each lives as its comment says and is set
// back by ResetWorldTables with one assignment.

// What lives with the loaded world.
struct LoadedWorldRecord {
    World* world = nullptr;  // exported read-only as CurrentWorld
    World* owned = nullptr;  // the world the program's own functions made (LoadSiteNow)
    int32_t objectsLoading = 0;  // set while the object stage creates objects
    WorldLightValues light;  // set by the world drawing and the mesh build
    // The curved surfaces report their checkpoint number to the point query
    // only while this holds their configuration's bit (during
    // SetupPathCheckpoints); 0 otherwise.
    uint32_t checkpointSearchBit = 0;

    bool operator==(const LoadedWorldRecord&) const = default;
};
extern LoadedWorldRecord MutableLoadedWorld;

// What the model readers and the mesh builder keep for the whole run.
struct WorldRunRecord {
    // The "SUB%d" named meshes made so far (the number of the next one).
    int subMeshCount = 0;
    // The time budget of a sliced loading stage, and the millisecond clock
    // it is measured with (null: the platform's clock; tests give their own).
    int32_t loadBudgetMs = 50;
    uint32_t (*loadClock)() = nullptr;

    bool operator==(const WorldRunRecord&) const = default;
};
extern WorldRunRecord MutableWorldRun;

// The program's layout, exported read-only as LayoutState (its circles
// and route; the placed objects are the world's). Lives for the whole run.
extern LayoutStateRecord MutableLayoutState;

// The program's figures, exported read-only as Humans (human_system.cpp).
extern HumanSystem MutableHumans;

// Reading state of one file's records: the reader, the file's version and
// the first fault found, which the loader reports when it refuses the file.
struct RecordReading {
    DataFile& reader;
    int version;
    const char* error = nullptr;
    const char* siteCode = "";  // the code of the site whose world file is read

    bool Fail(const char* why)
    {
        if (!error)
            error = why;
        return false;
    }
    // Whether count records of size bytes can still be read.
    bool Fits(int64_t count, int64_t size)
    {
        if (!DataFileHolds(reader, count, size))
            return Fail("count runs past the end of the file");
        return true;
    }
};

class WorldObject;

// Gives an object that reads the world's tables (shared models, textures,
// the bump map, the other objects) the world it belongs to.
void AttachObjectToWorld(WorldObject& object, World& world);
// The loaded world's answers to the physics; installed while a world is
// current, removed when it is freed.
void InstallWorldSurroundings(World* world);
// The world texture hooks back to their least bodies (world_skies.cpp).
void ResetWorldTextureHooks();

// One step of the world's shared 16-bit random value: x = x * 5 + 1 mod
// 65536 (a full period: every value comes once in 65536 steps).
inline uint16_t StepRandomValue(uint16_t& value)
{
    value = uint16_t(value * 5u + 1u);
    return value;
}
// The 16-bit angle of a heading in radians (x 10430, truncated).
int32_t HeadingToAngle16(float radians);
// 16.16 sums and differences that wrap as the fixed-point type does (a
// damaged file's values may reach past the range).
inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// a x b >> 16 in 64 bits (16.16 products of the road and grids).
inline int32_t Mul16(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>((int64_t(a) * b) >> 16)));
}
// a x 65536 / b in 64 bits, held to the 32-bit range; 0 when b is 0.
// |a| stays well inside 2^47 for any 16.16 value, so the shift cannot
// overflow. Inline, with SideOfLine, since the road's contact query takes
// them for every point it is asked.
inline int32_t Div16(int64_t a, int64_t b)
{
    if (b == 0)
        return 0;
    const int64_t q = (a * 65536) / b;
    return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : static_cast<int32_t>(q);
}
// Positive when (x, y) lies left of the line through P with unit direction D.
inline int32_t SideOfLine(Fixed x, Fixed y, const FixedVector& p, const FixedVector& d)
{
    return WrapSub(Mul16(WrapSub(y.raw, p.y.raw), d.x.raw), Mul16(WrapSub(x.raw, p.x.raw), d.y.raw));
}
// The loader's millisecond clock (the one tests may replace).
uint32_t WorldLoadNow();
// What the paths ask of a world: its current path, configuration, timing
// points and ground (CurrentPathWorld answers it for the loaded world).
PathWorld MakePathWorld(World& world);
// A colour record's four bytes (r, g, b, flags) as the world's files hold them.
ColourRecord ReadColourRecord(DataFile& reader);
void WriteColourRecord(DataFile& writer, const ColourRecord& colour);

// The start lights (race_services.cpp): every lamp to its dark colour in
// its cells, and every lamp's cells forgotten (before the start-light model
// is linked again or freed).
void SwitchStartLightsOff(World& world);
void ClearStartLightLinks(World& world);
// The second and third red lamps take the first one's colours: the three
// are one kind of lamp.
void ShareFirstLampColours(World& world);
// The start-light model's cells named after the lamps become their links;
// a lamp's dark colour is taken from its first cell (world_race_setup.cpp).
void LinkStartLightCells(World& world, ObjectModel& model);

// The curved surface's contact lists (road_contact.cpp): Init lists the
// solid bands and their curves first, with no bounds, then bounds them
// once the curves are fitted.
void ListSurfaceSolidBands(CurvedSurfaceObject& surface);
void BoundSurfaceSolidBands(CurvedSurfaceObject& surface);
// The plan quadrilateral in metres from the surface's corners and across
// vectors (road_contact.cpp): Init sets it whenever it sets those, and
// before, for a surface it leaves without them.
void PlanSurfaceContact(CurvedSurfaceObject& surface);

// Race services the loader prepares, and prepares again for every change
// of configuration.
// The lamps go dark and forget their cells (the start-light model is
// linked again by SetupStartObjects); the world textures' average colours
// are computed.
void InitialiseWorldColours(World& world);
int CountTimingPoints(World& world);
// Runs the Init slot of every object, or with all clear only of those that
// keep no lighting data (whose Init would drop the lighting read with the
// file).
void InitObjects(World& world, int all);
void SetPathLinks(World& world);
// Lists the start places, pit boxes, garages, zones and start-light objects
// of the current configuration, links the start lights to the cells of the
// start-light model and lays the contact grid's rectangle. A layout's route
// markers are no start places: the layout's route keeps them.
void SetupStartObjects(World& world);
// Takes an object about to leave the world (a deleted layout object) out of
// the start places, pit boxes, garages and start-light objects, so that no
// list names it once it is gone.
void ForgetStartObject(World& world, const WorldObject& object);
// The objects of the current configuration anew: colours, timing points,
// the objects' Init (see InitObjects) and the start objects.
void RefreshConfigObjects(World& world, int all);
void ReverseConfiguration(World& world);
