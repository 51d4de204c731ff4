// The layout editor's edit actions on a built site: each action's edits
// are applied as every participant applies them, and what the world then
// holds is checked, with the refusals and their messages; the selection,
// heading and width rules; and the picking of the object a ray meets.
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "site_fixture.h"
#include "support/car_world.h"
#include "world/local.h"
#include "world_fixture.h"

using namespace sites;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

class LayoutEditTest : public SiteFolderTest {
protected:
    void SetUp() override
    {
        SiteFolderTest::SetUp();
        world = LoadSite(3, 1, 0);
        ASSERT_TRUE(world->ready);
        float heading = 0;
        GetStartPosition(*world, ground, heading, 0);
        for (size_t k = 0; k < world->sharedModels.size() && cone < 0; k++)
            if (world->sharedModels[k].layoutFlag)
                cone = int(k);
        ASSERT_GE(cone, 0);
    }
    void TearDown() override
    {
        world.reset();
        SiteFolderTest::TearDown();
    }

    // The ground point dx, dy metres from the first start place.
    FixedVector Cursor(double dx, double dy) const
    {
        return {ground.x + FixedFromMetres(dx), ground.y + FixedFromMetres(dy), ground.z};
    }
    // Applies the request's edits as this participant's own, in order.
    void Apply(const LayoutEditRequest& request)
    {
        for (int i = 0; i < request.editCount; i++)
            ApplyLayoutEdit(*world, request.edits[i].action, request.edits[i].record, 1);
    }
    SolidObject& Object(int index) { return *LayoutObjectAt(*world, index); }
    float MetresX(int index) { return FixedToMetres(Object(index).x - ground.x); }
    float MetresY(int index) { return FixedToMetres(Object(index).y - ground.y); }

    std::unique_ptr<World> world;
    FixedVector ground;
    int cone = -1;
    LayoutEditorState editor;
};

TEST_F(LayoutEditTest, ObjectsArePlacedCopiedRotatedMovedAndDeleted)
{
    // Nothing to place before a kind is chosen.
    ChooseLayoutTab(editor, LayoutTabCones);
    FixedVector at = Cursor(4, 0);
    LayoutEditRequest request = PlaceLayoutItem(editor, *world, &at);
    EXPECT_EQ(request.editCount, 0);
    EXPECT_STREQ(request.notice, "No object type is selected");

    editor.selectedKind = cone;
    editor.placementHeading = 0.5f;
    Apply(request = PlaceLayoutItem(editor, *world, &at));
    ASSERT_EQ(request.editCount, 1);
    ASSERT_EQ(LayoutObjectCount(*world), 1);
    EXPECT_EQ(editor.selectedItem, 0);
    EXPECT_NEAR(MetresX(0), 4, 0.07);

    // A copy: the selected object's kind and heading placed elsewhere.
    editor.selectedKind = -1;
    editor.selectedItem = -1;
    TurnPlacementHeading(editor, 1.0f);
    SelectLayoutObject(editor, *world, 0);
    EXPECT_EQ(editor.selectedKind, cone);
    EXPECT_EQ(editor.tab, LayoutKindTab(*world, cone));
    EXPECT_NEAR(editor.placementHeading, 0.5f, 2 * Pi / 256);
    at = Cursor(8, 0);
    Apply(PlaceLayoutItem(editor, *world, &at));
    ASSERT_EQ(LayoutObjectCount(*world), 2);
    EXPECT_EQ(Object(1).model, cone);
    EXPECT_NEAR(Object(1).heading, 0.5f, 2 * Pi / 256);
    EXPECT_EQ(editor.selectedItem, 1);

    // Selecting the selected object again clears the selection.
    SelectLayoutObject(editor, *world, 1);
    EXPECT_EQ(editor.selectedItem, -1);

    // Rotated where it stands: a new heading and a move to the same place.
    SelectLayoutObject(editor, *world, 0);
    TurnPlacementHeading(editor, Pi / 2 - editor.placementHeading);
    at = Cursor(4, 0);
    Apply(request = MoveLayoutItem(editor, *world, &at));
    ASSERT_EQ(request.editCount, 2);
    EXPECT_EQ(request.edits[0].action, LayoutEditDelete);
    ASSERT_EQ(LayoutObjectCount(*world), 2);
    EXPECT_EQ(editor.selectedItem, 1);
    EXPECT_NEAR(Object(1).heading, Pi / 2, 2 * Pi / 256);
    EXPECT_NEAR(MetresX(1), 4, 0.07);
    EXPECT_NEAR(MetresX(0), 8, 0.07);  // the copy, untouched

    // Moved: the same object, heading kept, at the new place.
    at = Cursor(4, 6);
    Apply(MoveLayoutItem(editor, *world, &at));
    ASSERT_EQ(LayoutObjectCount(*world), 2);
    EXPECT_NEAR(MetresY(1), 6, 0.07);
    EXPECT_NEAR(Object(1).heading, Pi / 2, 2 * Pi / 256);

    // Deleted, and the selection with it.
    Apply(request = DeleteLayoutItem(editor, *world));
    EXPECT_EQ(request.editCount, 1);
    ASSERT_EQ(LayoutObjectCount(*world), 1);
    EXPECT_NEAR(MetresX(0), 8, 0.07);
    EXPECT_EQ(editor.selectedItem, -1);
    EXPECT_STREQ(DeleteLayoutItem(editor, *world).notice, "No object is selected to delete");
    request = MoveLayoutItem(editor, *world, &at);
    EXPECT_EQ(request.editCount, 0);
    EXPECT_STREQ(request.notice, "No object is selected to move");
}

