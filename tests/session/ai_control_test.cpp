// The AI in traffic on a ring: room checks along the line, passing a
// slower car on a side with room, following when there is none, following
// a close car that is not slower, and the passes of several cars merged; a stopping
// car's offset; and following in the pit lane.
#include <gtest/gtest.h>

#include <cmath>

#include "ai_driver_fixture.h"

namespace {

// m/s of the AI car in these tests.
constexpr float OwnSpeed = 30;

class AiTrafficTest : public AiDriverTest {
protected:
    void SetUp() override
    {
        AiDriverTest::SetUp();
        PlaceOnLine(OwnSpeed);
        SetAiState(*ai, AiRacing);
        SetCarSize(car);
        car.velocity = Along(path.nodes[0], OwnSpeed);
        view.slotCount = 2;
        view.cars[0] = &car;
        ConstructCar(other);
        SetCarSize(other);
        other.follower = CreatePathFollower();
        view.cars[1] = &other;
    }
    void TearDown() override
    {
        FreePathFollower(other.follower);
        other.follower = nullptr;
        DestroyCar(other);
        AiDriverTest::TearDown();
    }

    static void SetCarSize(CarObject& c)
    {
        c.tuning.largerHalfWidth = 1;
        c.maxY = 2;
        c.minY = -2;
    }
    static Vec3 Along(const PathNode& node, float speed)
    {
        return {node.direction.x * speed, node.direction.y * speed, 0};
    }
    // The other car on the line at a node, moving at speed.
    void PutOther(int node, float speed)
    {
        const PathNode& at = path.nodes[size_t(node)];
        other.position = at.centre;
        other.velocity = Along(at, speed);
        other.follower->position = node;
        other.follower->path = &path;
    }
    // A car beside the AI at its node, along and across its way (m) from
    // its centre, at its speed; taken down with RemoveCar.
    void PutAlongside(CarObject& c, float along, float across)
    {
        ConstructCar(c);
        SetCarSize(c);
        c.follower = CreatePathFollower();
        c.follower->path = &path;
        c.follower->position = 0;
        const Vec3 ahead = path.nodes[0].direction;
        const Vec3 side = {ahead.y, -ahead.x, 0};
        c.position = car.position + FixedFromOffset({ahead.x * along + side.x * across,
                                                     ahead.y * along + side.y * across, 0});
        c.velocity = car.velocity;
        c.step.lateralOffset = across;
    }
    static void RemoveCar(CarObject& c)
    {
        FreePathFollower(c.follower);
        c.follower = nullptr;
        DestroyCar(c);
    }
    void NarrowRoad(float halfWidth)
    {
        for (int node = 0; node < int(path.nodes.size()); node++)
            NarrowNode(node, halfWidth);
    }
    void NarrowNode(int node, float halfWidth)
    {
        path.nodes[size_t(node)].leftEdge = -halfWidth;
        path.nodes[size_t(node)].rightEdge = halfWidth;
    }
    // One traffic step of the AI on its line, the other car on the line
    // too, with the AI's record of it, on a road 6 m either side of the
    // line that narrows to 2 m at one node ahead.
    void JudgeBeforeANarrowing(int narrowing, const AiOtherCar& record)
    {
        NarrowRoad(6);
        NarrowNode(narrowing, 2);
        other.step.lateralOffset = car.step.lateralOffset = 0;
        ai->others[1] = record;
        ai->lateralTarget = ai->lateralOffset = 0;
        ai->blocked = 0;
        ai->speedCap = 200;
        AiUpdateTraffic(*ai, view);
    }

    // The AI as it begins a look at traffic: no other car judged yet,
    // neither blocked nor making room, at the offset from its line.
    void ForgetTraffic(float offset)
    {
        for (AiOtherCar& record : ai->others)
            record = {};
        ai->makeRoomSide = 0;
        ai->lateralTarget = ai->lateralOffset = offset;
        ai->blocked = 0;
        ai->speedCap = 200;
    }

    // A pass under way of the other car, a few nodes ahead and judged
    // again only later, at 5 m right of the line.
    void PassCarAhead()
    {
        PutOther(3, 25);
        other.step.lateralOffset = 2.2f;
        ai->others[1] = {1000, 1, 5, 1};
    }

