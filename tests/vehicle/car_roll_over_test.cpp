// Cars that stay on their wheels on flat tarmac: every car of the folder
// thrown sideways at 10 m/s slides to a stop on its tyres, as real cars do
// (they trip only over a kerb or with a high centre of mass), two cars of a
// kind at 50 m/s, one turning into the other's wheels, touch and run on
// without either rolling over, and a car struck square in its flank slides
// away on its wheels without being lifted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "support/driving_fixture.h"
#include "vehicle/local.h"

namespace {

// The up axis's vertical component below which a car lies on its side:
// 60 degrees of roll, past anything a car on its wheels leans.
constexpr double OnItsSide = 0.5;
// The least the up axis's vertical component of a car knocked sideways may
// fall to: about 35 degrees of roll, a car leaning hard on its outer wheels.
constexpr double OnItsWheels = 0.8;

int CarIndexOf(const char* code)
{
    for (int index = 0; index < CarCount; index++)
        if (std::strcmp(CarNameTable[index].code, code) == 0)
            return index;
    return -1;
}

class CarRollOverTest : public DrivingTest {
protected:
    void TearDown() override
    {
        ClearCurrentObjectSet();
        DrivingTest::TearDown();
    }
};

// Thrown sideways, the tyres slide across the tarmac: their friction,
// acting at the ground below the centre of mass, leans the car onto its
// outer wheels but cannot lift it over them.
TEST_F(CarRollOverTest, ACarThrownSidewaysOnTarmacSlidesWithoutRolling)
{
    for (int index = 0; index < CarCount; index++) {
        SCOPED_TRACE(CarNameTable[index].code);
        CarObject* car = Place(index, 100.0 * index, 0, 0);
        ASSERT_NE(car, nullptr);
        Step(50);
        Roll(*car, 0);
        car->velocity = 10.0f * CarRight(*car);
        double least = 1;
        for (int s = 0; s < 300; s++) {
            Step();
            least = std::fmin(least, CarUp(*car).z);
        }
        EXPECT_GT(least, OnItsSide);
        EXPECT_LT(std::hypot(car->velocity.x, car->velocity.y), 1.0) << "the car did not slide to a stop";
    }
}

// Side by side at 50 m/s, the car on the right 2 m ahead turns 0.3 rad into
// the other: its rear wheel meets the other's front wheel and flank. The
// wheels meet each other at their rims; neither takes the other car as
// the road under it, and both stay on their wheels.
TEST_F(CarRollOverTest, TwoCarsTouchingWheelsAtSpeedStayOnTheirWheels)
{
    for (int index = 0; index < CarCount; index++) {
        SCOPED_TRACE(CarNameTable[index].code);
        CarObject* left = Place(index, 0, 0, 0);
        CarObject* right = Place(index, 2.6, 2, 0.3f);
        ASSERT_TRUE(left && right);
        set = {};
        AddToObjectSet(set, *left);
        AddToObjectSet(set, *right);
        SetCurrentObjectSet(&set);
        for (int i = 0; i < 50; i++)
            UpdatePhysicsObjects(set, 0);
        Roll(*left, 50);
        Roll(*right, 50);
        double least[2] = {1, 1};
        for (int s = 0; s < 300; s++) {
            UpdatePhysicsObjects(set, 0);
            least[0] = std::fmin(least[0], CarUp(*left).z);
            least[1] = std::fmin(least[1], CarUp(*right).z);
        }
        EXPECT_GT(least[0], OnItsSide) << "the car on the left rolled over";
        EXPECT_GT(least[1], OnItsSide) << "the car on the right rolled over";
        ClearCurrentObjectSet();
        TearDown();
        SetUp();
    }
}

// A car drives square into the flank of another standing across its way
// and keeps rolling into it as the other slides away: a road car at 8 m/s
// into every road car, a GT racer at 12 m/s into every GT racer. The
// struck car slides away on its wheels and is not lifted: cars meet body
// to body near their wheels' height, below their centres of mass. The
// striker's nose, riding on the flank, rubs along it and does not drag it
// up (every road car rolled over when the friction between the two held
// each point to the road instead). Bodies that rode a quarter of a metre
// above their wheels met above the struck car's centre of mass: it tipped
// over its far wheels and the striker's nose lifted it, road cars by up
// to 0.36 m and GT racers by 0.9 m, some onto their side.
TEST_F(CarRollOverTest, ACarStruckInItsFlankByAnotherStaysOnItsWheels)
{
    // The most the struck car's frame may rise: a car leaning on its far
    // wheels lifts its near side a little, a car thrown up by the blow far
    // more.
    constexpr double MostRise = 0.15;
    struct Case {
        const char* struck;
        const char* striking;
        double speed;  // m/s
    } cases[] = {
        {"WQG", "JB4", 8}, {"VOG", "JB4", 8}, {"VOT", "JB4", 8}, {"JB4", "JB4", 8},
        {"HLO", "JB4", 8}, {"SN4", "JB4", 8}, {"SN6", "JB4", 8}, {"DY1", "JB4", 8},
        {"ZEB", "JB4", 8}, {"QP5", "JB4", 8},
        {"WQR", "WQR", 12}, {"DYR", "WQR", 12}, {"HLU", "WQR", 12}, {"VOQ", "WQR", 12},
        {"QPZ", "WQR", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.struck) + " struck by " + c.striking);
        CarObject* struck = Place(CarIndexOf(c.struck), 0, 0, 1.5707964f);
        ASSERT_NE(struck, nullptr);
        CarObject* striking = Place(CarIndexOf(c.striking), 0, -(struck->maxX + 2.6), 0);
        ASSERT_NE(striking, nullptr);
        set = {};
        AddToObjectSet(set, *struck);
        AddToObjectSet(set, *striking);
        SetCurrentObjectSet(&set);
        for (int i = 0; i < 50; i++)
            UpdatePhysicsObjects(set, 0);
        const double standing = FixedToMetres(struck->position.z);
        Roll(*striking, c.speed);
        double least = 1, highest = standing;
        for (int s = 0; s < 300; s++) {
            UpdatePhysicsObjects(set, 0);
            least = std::fmin(least, CarUp(*struck).z);
            highest = std::fmax(highest, FixedToMetres(struck->position.z));
        }
        EXPECT_GT(least, OnItsWheels) << "the struck car rolled over";
        EXPECT_LT(highest - standing, MostRise) << "the struck car was lifted";
        EXPECT_GT(std::fabs(FixedToMetres(struck->position.y)), 1.0) << "the struck car was not pushed away";
        ClearCurrentObjectSet();
        TearDown();
        SetUp();
    }
}

}  // namespace