TEST_F(LayoutEditTest, PlacesWithoutGroundSendNothing)
{
    editor.tab = LayoutTabCones;
    editor.selectedKind = cone;
    const FixedVector off = {FixedFromMetres(2000), FixedFromMetres(2000), ground.z};
    struct Case {
        const char* name;
        const FixedVector* cursor;
        const char* first;  // the light-red pair's first text; null: none
        int keepsSelection;
    };
    FixedVector at = Cursor(3, 0);
    Apply(PlaceLayoutItem(editor, *world, &at));
    ASSERT_EQ(LayoutObjectCount(*world), 1);
    const Case cases[] = {
        {"off the site", &off, "Can't add :", 1},
        {"no ground under the pointer", nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        editor.selectedItem = 0;
        const LayoutEditRequest request = PlaceLayoutItem(editor, *world, c.cursor);
        EXPECT_EQ(request.editCount, 0) << c.name;
        EXPECT_EQ(request.pair[0] ? std::string(request.pair[0]) : "", c.first ? c.first : "") << c.name;
        EXPECT_EQ(editor.selectedItem, c.keepsSelection ? 0 : -1) << c.name;
    }
    editor.selectedItem = 0;
    const LayoutEditRequest move = MoveLayoutItem(editor, *world, &off);
    EXPECT_EQ(move.editCount, 0);
    EXPECT_STREQ(move.pair[0], "Can't move :");
    EXPECT_STREQ(move.pair[1], "invalid position");
    EXPECT_EQ(LayoutObjectCount(*world), 1);
}

TEST_F(LayoutEditTest, RouteMarkersMakeTheCourse)
{
    editor.checkpointWidth = 10;
    struct Step {
        int routeIndex;
        double dy;
    } steps[] = {{RouteIndexStart, 0}, {RouteIndexFinish + 1, 30}, {RouteIndexFinish, 60}};
    for (const Step& s : steps) {
        editor.selectedKind = cone;
        const FixedVector at = Cursor(0, s.dy);
        const LayoutEditRequest request = PlaceRouteMarker(editor, *world, s.routeIndex, &at);
        ASSERT_EQ(request.editCount, 1) << s.routeIndex;
        EXPECT_EQ(request.laps, 1);
        EXPECT_EQ(editor.selectedKind, -1);
        Apply(request);
        EXPECT_EQ(GetRouteMarkerIndex(Object(editor.selectedItem)), s.routeIndex);
    }
    // The start, checkpoint 1 and the finish: a usable course of one
    // checkpoint, gates 5 m half-wide.
    EXPECT_EQ(LayoutState.route.startPresent, 1);
    EXPECT_EQ(LayoutState.route.count, 2);
    EXPECT_EQ(LayoutState.route.gates[0].halfWidth.raw, 5 * 65536);

    const FixedVector at = Cursor(0, 90);
    LayoutEditRequest again = PlaceRouteMarker(editor, *world, RouteIndexFinish, &at);
    EXPECT_EQ(again.editCount, 0);
    EXPECT_STREQ(again.notice, "A finish line has already been created");
    // No ground under the pointer: nothing placed, the laps all the same.
    again = PlaceRouteMarker(editor, *world, RouteIndexFinish + 2, nullptr);
    EXPECT_EQ(again.editCount, 0);
    EXPECT_EQ(again.laps, 1);
    // The circle tab places no marker.
    editor.tab = LayoutTabCircles;
    EXPECT_EQ(PlaceRouteMarker(editor, *world, RouteIndexFinish + 2, &at).editCount, 0);

    // A selected gate gives its width; moving it keeps it a gate.
    editor.tab = LayoutTabCones;
    editor.checkpointWidth = 4;
    editor.selectedItem = -1;
    SelectLayoutObject(editor, *world, 1);
    EXPECT_FLOAT_EQ(editor.checkpointWidth, 10);
    const FixedVector moved = Cursor(0, 40);
    Apply(MoveLayoutItem(editor, *world, &moved));
    EXPECT_EQ(GetRouteMarkerIndex(Object(editor.selectedItem)), RouteIndexFinish + 1);
    EXPECT_EQ(LayoutState.route.count, 2);
}

TEST_F(LayoutEditTest, RouteCheckersAreNumberedAndCirclesLimited)
{
    ChooseLayoutTab(editor, LayoutTabCircles);
    editor.selectedKind = CircleKindChecker;
    for (int i = 0; i < 4; i++) {
        const FixedVector at = Cursor(20.0 * i, 0);
        const LayoutEditRequest request = PlaceLayoutItem(editor, *world, &at);
        ASSERT_EQ(request.editCount, 1);
        EXPECT_EQ(request.edits[0].record.heading, i);
        Apply(request);
    }
    ASSERT_EQ(LayoutState.circleCount, 4);
    EXPECT_EQ(editor.selectedItem, 3);
    editor.selectedItem = -1;
    SelectCircle(editor, 3);
    EXPECT_EQ(editor.selectedKind, CircleKindChecker);
    EXPECT_STREQ(SetRouteIndex(editor, "5").notice, "Index must be between 0 and 3");
    EXPECT_EQ(SetRouteIndex(editor, "3").editCount, 0);  // unchanged
    Apply(SetRouteIndex(editor, "1"));
    EXPECT_EQ(editor.selectedItem, 3);
    std::vector<int> indexes;
    for (int i = 0; i < LayoutState.circleCount; i++)
        indexes.push_back(LayoutState.circles[size_t(i)].record.heading);
    EXPECT_EQ(indexes, (std::vector<int>{0, 2, 3, 1}));

    // A circle moved where no ground is picked stays where it is, and the
    // move is refused as an object's is.
    const LayoutEditRequest nowhere = MoveLayoutItem(editor, *world, nullptr);
    EXPECT_EQ(nowhere.editCount, 0);
    ASSERT_NE(nowhere.pair[0], nullptr);
    EXPECT_STREQ(nowhere.pair[0], "Can't move :");
    EXPECT_STREQ(nowhere.pair[1], "invalid position");
    EXPECT_EQ(LayoutState.circleCount, 4);
    EXPECT_EQ(editor.selectedItem, 3);

    editor.selectedKind = CircleKindRestricted;
    for (int i = LayoutState.circleCount; i < MaxLayoutCircles; i++) {
        const FixedVector at = Cursor(8.0 * (i % 12), 40 + 8.0 * (i / 12));
        Apply(PlaceLayoutItem(editor, *world, &at));
    }
    ASSERT_EQ(LayoutState.circleCount, MaxLayoutCircles);
    const FixedVector at = Cursor(-50, -50);
    const LayoutEditRequest full = PlaceLayoutItem(editor, *world, &at);
    EXPECT_EQ(full.editCount, 0);
    EXPECT_STREQ(full.notice, "Can't add more circles");
}

// Drawing hooks that count what goes into the world batch.
int PreviewVertices = 0, PreviewTriangles = 0;
void OpenPreviewBatch(const Material*) {}
int TakePreviewVertex(float, float, float, float, float, uint32_t) { return PreviewVertices++; }
void TakePreviewTriangle(int, int, int) { ++PreviewTriangles; }
void ClosePreviewBatch() {}

// The preview under the pointer draws the object a record would place,
// standing where it would stand, and only such an object; the world keeps
// its objects as they were.
TEST_F(LayoutEditTest, ThePreviewDrawsWhatWouldBePlacedAndLeavesTheWorldAlone)
{
    const WorldDrawHooks saved = GetWorldDrawHooks();
    WorldDrawHooks hooks = saved;
    hooks.beginWorldBatch = OpenPreviewBatch;
    hooks.addWorldVertex = TakePreviewVertex;
    hooks.addBatchTriangle = TakePreviewTriangle;
    hooks.endWorldBatch = ClosePreviewBatch;
    SetWorldDrawHooks(hooks);
    editor.selectedKind = cone;
    LayoutObjectRecord unplaceable = MakeCursorRecord(editor, CursorPlainObject, Cursor(0, 5));
    unplaceable.kind = uint8_t(world->sharedModels.size());
    struct Case {
        const char* name;
        LayoutObjectRecord record;
        int drawn;
    } cases[] = {
        {"the chosen kind on the ground", MakeCursorRecord(editor, CursorPlainObject, Cursor(0, 5)), 1},
        {"a route marker (drawn as a marker)", MakeCursorRecord(editor, CursorStart, Cursor(0, 5)), 0},
        {"a kind beyond the models", unplaceable, 0},
    };
    const size_t objects = world->objects.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewVertices = PreviewTriangles = 0;
        EXPECT_EQ(DrawLayoutObjectPreview(*world, c.record), c.drawn);
        EXPECT_EQ(PreviewVertices > 0 && PreviewTriangles > 0, c.drawn == 1);
        EXPECT_EQ(world->objects.size(), objects);
        EXPECT_EQ(LayoutObjectCount(*world), 0);
    }
    SetWorldDrawHooks(saved);
}

