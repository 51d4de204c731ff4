// The small track map: a strip along the path drawn with a symbol glyph's
// texture, the cars' arrows coloured by how they stand against the viewed
// car, and the race-line ribbon laid along the path in the world.
#include <cmath>

#include "graphics/local.h"
#include "session/services.h"

namespace {

// Symbol glyphs of the font: the strip's texture and the car's arrow.
constexpr int OutlineGlyph = 411;
constexpr int ArrowGlyph = 415;
constexpr float MarkerSize = 0.012f;
// The strip's half thickness is 20 m on a map of 1024 m scale, growing
// with the square root of the scale so small maps keep a visible line.
constexpr float OutlineHalfWidth = 20.0f;
constexpr float OutlineReferenceScale = 1024.0f;
constexpr float ShortestDirection = 0.0001f;
constexpr uint32_t FinishNodeColour = 0xFFFFFF80u, CheckpointNodeColour = 0xFFE0E0E0u;

// The point of the strip at a distance across the node (m, right of its
// direction).
FixedVector AcrossNode(const PathNode& node, float distance)
{
    // The z part of the direction is ignored, so the offset stays horizontal. A direction with no
    // horizontal length falls back to (0, 1), which avoids a division by zero and makes +x the
    // right-hand side.
    const float length = std::sqrt(node.direction.x * node.direction.x + node.direction.y * node.direction.y);
    const float dx = length > 0 ? node.direction.x / length : 0, dy = length > 0 ? node.direction.y / length : 1;
    FixedVector point = node.centre;
    // The right of (dx, dy) is (dy, -dx): with direction (0, 1) a distance of 5 moves the point 5
    // m along +x, and a negative distance moves it to the left.
    point.x += FixedFromMetres(dy * distance);
    point.y += FixedFromMetres(-dx * distance);
    return point;
}

// The batch vertex numbers of the strip's two sides at one node. Neighbouring quads share a pair,
// so a node's vertices are added once.
struct OutlinePair {
    int first = -1, second = -1;
};

OutlinePair AddOutlinePair(const TrackMap& map, const MapPlacement& placement, const PathNode& node, float halfWidth,
                           const float rect[4], uint32_t colour)
{
    const float middle = (node.leftEdge + node.rightEdge) / 3;
    // The glyph's texture is stretched across the strip from rect[0] to rect[2], while v stays at
    // the middle of its rectangle, so the picture does not change along the path.
    const float v = (rect[1] + rect[3]) / 2;
    float x = 0, y = 0;
    OutlinePair pair;
    MapPointOnScreen(map, placement, AcrossNode(node, middle - halfWidth), x, y);
    pair.first = AddScreenVertex(x, y, rect[0], v, colour);
    MapPointOnScreen(map, placement, AcrossNode(node, middle + halfWidth), x, y);
    pair.second = AddScreenVertex(x, y, rect[2], v, colour);
    return pair;
}

// The corners go round the quad, up one pair and back down the other. Taking b.first before
// b.second would cross the sides.
void JoinPairs(const OutlinePair& a, const OutlinePair& b) { AddBatchQuad(a.first, a.second, b.second, b.first); }

// A negative entry marks an unused timing slot, so a path without timing points gives false and
// DrawOutline keeps to the plain colour.
bool HasTimingNodes(const Path& path)
{
    for (int node : path.timingNodes)
        if (node >= 0)
            return true;
    return false;
}

void DrawOutline(const TrackMap& map, const MapPlacement& placement, uint32_t colour, int nodeStep)
{
    const Path& path = *map.path;
    float rect[4];
    const GraphicsTextHooks& text = GetGraphicsTextHooks();
    // This call also fills rect, which AddOutlinePair needs for its texture coordinates, so it has
    // to come before the loop. The batch is left open here; DrawTrackMapWithCars ends it.
    BeginScreenBatch(text.glyphMaterial(OutlineGlyph, rect));
    SetRenderStateCached(platform::RsAlphaBlendEnable, 1);
    // A map scale of 256 m gives 20 * sqrt(0.25) = 10 m, and one of 4096 m gives 40 m.
    const float halfWidth = OutlineHalfWidth * std::sqrt(map.scale / OutlineReferenceScale);
    // With a larger step the loop can jump over a timing node, so the timing colours are used only
    // when it visits every node.
    const bool timingColours = nodeStep == 1 && HasTimingNodes(path);
    OutlinePair first, previous;
    // With 10 nodes and a step of 4 the strip runs through nodes 0, 4 and 8, and the closing quad
    // below joins 8 to 0. The caller has already checked that there is at least one node and that
    // the step is positive, without which the loop would not end.
    for (int i = 0; i < path.nodeCount; i += nodeStep) {
        const uint32_t c = timingColours ? MarkerColourForNode(colour, path, i) : colour;
        const OutlinePair pair = AddOutlinePair(map, placement, path.nodes[size_t(i)], halfWidth, rect, c);
        if (i == 0)
            first = pair;
        else
            JoinPairs(previous, pair);
        previous = pair;
    }
    if (path.flags & PathClosedLoop)
        JoinPairs(previous, first);
}

// The race's view of a car for the marker colours.
MapCarPlace PlaceOfCar(const CarObject& car, int ai, const Path& path)
{
    // A car without a follower is placed at node 0.
    const int node = car.follower ? car.follower->position : 0;
    return MakeMapCarPlace(node, car.race.lapCount, car.race.lapTimeState, car.race.result.finished, ai,
                           path.nodeCount, path.timingNodes[0], path.timingNodes[1]);
}

bool IsAiSlot(const RacePlayer& player)
{
    return player.descriptor.type == PlayerAi || player.descriptor.type == PlayerRemoteAi;
}

// The race's cars in running order (leader first) when it is known, else
// in slot order; their count.
int GatherMapCars(MapCar* cars, bool ordered)
{
    // Fills the array from its start without gaps, skipping slots that have no car. The array
    // needs room for the race's slots in use; DrawTrackMap passes one of MaxRacePlayers entries.
    const Race* race = CurrentRace;
    if (!race)
        return 0;
    const int slots = RaceSlotsInUse(*race);
    int count = 0;
    for (int place = 0; place < slots; ++place) {
        const int slot = ordered ? race->runningOrder[place] : place;
        // An order entry outside the slots in use is skipped before it can index the players.
        if (slot >= slots || !race->players[slot].car)
            continue;
        cars[count].car = race->players[slot].car;
        cars[count].ai = IsAiSlot(race->players[slot]) ? 1 : 0;
        ++count;
    }
    return count;
}

void DrawMarkers(const TrackMap& map, const MapPlacement& placement, const MapCar* cars, int count,
                 const CarObject& viewed, int viewedPlace)
{
    const Path& path = *map.path;
    const GraphicsTextHooks& text = GetGraphicsTextHooks();
    // Comparing places needs both the viewed car's place and a finish node, since positions in the
    // lap are counted from that node. Without either, the colour depends on the other car alone.
    const bool ordered = viewedPlace >= 0 && path.timingNodes[0] >= 0;
    // The ai argument can be 0 here because the colour choice reads only the laps and position of
    // the viewed car.
    const MapCarPlace viewedPlaceInLap = PlaceOfCar(viewed, 0, path);
    // From the last place to the first, so the leaders' arrows lie on top.
    for (int place = count - 1; place >= 0; --place) {
        if (!cars[place].car || cars[place].car == &viewed)
            continue;
        const MapCarPlace car = PlaceOfCar(*cars[place].car, cars[place].ai, path);
        const int colour = ordered ? MapMarkerColourIndex(car, viewedPlaceInLap, place < viewedPlace ? 1 : 0)
                                   : MapMarkerColourWithoutOrder(car);
        DrawMapMarker(map, *cars[place].car, placement, text.mapMarkerColour(colour));
    }
    // The viewed car was skipped in the loop and is drawn last, so no other arrow covers it.
    DrawMapMarker(map, viewed, placement, text.mapMarkerColour(MarkerViewedCar));
}

} // namespace

