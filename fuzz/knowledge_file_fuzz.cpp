// Fuzz target for the AI knowledge file: the bytes are a whole file image,
// read for a ring route of 64 nodes. A file the reader takes has every
// figure in its range and every key on the route; its line is then built
// over the ring and profiled for a plain car, which must give a speed that
// is a number at every node.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "session/services.h"
#include "support/plain_car.h"

namespace {

constexpr int RingNodes = 64;
constexpr double RingRadius = 40;  // m

Path MakeRing()
{
    Path path;
    path.flags = PathRacing | PathClosedLoop;
    for (int i = 0; i < RingNodes; i++) {
        const double a = 2 * 3.141592653589793 * i / RingNodes;
        PathNode node;
        node.centre = MakeFixedVector(FixedFromMetres(RingRadius * std::cos(a)).raw,
                                      FixedFromMetres(RingRadius * std::sin(a)).raw, 0);
        node.direction = {float(-std::sin(a)), float(std::cos(a)), 0};
        node.leftEdge = -5, node.rightEdge = 5, node.leftLimit = -8, node.rightLimit = 8;
        path.nodes.push_back(node);
    }
    path.nodeCount = RingNodes;
    return path;
}

bool InRange(float value, float low, float high)
{
    return value == 0 || (std::isfinite(value) && value >= low && value <= high);
}

void CheckFigures(const AiKnowledge& k)
{
    if (!InRange(k.lapTime, MinKnowledgeLapTime, MaxKnowledgeLapTime) ||
        !InRange(k.fuelPerLap, MinKnowledgeFuelPerLap, MaxKnowledgeFuelPerLap) ||
        !InRange(k.maxSpeed, 0, MaxKnowledgeSpeed) || !InRange(k.tankCapacity, MinKnowledgeTank, MaxKnowledgeTank))
        std::abort();
    if (k.keyCount < 0 || size_t(k.keyCount) != k.keys.size())
        std::abort();
    for (const KnowledgeSegment& key : k.keys)
        if (key.startNode < 0 || key.startNode >= RingNodes || key.endNode < 0 || key.endNode >= RingNodes ||
            !std::isfinite(key.endAngle) || !std::isfinite(key.endOffset))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Path* ring = [] {
        ResetCoreTables();
        ResetVehicleTables();
        ResetWorldTables();
        ResetSessionTables();
        return new Path(MakeRing());
    }();
    static PlainCar* plain = new PlainCar;
    DataFile reader;
    int version = 0;
    OpenDataBlock(reader, data, size, version);
    AiKnowledge knowledge;
    if (ReadKnowledgeFile(knowledge, reader, version, RingNodes, "fuzz.knw") != KnowledgeRead::Read) {
        if (knowledge.keyCount != 0 || !knowledge.keys.empty() || knowledge.lapTime != 0)
            std::abort();  // a refused file leaves the knowledge as it was
        return 0;
    }
    CheckFigures(knowledge);
    if (!BuildKnowledge(knowledge, *ring, 1.0f))
        return 0;
    knowledge.car = &plain->car;
    ComputeCarCapability(knowledge);
    UpdateKnowledge(knowledge, 0, 1.0f, -1, 1, nullptr);
    for (const KnowledgeNode& node : knowledge.nodes)
        if (std::isnan(node.speed))
            std::abort();
    return 0;
}