TEST_F(LayoutEditTest, HeadingWrapsAndWidthStops)
{
    struct Case {
        float start, turn, heading;
    } turns[] = {{3.0f, 0.5f, 3.5f - 2 * Pi}, {-3.0f, -0.5f, 2 * Pi - 3.5f}, {0, 10.0f, Pi}, {1.0f, -0.25f, 0.75f}};
    for (const Case& c : turns) {
        editor.placementHeading = c.start;
        TurnPlacementHeading(editor, c.turn);
        EXPECT_NEAR(editor.placementHeading, c.heading, 1e-5) << c.start << " " << c.turn;
    }
    struct Width {
        float start, change, width;
    } widths[] = {{29.5f, 1.0f, 30}, {2.5f, -1.0f, 2}, {6, 5.0f, 7}, {6, -0.5f, 5.5f}};
    for (const Width& w : widths) {
        editor.checkpointWidth = w.start;
        WidenCheckpoint(editor, w.change);
        EXPECT_FLOAT_EQ(editor.checkpointWidth, w.width);
    }
    editor.tab = LayoutTabCircles;
    ChooseLayoutTab(editor, editor.tab + 1);
    EXPECT_EQ(editor.tab, LayoutTabChalk);
    EXPECT_EQ(editor.selectedKind, -1);
}

