// The racing line on the road: the ribbon the session's knowledge makes of
// the viewed car's line, drawn blended in the world's pass of track marks,
// and the drawable through which the world drawing asks for it.
#include <algorithm>

#include "graphics/local.h"
#include "session/services.h"

namespace {

// The sections a batch takes before it is drawn and the strip goes on in
// the next one: two vertices each, the batch never refusing one.
constexpr int SectionsPerBatch = (BatchLockSize - 4) / 2;

// The line of the scene being drawn over the nodes of its window.
struct RacingLineDrawable final : SortDrawable {
    const AiKnowledge* knowledge = nullptr;
    int firstNode = 0, endNode = 0;
    void DrawSorted(int32_t) override
    {
        if (knowledge)
            DrawKnowledgeLine(*knowledge, firstNode, endNode);
    }
};
RacingLineDrawable SceneRacingLine;

} // namespace

void DrawKnowledgeRibbon(const KnowledgeRibbonEdge* sections, int count)
{
    if (!sections || count < 2 || !DeviceExists())
        return;
    ResetWorldMatrix();
    Material* material = FindMaterialByName("RACELINEALPHA", 0, 0, 1, 0, nullptr);
    // The ribbon is seen from either side where the road banks or climbs.
    SetBlendMode(1, 0, 1, 0);
    SetRenderStateCached(platform::RsCullMode, platform::CullNone);
    int previous = -1;
    for (int start = 0; start < count - 1; start += SectionsPerBatch - 1) {
        const int end = std::min(count, start + SectionsPerBatch);
        BeginWorldBatch(material);
        UseVertexAlpha();
        previous = -1;
        for (int i = start; i < end; ++i) {
            const KnowledgeRibbonEdge& section = sections[i];
            const int left = AddWorldVertex(section.left.x, section.left.y, section.left.z, 0, 0.5f, section.colour);
            const int right =
                AddWorldVertex(section.right.x, section.right.y, section.right.z, 1, 0.5f, section.colour);
            if (left < 0 || right < 0)
                break;
            if (previous >= 0)
                AddBatchQuad(previous, previous + 1, right, left);
            previous = left;
        }
        EndWorldBatch();
    }
    SetRenderStateCached(platform::RsCullMode, platform::CullCcw);
    SetBlendMode(0, 1, 1, 0);
}

SortDrawable* RacingLineDrawer(const AiKnowledge* knowledge, int firstNode, int endNode)
{
    if (!knowledge)
        return nullptr;
    SceneRacingLine.knowledge = knowledge;
    SceneRacingLine.firstNode = firstNode;
    SceneRacingLine.endNode = endNode;
    return &SceneRacingLine;
}
