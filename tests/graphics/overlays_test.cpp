// The overlays on the null device: name tags by their distance rule and
// texts, the small map's markers where the cars' places put them and
// coloured by their laps and places, the outline's refusals, and the
// mirror frame's place as the view looks down.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics_fixture.h"
#include "support/gfx_vertices.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

class OverlayTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        CreateDevice();
        EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 2.0f; });
        // The eye 2 m up, looking along +y.
        InitCamera(DefaultCamera, MakeFixedVector(0, 0, 2 * 65536), MakeFixedVector(0, -65536, 0), 65536, 65536,
                   MakeFixedVector(0, 0, 65536));
        BuildViewMatrix();
        GraphicsTextHooks text = GetGraphicsTextHooks();
        text.textWidth = [](const char* t, float size, int) { return float(std::strlen(t)) * size * 0.5f; };
        SetGraphicsTextHooks(text);
    }
};

// A subject whose tag point (roof + 1.5 m) lies at eye height straight
// ahead at the distance.
NameTagSubject SubjectAhead(float distance)
{
    NameTagSubject subject;
    subject.position = {Fixed(0), FixedFromMetres(distance), FixedFromMetres(2.0 - 1.5 - 1.2)};
    subject.roofHeight = 1.2f;
    subject.name = "Ann";
    return subject;
}

TEST_F(OverlayTest, NameTagsShowWithinTheirRangeAndFadeOverItsLastFifth)
{
    struct Case {
        float distance;
        int mirror;
        int shown;
        int alpha;
    };
    const Case cases[] = {
        {10, 0, 1, 255},  {48, 0, 1, 255},  // fully opaque up to 0.8 of 60 m
        {54.5f, 0, 1, 117},                 // 6.5 m into the 12 m of the fade
        {59.9f, 0, 1, 2}, {60, 0, 0, 0},    // nothing at the range
        {0.1f, 0, 0, 0},                    // nearer than a quarter metre
        {-5, 0, 0, 0},                      // behind the eye
        {9.6f, 1, 1, 255}, {11, 1, 1, 106},  // in the mirror only within 12 m
        {12, 1, 0, 0},    {30, 1, 0, 0},
    };
    for (const Case& c : cases) {
        NameTag tag;
        EXPECT_EQ(MakeNameTag(tag, SubjectAhead(c.distance), c.mirror), c.shown) << c.distance;
        EXPECT_EQ(tag.text[0] != 0, c.shown != 0) << c.distance;
        if (c.shown) {
            EXPECT_EQ(int(tag.colour >> 24), c.alpha) << c.distance;
            EXPECT_EQ(tag.colour & 0xFFFFFFu, NameTagRgb);
            EXPECT_NEAR(tag.z, c.distance, 0.001f);
        }
    }
}

TEST_F(OverlayTest, ANameTagStartsHalfItsWidthLeftOrInTheMirrorRightAndZoomShortensTheDistance)
{
    NameTag tag;
    ASSERT_EQ(MakeNameTag(tag, SubjectAhead(20), 0), 1);
    const float halfWidth = 3 * 0.3f * 0.5f / 2;  // "Ann" at size 0.3
    EXPECT_NEAR(tag.x, -halfWidth, 1e-4f);
    EXPECT_NEAR(tag.y, 0, 1e-4f);
    ASSERT_EQ(MakeNameTag(tag, SubjectAhead(8), 1), 1);
    EXPECT_NEAR(tag.x, halfWidth, 1e-4f);
    EXPECT_EQ(tag.mirrored, 1);
    // Zoomed in to half the width, a car 90 m away counts as 45 m.
    DefaultCamera.halfWidthFactor = 0.5f;
    ASSERT_EQ(MakeNameTag(tag, SubjectAhead(90), 0), 1);
    EXPECT_EQ(tag.colour >> 24, 255u);
    EXPECT_EQ(MakeNameTag(tag, SubjectAhead(121), 0), 0);
}