    CarObject other;
};

TEST_F(AiTrafficTest, RoomAlongTheLine)
{
    struct Case {
        const char* what;
        float halfRoad, offset;
        bool heldOnRoad;
        int expected;
    };
    // The car is 1 m wide each side and keeps 0.9 m from the road's edges;
    // beside another car of its width their centres lie 2.8 m apart, so a
    // road 6.6 m wide holds the two side by side.
    const Case cases[] = {
        {"on the line", 6, 0, true, 2},
        {"the widest offset that fits", 6, 4.1f, true, 2},
        {"an edge beyond a road wide enough for two", 6, 4.2f, true, 2},
        {"the other side of it", 6, -4.2f, true, 2},
        {"an edge beyond it, passing a wreck", 6, 4.2f, false, 1},
        {"the widest offset that fits, passing a wreck", 6, 4.1f, false, 2},
        {"the line on a road too narrow for two", 3.2f, 0, true, 2},
        {"an edge beyond a road too narrow for two", 3.2f, 1.4f, true, 1},
        {"the other side of it", 3.2f, -1.4f, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(c.halfRoad);
        EXPECT_EQ(AiCheckPassingRoom(*ai, path, 0, c.offset, 30, 2, c.heldOnRoad), c.expected);
    }
    NarrowRoad(6);
    EXPECT_EQ(AiCheckLineClear(*ai, path, 0, 0, 30, 2), 3);
    // A narrowing to 4 m 5 nodes ahead (about 49 m) is met within 2 s at
    // 30 m/s, not within 1 s.
    NarrowNode(5, 2);
    EXPECT_EQ(AiCheckLineClear(*ai, path, 0, 1.5f, 30, 2), 1);
    EXPECT_EQ(AiCheckLineClear(*ai, path, 0, 1.5f, 30, 1), 3);
}

TEST_F(AiTrafficTest, ASlowerCarAheadIsPassedOnASideWithRoom)
{
    PutOther(1, 20);
    AiUpdateTraffic(*ai, view);
    EXPECT_EQ(ai->others[1].avoid, 1);
    EXPECT_FLOAT_EQ(ai->others[1].passOffset, 2.8f) << "the other car's offset plus (1 + 1) x 1.4";
    EXPECT_FLOAT_EQ(ai->lateralTarget, 2.8f);
    EXPECT_FLOAT_EQ(ai->lateralOffset, 0.08f) << "moving out at 0.08 m a step";
    EXPECT_EQ(ai->blocked, 0);
}

TEST_F(AiTrafficTest, ASlowerCarIsFollowedWhenNeitherSideHasRoom)
{
    NarrowRoad(3);
    PutOther(1, 20);
    AiUpdateTraffic(*ai, view);
    EXPECT_EQ(ai->others[1].avoid, 0);
    EXPECT_EQ(ai->blocked, 1);
    EXPECT_FLOAT_EQ(ai->speedCap, 17) << "its speed less 3 m/s";
    EXPECT_FLOAT_EQ(ai->followFactor, 1) << "already within the follow gap";
    EXPECT_FLOAT_EQ(ai->lateralTarget, 0);
}

// A slower car ahead in the AI's lane is passed on a side with room, but
// until the AI is out of its lane it closes on it no faster than it can
// still brake to its speed by the passing gap (within that gap: as it
// would follow it there): moving across takes a second or so, and a car that
// kept its speed meanwhile drove into the other car's tail when the pass
// was given up. Beside its lane it draws alongside at no more than 3 m/s
// over the speed from which it still brakes to the other's speed by its
// tail; alongside, or clear of it sideways, it keeps its speed.
TEST_F(AiTrafficTest, ACarPassingFromBehindCanDropBackUntilAlongside)
{
    struct Case {
        const char* what;
        float gap;       // m from centre to centre along the line; the cars are 4 m long
        float offset;    // m, the AI car's place across the road; the other's is 0
        float speedCap;  // m/s, the AI's afterwards
    };
    // Braking at 0.6 g: v^2 = 20^2 + 2 x 0.6 x 9.81 x room.
    const auto brakingFrom = [](float room) { return std::sqrt(20 * 20 + 2 * 0.6f * 9.81f * room); };
    // From its lane it closes to the passing gap, 8 m, within it dropping
    // back by up to 3 m/s as the gap closes.
    const Case cases[] = {
        {"close behind it in its lane", 4.5f, 0, 20 - 3 * (1 - 4.5f / 8)},
        {"at the passing gap's edge", 7.5f, 0, 20 - 3 * (1 - 7.5f / 8)},
        {"half across", 4.5f, 1.5f, 20 - 3 * (1 - 4.5f / 8)},
        {"within the following gap, beyond the passing gap", 9.5f, 0, brakingFrom(9.5f - 8)},
        {"beyond the following gap", 15, 0, brakingFrom(15 - 8)},
        {"beside its lane, behind it", 7, 2.5f, brakingFrom(7 - 4) + 3},
        {"beside its lane, alongside", 3.5f, 2.5f, 200},
        {"clear of it sideways", 4.5f, 3, 200},
    };
    const Vec3 ahead = path.nodes[0].direction;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOther(0, 20);
        other.position = car.position + FixedFromOffset({ahead.x * c.gap, ahead.y * c.gap, 0});
        other.step.lateralOffset = 0;
        car.step.lateralOffset = c.offset;
        ai->others[1] = {};
        ai->lateralTarget = ai->lateralOffset = 0;
        ai->speedCap = 200;
        AiUpdateTraffic(*ai, view);
        EXPECT_NEAR(ai->speedCap, c.speedCap, 0.01f);
        EXPECT_EQ(ai->blocked, 0) << "a pass, not a follow";
        if (c.speedCap < 200) {
            EXPECT_EQ(ai->others[1].avoid, 1);
        }
    }
}

// A pass under way goes on while the AI's line runs faster than the car
// passed: drawing up to it from its lane the AI keeps no more than that
// car's speed, and the pass was given up at the next look, since the car
// was then no slower than the AI, so a faster car stayed behind a slower
// one lap after lap. For the same reason a close car in the AI's lane is
// passed when the line runs well faster there, though the AI is held to
// its speed: judged "not slower" it was followed for laps. A car as fast
// as the AI's line there, or, when the AI is not passing it, barely
// slower than that line, is followed.
TEST_F(AiTrafficTest, APassUnderWayGoesOnWhileTheLineIsFaster)
{
    struct Case {
        const char* what;
        float lineSpeed;  // m/s, the AI's line; both cars run at 30 m/s
        int32_t passing;  // the AI's record of the other car: passing it
        int32_t avoid;    // afterwards
        float lateralTarget;
        float speedCap;  // m/s: 6 m behind, closing to the passing gap, 8 m, or following at 10 m
    };
    const Case cases[] = {
        {"passing, the line faster there", 40, 1, 1, 2.8f, OwnSpeed - 3 * 0.25f},
        {"passing, the line no faster there", 30, 1, 0, 0, OwnSpeed - 3 * 0.4f},
        {"not passing, the line well faster there", 40, 0, 1, 2.8f, OwnSpeed - 3 * 0.25f},
        {"not passing, the line a little faster there", 32, 0, 0, 0, OwnSpeed - 3 * 0.4f},
    };
    const Vec3 ahead = path.nodes[0].direction;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowCentreLine(ai->mainKnowledge, path, c.lineSpeed);
        PutOther(0, OwnSpeed);
        other.position = car.position + FixedFromOffset({ahead.x * 6, ahead.y * 6, 0});
        other.step.lateralOffset = car.step.lateralOffset = 0;
        ai->others[1] = {0, c.passing, c.passing ? 2.8f : 0};
        ai->lateralTarget = ai->lateralOffset = 0;
        ai->speedCap = 200;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, c.avoid);
        EXPECT_FLOAT_EQ(ai->lateralTarget, c.lateralTarget);
        EXPECT_NEAR(ai->speedCap, c.speedCap, 0.01f) << "no faster than it closes or follows";
        EXPECT_EQ(ai->blocked, 0);
    }
}

// A pass goes on only with room on the road until the AI is clear ahead of
// the other car, not only until it draws level with it: checked no
// farther, the two ran side by side into a narrowing and were squeezed
// together. Both cars run at 30 m/s, the other car 6 m ahead, the AI's
// line at 32 m/s: the AI gains 2 m/s, draws level in 3 s (about 90 m, 9
// nodes) and is clear ahead in 5 s (10 m, both cars 4 m long; about 150 m,
// 15 nodes). Both sides of the road narrow at one node ahead.
TEST_F(AiTrafficTest, APassGoesOnOnlyWithRoomUntilTheAiIsClearAhead)
{
    struct Case {
        const char* what;
        int narrowing;  // the node ahead where the road narrows
        int32_t avoid;  // the AI's record of the other car afterwards: passing it
    };
    const Case cases[] = {
        {"narrowing before the AI draws level", 7, 0},
        {"narrowing before the AI is clear ahead", 13, 0},
        {"narrowing after the AI is clear ahead", 18, 1},
    };
    const Vec3 ahead = path.nodes[0].direction;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowCentreLine(ai->mainKnowledge, path, 32);
        PutOther(0, OwnSpeed);
        other.position = car.position + FixedFromOffset({ahead.x * 6, ahead.y * 6, 0});
        JudgeBeforeANarrowing(c.narrowing, {0, 1, 2.8f});
        EXPECT_EQ(ai->others[1].avoid, c.avoid);
        EXPECT_EQ(ai->blocked, 1 - c.avoid);
    }
}

