// What the physics meets of the loaded world: its gravity and wind, the
// drivable surfaces and posts of the map squares around a body, and the
// collision bodies of the solid objects in the object cells, which bodies
// knock loose and which come back to their places.
#include <cmath>

#include "world/local.h"

namespace {

// Compares pointers, not contents, over the first count entries, so a partly filled array is fine
// and a count of 0 gives false. The collectors below use it to report an object once when several
// squares list it.
bool Holds(WorldObject* const* list, int count, const WorldObject* object)
{
    for (int i = 0; i < count; i++)
        if (list[i] == object)
            return true;
    return false;
}

// Null and objects of another type both come back as null, so callers need a single test; the type
// check is what makes the static_cast valid.
SolidObject* SolidOf(WorldObject* object)
{
    return object && object->GetType() == ObjectTypeSolid ? static_cast<SolidObject*>(object) : nullptr;
}

class WorldSurroundings final : public BodySurroundings {
public:
    // Borrowed, not owned. Null stands for no world, and the methods that read it test for that
    // first.
    World* world = nullptr;

    bool IsWorldLoaded() const override { return world && world->ready; }
    float Gravity() const override { return world ? world->gravity : -9.81f; }
    Vec3 Wind() const override { return world ? Vec3{world->windX, world->windY, 0} : Vec3{}; }

    // Walks the map squares within reach and keeps objects whose box overlaps the square around
    // the centre, in x and y alone; height is not looked at. The search stops when out is full, so
    // a result equal to capacity may be incomplete.
    int CollectContactObjects(const FixedVector& centre, Fixed reach, WorldObject** out, int capacity) override
    {
        CellRange range;
        if (!world || !GetCellRange(*world, range, centre.x, centre.y, reach.raw))
            return 0;
        // Held in 64 bits so that adding the reach to a raw coordinate near the 32-bit limit
        // cannot wrap.
        const int64_t r = reach.raw;
        int count = 0;
        for (int row = range.firstRow; row <= range.lastRow; row++) {
            for (int column = range.firstColumn; column <= range.lastColumn; column++) {
                const MapSquare& square = world->squares[size_t(row * GridSide + column)];
                for (int i = 0; i < square.surfaceCount; i++) {
                    WorldObject* o = world->squareEntries[size_t(square.surfaceFirst + i)];
                    // The comparisons are strict, so a box that merely touches is left out: with
                    // the centre at raw 0 and a reach of 65536, a box starting at 65536 fails and
                    // one starting at 65535 passes.
                    if (!(centre.x.raw + r > o->boxMinX && centre.x.raw - r < o->boxMaxX &&
                          centre.y.raw + r > o->boxMinY && centre.y.raw - r < o->boxMaxY))
                        continue;
                    // Tested before the capacity, so meeting a known object again does not end the
                    // search when out is already full.
                    if (Holds(out, count, o))
                        continue;
                    if (count >= capacity)
                        return count;
                    out[count++] = o;
                }
            }
        }
        return count;
    }

    bool ObjectContainsPoint(WorldObject& object, Fixed x, Fixed y, Fixed margin) override
    {
        return object.ContainsPoint(x, y, margin) != 0;
    }

    void ObjectContactQuery(WorldObject& object, const FixedVector& position, const FixedVector& direction,
                            ContactQueryRecord& record) override
    {
        object.ContactQuery(position, direction, record, nullptr);
    }

    void ObjectContactQueries(WorldObject& object, ContactQueryRecord* const* records, int count) override
    {
        object.ContactQueries(records, count);
    }

    int CollectRadiusPosts(const FixedVector& centre, Fixed halfSide, RadiusPost* posts, int capacity) override
    {
        CellRange range;
        if (!world || !GetCellRange(*world, range, centre.x, centre.y, halfSide.raw))
            return 0;
        // The posts carry no link to their object, so the objects are remembered here, at the same
        // index as their post, to find repeats.
        WorldObject* seen[MaxRadiusObjects];
        int count = 0;
        for (int row = range.firstRow; row <= range.lastRow; row++) {
            for (int column = range.firstColumn; column <= range.lastColumn; column++) {
                const MapSquare& square = world->squares[size_t(row * GridSide + column)];
                for (int i = 0; i < square.radiusCount; i++) {
                    WorldObject* o = world->squareEntries[size_t(square.radiusFirst + i)];
                    // The stored radius counts steps of ContactRadiusUnit and is brought to the
                    // raw scale before the half side is added. The test is square, so a post off a
                    // corner can pass although its circle does not reach the area.
                    const int64_t half = int64_t(o->contactRadius) * ContactRadiusUnit + halfSide.raw;
                    if (std::abs(int64_t(o->x.raw) - centre.x.raw) >= half ||
                        std::abs(int64_t(o->y.raw) - centre.y.raw) >= half)
                        continue;
                    if (Holds(seen, count, o))
                        continue;
                    // Two limits apply because posts and seen fill together and either may be the
                    // shorter.
                    if (count >= capacity || count >= MaxRadiusObjects)
                        return count;
                    seen[count] = o;
                    posts[count++] = {o->x, o->y, o->contactRadius};
                }
            }
        }
        return count;
    }

