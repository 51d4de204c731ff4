// The skid-mark ring: each wheel's trail is a chain of marks (a pair of
// edge points each), the newest mark moved along with the wheel and a new
// one committed every few steps; when the ring is full the oldest marks are
// overwritten, faded out first so that no trail vanishes at once.
#include "graphics/local.h"

namespace {

SkidMarkRingRecord MutableSkidMarkRing;

constexpr int RingMask = MaxSkidMarks - 1;
static_assert((MaxSkidMarks & RingMask) == 0, "the ring's index wraps by masking");
// A new trail's first mark and the marks laid while the trail is young
// take slots of their own; from this count on the newest mark is rewritten.
constexpr int CommittedTrailCount = 2;
// The vertices a drawing round may hold before it is drawn: every mark adds
// at most four, and the batch must never refuse one.
constexpr int RoundVertexLimit = BatchLockSize - 4;

bool IsMarkInUse(const SkidMarkRingRecord& ring, int mark)
{
    if (mark < 0 || mark >= MaxSkidMarks)
        return false;
    return ring.full || mark < ring.writeIndex;
}

uint8_t DarknessByte(float darkness)
{
    if (!(darkness > 0))
        return 0;
    return uint8_t(Clamp<int32_t>(RoundToInt32(double(darkness) * 255.0), 0, 255));
}

// The slot at the write index, cleared; the mark that followed its old
// occupant starts a trail of its own (no predecessor, darkness 0).
int TakeSkidMarkSlot(SkidMarkRingRecord& ring)
{
    const int slot = ring.writeIndex;
    SkidMark& old = ring.marks[size_t(slot)];
    if (ring.full && old.next != NoSkidMark) {
        SkidMark& follower = ring.marks[size_t(old.next)];
        if (follower.previous == slot) {
            follower.previous = NoSkidMark;
            follower.darkness = 0;
        }
    }
    old = SkidMark{};
    ring.writeIndex = (slot + 1) & RingMask;
    if (ring.writeIndex == 0)
        ring.full = 1;
    return slot;
}

void PlaceMark(SkidMark& mark, const FixedVector& edgeA, const FixedVector& edgeB, int node)
{
    mark.edgeA = edgeA;
    mark.edgeB = edgeB;
    mark.node = uint16_t(node);
}

bool IsNodeInWindow(int node, int first, int end)
{
    if (first < end)
        return node >= first && node < end;
    return node >= first || node < end;
}

// The drawing of one frame's marks: the batch's round and what it holds.
struct MarkDrawing {
    Material* material = nullptr;
    uint8_t round = 0;
    int quads = 0;
    int vertices = 0;
};

void StartRound(MarkDrawing& drawing)
{
    BeginWorldBatch(drawing.material);
    UseVertexAlpha();
    drawing.quads = 0;
    drawing.vertices = 0;
}

// The mark's two vertices in this round, added when it has none yet.
int MarkVertices(MarkDrawing& drawing, SkidMark& mark, int index)
{
    if (mark.round == drawing.round)
        return mark.firstVertex;
    const uint32_t colour = uint32_t(SkidMarkDrawnDarkness(index)) << 24;
    const int first = AddWorldVertex(FixedToMetres(mark.edgeA.x), FixedToMetres(mark.edgeA.y),
                                     FixedToMetres(mark.edgeA.z), 0, 0.5f, colour);
    AddWorldVertex(FixedToMetres(mark.edgeB.x), FixedToMetres(mark.edgeB.y), FixedToMetres(mark.edgeB.z), 1, 0.5f,
                   colour);
    drawing.vertices += 2;
    mark.round = drawing.round;
    mark.firstVertex = uint16_t(first < 0 ? 0 : first);
    return first;
}

void DrawVisibleMark(MarkDrawing& drawing, SkidMarkRingRecord& ring, int index)
{
    SkidMark& mark = ring.marks[size_t(index)];
    // Its round may still be a number from the last frame.
    mark.round = SkidMarkNotDrawn;
    const int own = MarkVertices(drawing, mark, index);
    if (mark.previous == NoSkidMark)
        return;
    const int before = MarkVertices(drawing, ring.marks[size_t(mark.previous)], mark.previous);
    if (own >= 0 && before >= 0) {
        AddBatchQuad(before, before + 1, own + 1, own);
        ++drawing.quads;
    }
    if (drawing.quads >= SkidMarkBatchQuads || drawing.vertices >= RoundVertexLimit) {
        EndWorldBatch();
        ++drawing.round;
        StartRound(drawing);
    }
}

} // namespace