// The laps row's buttons: one lap more or less within 1 to 190, sent as
// the race length packet; nothing while a guest is connecting.
TEST_F(LayoutEditTest, LapsChangeWithinTheirRangeAndWaitForAJoiningGuest)
{
    struct Case {
        int up, laps, guest, sent;
        const char* notice;
    } cases[] = {
        {1, 5, 0, 6, ""},      {0, 5, 0, 4, ""},      {1, 189, 0, 190, ""}, {1, 190, 0, 0, ""},
        {0, 2, 0, 1, ""},      {0, 1, 0, 0, ""},      {1, 0, 0, 1, ""},
        {1, 5, 1, 0, "Please wait - a guest is connecting"},
    };
    for (const Case& c : cases) {
        const LayoutEditRequest request = ChangeLayoutLaps(c.up, c.laps, c.guest);
        EXPECT_EQ(request.laps, c.sent) << c.up << " " << c.laps << " " << c.guest;
        EXPECT_STREQ(request.notice, c.notice);
        EXPECT_EQ(request.editCount, 0);
    }
}

TEST_F(LayoutEditTest, APickMeetsTheNearestObjectOnTheRay)
{
    editor.tab = LayoutTabCones;
    editor.selectedKind = cone;
    for (double dx : {0.0, 5.0, 10.0}) {
        const FixedVector at = Cursor(dx, 10);
        Apply(PlaceLayoutItem(editor, *world, &at));
    }
    const FixedVector start = Cursor(0, 30);
    Apply(PlaceRouteMarker(editor, *world, RouteIndexStart, &start));
    ASSERT_EQ(LayoutObjectCount(*world), 4);
    // Eyes 3 m above the ground, rays aimed at a point (m from the start,
    // heights above the ground).
    const Fixed base = FixedFromMetres(Object(0).height);
    struct Case {
        const char* name;
        double eye[2], target[3];
        int picked;
    } cases[] = {
        {"from the side along the row", {-10, 10}, {0, 10, 0.3}, 0},
        {"from the far end down the row: the nearest", {20, 10}, {0, 10, -1.5}, 2},
        {"from behind between the cones", {2.5, 0}, {2.5, 10, 0.3}, -1},
        {"from behind onto the middle cone", {5, 0}, {5, 10, 0.3}, 1},
        {"down onto the start position", {0, 25}, {0.3, 30, 0}, 3},
        {"over everything", {0, 0}, {0, 50, 10}, -1},
    };
    for (const Case& c : cases) {
        const FixedVector eye = {ground.x + FixedFromMetres(c.eye[0]), ground.y + FixedFromMetres(c.eye[1]),
                                 base + FixedFromMetres(3)};
        Vec3 ray = {float(c.target[0] - c.eye[0]), float(c.target[1] - c.eye[1]), float(c.target[2] - 3)};
        const float length = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
        ray = {ray.x / length, ray.y / length, ray.z / length};
        EXPECT_EQ(PickLayoutObject(*world, eye, ray), c.picked) << c.name;
    }
}