TEST_F(OverlayTest, ANameTagsTextShowsTheLagOrTheStatusTag)
{
    struct Case {
        int lagging;
        int showLag;
        const char* status;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "FINISHED", "LAG (1.25)"},
        {0, 1, "FINISHED", "Ann^8 (FINISHED)"},
        {0, 1, "", "Ann^8 (1.25)"},
        {0, 0, "", "Ann"},
    };
    for (const Case& c : cases) {
        NameTagSubject subject = SubjectAhead(20);
        subject.lagging = c.lagging;
        subject.showLag = c.showLag;
        subject.lag = 1.25f;
        subject.tag = c.status;
        NameTag tag;
        MakeNameTag(tag, subject, 0);
        EXPECT_STREQ(tag.text, c.text);
    }
    // A tag wholly outside the view, off to the side, shows nothing.
    NameTagSubject aside = SubjectAhead(20);
    aside.position.x = FixedFromMetres(200);
    NameTag tag;
    EXPECT_EQ(MakeNameTag(tag, aside, 0), 0);
    EXPECT_EQ(tag.text[0], 0);
}

TEST(MapMarkerColourTest, PlacesAndLapsGiveTheSevenColours)
{
    const MapCarPlace viewed{50, 3, 0, 0};
    struct Case {
        MapCarPlace car;
        int placedBefore;
        int colour;
    };
    const Case cases[] = {
        {{70, 3, 0, 0}, 1, MarkerCarAhead},
        {{70, 3, 0, 1}, 1, MarkerAiAhead},
        {{30, 3, 0, 0}, 0, MarkerCarBehind},
        {{30, 3, 0, 1}, 0, MarkerAiBehind},
        {{60, 4, 0, 0}, 1, MarkerLapAhead},   // a lap up and further round
        {{40, 4, 0, 0}, 1, MarkerCarAhead},   // a lap up but not yet round to the viewed car
        {{10, 5, 0, 0}, 1, MarkerLapAhead},   // more than a lap up wherever it is
        {{40, 2, 0, 0}, 0, MarkerLapBehind},
        {{60, 2, 0, 0}, 0, MarkerCarBehind},
        {{90, 1, 0, 1}, 0, MarkerLapBehind},  // more than a lap down
        {{40, 3, 1, 0}, 0, MarkerCarAhead},   // finished counts as ahead
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapMarkerColourIndex(c.car, viewed, c.placedBefore), c.colour)
            << c.car.position << " " << c.car.laps << " " << c.placedBefore;
    EXPECT_EQ(MapMarkerColourWithoutOrder({10, 0, 0, 0}), MarkerCarBehind);
    EXPECT_EQ(MapMarkerColourWithoutOrder({10, 1, 0, 1}), MarkerAiAhead);
    // A car in lap state 2 counts a lap less in the lap's second half
    // (past (100 + 25) / 2 with the first checkpoint at 25).
    EXPECT_EQ(MakeMapCarPlace(70, 4, 2, 0, 0, 100, 0, 25).laps, 3);
    EXPECT_EQ(MakeMapCarPlace(60, 4, 2, 0, 0, 100, 0, 25).laps, 4);
    EXPECT_EQ(MakeMapCarPlace(70, 4, 0, 0, 0, 100, 0, 25).laps, 4);
    EXPECT_EQ(MakeMapCarPlace(5, 1, 0, 0, 0, 100, 90, 25).position, 15);
}

struct DrawnMarker {
    float x, y;
    uint32_t colour;
    float angle;
};
std::vector<DrawnMarker> DrawnMarkers;

class TrackMapTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        DrawnMarkers.clear();
        GraphicsTextHooks text = GetGraphicsTextHooks();
        text.drawRotatedGlyph = [](int slot, float x, float y, float, uint32_t colour, float angle, int) {
            EXPECT_EQ(slot, 415);
            DrawnMarkers.push_back({x, y, colour, angle});
        };
        text.mapMarkerColour = [](int index) { return 0xFF000000u | uint32_t(index); };
        SetGraphicsTextHooks(text);
        // A closed racing circle of 100 nodes, 200 m round the point
        // (300, -100), driven anticlockwise; the finish at node 0, the
        // first checkpoint at 25.
        path.flags = PathClosedLoop | PathRacing;
        for (int i = 0; i < NodeCount; ++i) {
            const double a = 2 * 3.141592653589793 * i / NodeCount;
            PathNode node;
            node.centre = {FixedFromMetres(300 + 200 * std::cos(a)), FixedFromMetres(-100 + 200 * std::sin(a)), Fixed(0)};
            node.direction = {float(-std::sin(a)), float(std::cos(a)), 0};
            node.leftEdge = -6;
            node.rightEdge = 6;
            path.nodes.push_back(node);
        }
        path.nodeCount = NodeCount;
        path.centre = {FixedFromMetres(300), FixedFromMetres(-100), Fixed(0)};
        path.radius = FixedFromMetres(400).raw;
        path.timingNodes[0] = 0;
        path.timingNodes[1] = 25;
    }

    // A car at the node, laps done, heading along the path.
    CarObject* CarAt(int node, int laps)
    {
        cars.push_back(std::make_unique<CarObject>());
        followers.push_back(std::make_unique<PathFollower>());
        CarObject& car = *cars.back();
        car.position = path.nodes[size_t(node)].centre;
        const Vec3 d = path.nodes[size_t(node)].direction;
        // Forward is the second column: x right, y forward, z up.
        car.rotation = FloatMatrix{{d.y, d.x, 0, -d.x, d.y, 0, 0, 0, 1}};
        car.race.lapCount = laps;
        followers.back()->position = node;
        car.follower = followers.back().get();
        return &car;
    }

    static constexpr int NodeCount = 100;
    Path path;
    std::vector<std::unique_ptr<CarObject>> cars;
    std::vector<std::unique_ptr<PathFollower>> followers;
};

TEST_F(TrackMapTest, EveryCarsMarkerIsWhereItsPlaceOnThePathPutsItViewedCarLast)
{
    CarObject* leader = CarAt(70, 3);
    CarObject* viewed = CarAt(50, 3);
    CarObject* behind = CarAt(30, 3);
    CarObject* lapped = CarAt(10, 2);
    CarObject* ai = CarAt(20, 3);
    const MapCar order[] = {{leader, 0}, {viewed, 0}, {behind, 0}, {lapped, 0}, {ai, 1}};
    SetDisplayPass(DisplayPassRecord{});  // aspect 1
    const float left = -1, top = -0.8f, size = 0.25f;
    DrawTrackMapWithCars(MakeTrackMap(path), Vec3{0, 1, 0}, left, top, size, 0xFF808080u, 2, order, 5, viewed, 1);
    // Drawn from the last place to the first, the viewed car last.
    const CarObject* drawnOrder[] = {ai, lapped, behind, leader, viewed};
    const int colours[] = {MarkerAiBehind, MarkerLapBehind, MarkerCarBehind, MarkerCarAhead, MarkerViewedCar};
    ASSERT_EQ(DrawnMarkers.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // North up: 400 m from the centre reach the map's half size.
        const double px = FixedToMetres(drawnOrder[i]->position.x) - 300;
        const double py = FixedToMetres(drawnOrder[i]->position.y) + 100;
        EXPECT_NEAR(DrawnMarkers[i].x, left + size + size * px / 400, 1e-4) << i;
        EXPECT_NEAR(DrawnMarkers[i].y, top + size - size * py / 400, 1e-4) << i;
        EXPECT_EQ(DrawnMarkers[i].colour & 0xFF, uint32_t(colours[i])) << i;
        // The arrow turns with the car: along the circle's tangent.
        const int node = drawnOrder[i]->follower->position;
        const Vec3 d = path.nodes[size_t(node)].direction;
        EXPECT_NEAR(DrawnMarkers[i].angle, std::atan2(-d.x, d.y), 1e-4) << i;
    }
}