// A pass is begun only with room beside the other car for twice the time
// it takes, and goes on while there is room for that time: begun with room
// for its time alone, on a twisting road it met the room's end within a
// second, was given up, and the AI dropped back into the other car's lane
// a few metres behind it. The other car runs at 25 m/s a node (9.8 m)
// ahead of the AI at 30: to be clear ahead of it the AI gains 13.8 m at
// 5 m/s, in 2.8 s (about 83 m, 8.5 nodes); twice that is about 17 nodes.
// Both sides of the road narrow at one node ahead.
TEST_F(AiTrafficTest, APassIsBegunWithRoomForTwiceItsTimeAndGoesOnWithRoomForIt)
{
    struct Case {
        const char* what;
        int narrowing;   // the node ahead where the road narrows
        int32_t before;  // the AI's record of the other car: passing it
        int32_t after;
    };
    const Case cases[] = {
        {"no room for its time: not begun", 6, 0, 0},
        {"no room for its time: given up", 6, 1, 0},
        {"room for its time only: not begun", 12, 0, 0},
        {"room for its time only: goes on", 12, 1, 1},
        {"room for twice its time: begun", 20, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOther(1, 25);
        JudgeBeforeANarrowing(c.narrowing, {0, c.before, c.before ? 2.8f : 0});
        EXPECT_EQ(ai->others[1].avoid, c.after);
        EXPECT_EQ(ai->blocked, 1 - c.after);
    }
}

// A pass is planned beside the other car where that car is: its offset
// from the line is taken against the line at its own node, not at the
// AI's. Here the AI's line sweeps from 2 m left of the centre to 1 m right
// of it in the nodes between the two cars, as into a bend; the other car,
// 20 m ahead and slower, keeps to that line. Taken at the AI's node, the
// car seemed metres right of the line: the AI steered to pass it on the
// left at a place that, where the car is, lay within its width, and the
// plan shifted as the AI's node moved on. Node by node, with ten steps at
// each, the AI keeps one pass, and it steers beside the car.
TEST_F(AiTrafficTest, APassIsPlannedBesideTheOtherCarWhereItIs)
{
    const float line[] = {-2, -2, -1.25f, -0.5f, 0.25f};
    const auto lineAt = [&](int node) { return node < 5 ? line[node] : 1.0f; };
    for (int i = 0; i < path.nodeCount; i++)
        ai->mainKnowledge.nodes[size_t(i)].offset = i < 32 ? lineAt(i) : -2;
    // Two nodes apart: about 20 m, within the following gap's reach.
    constexpr int Apart = 2;
    for (int node = 0; node < 4; node++) {
        SCOPED_TRACE(node);
        const PathNode& at = path.nodes[size_t(node)];
        ai->follower.position = node;
        car.velocity = Along(at, OwnSpeed);
        PutOther(node + Apart, 20);
        other.step.lateralOffset = lineAt(node + Apart);
        for (int step = 0; step < 10; step++) {
            const float across = lineAt(node) + ai->lateralOffset;
            const Vec3 right = {at.direction.y, -at.direction.x, 0};
            car.position = at.centre + FixedFromOffset({right.x * across, right.y * across, 0});
            car.step.lateralOffset = across;
            ai->blocked = ai->offsetUnsafe = 0;
            ai->speedCap = 200;
            AiUpdateTraffic(*ai, view);
            ASSERT_EQ(ai->others[1].avoid, 1) << "the pass begun goes on, step " << step;
            EXPECT_FLOAT_EQ(ai->lateralTarget, 2.8f) << "the car's offset from the line where it is, plus 2.8 m";
            const float besideIt = lineAt(node + Apart) + ai->lateralTarget - other.step.lateralOffset;
            EXPECT_GE(std::fabs(besideIt), 2.8f - 0.001f) << "the AI's place where the car is, from it";
        }
    }
}

// A pass is taken first on a side where the road, held to as the pass goes
// on, brings the AI out of the other car's lane: the AI's own side, or the
// other where the edge on its own lies too close beside the car ahead; its
// own side where neither does. Passing on its own side regardless, the AI
// was held to the road right behind the car, passing it for laps.
TEST_F(AiTrafficTest, APassIsTakenFirstOnASideWhereTheRoadHoldsTheAiOutOfTheOtherCarsLane)
{
    struct Case {
        const char* what;
        float leftEdge, rightEdge;  // m from the line
        float passOffset;           // m, where the AI passes
    };
    // The AI is 0.3 m right of the car ahead, on the line. The two are 1 m
    // wide each side (out of each other's lanes 2 m apart, passing 2.8 m
    // apart) and the AI keeps 1.9 m between its centre and an edge.
    const Case cases[] = {
        {"room on the AI's side", -6, 6, 2.8f},
        {"the edge on its side 2.5 m from the car ahead", -6, 2.5f, -2.8f},
        {"both edges 3.5 m from it", -3.5f, 3.5f, 2.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int node = 0; node < path.nodeCount; node++) {
            path.nodes[size_t(node)].leftEdge = c.leftEdge;
            path.nodes[size_t(node)].rightEdge = c.rightEdge;
        }
        PutOther(1, 20);
        other.step.lateralOffset = 0;
        car.step.lateralOffset = 0.3f;
        ai->others[1] = {};
        ai->lateralTarget = ai->lateralOffset = 0;
        ai->blocked = 0;
        ai->speedCap = 200;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, 1);
        EXPECT_EQ(ai->blocked, 0);
        EXPECT_FLOAT_EQ(ai->others[1].passOffset, c.passOffset);
    }
}

// A pass under way keeps its side while that side has room and the road
// opens on it soon, even where a fresh choice would take the other: on a
// road whose edges swing from side to side of the line, a pass chosen
// afresh at every look crossed behind the other car with every gate and
// never drew alongside. Where the road stays closed on that side for
// longer than a pass is begun with, the side is chosen afresh: kept down a
// long straight with the line along that edge, the AI sat behind the other
// car at its speed. Before a bend (the line slowing) it is kept: that side
// is the bend's inside. The road here leaves the AI in the other car's
// lane on its own side (its edge 2.5 m right of the line) up to a node
// ahead, from which it is 6 m wide there; a pass not yet begun avoids that
// side.
TEST_F(AiTrafficTest, APassUnderWayKeepsItsSideWhileThatSideHasRoom)
{
    CarObject beside;
    PutAlongside(beside, 0, 2.5f);
    struct Case {
        const char* what;
        float passSide;  // of the pass under way, 0 none
        int cars;        // alongside on the right
        int opensAt;     // the node from which the road's right edge is 6 m right of the line
        int bendAt;      // the node from which the line slows to 20 m/s
        float passOffset;
    };
    // At 30 m/s a pass is begun with 4 s of room, some 12 nodes, and this
    // one takes the shortest time a pass is given, 2 s, some 6 nodes.
    constexpr int None = 64;
    const Case cases[] = {
        {"no pass under way", 0, 0, 4, None, -2.8f},
        {"a pass under way on the right", 1, 0, 4, None, 2.8f},
        {"a pass under way on the right, a car alongside there", 1, 1, 4, None, -2.8f},
        {"a pass under way on the right, the road closed there for 20 nodes", 1, 0, 20, None, -2.8f},
        {"a pass under way on the right, the road closed there into a bend", 1, 0, 20, 5, 2.8f},
        {"a pass under way on the right, the road closed there, a bend beyond the pass", 1, 0, 20, 9, -2.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int node = 0; node < path.nodeCount; node++) {
            path.nodes[size_t(node)].leftEdge = -6;
            path.nodes[size_t(node)].rightEdge = node < c.opensAt ? 2.5f : 6.0f;
            ai->mainKnowledge.nodes[size_t(node)].speed = node < c.bendAt ? OwnSpeed : 20;
        }
        view.slotCount = 2 + c.cars;
        view.cars[2] = c.cars ? &beside : nullptr;
        PutOther(1, 20);
        other.step.lateralOffset = 0;
        car.step.lateralOffset = 0.3f;
        ForgetTraffic(0);
        if (c.passSide != 0)
            ai->others[1] = {0, 1, 2.8f * c.passSide, c.passSide};
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, 1);
        EXPECT_FLOAT_EQ(ai->others[1].passOffset, c.passOffset);
    }
    RemoveCar(beside);
}

// On a road too narrow to pass beside a car in its middle (8 m here), a
// pass under way gives up its side where the car passed keeps to that
// edge and the other side is open: a car making room keeps to its edge,
// and the AI sat behind it on that side, passing it, for laps. A car
// inside the edge may be passed there as before.
TEST_F(AiTrafficTest, OnANarrowRoadAPassTakesTheOpenSideOfACarAtTheEdge)
{
    struct Case {
        const char* what;
        float roadHalfWidth;
        float otherPlace;  // m right of the line
        float passSide, passOffset;  // of the pass after the look
    };
    const Case cases[] = {
        {"narrow road, the car at the right edge", 4, 2.1f, -1, 2.1f - 2.8f},
        {"narrow road, the car a little right of the line", 4, 1, 1, 1 + 2.8f},
        {"narrow road, the car on the line", 4, 0, 1, 2.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(c.roadHalfWidth);
        PutOther(1, 20);
        other.step.lateralOffset = c.otherPlace;
        car.step.lateralOffset = 0;
        ForgetTraffic(0);
        ai->others[1] = {0, 1, 2.8f, 1};
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, 1);
        EXPECT_FLOAT_EQ(ai->others[1].passSide, c.passSide);
        EXPECT_FLOAT_EQ(ai->others[1].passOffset, c.passOffset);
    }
}

