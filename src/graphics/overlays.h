// Small overlays drawn over or into the 3D view: the small track map with
// an arrow for every car, the race-line ribbon along the path, the name
// tag above each car, and the framed rectangles that show the mirror's
// render texture at the top of the screen and a texture inset in the
// centre.
#pragma once

#include <array>
#include <cstdint>

#include "core/services.h"

class CarObject;
struct Material;
struct Path;

// ---------------------------------------------------------------------------
// The small track map.

// A path's map: its nodes, centre and scale (the distance from the centre
// drawn at the map's half size) and the world's fixed map direction.
struct TrackMap {
    const Path* path = nullptr;
    float centreX = 0, centreY = 0;  // m
    float scale = 0;                 // m, above 0
    float directionX = 0, directionY = 1;  // unit: what points up on the map
};
// The map of the path: centred on its nodes, the scale its radius, north
// up.
TrackMap MakeTrackMap(const Path& path);
// A map draws only for a closed racing path with nodes.
bool IsTrackMapDrawable(const TrackMap& map);

// The marker colours, indexes into the interface's seven map colours.
enum MapMarkerColour : int {
    MarkerViewedCar = 0,
    MarkerCarAhead = 1,
    MarkerCarBehind = 2,
    MarkerAiAhead = 3,
    MarkerAiBehind = 4,
    MarkerLapBehind = 5,
    MarkerLapAhead = 6,
    MapMarkerColourCount = 7,
};

// A car's place in the lap for the marker colours.
struct MapCarPlace {
    int position = 0;  // nodes past the finish node
    int laps = 0;      // laps counted for the colour
    int finished = 0;
    int ai = 0;        // an AI slot
};
// The car's place from its path node, lap count and lap state: a car in
// lap state 2 counts one lap less while it is in the second half of the
// lap (past the middle between the first checkpoint and the finish).
MapCarPlace MakeMapCarPlace(int pathNode, int laps, int lapState, int finished, int ai, int nodeCount,
                            int finishNode, int firstCheckpointNode);
// The colour of another car's marker against the viewed car: ahead in the
// running order (or finished) the base colour, else the "behind" one, and
// a car a lap or more away the lap colours whatever its place.
int MapMarkerColourIndex(const MapCarPlace& car, const MapCarPlace& viewed, int placedBefore);
// Without a running order: the "behind" colour until the car has done a
// lap.
int MapMarkerColourWithoutOrder(const MapCarPlace& car);

// 0xFFFFFF80 for the finish node, 0xFFE0E0E0 for a checkpoint node, else
// the colour.
uint32_t MarkerColourForNode(uint32_t colour, const Path& path, int node);

// Where a point (16.16 world) lies on a map of the size drawn at left, top
// (screen units); the direction is the map's up.
struct MapPlacement {
    float a = 0, e = 0;        // scales from metres to screen units, x and y
    float centreX = 0, centreY = 0;  // screen units
    float dx = 0, dy = 1;      // the map's up, unit
};
void MapPointOnScreen(const TrackMap& map, const MapPlacement& placement, const FixedVector& point, float& x,
                      float& y);

// Draws the map's outline and, with a viewed car, every car of the race's
// marker (the viewed car's last); direction is the axis whose horizontal part points
// up on the map; viewedPlace is the viewed car's place in the running
// order, -1 without one. On the screen batch.
void DrawTrackMap(const TrackMap& map, const Vec3& direction, float left, float top, float size, uint32_t colour,
                  int nodeStep, const CarObject* viewed, int viewedPlace);
// A car on the map and whether an AI drives it.
struct MapCar {
    const CarObject* car = nullptr;
    int ai = 0;
};
// The same for the cars given, in running order (leader first) when
// viewedPlace is not -1, else in any order.
void DrawTrackMapWithCars(const TrackMap& map, const Vec3& direction, float left, float top, float size,
                          uint32_t colour, int nodeStep, const MapCar* cars, int carCount, const CarObject* viewed,
                          int viewedPlace);
// One car's arrow on the map, turned by its heading.
void DrawMapMarker(const TrackMap& map, const CarObject& car, const MapPlacement& placement, uint32_t colour);
// The race-line ribbon from the first node to the last (wrapping past the
// path's end), on the world batch.
void DrawPathRibbon(const Path& path, int first, int last);