TEST_F(TrackMapTest, AMapDrawsNothingWithoutAClosedRacingPathNodesOrADirection)
{
    CarObject* viewed = CarAt(50, 3);
    const MapCar order[] = {{viewed, 0}};
    struct Case {
        int32_t flags;
        int nodes;
        Vec3 direction;
        int drawn;
    };
    const Case cases[] = {
        {PathClosedLoop | PathRacing, NodeCount, {0, 1, 0}, 1},
        {PathRacing, NodeCount, {0, 1, 0}, 0},
        {PathClosedLoop, NodeCount, {0, 1, 0}, 0},
        {PathClosedLoop | PathRacing, 0, {0, 1, 0}, 0},
        {PathClosedLoop | PathRacing, NodeCount, {0, 0, 1}, 0},  // straight up has no horizontal part
    };
    for (const Case& c : cases) {
        path.flags = c.flags;
        path.nodeCount = c.nodes;
        DrawnMarkers.clear();
        platform::NullGfxClearCalls();
        BeginDeviceScene();
        DrawTrackMapWithCars(MakeTrackMap(path), c.direction, -1, -1, 0.2f, 0xFF808080u, 1, order, 1, viewed, 0);
        EndDeviceScene();
        EXPECT_EQ(int(DrawnMarkers.size()), c.drawn) << c.flags << " " << c.nodes;
        EXPECT_EQ(Count(platform::GfxCallKind::DrawIndexedPrimitive) > 0, c.drawn == 1) << c.flags << " " << c.nodes;
    }
}