// A car whose driver runs the road alone much faster than the AI (a lap of
// 24 s against 30 s) and that comes up behind it is let by on a road too
// narrow to pass beside a car in its middle: the AI keeps to the road's
// edge away from it (the nearer edge when it is straight behind) until it
// is by. Cars of like pace, cars far behind or already by, a wide road and
// a car alongside on the side left open (three abreast do not fit) leave
// the AI on its line.
TEST_F(AiTrafficTest, ASlowerCarMakesRoomForAMuchFasterOneOnANarrowRoad)
{
    CarObject beside;
    PutAlongside(beside, 0, -2.5f);
    struct Case {
        const char* what;
        float roadHalfWidth;
        float otherLap;    // s, 0 unknown
        int otherNode;     // 63 some 10 m behind, 61 some 30 m
        float otherPlace;  // m right of the line
        int alongside;     // the car beside on the left
        float side;        // the side the AI keeps to, 0 none
    };
    const Case cases[] = {
        {"straight behind", 4, 24, 63, 0, 0, 1},
        {"behind on the right", 4, 24, 63, 2, 0, -1},
        {"behind on the left", 4, 24, 63, -1.5f, 0, 1},
        {"of like pace", 4, 29, 63, 0, 0, 0},
        {"of unknown pace", 4, 0, 63, 0, 0, 0},
        {"far behind", 4, 24, 61, 0, 0, 0},
        {"already by", 4, 24, 2, 0, 0, 0},
        {"on a wide road", 6, 24, 63, 0, 0, 0},
        {"with a car alongside on the side left open", 4, 24, 63, 0, 1, 0},
    };
    ai->mainKnowledge.lapTime = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(c.roadHalfWidth);
        view.slotCount = 2 + c.alongside;
        view.cars[2] = c.alongside ? &beside : nullptr;
        view.paceLaps[1] = c.otherLap;
        PutOther(c.otherNode, 35);
        other.step.lateralOffset = c.otherPlace;
        car.step.lateralOffset = 0.5f;
        ForgetTraffic(0.5f);
        AiUpdateTraffic(*ai, view);
        EXPECT_FLOAT_EQ(ai->makeRoomSide, c.side);
        // The road holds the AI's centre 1.9 m inside either edge.
        if (c.side != 0)
            EXPECT_FLOAT_EQ(ai->lateralTarget, c.side * (c.roadHalfWidth - 1.9f));
        else
            EXPECT_LT(std::fabs(ai->lateralTarget), 0.5f);
    }
    RemoveCar(beside);
}

// A slower car the AI was passing is followed as soon as the AI steers back
// behind it. Judged by where the AI was, it lay in a lane of its own until
// the AI was back in its lane, by then closer than the AI could brake to
// its speed, and the AI ran into it; and the pass given up where the room
// beside it ran out, the car was looked at again only when its countdown
// ran out. The road leaves no room to pass on the left.
TEST_F(AiTrafficTest, ASlowerCarIsFollowedAsSoonAsThePassIsGivenUp)
{
    struct Case {
        const char* what;
        float rightEdge;    // m, the road's right edge from 3 nodes ahead on
        float wanted;       // m, the AI's wanted offset from the line
        AiOtherCar record;  // the AI's record of the other car: due in 10 steps, or now
        float speedCap;     // m/s, the AI's after two steps
    };
    const Case cases[] = {
        {"passing beside it with room ahead", 6, 3.5f, {10, 1, 3.5f}, 200},
        {"passing beside it as the room runs out", 2, 3.5f, {10, 1, 3.5f}, 20 - 3},
        {"steering back behind it, the pass given up", 2, 0, {0, 0, 0}, 20 - 3},
    };
    const Vec3 ahead = path.nodes[0].direction;
    const Vec3 right = {ahead.y, -ahead.x, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(6);
        for (PathNode& node : path.nodes)
            node.leftEdge = -4;
        for (int i = 3; i < 8; i++)
            path.nodes[size_t(i)].rightEdge = c.rightEdge;
        // The AI 3.5 m right of the line, the other car on it 15 m ahead.
        PlaceOnLine(OwnSpeed);
        car.position = car.position + FixedFromOffset({right.x * 3.5f, right.y * 3.5f, 0});
        car.step.lateralOffset = ai->lateralOffset = 3.5f;
        ai->lateralTarget = c.wanted;
        PutOther(1, 20);
        const Vec3 toOther = {ahead.x * 15 - right.x * 3.5f, ahead.y * 15 - right.y * 3.5f, 0};
        other.position = car.position + FixedFromOffset(toOther);
        other.step.lateralOffset = 0;
        ai->others[1] = c.record;
        // Each driving step starts with the traffic's flags clear.
        for (int step = 0; step < 2; step++) {
            ai->blocked = ai->offsetUnsafe = 0;
            ai->speedCap = 200;
            AiUpdateTraffic(*ai, view);
        }
        EXPECT_FLOAT_EQ(ai->speedCap, c.speedCap);
        EXPECT_EQ(ai->blocked, c.speedCap < 200 ? 1 : 0);
    }
}

// A side held by a car alongside the AI is not taken to pass: moving out,
// the AI drove into the car beside it. With a car alongside on the side
// the AI would pass on, it passes on the other; with cars on both, it
// follows.
TEST_F(AiTrafficTest, ASideHeldByACarAlongsideIsNotTakenToPass)
{
    CarObject beside[2];
    const float across[2] = {2.5f, -2.5f};
    const Vec3 ahead = path.nodes[0].direction;
    const Vec3 side = {ahead.y, -ahead.x, 0};
    for (int i = 0; i < 2; i++) {
        ConstructCar(beside[i]);
        SetCarSize(beside[i]);
        beside[i].follower = CreatePathFollower();
        beside[i].follower->path = &path;
        beside[i].follower->position = 0;
        beside[i].position = car.position + FixedFromOffset({side.x * across[i], side.y * across[i], 0});
        beside[i].velocity = car.velocity;
        beside[i].step.lateralOffset = across[i];
    }
    struct Case {
        const char* what;
        int cars;  // alongside: the first on the greater side, both
        int avoid;
        float passOffset;
    };
    const Case cases[] = {
        {"no car alongside", 0, 1, 2.8f},
        {"a car alongside on the greater side", 1, 1, -2.8f},
        {"cars alongside on both sides", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.slotCount = 2 + c.cars;
        for (int i = 0; i < c.cars; i++)
            view.cars[2 + i] = &beside[i];
        PutOther(1, 20);
        for (AiOtherCar& record : ai->others)
            record = {};
        ai->lateralTarget = ai->lateralOffset = 0;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, c.avoid);
        EXPECT_FLOAT_EQ(ai->others[1].passOffset, c.passOffset);
        EXPECT_EQ(ai->blocked, 1 - c.avoid);
    }
    for (CarObject& c : beside) {
        FreePathFollower(c.follower);
        c.follower = nullptr;
        DestroyCar(c);
    }
}

// A passing car keeps the room a car alongside leaves it: its passing
// offset is held beside the car passed, and where the cars' lines differ a
// car passing at a steady offset moved into the one beside it. Here the AI,
// 2 m out, passes a slower car on the line ahead at 2.8 m, with a car
// alongside it 1 m out: it keeps 2.8 m from that car.
TEST_F(AiTrafficTest, APassingCarKeepsTheRoomACarAlongsideLeavesIt)
{
    CarObject beside;
    PutAlongside(beside, -1, 1);
    view.slotCount = 3;
    view.cars[2] = &beside;
    PutOther(1, 20);
    car.step.lateralOffset = 2;
    ai->lateralOffset = ai->lateralTarget = 2;
    ai->others[1] = {0, 1, 2.8f};
    AiUpdateTraffic(*ai, view);
    EXPECT_EQ(ai->others[1].avoid, 1);
    EXPECT_FLOAT_EQ(ai->others[1].passOffset, 2.8f);
    EXPECT_FLOAT_EQ(ai->lateralTarget, 3.8f) << "the car alongside's offset and 2.8 m";
    RemoveCar(beside);
}

