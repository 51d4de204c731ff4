// The layout editor's editing: what is selected and about to be placed,
// and the actions that turn a key press into layout edits (place, move,
// delete, route markers, route-checker indexes, laps). An action changes
// nothing itself: it answers the edits to send and the message to show, so
// that every participant applies the edits in the same order when their
// game frame comes. The picking of the item under the pointer (a ray from
// the eye through the pixel) is here too.
#pragma once

#include <cstdint>

#include "world/layout.h"

struct World;
struct PathFollower;
struct PathWorld;

// The editor's tabs: three groups of placeable kinds by their model's
// name, every other placeable kind, and the circles.
enum LayoutTab : int { LayoutTabChalk = 0, LayoutTabCones, LayoutTabTyres, LayoutTabObjects, LayoutTabCircles };
constexpr int LayoutTabCount = 5;
// On the circle tab the selected kind is a circle type.
constexpr int CircleKindRestricted = 0, CircleKindChecker = 1;
constexpr float MinCheckpointWidth = 2.0f, MaxCheckpointWidth = 30.0f, DefaultCheckpointWidth = 6.0f;  // m

// What the editor has chosen. Lives while the editor is open.
struct LayoutEditorState {
    int tab = LayoutTabChalk;
    int selectedKind = -1;   // object tabs: shared model to place; circle tab: CircleKind...; -1 none
    int selectedItem = -1;   // layout object (world order from the first) or circle; -1 none
    int marshal = 0;         // 0..3, for new restricted areas
    float placementHeading = 0;  // rad, -pi..pi
    float checkpointWidth = DefaultCheckpointWidth;  // m, 2..30; a circle's diameter

    bool operator==(const LayoutEditorState&) const = default;
};

// The cursor records an action makes (MakeCursorRecord's types).
enum CursorRecordType : int {
    CursorPlainObject = 0, CursorStart = 1, CursorFinish = 2, CursorLastCheckpoint = 5, CursorCircle = 6,
};

// What an action asks for: up to two edits in order, the laps packet, and
// its message (a grey notice, or a light-red pair).
struct LayoutEditOrder {
    int action = LayoutEditAdd;
    LayoutObjectRecord record;

    bool operator==(const LayoutEditOrder&) const = default;
};
struct LayoutEditRequest {
    int editCount = 0;
    LayoutEditOrder edits[2];
    int laps = 0;               // nonzero: the race length packet with these laps
    char notice[64] = {};       // a refusal shown as a notice
    const char* pair[2] = {};   // a refusal shown as two light-red texts
};

// The route index a marker type places (1 start .. 5 checkpoint 3) and the
// names of the route's markers in messages.
const char* RouteMarkerName(int routeIndex);
// The tab of a shared model: chalk, cones, tyres by its name, else objects.
int LayoutKindTab(const World& world, int kind);
// The shared model's name ("" for none).
const char* SharedModelName(const World& world, int kind);
// The number of layout objects (placed objects and route markers).
int LayoutObjectCount(const World& world);
// The layout object of a selection index; null when out of range.
SolidObject* LayoutObjectAt(World& world, int index);

// The record of the cursor's ground point for a type; the selected kind,
// the checkpoint width and the placement heading fill it.
LayoutObjectRecord MakeCursorRecord(const LayoutEditorState& editor, int type, const FixedVector& cursor);

// The edit keys. cursor is the ground point under the pointer, null when
// there is none. Each answers what to send; the selection follows what
// the edits will make.
LayoutEditRequest PlaceLayoutItem(LayoutEditorState& editor, const World& world, const FixedVector* cursor);
LayoutEditRequest MoveLayoutItem(LayoutEditorState& editor, const World& world, const FixedVector* cursor);
LayoutEditRequest DeleteLayoutItem(LayoutEditorState& editor, const World& world);
LayoutEditRequest PlaceRouteMarker(LayoutEditorState& editor, const World& world, int routeIndex,
                                   const FixedVector* cursor);