// ---------------------------------------------------------------------------
// Name tags.

constexpr int NameTagTextSize = 80;
// Tags show up to this distance (m), within the mirror only up to the
// nearer one; they fade over the last fifth.
constexpr float NameTagRange = 60.0f;
constexpr float MirrorNameTagRange = 12.0f;
constexpr uint32_t NameTagRgb = 0xA0F050;

// A car's name tag as the scene leaves it for the car's deferred drawing.
struct NameTag {
    char text[NameTagTextSize] = {};  // empty: no tag this frame
    int codePage = 0;
    uint32_t colour = 0;              // 0xAARRGGBB
    uint8_t mirrored = 0;             // drawn in the mirror pass: runs right to left
    float x = 0, y = 0, z = 0;        // camera space (m): where the text starts
};
// One tag per race slot. Lives for one frame; emptied by
// ResetGraphicsTables.
constexpr int NameTagSlots = 32;
struct NameTagTableRecord {
    std::array<NameTag, NameTagSlots> tags{};
};
extern const NameTagTableRecord& NameTags;

// What a car's tag is made from.
struct NameTagSubject {
    FixedVector position;          // the car's, 16.16
    float roofHeight = 0;          // m above its position
    const char* name = "";         // the driver's (or user's) name
    int lagging = 0;               // the car's updates are late
    float lag = 0;                 // s
    int showLag = 0;               // online with the lag display on
    const char* tag = "";          // the car's status tag, "" none
    int codePage = 0;
};
// Makes the tag for the current camera: 1 when it shows, 0 (an empty
// text) when the car is behind the eye, out of range or out of view.
int MakeNameTag(NameTag& tag, const NameTagSubject& subject, int mirror);
// The tag of the race slot's car from its slot (the user's name while Ctrl
// and Shift are held).
void UpdateNameTag(int slot, int mirror);
void ClearNameTag(int slot);
// The scene's tag of a slot's car for this frame: made while names are
// shown, unless the car is excluded (the viewed car seen from inside),
// else cleared.
void UpdateSceneNameTag(int slot, int excluded, int mirror);
// The path nodes [first, end) whose skid marks the scene draws: around the
// viewed car's node on the path, only ahead or behind when an in-car eye or
// the mirror looks along it; 0 and 0 (all) without a place on a path.
void FindTrackMarkWindow(const Path* path, const CarObject* viewed, int inCar, int mirror, int& first, int& end);
// The objects the world shows in a view seen from the viewed car: one of
// the light-state tables its path follower carries, with the bit of the
// car's lane across the road. The eye's height above the road at the car's
// node chooses the table: the first for an eye inside the car (below
// 1.2 m), the second just above and behind it (below 2.61 m), none higher.
// No table (every object of the configuration) while the camera is off the
// car (the car's tables tell what is seen from its place, not from a track
// camera or from above), without a place on the path, or where the path
// lists no object for the table.
struct ViewLightStates {
    const uint8_t* table = nullptr;
    uint8_t bit = 0;
};
ViewLightStates FindViewLightStates(const Path* path, const CarObject* viewed, int cameraOffCar, Fixed eyeZ);

// The racing line on the road (racing_line.cpp): the session's ribbon of
// count sections drawn blended on the world batch, and the drawable the
// world drawing is given for it in a scene, over the nodes [firstNode,
// endNode) of the track marks' window (null without a line).
struct KnowledgeRibbonEdge;
struct AiKnowledge;
struct SortDrawable;
void DrawKnowledgeRibbon(const KnowledgeRibbonEdge* sections, int count);
SortDrawable* RacingLineDrawer(const AiKnowledge* knowledge, int firstNode, int endNode);

// ---------------------------------------------------------------------------
// Overlay frames.

// The mirror's render texture as a mirror image in a black frame at the
// top of the screen, raised as the view's pitch (rad) looks down.
void DrawMirrorFrame(const Material* material, float pitch);
// A texture's upper half in a grey frame in the centre of the screen.
void DrawInsetFrame(const Material* material);

// Back to no tags (part of ResetGraphicsTables).
void ResetOverlays();