TrackMap MakeTrackMap(const Path& path)
{
    TrackMap map;
    // The map keeps a pointer to the path and does not copy it, so the path must outlive the map.
    map.path = &path;
    map.centreX = FixedToMetres(path.centre.x);
    map.centreY = FixedToMetres(path.centre.y);
    // The path's radius becomes the map's scale: a point that far from the centre lands at the
    // edge of the drawn map.
    map.scale = FixedToMetres(Fixed(path.radius));
    return map;
}

// The node count is checked against the array's size because DrawOutline indexes the nodes by it,
// and the scale must be positive because the placement divides by it.
bool IsTrackMapDrawable(const TrackMap& map)
{
    const Path* path = map.path;
    return path && (path->flags & PathClosedLoop) && (path->flags & PathRacing) && path->nodeCount > 0 &&
           path->nodeCount <= int(path->nodes.size()) && map.scale > 0;
}

MapCarPlace MakeMapCarPlace(int pathNode, int laps, int lapState, int finished, int ai, int nodeCount,
                            int finishNode, int firstCheckpointNode)
{
    MapCarPlace place;
    place.finished = finished;
    place.ai = ai;
    place.laps = laps;
    // Without nodes the remainders below would divide by zero, so the place is returned with just
    // its laps and flags set.
    if (nodeCount <= 0)
        return place;
    // Counts nodes onward from the finish, wrapping at the path's end. The second remainder is
    // needed because C++ keeps the sign of a negative one: with 100 nodes and the finish at 90,
    // node 5 gives -85, then 15.
    place.position = ((pathNode - finishNode) % nodeCount + nodeCount) % nodeCount;
    const int checkpoint = ((firstCheckpointNode - finishNode) % nodeCount + nodeCount) % nodeCount;
    // In lap state 2, a car beyond the midpoint between the first checkpoint and the next finish
    // counts one lap less, so that its laps and position compare properly with other cars. With
    // 100 nodes and the checkpoint at 30 the limit is 65: a car at position 90 loses a lap, one at
    // 10 does not.
    if (lapState == 2 && place.position > (nodeCount + checkpoint) / 2)
        --place.laps;
    return place;
}

