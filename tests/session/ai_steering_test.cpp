// An AI driver steering a whole car at speed: set beside its line on a long
// straight, it comes back to the line and settles there, the car's tail
// never stepping out of line with its path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ai_driver_fixture.h"
#include "session/ai_driver.h"
#include "support/driving_fixture.h"

namespace {

// Metres between the straight's path nodes, and their count: 2 km of road
// along +y from the origin, 16 m wide.
constexpr float NodeSpacing = 5;
constexpr int NodeCount = 400;
constexpr float RoadHalfWidth = 8;
// m/s: the line's speed, beyond every car's reach, so that the driver
// holds the throttle open as on a long straight.
constexpr float LineSpeed = 100;

class AiSteeringTest : public DrivingTest {
protected:
    void SetUp() override
    {
        DrivingTest::SetUp();
        ResetSessionTables();
        TestRandom = 0;
        InitPath(path);
        path.flags = PathRacing;
        path.nodes.resize(size_t(NodeCount));
        path.nodeCount = NodeCount;
        for (int i = 0; i < NodeCount; i++) {
            PathNode& node = path.nodes[size_t(i)];
            node.centre = {Fixed(0), FixedFromMetres(float(i) * NodeSpacing), Fixed(0)};
            node.direction = {0, 1, 0};
            node.leftEdge = -RoadHalfWidth;
            node.rightEdge = RoadHalfWidth;
            node.leftLimit = -RoadHalfWidth - 4;
            node.rightLimit = RoadHalfWidth + 4;
        }
        view.pathWorld.loaded = 1;
        view.pathWorld.currentPath = &path;
        view.pathWorld.configuration = 1;
        view.configuration = 1;
        view.drawRandom = DrawTestRandom;
    }
    void TearDown() override
    {
        RemoveDriverAndCar();
        FreePath(path);
        DrivingTest::TearDown();
    }

    // The car `code` rolling along the straight at speed (m/s) in the gear
    // that pulls there, `beside` metres to the right of the line down the
    // road's middle, and its AI driver racing along that line.
    CarObject* PlaceBesideTheLine(const char* code, float speed, float beside)
    {
        CarObject* car = Place(FindCarByCode(code), beside, 2 * NodeSpacing);
        if (!car)
            return nullptr;
        Step(60);
        Roll(*car, speed);
        EngageGear(*car, PullingGear(*car, speed), speed, 0.5f);
        car->tuning.autoClutch = 1;
        car->follower = CreatePathFollower();
        car->follower->path = &path;
        car->follower->position = 2;
        ai.reset(CreateAiDriver(*car, 4));
        ResetAiDriver(*ai, AiStartGrid, DrawTestRandom);
        AiKnowledge& line = ai->mainKnowledge;
        AllocKnowledgeNodes(line, NodeCount);
        for (int i = 0; i < NodeCount; i++) {
            KnowledgeNode& node = line.nodes[size_t(i)];
            node.x = path.nodes[size_t(i)].centre.x;
            node.y = path.nodes[size_t(i)].centre.y;
            node.dir = {0, 1, 0};
            node.normal = {0, 0, 1};
            node.gripA = node.gripB = 1;
            node.length = NodeSpacing;
            node.speed = LineSpeed;
        }
        line.car = car;
        ComputeCarCapability(line);
        ai->knowledgeConfig = view.configuration;
        ai->knowledgeNodes = NodeCount;
        ai->follower.path = &path;
        ai->follower.position = 2;
        AiSetCarFigures(*ai, view);
        SetAiState(*ai, AiRacing);
        return car;
    }

    // The largest peak slip of the rear tyres, in the tyres' slip measure.
    static float RearPeakSlip(const CarObject& car)
    {
        float largest = 0;
        for (int k = 0; k < car.wheelCount; k++)
            if (car.wheels[k].axleIndex == 0)
                largest = std::fmax(largest, car.wheels[k].peakSlip);
        return largest;
    }

    void RemoveDriverAndCar()
    {
        ai.reset();
        for (CarObject* car : cars) {
            FreePathFollower(car->follower);
            car->follower = nullptr;
        }
        RemoveCars();
    }

    struct FreeDriver {
        void operator()(AiDriver* driver) const { FreeAiDriver(driver); }
    };
    Path path;
    AiRaceView view;
    std::unique_ptr<AiDriver, FreeDriver> ai;
};

// Set 2 to 6 m beside its line at racing speed on a straight, the driver
// steers back to the line and holds it: the car's heading never leaves its
// path by the rear tyres' peak slip angle (its tail never steps out), it
// swings no more than a third of the way past the line, and after 4 s it
// runs within 0.25 m of the line. At full weight the lateral term swung
// such a car across the line ever wider until it spun.
TEST_F(AiSteeringTest, ACarBesideItsLineAtSpeedReturnsWithoutSwingingItsTail)
{
    struct Case {
        const char* car;
        float speed;   // m/s at the start, the throttle then held open
        float beside;  // m right of the line
    };
    const Case cases[] = {
        {"VOT", 47, 3},  // the front-driven turbo road car
        {"ZEB", 47, 2},  // the heavy rear-driven road car
        {"JB4", 55, 2},  // a rear-driven road car near its top speed
        {"SN6", 30, 2},  // where the lateral term keeps its full weight
        {"GEX", 55, 3},  // a formula car
        // Far beside the line, as after a pass: steered at it as hard as
        // the tyres allowed, the road cars swung through it, HLO until it
        // spun.
        {"WQR", 25, 5},  // a rear-driven formula car
        {"QP5", 38, 5},  // a road car
        {"HLO", 30, 6},  // a light front-driven road car
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.car << " at " << c.speed << " m/s, " << c.beside << " m beside");
        CarObject* placed = PlaceBesideTheLine(c.car, c.speed, c.beside);
        ASSERT_TRUE(placed);
        CarObject& car = *placed;
        const double rearPeak = std::atan(RearPeakSlip(car));
        double worstSlip = 0, farthestPast = 0, lateFarthest = 0;
        for (int step = 0; step < 1000; step++) {
            StepAiDriver(*ai, view, 0.01f);
            Step();
            const Vec3 f = CarForward(car);
            const double speed = std::hypot(car.velocity.x, car.velocity.y);
            if (speed > 1)
                worstSlip = std::fmax(worstSlip, std::fabs(std::asin((f.x * car.velocity.y - f.y * car.velocity.x) / speed)));
            const double x = FixedToMetres(car.position.x);
            farthestPast = std::fmax(farthestPast, -x);
            if (step >= 400)
                lateFarthest = std::fmax(lateFarthest, std::fabs(x));
        }
        EXPECT_LT(worstSlip, rearPeak);
        EXPECT_LT(farthestPast, c.beside / 3);
        EXPECT_LT(lateFarthest, 0.25);
        RemoveDriverAndCar();
    }
}

} // namespace
