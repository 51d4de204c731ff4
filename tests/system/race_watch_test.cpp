// The race watch's measure of a standing car: a car stands while it gets no
// farther along the route, however it moves in place.
#include <gtest/gtest.h>

#include <vector>

#include "headless_race/headless_race.h"

namespace {

constexpr int Nodes = 100;
constexpr float Rolling = 20, Still = 0;

struct WatchStep {
    int node;
    float speed;   // m/s
    bool inBox;    // held in its box for its stop
    bool putBack = false;  // a reset put it on the road since the last step
};

// The steps the car has stood after each of the steps.
std::vector<int> Watch(const std::vector<WatchStep>& steps)
{
    RouteProgressWatch watch;
    std::vector<int> standing;
    for (const WatchStep& step : steps)
        standing.push_back(watch.Step(step.node, Nodes, step.speed, step.inBox, step.putBack));
    return standing;
}

TEST(RaceWatchTest, ACarStandsWhileItGetsNoFartherAlongTheRoute)
{
    struct Case {
        const char* name;
        std::vector<WatchStep> steps;
        std::vector<int> standing;
    };
    const Case cases[] = {
        {"driving on", {{10, Rolling, false}, {11, Rolling, false}, {12, Rolling, false}}, {1, 0, 0}},
        // Fast to and fro inside one node: the old speed rule saw a moving car.
        {"jiggling in place", {{10, Still, false}, {11, Rolling, false}, {10, Rolling, false}, {10, Rolling, false}},
         {1, 0, 1, 2}},
        {"backing away and back", {{10, Rolling, false}, {11, Rolling, false}, {9, Rolling, false},
                                   {10, Rolling, false}, {11, Rolling, false}, {12, Rolling, false}},
         {1, 0, 1, 2, 3, 0}},
        {"across the finish line", {{98, Rolling, false}, {99, Rolling, false}, {0, Rolling, false},
                                    {1, Rolling, false}},
         {1, 0, 0, 0}},
        {"served in its box", {{10, Rolling, false}, {10, Still, true}, {10, Still, true}, {10, Still, false}},
         {1, 0, 0, 1}},
        // Beside the road, out of its box: only its speed tells.
        {"off the route", {{10, Rolling, false}, {-1, Rolling, false}, {-1, Still, false}, {-1, Still, false},
                           {-1, Rolling, false}, {12, Rolling, false}},
         {1, 0, 1, 2, 0, 0}},
        // Put back behind where it stood: it stands while it settles, and
        // no longer once it races on from there, though still behind.
        {"put back behind", {{10, Rolling, false}, {11, Still, false}, {11, Still, false},
                             {5, Still, false, true}, {5, Still, false}, {6, Rolling, false}, {7, Rolling, false}},
         {1, 0, 1, 2, 3, 0, 0}},
        // The reset's step may find it on no node yet.
        {"put back, no node at first", {{10, Rolling, false}, {11, Still, false}, {-1, Still, false, true},
                                        {5, Still, false}, {6, Rolling, false}},
         {1, 0, 1, 2, 0}},
        // Put back ahead: being put there is not moving on.
        {"put back ahead", {{10, Rolling, false}, {11, Still, false}, {14, Still, false, true},
                            {14, Still, false}, {15, Rolling, false}},
         {1, 0, 1, 2, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Watch(c.steps), c.standing) << c.name;
}

} // namespace