// A car making room for one alongside takes the room where it steers, its
// look-ahead ahead, where its offset is held: taken from the line at its
// own node, where the line sweeps toward the car alongside, the AI steered
// as far into that car as the line moved. Here a car 2.5 m to one side
// leaves the AI 0.3 m of offset at its node, and the line moves 1 m toward
// that car over the next node.
TEST_F(AiTrafficTest, RoomIsMadeWhereTheAiSteers)
{
    CarObject beside;
    PutAlongside(beside, -1, -2.5f);
    view.slotCount = 3;
    view.cars[1] = nullptr;
    view.cars[2] = &beside;
    struct Case {
        const char* what;
        float lineMoves;  // m, the line's offset at the next node
        float expected;   // the wanted offset at the AI's node
    };
    const float share = OwnSpeed * ai->lookAhead / ai->mainKnowledge.nodes[0].length;
    const Case cases[] = {
        {"a straight line", 0, 0.3f},
        {"the line sweeping toward the car alongside", -1, 0.3f + share},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai->mainKnowledge.nodes[1].offset = c.lineMoves;
        ai->lateralOffset = ai->lateralTarget = 0;
        AiUpdateTraffic(*ai, view);
        EXPECT_NEAR(ai->lateralTarget, c.expected, 1e-4f);
    }
    RemoveCar(beside);
}

// A car beside the AI's lane is kept off as one alongside from a little
// before it draws level to a little after it: a car a metre ahead on the
// AI's corner, or closing from behind on its tail, was ignored until
// level, and the AI, moving back to its line, ran into its corner. A car
// 1.5 m to one side leaves the AI 1.3 m of offset on the other; a car in
// the AI's own lane ahead is followed, not kept off.
TEST_F(AiTrafficTest, ACarOnTheAisCornerIsKeptOffAsOneAlongside)
{
    struct Case {
        const char* what;
        float along, across;  // m, the other car's centre from the AI's
        float expected;       // the wanted offset from the line
    };
    const Case cases[] = {
        {"level with the AI", 0, -1.5f, 1.3f},
        {"its tail a metre past the AI's nose", 5, -1.5f, 1.3f},
        {"its nose a metre behind the AI's tail", -5, -1.5f, 1.3f},
        {"its tail three metres past the AI's nose", 7, -1.5f, 0},
        {"a metre ahead in the AI's own lane", 5, -0.5f, 0},
    };
    view.slotCount = 3;
    view.cars[1] = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarObject beside;
        PutAlongside(beside, c.along, c.across);
        view.cars[2] = &beside;
        ai->lateralOffset = ai->lateralTarget = 0;
        AiUpdateTraffic(*ai, view);
        EXPECT_NEAR(ai->lateralTarget, c.expected, 1e-4f);
        RemoveCar(beside);
    }
}

// Behind a car that stands, or crawls close ahead, the AI's speed cap (that
// car's speed less up to 3 m/s) falls below zero; the driver brakes for it
// and goes on turning its wheels toward its line. The cap below zero was
// taken as the sign to do nothing: the driver let go of the brakes and the
// wheel, and coasted straight on through a hairpin, off the road into the
// cars standing there.
TEST_F(AiTrafficTest, BehindACarThatStandsTheDriverBrakesAndSteers)
{
    struct Case {
        float otherSpeed;  // m/s, 5 m ahead on the line, 5.1 m from the AI
        float cap;         // the AI's speed cap, m/s
        bool brakes;
    };
    const Case cases[] = {
        {3, 1.53f, false},  // followed, about half the margin within the gap
        {1, -0.47f, true},
        {0, -3, true},     // slower: blocked, with no room to pass
    };
    CarSetup setup;
    setup.maxLock = 30;
    car.data.setup = &setup;
    NarrowRoad(3);
    MakeReadyToDrive();
    const PathNode& start = path.nodes[0];
    const Vec3 right = {start.direction.y, -start.direction.x, 0};
    // The car all but standing 1 m right of its line, the line down the
    // road's middle.
    car.position = start.centre + FixedFromOffset({start.direction.x * 0.5f + right.x,
                                                   start.direction.y * 0.5f + right.y, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherSpeed);
        PutOther(0, c.otherSpeed);
        other.position = car.position + FixedFromOffset({start.direction.x * 5 - right.x,
                                                         start.direction.y * 5 - right.y, 0});
        ai->others[1] = {};
        ai->lateralOffset = ai->lateralTarget = 0;
        car.velocity = Along(start, 0.05f);
        car.step.speed = 0.05f;
        ai->throttleTarget = ai->brakeTarget = ai->steerTarget = 0;
        DriveAiCar(*ai, view, 0.01f);
        EXPECT_NEAR(ai->speedCap, c.cap, 0.01f);
        EXPECT_EQ(ai->brakeTarget > 0, c.brakes);
        EXPECT_GT(std::fabs(ai->steerTarget), 0.05f) << "wheels turned toward its line";
    }
    car.data.setup = nullptr;
}

// A car that is not slower and closer than 10 m is followed on the line: at
// its speed at the gap's edge, less up to 3 m/s as the gap closes. Its
// speed less 3 m/s anywhere within the gap would hold each car of a queue
// 3 m/s slower than the one ahead, and stop the cars at its back.
TEST_F(AiTrafficTest, ACloseCarThatIsNotSlowerIsFollowedOnTheLine)
{
    struct Case {
        float gap;       // m from centre to centre along the line; the cars are 4 m long
        float expected;  // the speed cap, m/s
    };
    const Case cases[] = {{9.5f, OwnSpeed - 0.15f}, {7, OwnSpeed - 0.9f}, {4.5f, OwnSpeed - 1.65f}};
    const Vec3 ahead = path.nodes[0].direction;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        PutOther(0, OwnSpeed);
        other.position = car.position + FixedFromOffset({ahead.x * c.gap, ahead.y * c.gap, 0});
        ai->others[1] = {};
        AiUpdateTraffic(*ai, view);
        EXPECT_NEAR(ai->speedCap, c.expected, 0.01f);
        EXPECT_FLOAT_EQ(ai->followFactor, 1);
        EXPECT_EQ(ai->blocked, 0);
        EXPECT_FLOAT_EQ(ai->lateralTarget, 0) << "no change of line";
        EXPECT_EQ(ai->others[1].countdown, 0) << "judged again next step";
    }
}

// A close car that is not slower is followed only when it is in the AI's
// lane: one in a lane of its own, as the car beside and ahead in the other
// column of a grid, is not in its way. Following it held every car of a
// grid behind the one diagonally ahead, and the field left the grid one
// car at a time.
TEST_F(AiTrafficTest, ACloseCarInALaneOfItsOwnIsNotFollowed)
{
    struct Case {
        const char* what;
        float ahead, across;  // m, the other car's centre from the AI's
        float expected;       // the speed cap, m/s: its speed less up to 3 m/s by the distance
    };
    const Case cases[] = {
        {"ahead in the other column of a grid", 3.5f, 6, 200},
        {"ahead and 2.9 m across, clear of the 2.8 m kept", 7, 2.9f, 200},
        {"ahead and 2 m across, in the way", 7, 2, OwnSpeed - 3 * (1 - std::sqrt(7.0f * 7 + 2 * 2) / 10)},
    };
    const Vec3 ahead = path.nodes[0].direction;
    const Vec3 side = {ahead.y, -ahead.x, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOther(0, OwnSpeed);
        other.position = car.position + FixedFromOffset({ahead.x * c.ahead + side.x * c.across,
                                                         ahead.y * c.ahead + side.y * c.across, 0});
        other.step.lateralOffset = c.across;
        car.step.lateralOffset = 0;
        ai->others[1] = {};
        ai->speedCap = 200;
        AiUpdateTraffic(*ai, view);
        EXPECT_NEAR(ai->speedCap, c.expected, 0.01f);
    }
}

