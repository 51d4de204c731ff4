// The racing line shown on the road: the session's own knowledge of the
// viewed car's line, loaded when the display is switched on or the viewed
// car changes to another model, profiled at full grip so that its colours
// say where that car brakes and where it accelerates.
#include <cstring>

#include "session/local.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

// The display's knowledge and the short code of the car it was made for.
// Lives for one session; FreeRacingLineDisplay empties it.
struct RacingLineDisplayRecord {
    AiKnowledge knowledge;
    char carCode[4] = {};
    int loaded = 0;
};
RacingLineDisplayRecord Display;

// Loads, builds and profiles the line of car for the loaded route; 0 with
// the reason on the message list when it cannot.
int LoadDisplayLine(CarObject& car, const Path& route)
{
    char fileName[KnowledgeFileNameSize];
    KnowledgeFileName(fileName, car.data.shortCode);
    if (!LoadKnowledge(Display.knowledge, fileName, route.nodeCount)) {
        ShowKnowledgeMessage(GetText(TX_3a_cnocolon), fileName);
        return 0;
    }
    if (!BuildKnowledge(Display.knowledge, route, car.tuning.largerHalfWidth)) {
        LogPrintf("PrepareRacingLineDisplay : the line leaves the road : %s", fileName);
        return 0;
    }
    Display.knowledge.car = &car;
    ComputeCarCapability(Display.knowledge);
    UpdateKnowledge(Display.knowledge, 1, 1.0f, -1, route.flags & PathClosedLoop ? 1 : 0, nullptr);
    return 1;
}

} // namespace

const AiKnowledge* PrepareRacingLineDisplay(CarObject* viewed)
{
    const Path* route = CurrentPathWorld().currentPath;
    if (!SessionDisplayWords.racingLine || !route || route->nodeCount <= 0 || !viewed)
        return nullptr;
    if (Display.loaded && std::strncmp(Display.carCode, viewed->data.shortCode, sizeof Display.carCode) == 0 &&
        Display.knowledge.nodeCount == route->nodeCount) {
        Display.knowledge.car = viewed;
        return &Display.knowledge;
    }
    FreeRacingLineDisplay();
    if (!LoadDisplayLine(*viewed, *route)) {
        FreeRacingLineDisplay();
        MutableSessionDisplayWords().racingLine = 0;
        return nullptr;
    }
    std::memcpy(Display.carCode, viewed->data.shortCode, sizeof Display.carCode);
    Display.loaded = 1;
    return &Display.knowledge;
}

void FreeRacingLineDisplay()
{
    FreeKnowledge(Display.knowledge);
    Display = RacingLineDisplayRecord{};
}