// A straight road of nodes 10 m apart up +y, its edges 4 m to either side.
Path StraightRoad(int nodes)
{
    Path path;
    for (int i = 0; i < nodes; i++) {
        PathNode node;
        node.centre = {Fixed(0), FixedFromMetres(10.0 * i), Fixed(0)};
        node.direction = {0, 1, 0};
        node.leftEdge = -4;
        node.rightEdge = 4;
        path.nodes.push_back(node);
    }
    return path;
}

// The editor camera on a straight path of five nodes 10 m apart up +y,
// each 1 m higher than the last, its limits 5 m to either side (right is
// +x): where the follower ends, where the camera is put and the path's
// height under it.
TEST(LayoutCameraPathTest, TheCameraIsKeptOnTheCourse)
{
    struct Case {
        const char* what;
        int loop, from;
        double x, y;
        int node;
        double toX, toY, height;
    } cases[] = {
        {"inside a span: one step on, the height between", 0, 0, 2, 15, 1, 2, 15, 1.5},
        {"behind the first node of an open path", 0, 0, 1, -10, 0, 1, 2, 0.2},
        {"past the last node of an open path", 0, 3, -1, 100, 3, -1, 38, 3.8},
        {"the last node of an open path begins no span", 0, 4, 0, 35, 3, 0, 35, 3.5},
        {"0.5 m inside the right limit: back to 1 m inside", 0, 1, 4.5, 15, 1, 4, 15, 1.5},
        {"outside the left limit", 0, 2, -9, 25, 2, -4, 25, 2.5},
        {"behind the first node of a loop: to the last", 1, 0, 0, -1, 4, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Path path;
        path.flags = c.loop ? PathClosedLoop : 0;
        for (int i = 0; i < 5; i++) {
            PathNode node;
            node.centre = {FixedFromMetres(0), FixedFromMetres(10.0 * i), FixedFromMetres(i)};
            node.direction = {0, 1, 0};
            node.leftLimit = -5;
            node.rightLimit = 5;
            path.nodes.push_back(node);
        }
        path.nodeCount = 5;
        auto follower = std::make_unique<PathFollower>();
        follower->path = &path;
        follower->position = c.from;
        FixedVector point{FixedFromMetres(c.x), FixedFromMetres(c.y), FixedFromMetres(50)};
        float height = -1;
        int band = -1;
        ASSERT_EQ(TrackCameraOnPath(*follower, point, height, 0, band), 1);
        EXPECT_EQ(follower->position, c.node);
        EXPECT_NEAR(FixedToMetres(point.x), c.toX, 1e-3);
        EXPECT_NEAR(FixedToMetres(point.y), c.toY, 1e-3);
        EXPECT_NEAR(height, c.height, 1e-3);
        EXPECT_EQ(band, -1) << "no band asked for";
    }
}

// With the band asked for, the camera is never moved: it is told which
// eighth between the limits it is in, and the light states change by each
// node the follower passes (reached going on, left going back). Without a
// path nothing happens.
TEST(LayoutCameraPathTest, TheBandAndTheLightStatesFollowTheCamera)
{
    Path path;
    for (int i = 0; i < 4; i++) {
        PathNode node;
        node.centre = {Fixed(0), FixedFromMetres(10.0 * i), Fixed(0)};
        node.direction = {0, 1, 0};
        node.leftLimit = -6;
        node.rightLimit = 10;
        node.states[0].entries.push_back({int16_t(100 + i), 0x0F, 0});
        path.nodes.push_back(node);
    }
    path.nodeCount = 4;
    auto follower = std::make_unique<PathFollower>();
    follower->path = &path;
    follower->position = 0;
    struct Case {
        double x, y;
        int node, band;
    } cases[] = {{-6, 5, 0, 0}, {-4.1, 5, 0, 0}, {-4, 5, 0, 1}, {9.9, 5, 0, 7}, {30, 5, 0, 7}, {0, 15, 1, 3}, {0, 5, 0, 3}};
    float height = 0;
    for (const Case& c : cases) {
        FixedVector point{FixedFromMetres(c.x), FixedFromMetres(c.y), Fixed(0)};
        const FixedVector before = point;
        int band = -1;
        ASSERT_EQ(TrackCameraOnPath(*follower, point, height, 1, band), 1);
        EXPECT_EQ(follower->position, c.node) << c.x << " " << c.y;
        EXPECT_EQ(band, c.band) << c.x << " " << c.y;
        EXPECT_EQ(point, before);
    }
    // Node 1 reached, then left again: its change applied twice.
    EXPECT_EQ(follower->lightStates[0][101], 0);
    follower->position = 1;
    FixedVector point{Fixed(0), FixedFromMetres(25), Fixed(0)};
    int band = 0;
    TrackCameraOnPath(*follower, point, height, 1, band);
    EXPECT_EQ(follower->lightStates[0][102], 0x0F);
    EXPECT_EQ(follower->lightStates[0][101], 0);

    PathFollower* lost = follower.get();
    lost->path = nullptr;
    EXPECT_EQ(TrackCameraOnPath(*lost, point, height, 1, band), 0);
}

// The editor's follower starts on the span the camera is over; a camera
// off the road (the open area beside it) keeps its place and the follower
// starts at the node nearest to it; without a path there is nothing to
// follow.
TEST(LayoutCameraPathTest, TheFollowerStartsWhereTheCameraIs)
{
    Path path = StraightRoad(5);
    path.nodeCount = 5;
    PathWorld world;
    world.loaded = 1;
    world.currentPath = &path;
    struct Case {
        const char* what;
        double x, y;
        int started, node;
    } cases[] = {
        {"on the road", 1, 15, 1, 1},
        {"far beside the road", 60, 32, 1, 3},
        {"beside the road past its last node", -30, 80, 1, 4},
    };
    auto follower = std::make_unique<PathFollower>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FixedVector point{FixedFromMetres(c.x), FixedFromMetres(c.y), Fixed(0)};
        ASSERT_EQ(StartEditorFollower(*follower, point, world), c.started);
        EXPECT_EQ(follower->position, c.node);
        EXPECT_EQ(follower->failed, 0);
        EXPECT_EQ(follower->path, &path);
    }
    path.nodes.resize(1);
    path.nodeCount = 1;
    EXPECT_EQ(StartEditorFollower(*follower, FixedVector{}, world), 0);
    world.loaded = 0;
    EXPECT_EQ(StartEditorFollower(*follower, FixedVector{}, world), 0);
}

