// A car's AI knowledge made from the route itself: the racing line of the
// car's half-width class, fitted and keyed, and the car's speed profile and
// figures over it. The data builder writes every knowledge file this way,
// and a race remakes a missing or refused file the same way.
#include <algorithm>
#include <cmath>
#include <vector>

#include "session/ai_racing_line.h"
#include "vehicle/services.h"

namespace {

// Cars whose half widths round up to the same step share one line (m).
constexpr float HalfWidthStep = 0.1f;

} // namespace

float KnowledgeHalfWidthClass(float carHalfWidth)
{
    return float(std::ceil(double(carHalfWidth) / HalfWidthStep - 0.001)) * HalfWidthStep;
}

int MakeKnowledgeLine(AiKnowledge& line, const Path& route, float halfWidth, const PathWorld& world)
{
    const std::vector<float> offsets = FitRacingLine(route, halfWidth);
    line.keys = RacingLineKeySegments(ChooseRacingLineKeys(route, offsets, halfWidth));
    line.keyCount = static_cast<int32_t>(line.keys.size());
    return BuildKnowledge(line, route, halfWidth, world);
}

void ProfileKnowledgeCar(AiKnowledge& knowledge, CarObject& car, const CarSetup& setup, bool closed)
{
    knowledge.car = &car;
    knowledge.rearWing = setup.rearWing;
    knowledge.frontWing = setup.frontWing;
    knowledge.finalDriveCode = setup.finalDrive;
    ProfileKnowledgeForFile(knowledge, closed ? 1 : 0);
}

int MakeCarKnowledge(AiKnowledge& knowledge, const Path& route, const PathWorld& world, CarObject& car)
{
    const CarData& data = car.data;
    const CarSetup* setup = data.setupCount > 0 && data.setups ? &data.setups[0].setup : data.setup;
    if (!setup || !MakeKnowledgeLine(knowledge, route, KnowledgeHalfWidthClass(car.tuning.largerHalfWidth), world))
        return 0;
    ProfileKnowledgeCar(knowledge, car, *setup, (route.flags & PathClosedLoop) != 0);
    return 1;
}