// A car beyond the traffic range is looked at again before the two could
// close to the range at their speeds together, and after a second at most:
// left a second whatever the speeds, a car at racing speed came up from
// beyond the range to a few lengths of a slow one before it judged it.
TEST_F(AiTrafficTest, CarsBehindOrFarAwayAreIgnoredForAWhile)
{
    struct Case {
        const char* what;
        int node;
        float speed;      // m/s of the other car
        int countdown;    // exact, or 0: before the two could close to 100 m
    };
    const Case cases[] = {
        {"behind", 63, 10, 100},
        {"far across the ring", 30, 10, 100},
        {"just beyond 100 m ahead", 12, 10, 0},
        {"just beyond 100 m ahead, standing", 12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai->others[1] = {};
        PutOther(c.node, c.speed);
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, 0);
        EXPECT_FLOAT_EQ(ai->speedCap, 200);
        const int countdown = ai->others[1].countdown;
        if (c.countdown > 0) {
            EXPECT_EQ(countdown, c.countdown);
            continue;
        }
        const Vec3 d = OffsetFromFixed(other.position - car.position);
        const float beyond = std::sqrt(d.x * d.x + d.y * d.y) - 100;
        ASSERT_GT(beyond, 0.0f);
        EXPECT_GE(countdown, 1);
        EXPECT_LE(float(countdown) * 0.01f * (OwnSpeed + c.speed), beyond);
        EXPECT_GT(float(countdown + 1) * 0.01f * (OwnSpeed + c.speed), beyond) << "looked at again sooner than needed";
    }
}

// The passes of several cars ahead merge into one offset: each keeps the
// AI beside its car, where that car is now, on the side it chose. Merged
// by the offsets' signs from the line, two cars passed on their right, one
// of them left of the line, blocked the AI, and so did a car it already
// ran beside with the offset chosen when that pass began, though there was
// room beside both; cars passed on either side with no room between them
// still block it. On one side only the offset chosen holds where the car
// passed moved away since: the AI does not follow it across the road
// (into a pit lane's entry, behind a car that turned into it).
TEST_F(AiTrafficTest, PassesOfSeveralCarsMergeIntoOneOffset)
{
    struct Case {
        const char* what;
        float firstAt, firstSide;  // m across from the line, and the side it is passed on
        float firstChosen;         // m, its passing offset as chosen when the pass began
        float secondAt, secondSide;
        int blocked;
        float lateralTarget;
    };
    // Side by side the cars' centres lie (1 + 1) x 1.4 = 2.8 m apart.
    const Case cases[] = {
        {"both on their right, one left of the line", -4, 1, -1.2f, -2, 1, 0, 0.8f},
        {"both on their left", 4, -1, 1.2f, 1, -1, 0, -1.8f},
        {"on either side, room between them", -3, 1, -0.2f, 3, -1, 0, 0},
        {"on either side, no room between them", -1, 1, 1.8f, 1, -1, 1, 0},
        {"beside one, as chosen where it was", 4, -1, -0.8f, -2, 1, 0, 0.8f},
        {"both on their right, one moved away since", -7, 1, 3.1f, -6, 1, 0, 3.1f},
    };
    CarObject third;
    PutAlongside(third, 0, 0);
    view.slotCount = 3;
    view.cars[2] = &third;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOther(3, 25);
        other.step.lateralOffset = c.firstAt;
        third.position = path.nodes[5].centre;
        third.velocity = Along(path.nodes[5], 25);
        third.follower->position = 5;
        third.step.lateralOffset = c.secondAt;
        ai->others[1] = {1000, 1, c.firstChosen, c.firstSide};
        ai->others[2] = {1000, 1, c.secondAt + c.secondSide * 2.8f, c.secondSide};
        ai->lateralTarget = ai->lateralOffset = 0;
        ai->blocked = 0;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->blocked, c.blocked);
        EXPECT_NEAR(ai->lateralTarget, c.lateralTarget, 1e-5f);
    }
    RemoveCar(third);
}

// A car being passed that draws away from the AI beyond the following gap
// is passed no longer and does not hold the AI back: kept, the side it was
// passed on held the AI behind a slower car that it could pass only on the
// other. Within the gap, or slower than the AI, it is still passed. The
// AI runs at 30 m/s, its line at 50.
TEST_F(AiTrafficTest, ACarThatDrawsAwayIsPassedNoLonger)
{
    struct Case {
        const char* what;
        float gap;    // m from centre to centre along the line
        float speed;  // m/s, the other car's
        int32_t avoid;
    };
    const Case cases[] = {
        {"faster, beyond the following gap", 15, 35, 0},
        {"faster, within the following gap", 8, 35, 1},
        {"slower, beyond the following gap", 15, 25, 1},
    };
    const Vec3 ahead = path.nodes[0].direction;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowCentreLine(ai->mainKnowledge, path, 50);
        PutOther(1, c.speed);
        other.position = car.position + FixedFromOffset({ahead.x * c.gap, ahead.y * c.gap, 0});
        other.step.lateralOffset = car.step.lateralOffset = 0;
        ai->others[1] = {0, 1, 2.8f, 1};
        ai->lateralTarget = ai->lateralOffset = 0;
        ai->blocked = 0;
        ai->speedCap = 200;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, c.avoid);
        if (!c.avoid) {
            EXPECT_EQ(ai->speedCap, 200) << "not held back by it";
        }
    }
}

// An offset that leaves the road within 2 s is given up at once where the
// road narrows too much for two cars side by side; where it is wide enough
// the pass goes on, its offset held on the road as the car gets there.
TEST_F(AiTrafficTest, AnOffsetThatLeavesANarrowingRoadIsGivenUp)
{
    struct Case {
        const char* what;
        float leftEdge;  // m, at the node 3 ahead, whose right edge is 2 m
        int unsafe;
        float offset;    // m, afterwards
    };
    const Case cases[] = {
        // Given up, the offset moves back toward the line at 0.08 m a step;
        // kept, with no car left to pass, it drifts back at 0.01 m.
        {"a road too narrow for two", -2, 1, 2.92f},
        {"a road wide enough for two", -6, 0, 2.99f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(6);
        path.nodes[3].leftEdge = c.leftEdge;
        path.nodes[3].rightEdge = 2;
        ai->lateralOffset = ai->lateralTarget = 3;
        ai->offsetUnsafe = 0;
        ai->others[1] = {1000, 1, 3};
        view.cars[1] = nullptr;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->offsetUnsafe, c.unsafe);
        EXPECT_EQ(ai->others[1].avoid, 1 - c.unsafe);
        EXPECT_FLOAT_EQ(ai->lateralOffset, c.offset);
    }
}

// Held off the line by a car alongside while the offset leaves the road:
// the AI keeps the room the other car leaves it, and only the car behind
// gives way (to the other's speed less 3 m/s, never below a 5 m/s crawl),
// so that two cars side by side never stop each other.
TEST_F(AiTrafficTest, ACarAlongsideHoldsTheAiOffAndOnlyTheCarBehindGivesWay)
{
    struct Case {
        const char* what;
        float ahead;       // m, the other car's centre ahead of the AI's
        float speed;       // m/s, the other car's
        float speedCap;    // m/s, the AI's afterwards
    };
    const Case cases[] = {
        {"alongside and a metre ahead", 1, 20, 17},
        {"alongside, ahead and standing", 1, 0, 5},
        {"alongside and a metre behind", -1, 20, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai->lateralOffset = ai->lateralTarget = 3;
        car.step.lateralOffset = 3;
        NarrowNode(3, 2);
        ai->others[1] = {};
        ai->speedCap = 200;
        PutOther(0, c.speed);
        const Vec3 forward = AiForwardAxis(car);
        other.position = car.position + FixedFromOffset({forward.x * c.ahead, forward.y * c.ahead, 0});
        other.step.lateralOffset = 0;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->offsetUnsafe, 1);
        EXPECT_FLOAT_EQ(ai->lateralTarget, 2.8f) << "the other car's offset plus (1 + 1) x 1.4";
        EXPECT_FLOAT_EQ(ai->lateralOffset, 2.92f);
        EXPECT_EQ(ai->blocked, 1);
        EXPECT_FLOAT_EQ(ai->speedCap, c.speedCap);
    }
}