    int SurfaceFlags(const WorldTexture& texture) const override { return texture.flags; }
    int SurfaceKind(const WorldTexture& texture) const override { return texture.surfaceKind; }

    // Selects by cell alone: no distance test follows, so bodies somewhat beyond the radius can be
    // returned. The radius is turned into raw units, for example 1.5 into 98304.
    int CollectCellBodies(const FixedVector& centre, float radius, RigidBody** bodies, int capacity) override
    {
        CellRange range;
        if (!world || world->cellLinks.empty() ||
            !GetCellRange(*world, range, centre.x, centre.y, RoundToInt32(double(radius) * 65536.0)))
            return 0;
        int count = 0;
        for (int row = range.firstRow; row <= range.lastRow; row++) {
            for (int column = range.firstColumn; column <= range.lastColumn; column++) {
                // Each cell's head is an index into cellLinks, and each link names the next; a
                // negative index ends the chain, so an empty cell is skipped at once.
                for (int32_t at = world->cellHeads[size_t(row * GridSide + column)]; at >= 0;
                     at = world->cellLinks[size_t(at)].next) {
                    SolidObject* solid = SolidOf(world->cellLinks[size_t(at)].object);
                    if (!solid || !solid->body)
                        continue;
                    if (count >= capacity)
                        return count;
                    bodies[count++] = solid->body;
                }
            }
        }
        return count;
    }

    // Puts the object back into the cells, where CollectCellBodies can find it again. The
    // displaced mark stays set.
    void OnOwnerResting(RigidBody& body) override
    {
        if (SolidObject* solid = SolidOf(body.owner); solid && world)
            AddObjectToCells(*world, *solid);
    }

    void OnOwnerKnocked(RigidBody& body) override
    {
        if (SolidObject* solid = SolidOf(body.owner); solid && world) {
            solid->displaced = 1;
            RemoveObjectFromCells(*world, *solid);
        }
    }

    // Counts the whole celledSolids list, displaced or not. It is the upper bound for
    // GetKnockedObject, which returns false for entries that are still in place, so a caller must
    // go on past a false.
    int KnockedObjectCount() override { return world ? static_cast<int>(world->celledSolids.size()) : 0; }

    bool GetKnockedObject(int index, KnockedObject& out) override
    {
        if (!world || index < 0 || size_t(index) >= world->celledSolids.size())
            return false;
        SolidObject* solid = world->celledSolids[size_t(index)];
        if (!solid->displaced || !solid->body)
            return false;
        out.object = solid;
        out.body = solid->body;
        out.x = solid->x;
        out.y = solid->y;
        out.withdrawn = solid->withdrawn != 0;
        return true;
    }

    // The order matters: the object leaves the cells before its old body is freed, so that no
    // chain leads to a freed body, and it is linked again only if the new body could be built.
    // Both marks are cleared either way.
    void RestoreKnockedObject(WorldObject& object) override
    {
        SolidObject* solid = SolidOf(&object);
        if (!solid || !world)
            return;
        RemoveObjectFromCells(*world, *solid);
        FreeSolidCollision(*solid);
        if (BuildSolidCollision(*solid))
            AddObjectToCells(*world, *solid);
        solid->displaced = solid->withdrawn = 0;
    }

    // Sets the withdrawn mark without freeing the body or clearing displaced; RestoreKnockedObject
    // undoes both marks.
    void WithdrawKnockedObject(WorldObject& object, bool unlinkFromCells) override
    {
        SolidObject* solid = SolidOf(&object);
        if (!solid || !world)
            return;
        solid->withdrawn = 1;
        if (unlinkFromCells)
            RemoveObjectFromCells(*world, *solid);
    }
};

// Lives for the whole run; answers for the current world while one is set.
WorldSurroundings Surroundings;

} // namespace

// Keeps the pointer without copying the world, so call this with null before the world is
// destroyed.
void InstallWorldSurroundings(World* world)
{
    Surroundings.world = world;
    SetBodySurroundings(world ? &Surroundings : nullptr);
}