// The view's follower on a straight path of four nodes up +y, objects 0
// to 19 the configuration's and 20 to 24 the layout's: its tables are
// those a follower that came along the path to the camera's span has,
// except that in the first two every object from the object count on
// shows, even one the path's lists name; off the road it takes the
// nearest node's; without a path it fails.
TEST(LayoutCameraPathTest, TheViewFollowerCarriesTheTablesOfItsSpan)
{
    Path path = StraightRoad(4);
    path.nodes[1].states[1].entries.push_back({10, 0x01, 0});
    path.nodes[3].states[1].entries.push_back({10, 0x04, 0});
    for (KeyedByteList& list : path.baseLists) {
        list.entries.push_back({10, 0x03, 0});
        list.entries.push_back({30, 0x01, 0});
    }
    path.nodeCount = 4;
    PathWorld world;
    world.loaded = 1;
    world.currentPath = &path;
    world.firstLayoutObject = 20;
    constexpr int Objects = 25;
    struct Case {
        const char* what;
        double x, y;
        int node, object10;
    } cases[] = {
        {"on the first span", 0, 5, 0, 0x03},
        {"on the third span, node 1's change applied", 1, 25, 2, 0x02},
        {"far beside the road: the nearest node's", 60, 12, 1, 0x02},
    };
    auto view = std::make_unique<PathFollower>();
    auto reference = std::make_unique<PathFollower>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FixedVector point{FixedFromMetres(c.x), FixedFromMetres(c.y), Fixed(0)};
        ASSERT_EQ(StartEditorViewFollower(*view, point, Objects, world), 1);
        EXPECT_EQ(view->position, c.node);
        EXPECT_EQ(view->failed, 0);
        EXPECT_EQ(view->lightStates[1][10], c.object10);
        EXPECT_EQ(view->lightStates[0][10], 0x03);
        EXPECT_EQ(view->lightStates[1][5], 0) << "an object the path does not list";
        EXPECT_EQ(view->lightStates[1][22], 0xFF) << "a layout object";
        EXPECT_EQ(view->lightStates[0][30], 0xFF);
        EXPECT_EQ(view->lightStates[1][30], 0xFF);
        EXPECT_EQ(view->lightStates[2][30], 0x01) << "the third table as the path gives it";
        EXPECT_EQ(EditorViewLightTable(*view, 1), view->lightStates[1]);
        // On the road the tables are a full search's, but for the objects
        // from the object count on.
        if (c.x == 0 || c.x == 1) {
            ASSERT_EQ(FindFollowerPosition(*reference, point, 1, world), c.node);
            reference->lightStates[0][30] = reference->lightStates[1][30] = 0xFF;
            EXPECT_EQ(std::memcmp(view->lightStates, reference->lightStates, sizeof view->lightStates), 0);
        }
    }
    EXPECT_EQ(EditorViewLightTable(*view, -1), nullptr);
    path.baseLists[0].entries.clear();
    EXPECT_EQ(EditorViewLightTable(*view, 0), nullptr) << "the path lists nothing for the table";
    world.currentPath = nullptr;
    EXPECT_EQ(StartEditorViewFollower(*view, FixedVector{}, Objects, world), 0);
    EXPECT_EQ(view->failed, 1);
    EXPECT_EQ(EditorViewLightTable(*view, 1), nullptr);
}

// The table the view takes at the camera's height: exactly 1.2 m is the
// second table's, 2.61 m and above none; none without ground or follower.
TEST(LayoutCameraPathTest, TheLightTableFollowsTheHeight)
{
    struct Case {
        int hit, failed;
        float height;
        int table;
    } cases[] = {{1, 0, 0.4f, 0}, {1, 0, 1.19f, 0}, {1, 0, 1.2f, 1}, {1, 0, 2.6f, 1}, {1, 0, 2.61f, -1},
                 {1, 0, 30.0f, -1}, {0, 0, 1.0f, -1}, {1, 1, 1.0f, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseEditorLightTable(c.hit, c.failed, c.height), c.table) << c.hit << c.failed << " " << c.height;
}

} // namespace