// A car alongside that is itself near or past the road's edge (spun, or
// pushed wide) leaves its room beside it off the road: the AI keeps to the
// road's edge less its half width and margin (6 - 1 - 0.9 = 4.1 m), and
// does not follow the room off.
TEST_F(AiTrafficTest, TheRoomBesideACarAlongsideIsTakenOnlyOnTheRoad)
{
    struct Case {
        const char* what;
        float halfRoad;      // m
        float offset;        // m, the AI's wanted and current offset
        float otherOffset;   // m, the car alongside, on the AI's greater side
        int unsafe;          // the offset leaves the road within 2 s
        float target;        // m, wanted afterwards
    };
    const Case cases[] = {
        {"pressed from the side near the edge", 6, -3, -2, 0, -4.1f},
        {"pressed past the edge of a road wide enough for two", 6, -5, -4, 0, -4.1f},
        {"held off while the offset leaves a road too narrow for two", 3.2f, -2, -1, 1, -1.3f},
        {"pressed from the side with room on the road", 6, -1, 1, 0, -1.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(c.halfRoad);
        ai->lateralOffset = ai->lateralTarget = c.offset;
        ai->others[1] = {};
        ai->blocked = ai->offsetUnsafe = 0;
        car.step.lateralOffset = c.offset;
        PutOther(0, OwnSpeed);
        const Vec3 forward = AiForwardAxis(car);
        other.position = car.position + FixedFromOffset({forward.x * 0.5f, forward.y * 0.5f, 0});
        other.step.lateralOffset = c.otherOffset;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->offsetUnsafe, c.unsafe);
        EXPECT_FLOAT_EQ(ai->lateralTarget, c.target);
    }
}