// Picks the colour from two questions: whether the car is ahead or behind, and whether the gap is
// more than a whole lap. A finished car counts as ahead whatever its place.
int MapMarkerColourIndex(const MapCarPlace& car, const MapCarPlace& viewed, int placedBefore)
{
    const int base = car.ai ? MarkerAiAhead : MarkerCarAhead;
    if (placedBefore || car.finished) {
        // One lap more is not enough by itself; the position must be further on too. Against a
        // viewed car at lap 3, position 40, a car at lap 4, position 50 is a lap ahead, while one
        // at lap 4, position 30 is not.
        const bool lapAhead = car.laps > viewed.laps + 1 || (car.laps == viewed.laps + 1 && car.position > viewed.position);
        return lapAhead ? MarkerLapAhead : base;
    }
    const bool lapBehind = car.laps < viewed.laps - 1 || (car.laps == viewed.laps - 1 && car.position < viewed.position);
    // The colour for a car behind must directly follow the one for a car ahead in the marker
    // numbering, for AI and other cars alike, because base + 1 selects it.
    return lapBehind ? MarkerLapBehind : base + 1;
}

int MapMarkerColourWithoutOrder(const MapCarPlace& car)
{
    // With no order to compare, a car whose lap count is exactly 0 gets the colour otherwise used
    // for cars behind, and other counts get the one for cars ahead.
    const int base = car.ai ? MarkerAiAhead : MarkerCarAhead;
    return car.laps == 0 ? base + 1 : base;
}

uint32_t MarkerColourForNode(uint32_t colour, const Path& path, int node)
{
    // The finish is tested first, so a checkpoint on the same node does not hide its colour.
    if (node == path.timingNodes[0])
        return FinishNodeColour;
    for (int i = 1; i < TimingPointSlots; ++i)
        if (path.timingNodes[i] >= 0 && node == path.timingNodes[i])
            return CheckpointNodeColour;
    return colour;
}

void MapPointOnScreen(const TrackMap& map, const MapPlacement& placement, const FixedVector& point, float& x,
                      float& y)
{
    const float px = FixedToMetres(point.x) - map.centreX, py = FixedToMetres(point.y) - map.centreY;
    const float dx = placement.dx, dy = placement.dy;
    // Turns the map so that the placement's direction points up the screen. The x term is the
    // distance to the right of that direction and the y term the distance along it; e is negative
    // because screen y grows downwards. With direction (1, 0), a point 100 m along +x lies
    // straight above the centre.
    x = placement.centreX + placement.a * (dy * px - dx * py);
    y = placement.centreY + placement.e * (dx * px + dy * py);
}

void DrawTrackMap(const TrackMap& map, const Vec3& direction, float left, float top, float size, uint32_t colour,
                  int nodeStep, const CarObject* viewed, int viewedPlace)
{
    MapCar cars[MaxRacePlayers];
    // Without a viewed car no cars are gathered, as no markers are drawn then.
    const int count = viewed ? GatherMapCars(cars, viewedPlace >= 0) : 0;
    DrawTrackMapWithCars(map, direction, left, top, size, colour, nodeStep, cars, count, viewed, viewedPlace);
}