const SkidMarkRingRecord& SkidMarkRing = MutableSkidMarkRing;

void ClearSkidMarks()
{
    SkidMarkRingRecord& ring = MutableSkidMarkRing;
    for (SkidMark& mark : ring.marks)
        mark = SkidMark{};
    ring.writeIndex = 0;
    ring.full = 0;
}

int AddSkidMark(const FixedVector& edgeA, const FixedVector& edgeB, float darkness, int previous, int node)
{
    SkidMarkRingRecord& ring = MutableSkidMarkRing;
    // A wheel may hold on to a mark across a clear of the ring, or the new
    // slot may be its own mark, the ring having come all the way round: the
    // trail starts afresh rather than joining whatever holds the slot.
    if (!IsMarkInUse(ring, previous) ||
        (previous == ring.writeIndex && ring.marks[size_t(previous)].trailCount + 1 <= CommittedTrailCount))
        previous = NoSkidMark;
    if (previous == NoSkidMark) {
        const int slot = TakeSkidMarkSlot(ring);
        PlaceMark(ring.marks[size_t(slot)], edgeA, edgeB, node);
        return slot;
    }
    SkidMark& before = ring.marks[size_t(previous)];
    const int count = before.trailCount + 1;
    if (count <= CommittedTrailCount) {
        const int slot = TakeSkidMarkSlot(ring);
        SkidMark& mark = ring.marks[size_t(slot)];
        PlaceMark(mark, edgeA, edgeB, node);
        mark.previous = int16_t(previous);
        mark.darkness = DarknessByte(darkness);
        mark.trailCount = uint8_t(count);
        before.next = int16_t(slot);
        return slot;
    }
    PlaceMark(before, edgeA, edgeB, node);
    before.darkness = before.previous != NoSkidMark ? DarknessByte(darkness) : 0;
    before.trailCount = uint8_t(before.trailCount == SkidMarkRewrites ? 1 : count);
    return previous;
}

void CloseSkidMark(int) {}

int SkidMarkDrawnDarkness(int mark)
{
    const SkidMarkRingRecord& ring = MutableSkidMarkRing;
    if (!IsMarkInUse(ring, mark))
        return 0;
    const int darkness = ring.marks[size_t(mark)].darkness;
    const int inUse = ring.full ? MaxSkidMarks : ring.writeIndex;
    const int fading = inUse - UnfadedSkidMarks;
    const int age = ring.full ? (mark - ring.writeIndex) & RingMask : mark;  // 0 the oldest
    if (fading <= 0 || age >= fading)
        return darkness;
    return darkness * (FadingSkidMarks - fading + age) / FadingSkidMarks;
}

void DrawSkidMarks(int first, int end)
{
    SkidMarkRingRecord& ring = MutableSkidMarkRing;
    const int inUse = ring.full ? MaxSkidMarks : ring.writeIndex;
    if (inUse == 0 || !DeviceExists())
        return;
    const int oldest = ring.full ? ring.writeIndex : 0;
    MarkDrawing drawing;
    drawing.material = FindMaterialByName("RACELINEALPHA", 0, 0, 1, 0, nullptr);
    ResetWorldMatrix();
    SetBlendMode(1, 0, 1, 0);
    // A trail's quads wind one way or the other as the car drove forwards
    // or backwards: both faces are drawn.
    SetRenderStateCached(platform::RsCullMode, platform::CullNone);
    StartRound(drawing);
    for (int k = 0; k < inUse; ++k) {
        const int index = (oldest + k) & RingMask;
        if (IsNodeInWindow(ring.marks[size_t(index)].node, first, end))
            DrawVisibleMark(drawing, ring, index);
        else
            ring.marks[size_t(index)].round = SkidMarkNotDrawn;
    }
    EndWorldBatch();
    SetRenderStateCached(platform::RsCullMode, platform::CullCcw);
    SetBlendMode(0, 1, 1, 0);
}

void ResetTrackEffects()
{
    ClearSkidMarks();
    ClearParticles();
}