// A pass is held on the road where the car will be over the next 0.6 s
// (18 m at 30 m/s: the next node, about 10 m on, not the fifth), as far
// as one offset fits the road all the way: the steering aims ahead of the
// car, and an offset held on the road at its own node alone ran it wide
// where the line nears the edge.
TEST_F(AiTrafficTest, APassIsHeldOnTheRoadAheadAsFarAsOneOffsetFits)
{
    struct Case {
        const char* what;
        int node;                    // the node whose road differs, if any
        float leftEdge, rightEdge;   // m, that node's
        float target;                // m, wanted afterwards
    };
    // Elsewhere the road is 6 m either side of the line: the car keeps
    // 1 + 0.9 m from its edge.
    const Case cases[] = {
        {"the road ahead as wide as here", 1, -6, 6, 4.1f},
        {"narrower on the passing side within reach", 1, -6, 3, 1.1f},
        {"narrower beyond reach", 5, -6, 3, 4.1f},
        {"turned away so that no one offset fits both", 1, 5, 17, 4.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(6);
        path.nodes[size_t(c.node)].leftEdge = c.leftEdge;
        path.nodes[size_t(c.node)].rightEdge = c.rightEdge;
        ai->lateralOffset = ai->lateralTarget = 0;
        PassCarAhead();
        AiUpdateTraffic(*ai, view);
        EXPECT_FLOAT_EQ(ai->lateralTarget, c.target);
    }
}

// At the end of an open route the look-ahead stops: its start, where the
// route would wrap to, is no road ahead of the car.
TEST_F(AiTrafficTest, APassNearAnOpenRoutesEndIsHeldOnItsOwnRoad)
{
    struct Case {
        const char* what;
        int flags;
        float target;  // m, wanted afterwards
    };
    const Case cases[] = {
        {"a closed route runs on into its start", PathClosedLoop | PathRacing, 1.1f},
        {"an open route ends", PathRacing, 4.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(6);
        path.nodes[0].rightEdge = 3;
        path.flags = c.flags;
        ai->follower.position = path.nodeCount - 1;
        ai->lateralOffset = ai->lateralTarget = 0;
        PassCarAhead();
        AiUpdateTraffic(*ai, view);
        EXPECT_FLOAT_EQ(ai->lateralTarget, c.target);
    }
}

// Back toward the line, an offset that lies in a car alongside (its side
// within 1.4 times the half widths of the other's) leaves it at the fast
// rate; clear of it, the offset drifts back at the normal rate.
TEST_F(AiTrafficTest, AnOffsetInACarAlongsideLeavesItAtTheFastRate)
{
    struct Case {
        const char* what;
        float otherOffset;  // m, the car alongside
        float offset;       // m, the AI's afterwards
    };
    const Case cases[] = {
        {"in the car alongside", 3.5f, 1.42f},
        {"clear of it", 4.5f, 1.49f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai->lateralOffset = ai->lateralTarget = 1.5f;
        ai->others[1] = {};
        car.step.lateralOffset = 1.5f;
        PutOther(0, OwnSpeed);
        other.step.lateralOffset = c.otherOffset;
        AiUpdateTraffic(*ai, view);
        EXPECT_FLOAT_EQ(ai->lateralOffset, c.offset);
    }
}

// A car stopping at the end of its run steers to the road's edge: its
// offset stays where the stop puts it, and does not drift back to the line.
TEST_F(AiTrafficTest, AStoppingCarKeepsTheOffsetTowardItsEdge)
{
    SetAiState(*ai, AiStopping);
    ai->lateralOffset = 3;
    ai->lateralTarget = 0;
    for (int step = 0; step < 100; step++)
        AiUpdateTraffic(*ai, view);
    EXPECT_FLOAT_EQ(ai->lateralOffset, 3);
}

// A car the AI closes on fast that has stopped or spun is a wreck: the AI
// sees it as far ahead as it needs to slow for it, beyond the 100 m in
// which other cars are judged, and slows to stop short of it where it
// cannot pass, else to pass it at 20 m/s over its speed. The AI at 50 m/s
// on a ring whose line runs at 30 m/s: a car below 15 m/s crawls.
class AiWreckTest : public AiTrafficTest {
protected:
    static constexpr float FastSpeed = 50;
    // Node 15 of the ring lies 147 m ahead along the line, 134 m away in a
    // straight line: beyond the traffic range.
    static constexpr int WreckNode = 15;

    void SetUp() override
    {
        AiTrafficTest::SetUp();
        car.velocity = Along(path.nodes[0], FastSpeed);
    }
    // The other car at a node, offset m to the right of the road's middle,
    // moving along the road at speed and sliding right at drift (m/s),
    // facing the road's way or turned across it.
    void PutWreck(int node, float offset, float speed, bool across, float drift = 0)
    {
        PutOther(node, speed);
        const Vec3 dir = path.nodes[size_t(node)].direction;
        const Vec3 right{dir.y, -dir.x, 0};
        other.velocity = other.velocity + Vec3{right.x * drift, right.y * drift, 0};
        other.position = other.position + FixedFromOffset({right.x * offset, right.y * offset, 0});
        other.step.lateralOffset = offset;
        const Vec3 f = across ? right : dir;
        // Forward axis f, side axis (f.y, -f.x), up +z.
        other.rotation = FloatMatrix{{f.y, f.x, 0, -f.x, f.y, 0, 0, 0, 1}};
    }
    float LineMetres(int nodes) const
    {
        float metres = 0;
        for (int i = 0; i < nodes; i++)
            metres += ai->mainKnowledge.nodes[size_t(i)].length;
        return metres;
    }
};

TEST_F(AiWreckTest, TheAiSlowsInTimeForAWreckOnOrBesideItsWay)
{
    enum Answer { Ignores, Stops, Passes };
    struct Case {
        const char* what;
        float roadHalfWidth;  // m
        float offset, speed;  // the other car's, m and m/s
        bool across, inPitLane;
        Answer answer;
        float drift = 0;  // the other car's sideways speed, m/s to the right
    };
    const Case cases[] = {
        {"stopped on the line, no room beside it", 6, 0, 0, false, false, Stops},
        {"stopped on the line, room beside it", 9, 0, 0, false, false, Passes},
        {"crawling on the line", 9, 0, 10, false, false, Passes},
        {"stopped within a car width of the AI's way", 9, 4.5f, 0, false, false, Passes},
        {"stopped 3 m clear of the AI's way", 9, 5, 0, false, false, Ignores},
        {"3 m clear, sliding across into the AI's way", 9, 5, 0, false, false, Passes, -2},
        {"3 m clear, sliding away from it", 9, 5, 0, false, false, Ignores, 2},
        {"stopped there, turned across the road", 9, 5, 0, true, false, Passes},
        {"at half the line's speed", 9, 0, 16, false, false, Ignores},
        {"in the pit lane's speed zone", 9, 0, 0, false, true, Ignores},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NarrowRoad(c.roadHalfWidth);
        PutWreck(WreckNode, c.offset, c.speed, c.across, c.drift);
        other.pit.speedZone = c.inPitLane ? 0 : -1;
        ai->others[1] = {};
        ai->speedCap = 200;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, 0) << "judged though beyond the traffic range";
        if (c.answer == Ignores) {
            EXPECT_EQ(ai->speedCap, 200);
            continue;
        }
        // Braking at 0.6 g from the cap reaches the goal speed short of the
        // wreck's tail by the AI's front (2 m), the 5 m kept, the look-ahead
        // and the wreck's half length, and no more than a node short.
        const float goal = c.answer == Stops ? 0 : c.speed + 20;
        const float braking = (ai->speedCap * ai->speedCap - goal * goal) / (2 * 0.6f * StandardGravity);
        const float room = LineMetres(WreckNode) - 2 - 5 - FastSpeed * ai->lookAhead - 2;
        EXPECT_LT(ai->speedCap, FastSpeed);
        EXPECT_NEAR(braking, room, 0.1f);
    }
}

// Within the traffic range a wreck in the AI's way is judged at once, however
// long its car's countdown still ran, and passed wider than a car side by
// side is: by its length when it stands across the road.
TEST_F(AiWreckTest, AWreckInTheWayIsJudgedAtOnceAndPassedWide)
{
    NarrowRoad(9);
    struct Case {
        const char* what;
        bool across;
        float passOffset;  // m
    };
    const Case cases[] = {
        {"facing the road's way", false, (1 + 1) * 1.4f + 1.5f},
        {"turned across it", true, (1 + 2) * 1.4f + 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutWreck(8, 0, 0, c.across);
        ai->others[1] = {};
        ai->others[1].countdown = 80;
        AiUpdateTraffic(*ai, view);
        EXPECT_EQ(ai->others[1].avoid, 1);
        EXPECT_NEAR(std::fabs(ai->others[1].passOffset), c.passOffset, 0.01f);
    }
}

// A car on its pit line in a lane one car wide: a straight pit line
// through the AI car's place along the line's direction at node 0, its
// nodes 4 m apart, driven at 25 m/s.
class AiPitLaneTrafficTest : public AiTrafficTest {
protected:
    void SetUp() override
    {
        AiTrafficTest::SetUp();
        const PathNode& start = path.nodes[0];
        AllocKnowledgeNodes(ai->pitKnowledge, 40);
        for (int i = 0; i < 40; i++) {
            KnowledgeNode& node = ai->pitKnowledge.nodes[size_t(i)];
            const FixedVector at = start.centre + FixedFromOffset({start.direction.x * 4.0f * float(i),
                                                                   start.direction.y * 4.0f * float(i), 0});
            node.x = at.x;
            node.y = at.y;
            node.z = at.z;
            node.dir = start.direction;
            node.length = 4;
            node.speed = 25;
        }
        ai->hasPitLine = ai->onPitLine = 1;
        ai->pitLineIndex = 0;
        ai->pitIntention = AiPitService;
        car.velocity = Along(start, LaneSpeed);
    }
    // The other car ahead of the AI's centre along the pit line and across
    // it (m, right positive), moving along it at speed.
    void PutOtherOnLane(float ahead, float across, float speed)
    {
        const Vec3 dir = path.nodes[0].direction;
        other.position = car.position + FixedFromOffset({dir.x * ahead + dir.y * across,
                                                         dir.y * ahead - dir.x * across, 0});
        other.velocity = {dir.x * speed, dir.y * speed, 0};
        other.follower->position = 0;
        other.follower->path = &path;
    }

    static constexpr float LaneSpeed = 20;
};

// The speed from which a car brakes at 0.6 g to a car's speed (m/s) in
// room metres: v^2 = u^2 + 2 a s.
float BrakingSpeed(float otherSpeed, float room)
{
    return std::sqrt(otherSpeed * otherSpeed + 2 * 0.6f * 9.81f * room);
}

// A car on its pit line passes no one: it follows each car in its way
// ahead on the line at the speed from which it can still brake to that
// car's speed short of its tail. The room is the gap between the cars
// (centres less 2 m to the AI's front, 2 m to the other's tail) less a 2 m
// standoff and the 2 m covered at 20 m/s in the 0.1 s look-ahead. A car
// standing in its box beside the lane, one behind, one beyond the traffic
// range and a finisher parked on its place in the lane (which will never
// move on) are not followed.
TEST_F(AiPitLaneTrafficTest, ACarOnItsPitLineFollowsTheCarsInItsWayAhead)
{
    struct Case {
        const char* what;
        float ahead, across, speed;  // the other car: m along and across the line, m/s
        int finished;                // the other car has finished its race
        float speedCap;              // m/s, the AI's afterwards
    };
    const Case cases[] = {
        {"standing in the lane 30 m ahead", 30, 0, 0, 0, BrakingSpeed(0, 30 - 4 - 2 - 2)},
        {"slower in the lane 30 m ahead", 30, 0, 15, 0, BrakingSpeed(15, 30 - 4 - 2 - 2)},
        {"half across the lane, standing", 30, 1.5f, 0, 0, BrakingSpeed(0, 30 - 4 - 2 - 2)},
        {"within the standoff, at 10 m/s", 6, 0, 10, 0, 10 - 3},
        {"finished, on its way to its place", 30, 0, 3, 1, BrakingSpeed(3, 30 - 4 - 2 - 2)},
        {"standing in its box beside the lane", 10, 3.25f, 0, 0, 200},
        {"behind in the lane", -10, 0, 30, 0, 200},
        {"beyond the traffic range", 120, 0, 0, 0, 200},
        {"finished and parked on its place in the lane", 30, 0, 0, 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOtherOnLane(c.ahead, c.across, c.speed);
        other.race.result.finished = uint8_t(c.finished);
        ai->speedCap = 200;
        AiFollowOnPitLine(*ai, view);
        EXPECT_NEAR(ai->speedCap, c.speedCap, 0.01f);
        EXPECT_FLOAT_EQ(ai->lateralTarget, 0) << "no passing in the lane";
    }
}

// Driving on its pit line, the car judges the traffic ahead in the lane:
// judging none there, it drove at its pit line's speed into the tail of a
// car slowing for its box.
TEST_F(AiPitLaneTrafficTest, TheDriveOnThePitLineCapsItsSpeedBehindACarInTheLane)
{
    MakeReadyToDrive();
    PutOtherOnLane(20, 0, 0);
    DriveAiCar(*ai, view, 0.01f);
    EXPECT_NEAR(ai->speedCap, BrakingSpeed(0, 20 - 4 - 2 - 2), 0.01f);
    EXPECT_EQ(ai->throttleTarget, 0);
}

} // namespace