void DrawTrackMapWithCars(const TrackMap& map, const Vec3& direction, float left, float top, float size,
                          uint32_t colour, int nodeStep, const MapCar* cars, int carCount, const CarObject* viewed,
                          int viewedPlace)
{
    if (!IsTrackMapDrawable(map) || nodeStep < 1)
        return;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // Written as a negated comparison so that a NaN length is refused as well as one too short to
    // normalise.
    if (!(length >= ShortestDirection))
        return;
    const float aspect = DisplayPass.aspectWH;
    MapPlacement placement;
    placement.dx = direction.x / length;
    placement.dy = direction.y / length;
    placement.a = size / map.scale;
    // The height is multiplied by the aspect ratio to keep the map's proportions on a screen that
    // is wider than high. With size 0.1, aspect 1.6 and scale 1000, a point 1000 m along the
    // direction lies 0.16 above the centre.
    placement.e = -size * aspect / map.scale;
    // Left and top name the corner of the map's box, and size is half its width, so the centre
    // lies one half-extent in from each.
    placement.centreX = left + size;
    placement.centreY = top + size * aspect;
    DrawOutline(map, placement, colour, nodeStep);
    if (viewed) {
        float rect[4];
        BeginScreenBatch(GetGraphicsTextHooks().glyphMaterial(ArrowGlyph, rect));
        DrawMarkers(map, placement, cars, carCount, *viewed, viewedPlace);
    }
    EndScreenBatch();
    // Undoes the blending that DrawOutline turned on. The early returns above come before that
    // change, so they have nothing to undo.
    SetRenderStateCached(platform::RsAlphaBlendEnable, 0);
}

void DrawMapMarker(const TrackMap& map, const CarObject& car, const MapPlacement& placement, uint32_t colour)
{
    float x = 0, y = 0;
    MapPointOnScreen(map, placement, car.position, x, y);
    // The car's forward axis in the map's frame, the map's up being +y.
    const float fx = car.rotation.m[1], fy = car.rotation.m[4];
    // The same turn as in MapPointOnScreen, so the arrow agrees with the drawn strip. A car
    // heading along the map's up gets angle 0; with direction (0, 1), one heading along +x has
    // across 1 and along 0, which gives -pi/2.
    const float across = placement.dy * fx - placement.dx * fy;
    const float along = placement.dx * fx + placement.dy * fy;
    GetGraphicsTextHooks().drawRotatedGlyph(ArrowGlyph, x, y, MarkerSize, colour, std::atan2(-across, along), 1);
}

void DrawPathRibbon(const Path& path, int first, int last)
{
    const int n = path.nodeCount;
    // Both ends must be valid node numbers, and last is included. Equal ends add one row of
    // vertices and no quad.
    if (n <= 0 || n > int(path.nodes.size()) || first < 0 || first >= n || last < 0 || last >= n)
        return;
    BeginWorldBatch(FindMaterialByName("RACELINEALPHA", 0, 0, 1, 0, nullptr));
    UseVertexAlpha();
    // Culling is off so that the ribbon shows whichever way its quads wind; the last line sets the
    // counter-clockwise culling again.
    SetRenderStateCached(platform::RsCullMode, platform::CullNone);
    static constexpr float RibbonU[RubberPointCount] = {0, 0.5f, 1};
    // Adds one row of vertices across the road at the node's rubber points and returns their
    // numbers. The u table and the quads below are written for three points in a row.
    auto addNode = [&](const PathNode& node, int* out) {
        for (int k = 0; k < RubberPointCount; ++k) {
            const RubberPoint& point = node.rubber[k];
            out[k] = AddWorldVertex(FixedToMetres(point.ground.x), FixedToMetres(point.ground.y),
                                    FixedToMetres(point.ground.z), RibbonU[k], 0.5f, point.colour);
        }
    };
    int previous[RubberPointCount];
    addNode(path.nodes[size_t(first)], previous);
    // Walks forward and wraps at the path's end: with 100 nodes, 98 to 1 draws the stretches
    // 98-99, 99-0 and 0-1. The step count bounds the walk to one lap.
    for (int i = first, steps = 0; i != last && steps < n; ++steps) {
        i = (i + 1) % n;
        int current[RubberPointCount];
        addNode(path.nodes[size_t(i)], current);
        // Two quads fill each stretch, one on either side of the middle point, and the row just
        // added becomes the start of the next stretch.
        AddBatchQuad(previous[0], previous[1], current[1], current[0]);
        AddBatchQuad(previous[1], previous[2], current[2], current[1]);
        for (int k = 0; k < RubberPointCount; ++k)
            previous[k] = current[k];
    }
    EndWorldBatch();
    SetRenderStateCached(platform::RsCullMode, platform::CullCcw);
}