// A new route index for the selected route checker, typed as text.
LayoutEditRequest SetRouteIndex(LayoutEditorState& editor, const char* text);
// One lap more or less than the race's laps (1..190): up raises laps
// below 190, down lowers laps above 1. Refused with a notice while a guest
// is connecting (the race's length is part of what the guest is sent).
LayoutEditRequest ChangeLayoutLaps(int up, int laps, int guestConnecting);

// Selecting an item again clears the selection. A layout object gives its
// kind, heading and tab (a gate its width); a circle its type, diameter
// and, for a restricted area, its marshal and heading.
void SelectLayoutObject(LayoutEditorState& editor, World& world, int index);
void SelectCircle(LayoutEditorState& editor, int index);
void ClearLayoutSelection(LayoutEditorState& editor);
// The placement heading turned by angle (rad), wrapping at +-pi; the
// checkpoint width changed by metres, within 2..30.
void TurnPlacementHeading(LayoutEditorState& editor, float angle);
void WidenCheckpoint(LayoutEditorState& editor, float metres);
// The next tab (after the circle tab the first); choosing a tab clears the
// kind (the circle tab chooses restricted areas) and the item.
void ChooseLayoutTab(LayoutEditorState& editor, int tab);

// The layout editor camera on the course. The follower steps one node
// along its path towards the point (16.16) a call: forward once the point
// is past the next node's cross line, back once it is behind its own; a
// closed loop wraps, an open path holds the point 2 m inside its first and
// last node. Then, without bandFlag, a point less than 1 m inside the
// path's limits is put back 1 m inside them (at the path's height); with
// bandFlag, band receives which eighth of the width between the limits
// the point is in (0 left .. 7 right), and the follower's light states
// change by every node it passes. pathHeight receives the path's height
// (m) at the point. 1 when the follower has a path with nodes, else 0 and
// nothing changes.
int TrackCameraOnPath(PathFollower& follower, FixedVector& point, float& pathHeight, int bandFlag, int& band);
// The editor camera's follower placed at the point (16.16): on the span of
// the loaded world's path that the point lies on, or, for a point off the
// road (an open area beside it), at the path's node nearest to it, so that
// the camera stays where it is and is tracked along the course from there.
// 1 when the follower has a path with nodes, else 0.
int StartEditorFollower(PathFollower& follower, const FixedVector& point);
int StartEditorFollower(PathFollower& follower, const FixedVector& point, const PathWorld& world);
// The follower the editor's view draws through, placed at the point as
// the camera's follower is (StartEditorFollower) with its light-state
// tables rebuilt for the span it stands on; in its first two tables every
// object from the world's object count on is shown (0xFF), so that the
// objects the editor places are seen from wherever the camera is. 1 when
// it has a path with nodes; else 0 and it is marked failed.
int StartEditorViewFollower(PathFollower& follower, const FixedVector& point, int objectCount);
int StartEditorViewFollower(PathFollower& follower, const FixedVector& point, int objectCount,
                            const PathWorld& world);
// The view follower's table the world drawing takes (table 0 or 1, -1
// none): null for none, for a failed follower, and where the path lists
// no object for that table (the configuration's own objects then show,
// as for a view from a car).
const uint8_t* EditorViewLightTable(const PathFollower& follower, int table);
// The light-state table of the editor camera's follower that the view uses
// at a height above the ground (m): the first below 1.2 m, the second
// below 2.61 m; -1 (none) above, without ground under the camera or with
// a follower that failed to find the camera on its path.
constexpr float LowLightTableHeight = 1.2f, HighLightTableHeight = 2.61f;
int ChooseEditorLightTable(int groundHit, int followerFailed, float height);

// The layout object whose bounds the ray (origin, unit direction) meets
// first, or -1. A route marker is met within its half-width (1 m at least)
// of its place, a small object within 0.25 m.
int PickLayoutObject(World& world, const FixedVector& origin, const Vec3& direction);
// The circle whose disc the ray meets first, or -1.
int PickLayoutCircle(const FixedVector& origin, const Vec3& direction);

// The object the record would place, drawn into the world batch where it
// would stand on the ground (the editor's preview under the pointer); it
// never enters the world. 0 for a route marker, a kind that cannot be
// placed or a place with no ground.
int DrawLayoutObjectPreview(World& world, const LayoutObjectRecord& record);
