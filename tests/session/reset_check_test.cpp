// The reset check of a car's reset request: other cars of the race block a
// reset by distance, closing speed and flags, a refused reset waits a
// limited time, and a standing car's reset finds the nearest clear place
// across and along the road; the request record's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "session/local.h"

namespace {

// 16.16 of metres, nearest.
int32_t Raw(double metres)
{
    return static_cast<int32_t>(std::nearbyint(metres * 65536));
}

// A closed racing loop of 100 nodes up the y axis, 10 m apart (the loop's
// return is not drawn): road edges ±5 m, limits ±8 m; served to the reset
// check through the path hooks. Each car's follower holds its node.
struct FakeFollower {
    int node = -1;
};
struct TestPath {
    static inline std::vector<RoadPlace> places;  // halfway from each node to the next
    static inline bool flagPath = true;
    static inline int timingNode = -1;  // the node of the one timing point, -1 none
    TestPath()
    {
        places.assign(100, RoadPlace{});
        for (int i = 0; i < 100; i++) {
            places[i].centre = MakeFixedVector(0, Raw(10.0 * i + 5), 0);
            places[i].direction = {0, 1, 0};
            places[i].leftEdge = -5;
            places[i].rightEdge = 5;
            places[i].leftLimit = -8;
            places[i].rightLimit = 8;
        }
        flagPath = true;
        timingNode = -1;
        CarPathHooks hooks;
        hooks.createFollower = [] { return reinterpret_cast<PathFollower*>(new FakeFollower); };
        hooks.freeFollower = [](PathFollower* f) { delete reinterpret_cast<FakeFollower*>(f); };
        hooks.followerNode = [](const PathFollower& f) { return reinterpret_cast<const FakeFollower&>(f).node; };
        hooks.pathNodeCount = [] { return static_cast<int>(places.size()); };
        hooks.isFlagPath = [] { return flagPath ? 1 : 0; };
        hooks.roadPlace = [](int node, RoadPlace& place) {
            place = places[size_t(node)];
            return true;
        };
        hooks.timingPointAtNode = [](int node) { return node == timingNode ? 2 : 0; };
        SetCarPathHooks(hooks);
    }
    ~TestPath() { SetCarPathHooks({}); }
};

// A car of a slot: radius 2 m.
struct SlotCar {
    CarObject car;
    SlotCar() { ConstructCar(car); car.radius = 2; }
    ~SlotCar() { DestroyCar(car); }
    void SetNode(int node) { reinterpret_cast<FakeFollower*>(car.follower)->node = node; }
};

// A request for a node at a lateral position, with the request's flag; its
// own reset point is (0, 25 m), halfway from node 2 to node 3.
CarPosRecord Request(int node, float lateral, int flag)
{
    CarPosRecord r;
    r.bytes[0] = 80;
    r.bytes[2] = static_cast<uint8_t>(flag);
    for (int i = 0; i < 4; i++)
        r.bytes[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(node) >> (8 * i));
    uint32_t bits;
    std::memcpy(&bits, &lateral, 4);
    for (int i = 0; i < 4; i++)
        r.bytes[8 + i] = static_cast<uint8_t>(bits >> (8 * i));
    const int32_t y = Raw(25);
    for (int i = 0; i < 4; i++)
        r.bytes[16 + i] = static_cast<uint8_t>(static_cast<uint32_t>(y) >> (8 * i));
    return r;
}

int32_t IntAt(const CarPosRecord& r, int at)
{
    return static_cast<int32_t>(r.bytes[at] | r.bytes[at + 1] << 8 | r.bytes[at + 2] << 16 |
                                static_cast<uint32_t>(r.bytes[at + 3]) << 24);
}

float FloatAt(const CarPosRecord& r, int at)
{
    const int32_t bits = IntAt(r, at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

TEST(ResetCheckTest, OtherCarsBlockTheResetByDistanceClosingSpeedAndFlags)
{
    TestPath track;
    SlotCar self;
    // What a slot car does: its place (x m beside the reset point at
    // (0, 25)), its speed towards the point, a recent reset point, and its
    // path node with a speed above its half road speed.
    struct Other {
        float x = 100;
        float closing = 0;
        bool recentlyReset = false;
        float resetX = 0;
        int node = -1;
        bool fast = false;
    };
    struct Case {
        const char* what;
        std::vector<Other> slots;
        int ignored;
        bool flagPath;  // the path is a closed racing loop
        int expected;
        int requestNode = 2;
    } cases[] = {
        {"nobody near", {{}}, -1, true, 0},
        {"too close in the first slot, clear in the next", {{3.9f}, {}}, -1, true, 1},
        {"standing just outside the two radii", {{4.1f}}, -1, true, 0},
        {"approaching at 1 m/s, 4 m further out", {{7.9f, 1}}, -1, true, 1},
        {"approaching at 1 m/s, beyond that", {{8.1f, 1}}, -1, true, 0},
        {"moving away at 1 m/s", {{4.1f, -1}}, -1, true, 0},
        {"too close but the ignored slot", {{}, {3.9f}}, 1, true, 0},
        {"recently reset within the radii and a metre, still on its place", {{4.9f, 0, true, 4.9f}}, -1, true, 2},
        {"recently reset farther", {{5.1f, 0, true, 5.1f}}, -1, true, 0},
        {"put near the point once, and driven away since", {{20, 0, true, 4.9f}}, -1, true, 0},
        {"fast and 2 nodes behind", {{100, 0, false, 0, 0, true}}, -1, true, 3},
        {"fast and 2 nodes behind round the loop", {{100, 0, false, 0, 99, true}}, -1, true, 3, 1},
        {"fast and 30 nodes behind", {{100, 0, false, 0, 72, true}}, -1, true, 3, 2},
        {"fast and 31 nodes behind", {{100, 0, false, 0, 71, true}}, -1, true, 0, 2},
        {"fast but level with the point", {{100, 0, false, 0, 2, true}}, -1, true, 0},
        {"fast but past the point", {{100, 0, false, 0, 3, true}}, -1, true, 0},
        {"slow and behind", {{100, 0, false, 0, 0, false}}, -1, true, 0},
        {"fast and behind on a path that is not a loop", {{100, 0, false, 0, 0, true}}, -1, false, 0},
        {"the last finding in slot order stands", {{3.9f}, {100, 0, false, 0, 0, true}}, -1, true, 3},
        {"and the other way round", {{100, 0, false, 0, 0, true}, {3.9f}}, -1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPath::flagPath = c.flagPath;
        std::vector<std::unique_ptr<SlotCar>> owned;
        std::vector<CarObject*> slots;
        for (const Other& o : c.slots) {
            owned.push_back(std::make_unique<SlotCar>());
            CarObject& car = owned.back()->car;
            car.position = MakeFixedVector(Raw(o.x), Raw(25), 0);
            car.velocity = {-o.closing, 0, 0};
            car.step.freshlyPlaced = o.recentlyReset ? 1 : 0;
            car.step.resetPosition = MakeFixedVector(Raw(o.resetX), Raw(25), 0);
            owned.back()->SetNode(o.node);
            car.step.speed = o.fast ? 30.0f : 5.0f;
            car.step.halfRoadSpeed = 10;
            slots.push_back(&car);
        }
        CarPosRecord request = Request(c.requestNode, 0, 0);
        EXPECT_EQ(CheckResetPlace(self.car, request, c.ignored, slots.data(), static_cast<int>(slots.size())),
                  c.expected);
    }
}

// A refused reset waits 1.5 s at most for the yellow flag it would bring
// out (a full field on a short lap always has a fast car behind the point,
// and the car would stand off the road for ever); then only a car that
// could hit the point still refuses it. The wait runs from the first
// refusal of any kind; a refusal more than 6 s after the last one starts a
// new wait, and an allowed reset ends it.
TEST(ResetCheckTest, AYellowFlagHoldsAResetBackForALimitedWaitOnly)
{
    TestPath track;
    SlotCar self, behind, near;
    behind.car.position = MakeFixedVector(Raw(100), Raw(25), 0);
    behind.car.step.speed = 30;
    behind.car.step.halfRoadSpeed = 10;
    behind.SetNode(0);
    near.car.position = MakeFixedVector(Raw(3.9), Raw(25), 0);
    struct Ask {
        int32_t step;
        bool nearCar;  // a car within the two radii of the point as well
        bool behind;   // the fast car 2 nodes behind the point
        int expected;
    };
    struct Case {
        const char* what;
        std::vector<Ask> asks;
    } cases[] = {
        {"refused until the wait is over", {{0, false, true, 3}, {100, false, true, 3}, {150, false, true, 0}}},
        {"a request in the last step of the wait", {{1000, false, true, 3}, {1149, false, true, 3}}},
        {"a car that could hit the point still refuses",
         {{0, false, true, 3}, {100, false, true, 3}, {150, true, true, 1}, {250, false, true, 0}}},
        {"refusals far apart are separate waits",
         {{0, false, true, 3}, {100, false, true, 3}, {701, false, true, 3}, {800, false, true, 3}}},
        {"an allowed reset ends the wait",
         {{0, false, true, 3}, {100, false, false, 0}, {200, false, true, 3}, {300, false, true, 3}}},
        {"refusals of a car that could hit count towards the wait",
         {{0, true, false, 1}, {100, true, false, 1}, {149, false, true, 3}, {150, false, true, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        self.car.race.resetWaitFirstStep = 0;
        self.car.race.resetWaitLastStep = INT32_MIN / 2;
        for (const Ask& r : c.asks) {
            SCOPED_TRACE(r.step);
            self.car.race.stepCounter = r.step;
            std::vector<CarObject*> slots = {r.behind ? &behind.car : nullptr, r.nearCar ? &near.car : nullptr};
            CarPosRecord request = Request(2, 0, 0);
            EXPECT_EQ(CheckResetPlace(self.car, request, -1, slots.data(), static_cast<int>(slots.size())),
                      r.expected);
        }
    }
}

// Once the wait is over, a car coming towards the point refuses the reset
// only while it would reach it within a second: on a fast loop some car is
// nearly always within four seconds of any point, and a car standing off
// the road there would wait for as long as the race runs.
TEST(ResetCheckTest, AfterTheWaitOnlyACarAboutToArriveRefuses)
{
    TestPath track;
    TestPath::flagPath = false;
    SlotCar self, coming;
    struct Case {
        const char* what;
        float distance;  // m from the point, coming at 20 m/s
        int32_t step;    // since the first refusal
        int expected;
    } cases[] = {
        {"3 s away, before the wait is over", 64, 100, 1},
        {"3 s away, after the wait", 64, 150, 0},
        {"under 1 s away, after the wait", 23.9f, 150, 1},
        {"just over 1 s away, after the wait", 24.1f, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        self.car.race.resetWaitFirstStep = 0;
        self.car.race.resetWaitLastStep = 0;
        self.car.race.stepCounter = c.step;
        coming.car.position = MakeFixedVector(Raw(c.distance), Raw(25), 0);
        coming.car.velocity = {-20, 0, 0};
        std::vector<CarObject*> slots = {&coming.car};
        CarPosRecord request = Request(2, 0, 0);
        EXPECT_EQ(CheckResetPlace(self.car, request, -1, slots.data(), 1), c.expected);
    }
}

// A standing car's reset where other cars stand or were just put on its own
// place goes across the road, one car width at a time, nearest first and
// left before right; two cars wedged side by side so no longer refuse each
// other's reset for ever.
TEST(ResetCheckTest, AStandingCarsResetGoesAcrossTheRoadPastCarsOnItsPlace)
{
    TestPath track;
    SlotCar self;
    self.car.tuning.largerHalfWidth = 1;
    struct Case {
        const char* what;
        std::vector<float> standingAt;  // m right of the reset point's line
        float edge, limit;              // the road's edges and limits at +-edge, +-limit m
        int flag;                       // the request asks to be placed (a standing car)
        int expected;
        float lateral;                  // after the check
        int node = 2;                   // the node of the place taken
    } cases[] = {
        {"nobody near: its own place", {20}, 8, 8, 1, 0, 0},
        {"a car on its place: a step left is too near, two are clear", {1}, 8, 8, 1, 0, -4},
        {"cars on both sides: the first clear place", {1, -3}, 8, 8, 1, 0, 6},
        {"the only clear place across lies off the road: the node ahead", {1, -3}, 5, 8, 1, 0, 0, 3},
        {"no clear place across within the limits: the node ahead", {1}, 8, 3, 1, 0, 0, 3},
        {"a request that does not ask to be placed", {1}, 8, 8, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (RoadPlace& place : TestPath::places) {
            place.leftEdge = -c.edge;
            place.rightEdge = c.edge;
            place.leftLimit = -c.limit;
            place.rightLimit = c.limit;
        }
        std::vector<std::unique_ptr<SlotCar>> owned;
        std::vector<CarObject*> slots;
        for (const float x : c.standingAt) {
            owned.push_back(std::make_unique<SlotCar>());
            owned.back()->car.position = MakeFixedVector(Raw(x), Raw(25), 0);
            slots.push_back(&owned.back()->car);
        }
        CarPosRecord request = Request(2, 0, c.flag);
        EXPECT_EQ(CheckResetPlace(self.car, request, -1, slots.data(), static_cast<int>(slots.size())),
                  c.expected);
        EXPECT_EQ(FloatAt(request, 8), c.lateral);
        EXPECT_EQ(IntAt(request, 4), c.node);
        EXPECT_EQ(IntAt(request, 12), Raw(c.lateral));
        EXPECT_EQ(IntAt(request, 16), Raw(10.0 * c.node + 5));
    }
}

// Two cars stuck side by side on a narrow road, every other place within
// reach taken by standing cars: each stands in the way of the other's
// reset, and no place is clear for either. The car that began to wait
// first (in the same step, the one of the earlier slot) is put back where
// it stands at its next request; the other waits on until that car has
// gone from beside it.
TEST(ResetCheckTest, OfTwoCarsStuckSideBySideOneGetsItsReset)
{
    TestPath track;
    for (RoadPlace& place : TestPath::places) {
        place.leftEdge = place.leftLimit = -2.5f;
        place.rightEdge = place.rightLimit = 2.5f;
    }
    // The requests in turn: the slot asking, its step after 1000, and the
    // answer (0 put back where it stands, 1 a car in the way).
    struct Ask {
        int slot, step, expected;
    };
    struct Case {
        const char* what;
        std::vector<Ask> asks;
    } cases[] = {
        {"the earlier slot asks in the step the later began: served at once", {{1, 0, 1}, {0, 0, 0}, {1, 50, 1}}},
        {"the later slot began first", {{1, 0, 1}, {0, 10, 1}, {0, 60, 1}, {1, 60, 0}, {0, 110, 1}}},
        {"the earlier slot began first", {{0, 0, 1}, {1, 10, 1}, {1, 60, 1}, {0, 60, 0}, {1, 110, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotCar pair[2];
        const float laterals[2] = {-1, 1};
        for (int i = 0; i < 2; i++) {
            pair[i].car.tuning.largerHalfWidth = 1;
            pair[i].car.position = MakeFixedVector(Raw(laterals[i]), Raw(25), 0);
        }
        std::vector<std::unique_ptr<SlotCar>> owned;
        std::vector<CarObject*> slots = {&pair[0].car, &pair[1].car};
        for (int node = -5; node <= 9; node++) {
            if (node == 2)
                continue;
            for (const float x : {-3.0f, 3.0f}) {
                owned.push_back(std::make_unique<SlotCar>());
                owned.back()->car.position = MakeFixedVector(Raw(x), Raw(10.0 * node + 5), 0);
                slots.push_back(&owned.back()->car);
            }
        }
        for (const Ask& ask : c.asks) {
            SCOPED_TRACE("slot " + std::to_string(ask.slot) + " at step " + std::to_string(ask.step));
            CarObject& car = pair[ask.slot].car;
            car.race.stepCounter = 1000 + ask.step;
            CarPosRecord request = Request(2, laterals[ask.slot], 1);
            EXPECT_EQ(CheckResetPlace(car, request, ask.slot, slots.data(), static_cast<int>(slots.size())),
                      ask.expected);
            if (ask.expected == 0) {
                EXPECT_EQ(IntAt(request, 4), 2) << "at its own node";
                EXPECT_EQ(FloatAt(request, 8), laterals[ask.slot]) << "where it stands";
            }
        }
    }
}

// When every place across the road at its own node is taken (a wreck in a
// pile-up, cars squeezing past it on both sides), a standing car's reset
// goes to the nearest clear place along the road, ahead before behind, one
// node further each way in turn, round the loop but not past the ends of
// another path, no further than 60 m, and ahead not onto or past a timing
// point (its lap would go uncounted); the request then names that node.
TEST(ResetCheckTest, AStandingCarsResetGoesAlongTheRoadWhenItsNodeIsTaken)
{
    TestPath track;
    // The loop closed: nodes 50 to 99 lie below node 0, so that node 99
    // lies 10 m behind node 0.
    auto y = [](int node) { return 10.0 * (node < 50 ? node : node - 100) + 5; };
    for (int i = 0; i < 100; i++)
        TestPath::places[size_t(i)].centre = MakeFixedVector(0, Raw(y(i)), 0);
    SlotCar self;
    self.car.tuning.largerHalfWidth = 1;
    struct Case {
        const char* what;
        std::vector<int> takenNodes;  // two cars stand across the road halfway from each
        int node;
        int flag;
        bool loop;
        int expected;
        int placedNode;
        int timingNode = -1;
    } cases[] = {
        {"the node ahead is clear", {2}, 2, 1, true, 0, 3},
        {"ahead taken too: the node behind", {2, 3}, 2, 1, true, 0, 1},
        {"round the loop ahead of node 99", {99}, 99, 1, true, 0, 0},
        {"no node ahead of the end of an open path", {99}, 99, 1, false, 0, 98},
        {"clear only 60 m away: still taken", {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7}, 2, 1, true, 0, 8},
        {"clear only beyond 60 m: refused", {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 1, true, 1, 2},
        {"a request that does not ask to be placed", {2}, 2, 0, true, 1, 2},
        {"a checkpoint on the node ahead: the node behind", {2}, 2, 1, true, 0, 1, 3},
        {"a checkpoint past the first clear node ahead: that node", {1, 2, 3}, 2, 1, true, 0, 4, 5},
        {"a checkpoint on the first clear node ahead: behind", {1, 2, 3}, 2, 1, true, 0, 0, 4},
        {"the finish line ahead of node 99: the node behind", {99}, 99, 1, true, 0, 98, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPath::flagPath = c.loop;
        TestPath::timingNode = c.timingNode;
        std::vector<std::unique_ptr<SlotCar>> owned;
        std::vector<CarObject*> slots;
        for (const int taken : c.takenNodes) {
            const int at = (taken + 100) % 100;
            for (const float x : {-3.0f, 3.0f}) {
                owned.push_back(std::make_unique<SlotCar>());
                owned.back()->car.position = MakeFixedVector(Raw(x), Raw(y(at)), 0);
                slots.push_back(&owned.back()->car);
            }
        }
        CarPosRecord request = Request(c.node, 0, c.flag);
        EXPECT_EQ(CheckResetPlace(self.car, request, -1, slots.data(), static_cast<int>(slots.size())),
                  c.expected);
        EXPECT_EQ(IntAt(request, 4), c.placedNode);
        if (c.expected == 0) {
            EXPECT_EQ(IntAt(request, 16), Raw(y(c.placedNode)));
        }
    }
}

// A point off the road is brought onto it with the car's whole width
// between the road's edges (±5 m, the car 1 m each side of its middle):
// between the edges and the outer limits a car with a wheel on the verge
// may not get away, and would be put back there again and again.
TEST(ResetCheckTest, APointOffTheRoadIsPutOnItWithTheCarsWholeWidth)
{
    TestPath track;
    SlotCar self;
    self.car.tuning.largerHalfWidth = 1;
    struct Case {
        const char* what;
        int node;
        float lateral;
        int flag;
        int expected;
        bool moved;
        float lateral2;  // after the check
    } cases[] = {
        {"on the road stays", 2, 3.5f, 0, 0, false, 3.5f},
        {"the request asks to be placed", 2, 3.5f, 1, 0, true, 3.5f},
        {"part of the car off the road", 2, 4.5f, 0, 0, true, 4},
        {"off the road, within the limits", 2, 6, 0, 0, true, 4},
        {"off the road on the left, asked to be placed", 2, -7.5f, 1, 0, true, -4},
        {"beyond the right limit", 2, 20, 0, 0, true, 4},
        {"beyond the left limit", 2, -20, 0, 0, true, -4},
        {"not a number", 2, std::nanf(""), 0, 0, true, -4},
        {"node before the path", -1, 0, 0, 4, false, 0},
        {"node after the path", 100, 0, 0, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarPosRecord request = Request(c.node, c.lateral, c.flag);
        EXPECT_EQ(CheckResetPlace(self.car, request, -1, nullptr, 0), c.expected);
        EXPECT_EQ(request.bytes[3], c.moved ? 1 : 0);
        if (c.expected == 4)
            continue;
        EXPECT_EQ(FloatAt(request, 8), c.lateral2);
        // Right of a path up the y axis is +x; the point lies halfway to the
        // next node, on the node's height.
        EXPECT_EQ(IntAt(request, 12), c.moved ? Raw(c.lateral2) : 0);
        EXPECT_EQ(IntAt(request, 16), Raw(25));
        EXPECT_EQ(IntAt(request, 20), 0);
    }
    // A road narrower than the car (0.5 m each side of a middle shifted
    // 1 m right): the car is put on the road's middle.
    for (RoadPlace& place : TestPath::places) {
        place.leftEdge = 0.5f;
        place.rightEdge = 1.5f;
    }
    CarPosRecord narrow = Request(2, -6, 0);
    EXPECT_EQ(CheckResetPlace(self.car, narrow, -1, nullptr, 0), 0);
    EXPECT_EQ(FloatAt(narrow, 8), 1);
    // Limits past the 16.16 range (a damaged path): the point is held at
    // the range's edge.
    for (RoadPlace& place : TestPath::places) {
        place.leftEdge = place.leftLimit = -1e30f;
        place.rightEdge = place.rightLimit = 1e30f;
    }
    for (const float lateral : {1e30f, -1e30f}) {
        CarPosRecord far = Request(2, lateral, 1);
        EXPECT_EQ(CheckResetPlace(self.car, far, -1, nullptr, 0), 0);
        EXPECT_EQ(IntAt(far, 12), lateral > 0 ? INT32_MAX : INT32_MIN);
        EXPECT_EQ(IntAt(far, 16), Raw(25));
    }
    // Without a path (no world loaded): 4.
    CarPathHooks noPath = GetCarPathHooks();
    noPath.pathNodeCount = [] { return 0; };
    SetCarPathHooks(noPath);
    CarPosRecord request = Request(2, 0, 0);
    EXPECT_EQ(CheckResetPosition(self.car, request, -1), 4);
}

TEST(ResetCheckTest, TheRequestRecordHoldsItsFieldsAtTheirOffsets)
{
    TestPath track;
    SlotCar owned;
    CarObject& car = owned.car;
    owned.SetNode(0x01020304);
    car.step.lateralOffset = -2.75f;
    car.position = MakeFixedVector(-123456789, 0x7F00FF01, -1);
    struct Case {
        uint8_t held;
        float speed;
        uint8_t stopped;
    } cases[] = {{0, 1.99f, 1}, {0, 2.0f, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        car.step.held = c.held;
        car.step.speed = c.speed;
        CarPosRecord record;
        record.bytes[0] = 80;
        FillCarPosRecord(car, record, 201);
        // The layout: four bytes, then five little-endian 32-bit fields.
        const uint8_t expected[24] = {
            80, 201, c.stopped, 0,
            0x04, 0x03, 0x02, 0x01,
            0x00, 0x00, 0x30, 0xC0,  // -2.75f
            0xEB, 0x32, 0xA4, 0xF8,  // -123456789
            0x01, 0xFF, 0x00, 0x7F,
            0xFF, 0xFF, 0xFF, 0xFF,
        };
        for (int i = 0; i < 24; i++)
            EXPECT_EQ(record.bytes[i], expected[i]) << i;
    }
}

} // namespace
