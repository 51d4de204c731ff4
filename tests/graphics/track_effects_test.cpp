// The particle list and the skid-mark ring: capacity, how particles age,
// drift and die, how trails take and rewrite marks, what the ring's
// overwrite does to a trail, the fade of the oldest marks, the marks drawn
// for a node window, and that none of it allocates while a race runs.
#include <cmath>
#include <iterator>
#include <vector>

#include "graphics_fixture.h"
#include "support/allocation_count.h"
#include "support/gfx_vertices.h"

namespace {

constexpr uint32_t Grey = 0xC0808080u;  // opacity 0xC0, grey

class ParticleTest : public GraphicsTest {};

// Steps until the only particle has died; the step it died in.
int StepsToDie(int lifeMs)
{
    ClearParticles();
    AddParticle(ZeroVector, Vec3{}, 0.1f, 1, Grey, lifeMs);
    for (int step = 1; step <= 100000; ++step) {
        UpdateParticles();
        if (ParticleList.count == 0)
            return step;
    }
    return -1;
}

TEST_F(ParticleTest, TheListHoldsAThousandAndTwentyFourAndRefusesWhatCouldNeverAge)
{
    for (int i = 0; i < MaxParticles + 1; ++i)
        AddParticle(MakeFixedVector(i, 0, 0), Vec3{}, 0.1f, 1, Grey, 1000);
    EXPECT_EQ(ParticleList.count, MaxParticles);
    EXPECT_EQ(ParticleList.particles[MaxParticles - 1].position.x.raw, MaxParticles - 1);
    ClearParticles();
    AddParticle(ZeroVector, Vec3{}, 0.1f, 1, Grey, 0);
    AddParticle(ZeroVector, Vec3{}, 0.1f, 1, Grey, -10);
    EXPECT_EQ(ParticleList.count, 0);
}

TEST_F(ParticleTest, AParticleDiesInTheStepItsFadeFallsBelowTheLeastOrItsLifeHasPassed)
{
    // The first age (10 ms steps) at which (1 - age/life)^2 < 1025/65536,
    // worked out in doubles; lives shorter than four steps can jump the
    // narrow window around age = life and die once their life has passed.
    struct Case {
        int lifeMs;
        int step;
    };
    const Case cases[] = {
        {10, 1},      // age 10: fade 0
        {15, 2},      // age 10: 0.11; age 20: 0.11 again, but the life has passed
        {100, 9},     // age 90: 0.01
        {600, 53},    // age 530: (70/600)^2 = 0.0136
        {2400, 210},  // age 2100: exactly 0.015625, just below 0.015640
    };
    for (const Case& c : cases) {
        int expected = 0;
        for (int age = 10;; age += 10) {
            const double left = 1.0 - double(age) / c.lifeMs;
            if (left * left < 1025.0 / 65536.0 || age >= c.lifeMs) {
                expected = age / 10;
                break;
            }
        }
        EXPECT_EQ(expected, c.step) << "life " << c.lifeMs;
        EXPECT_EQ(StepsToDie(c.lifeMs), c.step) << "life " << c.lifeMs;
    }
}

TEST_F(ParticleTest, TheLastParticleFillsTheHoleAndIsSteppedInTheSameStep)
{
    AddParticle(MakeFixedVector(1, 0, 0), Vec3{}, 0.1f, 1, Grey, 10);
    AddParticle(MakeFixedVector(2, 0, 0), Vec3{}, 0.1f, 1, Grey, 1000);
    AddParticle(MakeFixedVector(3, 0, 0), Vec3{}, 0.1f, 1, Grey, 2000);
    UpdateParticles();
    ASSERT_EQ(ParticleList.count, 2);
    EXPECT_EQ(ParticleList.particles[0].position.x.raw, 3);
    EXPECT_EQ(ParticleList.particles[0].ageMs, 10);
    EXPECT_EQ(ParticleList.particles[1].ageMs, 10);
}

TEST_F(ParticleTest, WithoutWindAParticleSlowsWithItsFadeAndKeepsItsOwnVelocity)
{
    // 10 m/s up, a life of 1 s: each step moves 655/65536 s (a 10 ms step
    // in 16.16) at (1 - age/life)^2 of its speed, so the climb is the sum
    // of those, about 3.3 m.
    AddParticle(ZeroVector, Vec3{0, 0, 10}, 0.1f, 1, Grey, 1000);
    double expected = 0;
    for (int age = 10; ParticleList.count > 0; age += 10) {
        const Particle before = ParticleList.particles[0];
        UpdateParticles();
        if (ParticleList.count == 0)
            break;
        const double fade = (1.0 - age / 1000.0) * (1.0 - age / 1000.0);
        expected += 10 * fade * 655.0 / 65536.0;
        EXPECT_EQ(ParticleList.particles[0].velocity, before.velocity);
        EXPECT_NEAR(FixedToMetres(ParticleList.particles[0].position.z), expected, 0.001) << "age " << age;
    }
    EXPECT_NEAR(expected, 3.3, 0.1);
}

class SkidMarkTest : public GraphicsTest {};

const FixedVector EdgeA = MakeFixedVector(0, 0, 0);
const FixedVector EdgeB = MakeFixedVector(65536, 0, 0);

TEST_F(SkidMarkTest, ATrailTakesSlotsWhileYoungThenMovesItsNewestMarkAndCommitsOneEveryEightCalls)
{
    // What each call of one wheel returns, and the write index after it.
    const int returned[] = {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3};
    int previous = -1;
    for (size_t call = 0; call < std::size(returned); ++call) {
        const FixedVector a = MakeFixedVector(int32_t(call) * 65536, 0, 0);
        previous = AddSkidMark(a, a + EdgeB, 0.5f, previous, int(call));
        EXPECT_EQ(previous, returned[call]) << "call " << call;
    }
    EXPECT_EQ(SkidMarkRing.writeIndex, 4);
    const SkidMark& first = SkidMarkRing.marks[0];
    EXPECT_EQ(first.darkness, 0);  // a trail starts from nothing
    EXPECT_EQ(first.previous, NoSkidMark);
    EXPECT_EQ(first.next, 1);
    const SkidMark& moved = SkidMarkRing.marks[2];
    EXPECT_EQ(moved.previous, 1);
    EXPECT_EQ(moved.next, 3);
    EXPECT_EQ(moved.darkness, 128);  // round(0.5 x 255)
    EXPECT_EQ(moved.node, 9);        // the last call that moved it
    EXPECT_EQ(moved.edgeA.x.raw, 9 * 65536);
    EXPECT_EQ(SkidMarkRing.marks[3].previous, 2);
}

TEST_F(SkidMarkTest, DarknessIsClampedAndAStalePreviousStartsANewTrail)
{
    int mark = AddSkidMark(EdgeA, EdgeB, 0, -1, 0);
    EXPECT_EQ(SkidMarkRing.marks[size_t(AddSkidMark(EdgeA, EdgeB, 7.0f, mark, 0))].darkness, 255);
    mark = AddSkidMark(EdgeA, EdgeB, 0, -1, 0);
    EXPECT_EQ(SkidMarkRing.marks[size_t(AddSkidMark(EdgeA, EdgeB, NAN, mark, 0))].darkness, 0);
    // An index the ring does not hold (never written, or out of range)
    // starts a trail of its own instead of joining another.
    for (int stale : {500, MaxSkidMarks, 40000, -7}) {
        const int added = AddSkidMark(EdgeA, EdgeB, 1, stale, 0);
        EXPECT_EQ(SkidMarkRing.marks[size_t(added)].previous, NoSkidMark) << stale;
        EXPECT_EQ(SkidMarkRing.marks[size_t(added)].darkness, 0) << stale;
    }
}

TEST_F(SkidMarkTest, AfterTheRingWrapsATrailWhosePredecessorWasOverwrittenStartsFromNothing)
{
    const int first = AddSkidMark(EdgeA, EdgeB, 1, -1, 0);
    const int second = AddSkidMark(EdgeA, EdgeB, 1, first, 0);
    ASSERT_EQ(SkidMarkRing.marks[size_t(second)].darkness, 255);
    while (SkidMarkRing.writeIndex != 0)
        AddSkidMark(EdgeA, EdgeB, 1, -1, 1);
    EXPECT_EQ(SkidMarkRing.full, 1);
    // The next mark overwrites the oldest, the trail's first.
    EXPECT_EQ(AddSkidMark(EdgeA, EdgeB, 1, -1, 2), first);
    EXPECT_EQ(SkidMarkRing.marks[size_t(second)].previous, NoSkidMark);
    EXPECT_EQ(SkidMarkRing.marks[size_t(second)].darkness, 0);
    // The wheel that still holds the overwritten mark's index starts anew
    // when the ring comes round to the mark it holds.
    while (SkidMarkRing.writeIndex != second)
        AddSkidMark(EdgeA, EdgeB, 1, -1, 1);
    const int own = second;
    EXPECT_EQ(AddSkidMark(EdgeA, EdgeB, 1, own, 3), own);
    EXPECT_EQ(SkidMarkRing.marks[size_t(own)].previous, NoSkidMark);
}

// Lays n marks in trails of three: darkness 0, 255, 255.
void LayMarks(int n)
{
    int previous = -1;
    for (int i = 0; i < n; ++i)
        previous = AddSkidMark(EdgeA, EdgeB, 1, i % 3 == 0 ? -1 : previous, i & 0xFF);
}

TEST_F(SkidMarkTest, TheOldestMarksFadeOnlyOnceMoreThanSevenThousandSixHundredAndEightyAreInUse)
{
    LayMarks(UnfadedSkidMarks);
    for (int mark : {1, 2, 4, 5})
        EXPECT_EQ(SkidMarkDrawnDarkness(mark), 255) << mark;
    ClearSkidMarks();
    LayMarks(MaxSkidMarks);
    ASSERT_EQ(SkidMarkRing.full, 1);
    ASSERT_EQ(SkidMarkRing.writeIndex, 0);
    // The oldest marks are all but invisible, half way through the fading
    // ones half as dark, and past them whole.
    ASSERT_EQ(SkidMarkRing.marks[1].darkness, 255);
    EXPECT_EQ(SkidMarkDrawnDarkness(1), 0);
    ASSERT_EQ(SkidMarkRing.marks[FadingSkidMarks / 2].darkness, 255);
    EXPECT_EQ(SkidMarkDrawnDarkness(FadingSkidMarks / 2), 127);
    int last = -1;
    for (int mark = 0; mark < FadingSkidMarks + 3; ++mark) {
        if (SkidMarkRing.marks[size_t(mark)].darkness != 255)
            continue;
        EXPECT_GE(SkidMarkDrawnDarkness(mark), last) << mark;
        last = SkidMarkDrawnDarkness(mark);
    }
    EXPECT_EQ(last, 255);
}

// The world vertices of every draw since the calls were cleared.
std::vector<WorldVertex> DrawnWorldVertices(int& triangles)
{
    std::vector<WorldVertex> vertices;
    triangles = 0;
    for (const platform::GfxCall& call : platform::NullGfxCalls()) {
        if (call.kind != platform::GfxCallKind::DrawIndexedPrimitive)
            continue;
        triangles += int(call.args[4]);
        const auto* v = reinterpret_cast<const WorldVertex*>(call.vertexBytes.data());
        vertices.insert(vertices.end(), v, v + call.vertexBytes.size() / sizeof(WorldVertex));
    }
    return vertices;
}

TEST_F(SkidMarkTest, OnlyMarksInTheNodeWindowAreDrawnJoinedToTheirPredecessors)
{
    CreateDevice();
    ASSERT_EQ(CreateBuiltinTextures(), 1);
    // Two trails of three committed marks: nodes 10, 11, 12 and 40, 41, 42.
    for (int trail : {10, 40}) {
        int previous = -1;
        for (int i = 0; i < 3; ++i) {
            const FixedVector a = MakeFixedVector(0, (trail + i) * 65536, 0);
            previous = AddSkidMark(a, a + EdgeB, 1, previous, trail + i);
        }
    }
    struct Case {
        int first, end;
        int triangles;  // two per joined pair of marks
    };
    const Case cases[] = {
        {0, 0, 8},     // everything
        {11, 13, 4},   // 11 and 12, each joined to its predecessor
        {12, 12, 8},   // first >= end wraps: from 12 on and below 12
        {40, 41, 0},   // a trail's first mark alone joins nothing
        {100, 200, 0},
    };
    for (const Case& c : cases) {
        platform::NullGfxClearCalls();
        BeginDeviceScene();
        DrawSkidMarks(c.first, c.end);
        EndDeviceScene();
        int triangles = 0;
        const std::vector<WorldVertex> vertices = DrawnWorldVertices(triangles);
        EXPECT_EQ(triangles, c.triangles) << c.first << " to " << c.end;
        for (const WorldVertex& v : vertices)
            EXPECT_EQ(v.colour & 0x00FFFFFFu, 0u) << "marks are black";
    }
}

TEST_F(SkidMarkTest, AFullRingIsDrawnInBatchesOfAtMostATousandAndTwentyFourQuads)
{
    CreateDevice();
    ASSERT_EQ(CreateBuiltinTextures(), 1);
    LayMarks(MaxSkidMarks);
    int joined = 0;
    for (const SkidMark& mark : SkidMarkRing.marks)
        joined += mark.previous != NoSkidMark ? 1 : 0;
    platform::NullGfxClearCalls();
    BeginDeviceScene();
    DrawSkidMarks(0, 0);
    EndDeviceScene();
    int draws = 0, triangles = 0;
    for (const platform::GfxCall& call : platform::NullGfxCalls()) {
        if (call.kind != platform::GfxCallKind::DrawIndexedPrimitive)
            continue;
        ++draws;
        EXPECT_LE(int(call.args[4]), 2 * SkidMarkBatchQuads);
        triangles += int(call.args[4]);
    }
    EXPECT_EQ(triangles, 2 * joined);
    EXPECT_GE(draws, 2 * joined / (2 * SkidMarkBatchQuads));
}

TEST_F(SkidMarkTest, LayingStepsAndDrawingAllocateNothing)
{
    CreateDevice();
    ASSERT_EQ(CreateBuiltinTextures(), 1);
    platform::NullGfxRecord(false);
    // A warm-up frame opens what the batches keep.
    AddParticle(ZeroVector, Vec3{}, 0.1f, 1, Grey, 1000);
    BeginDeviceScene();
    DrawSkidMarks(0, 0);
    DrawParticles();
    EndDeviceScene();
    StartCountingAllocations();
    int previous[4] = {-1, -1, -1, -1};
    for (int step = 0; step < 3000; ++step) {
        for (int wheel = 0; wheel < 4; ++wheel) {
            const FixedVector a = MakeFixedVector(wheel * 65536, step * 8192, 0);
            previous[wheel] = AddSkidMark(a, a + EdgeB, 0.8f, step % 500 == 0 ? -1 : previous[wheel], step / 10);
            AddParticle(a, Vec3{1, 0, 2}, 0.1f, 1, Grey, 600 + 10 * wheel);
        }
        UpdateParticles();
        if (step % 100 == 0) {
            BeginDeviceScene();
            DrawSkidMarks(0, 0);
            DrawParticles();
            EndDeviceScene();
        }
    }
    EXPECT_EQ(StopCountingAllocations(), 0);
    EXPECT_GT(ParticleList.count, 0);
}

} // namespace
