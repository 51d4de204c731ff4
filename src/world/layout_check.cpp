// Checks of layout records that come from outside: layout files reach this
// computer from other users and hosts, so a layout read from a file or a
// replay is checked whole against the world it goes onto before any of its
// records is added, and refused with a message when one does not fit.
#include <cstdio>

#include "world/local.h"

namespace {

// Record coordinates (1/16 m) as 16.16 positions.
constexpr int PlanarShift = 12;

// Why the record cannot be part of a layout of this world; nullptr when it
// can. Counts the layout objects and circles seen so far.
const char* FindRecordFault(const World& world, const LayoutObjectRecord& record, int& objects, int& circles)
{
    if (!IsLayoutRecordInWorld(world, record))
        return "outside the world";
    if (record.kind == LayoutKindCircle)
        return ++circles > MaxLayoutCircles ? "too many circles" : nullptr;
    if (++objects > MaxLayoutObjects)
        return "too many objects";
    if (record.flags & LayoutFlagMarker)
        return record.kind == LayoutKindMarker ? nullptr : "a marker of an unknown kind";
    if (record.kind >= world.sharedModels.size())
        return "unknown kind";
    return world.sharedModels[record.kind].layoutFlag ? nullptr : "a kind that cannot be placed";
}

} // namespace

int IsLayoutRecordInWorld(const World& world, const LayoutObjectRecord& record)
{
    // The world's surfaces all lie within its extent of the origin.
    const int64_t reach = world.extentHalf.raw;
    const int64_t x = int64_t(record.x) * (int64_t(1) << PlanarShift), y = int64_t(record.y) * (int64_t(1) << PlanarShift);
    return x >= -reach && x <= reach && y >= -reach && y <= reach ? 1 : 0;
}

int CheckLayoutBody(const World& world, const LayoutBody& body)
{
    int objects = 0, circles = 0;
    for (int i = 0; i < body.count; i++) {
        const LayoutObjectRecord& record = body.records[size_t(i)];
        const char* fault = FindRecordFault(world, record, objects, circles);
        if (!fault)
            continue;
        LogPrintf("CheckLayoutBody : record %d of %d : %s (kind %d at %d, %d)", i + 1, body.count, fault, record.kind,
                  record.x, record.y);
        char text[96];
        std::snprintf(text, sizeof text, "Layout refused : %s", fault);
        WorldPrintError(text);
        return 0;
    }
    return 1;
}