TEST_F(TrackMapTest, TheOutlineMarksTheFinishAndCheckpointNodesWhenEveryNodeIsDrawn)
{
    EXPECT_EQ(MarkerColourForNode(0xFF808080u, path, 0), 0xFFFFFF80u);
    EXPECT_EQ(MarkerColourForNode(0xFF808080u, path, 25), 0xFFE0E0E0u);
    EXPECT_EQ(MarkerColourForNode(0xFF808080u, path, 26), 0xFF808080u);
    platform::NullGfxClearCalls();
    BeginDeviceScene();
    DrawTrackMapWithCars(MakeTrackMap(path), Vec3{0, 1, 0}, -1, -1, 0.2f, 0xFF808080u, 1, nullptr, 0, nullptr, -1);
    EndDeviceScene();
    const std::vector<const platform::GfxCall*> draws = Calls(platform::GfxCallKind::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    // Two points a node, a quad between neighbours and one closing the loop.
    EXPECT_EQ(draws[0]->args[4], uint32_t(2 * NodeCount));
    const auto* v = reinterpret_cast<const ScreenVertex*>(draws[0]->vertexBytes.data());
    int finish = 0, checkpoint = 0;
    for (size_t i = 0; i < draws[0]->vertexBytes.size() / sizeof(ScreenVertex); ++i) {
        finish += v[i].colour == 0xFFFFFF80u;
        checkpoint += v[i].colour == 0xFFE0E0E0u;
    }
    EXPECT_EQ(finish, 2);
    EXPECT_EQ(checkpoint, 2);
}

TEST_F(TrackMapTest, TheSkidMarksDrawnAreThoseOfTheNodesAroundTheViewedCarThatCanBeSeen)
{
    // The eye looks along +y: at node 0 of the circle the path runs along
    // +y (ahead), at node 50 along -y (behind), at node 25 across it.
    struct Case {
        int node;
        int inCar, mirror;
        int first, end;
    };
    const Case cases[] = {
        {0, 0, 0, 64, 37},   // from outside: 36 nodes either side, wrapping
        {0, 1, 0, 0, 37},    // in the car looking along the path: ahead only
        {50, 1, 0, 14, 51},  // looking back along it: behind only
        {25, 1, 0, 89, 62},  // across it: both sides
        {0, 0, 1, 0, 19},    // the mirror: 18 nodes, ahead of its eye
    };
    for (const Case& c : cases) {
        CarObject* viewed = CarAt(c.node, 0);
        int first = -1, end = -1;
        FindTrackMarkWindow(&path, viewed, c.inCar, c.mirror, first, end);
        EXPECT_EQ(first, c.first) << c.node << " " << c.inCar << c.mirror;
        EXPECT_EQ(end, c.end) << c.node << " " << c.inCar << c.mirror;
    }
    // Without a place on a path every mark is drawn.
    CarObject* lost = CarAt(0, 0);
    lost->follower->position = -1;
    int first = -1, end = -1;
    FindTrackMarkWindow(&path, lost, 1, 0, first, end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 0);
    FindTrackMarkWindow(nullptr, CarAt(10, 0), 1, 0, first, end);
    EXPECT_EQ(first + end, 0);
}

TEST_F(TrackMapTest, TheWorldIsSeenThroughTheViewedCarsLightStatesOnlyFromItsPlace)
{
    // The path lists objects for the first two tables only; the road lies
    // 10 m up at the car's node.
    for (PathNode& node : path.nodes)
        node.centre.z = FixedFromMetres(10);
    path.baseLists[0].entries.push_back({3, 0x01});
    path.baseLists[1].entries.push_back({3, 0x02});
    CarObject* viewed = CarAt(40, 0);
    viewed->step.lane = 5;
    struct Case {
        const char* what;
        float eyeAboveRoad;
        int cameraOffCar, failed;
        int table;  // -1 none
    };
    const Case cases[] = {
        {"the driver's eye", 1.1f, 0, 0, 0},
        {"just behind the car", 2.0f, 0, 0, 1},
        {"above the tables' reach", 3.0f, 0, 0, -1},
        {"a track camera or the heli view", 1.1f, 1, 0, -1},
        {"a follower that lost the path", 1.1f, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        viewed->follower->failed = c.failed;
        const ViewLightStates seen =
            FindViewLightStates(&path, viewed, c.cameraOffCar, FixedFromMetres(10 + c.eyeAboveRoad));
        if (c.table < 0) {
            EXPECT_EQ(seen.table, nullptr);
            continue;
        }
        EXPECT_EQ(seen.table, viewed->follower->lightStates[c.table]);
        EXPECT_EQ(seen.bit, 1 << 5) << "the bit of the car's lane";
    }
    viewed->follower->failed = 0;
    // A table the path lists nothing for shows every object.
    path.baseLists[1].entries.clear();
    EXPECT_EQ(FindViewLightStates(&path, viewed, 0, FixedFromMetres(12)).table, nullptr);
    // No place on the path, no car: every object.
    viewed->follower->position = -1;
    EXPECT_EQ(FindViewLightStates(&path, viewed, 0, FixedFromMetres(11)).table, nullptr);
    EXPECT_EQ(FindViewLightStates(&path, nullptr, 0, FixedFromMetres(11)).table, nullptr);
}

TEST_F(OverlayTest, TheMirrorRisesAsTheViewLooksDownAndSitsHigherWithAViewLayout)
{
    SetDisplayPass(DisplayPassRecord{});
    SetScreenScale(0, 0, 0, 1, 1);
    struct Case {
        float pitch;
        int layout;
        float centreY;
        float halfHeight;
    };
    const Case cases[] = {
        {0, 0, -0.8333f, 0.08333f},
        {0.3f, 0, -0.8333f, 0.08333f},                 // looking up: no lower than level
        {-0.3926991f / 2, 0, -0.8666f, 0.08333f},
        {-1.0f, 0, -0.8999f, 0.08333f},                // at most an eighth of a turn's rise
        {-1.0f, 1, -0.65f, 0.075f},
    };
    for (const Case& c : cases) {
        ViewState.layout = c.layout;
        platform::NullGfxClearCalls();
        BeginDeviceScene();
        DrawMirrorFrame(nullptr, c.pitch);
        EndDeviceScene();
        const std::vector<const platform::GfxCall*> draws = Calls(platform::GfxCallKind::DrawIndexedPrimitive);
        ASSERT_EQ(draws.size(), 2u);  // the picture, then its frame
        const auto* v = reinterpret_cast<const ScreenVertex*>(draws[0]->vertexBytes.data());
        const float toUnitsY = 1.0f / ScreenScale.yScale;
        EXPECT_NEAR(v[0].y * toUnitsY - ScreenScale.yOffset, c.centreY - c.halfHeight, 1e-3f) << c.pitch;
        EXPECT_NEAR(v[2].y * toUnitsY - ScreenScale.yOffset, c.centreY + c.halfHeight, 1e-3f) << c.pitch;
        // A mirror image: the texture's right edge on the left.
        EXPECT_GT(v[0].u, 0.99f);
        EXPECT_LT(v[1].u, 0.01f);
        EXPECT_LT(v[0].v, 0.5f);
        EXPECT_GT(v[2].v, 0.5f);
        // The frame: four bands of whole pixels, here two each.
        const auto* f = reinterpret_cast<const ScreenVertex*>(draws[1]->vertexBytes.data());
        EXPECT_NEAR(v[0].y - f[0].y, 2.0f, 1e-3f);
        EXPECT_NEAR(v[0].x - f[0].x, 2.0f, 1e-3f);
    }
}

} // namespace
