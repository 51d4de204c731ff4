// Paths, rubber lines, path followers and cubic curves, checked against
// closed forms (a circle's chord sum, Hermite end conditions, a double
// evaluation) and brute-force recomputation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "support/temp_folder.h"
#include "world/services.h"

namespace {

// Builds synthetic circular paths and checks the path code against results that can be worked out
// independently. Most tests start from CirclePath, change a few fields, run one operation and
// compare the outcome with a formula, a recomputation or the bytes WrittenPath produces. Tests
// that need ground or follower data fill a local PathWorld whose currentPath points at the test's
// own path, so that path has to outlive the calls. Lambdas in that PathWorld stand in for the
// ground and answer by the angle of the queried point, which lets a test place a timing line under
// a chosen node. Random tests use fixed seeds, so a failure repeats with the same values.
constexpr double Pi = 3.14159265358979323846;

// A closed racing loop: n nodes on a circle of radius r (m), heading
// anticlockwise, road edges ±5 m and limits ±8 m, with light samples, state
// changes and base lists so that every field takes part.
Path CirclePath(int n, double r)
{
    Path path;
    path.flags = PathClosedLoop | PathRacing | PathLightSamples;
    path.nodes.resize(size_t(n));
    path.nodeCount = n;
    for (int i = 0; i < n; i++) {
        PathNode& node = path.nodes[size_t(i)];
        // Node 0 lies on the positive x axis and the angle grows with i. The direction is the
        // derivative of the position, so at node 0 it is (0, 1) and a positive lateral offset
        // points away from the circle's middle.
        const double a = 2 * Pi * i / n;
        node.kind = static_cast<uint8_t>(i % 5);
        // Height climbs 0.25 m per node and drops back between the last node and node 0. A test
        // that wants a flat chord sum has to clear z first.
        node.centre = MakeFixedVector(FixedFromMetres(r * std::cos(a)).raw, FixedFromMetres(r * std::sin(a)).raw,
                                      FixedFromMetres(0.25 * i).raw);
        node.direction = {static_cast<float>(-std::sin(a)), static_cast<float>(std::cos(a)), 0};
        node.leftEdge = -5;
        node.rightEdge = 5;
        node.leftLimit = -8;
        node.rightLimit = 8;
        for (int b = 0; b < PathLightSampleBytes; b++)
            node.lightSamples[b] = static_cast<uint8_t>(b * 7 + i);
        node.cameraObject = i % 3 - 1;
        // Node i changes only table i % 3, so node 4 puts object 44 with mask 0x10 into table 1.
        // The remainder by 200 keeps the object numbers small, and the spoiling and random tests
        // rely on entries being present here.
        node.states[i % 3].entries.push_back({static_cast<int16_t>(i * 11 % 200), static_cast<uint8_t>(1 << (i % 8)), 0});
    }
    path.baseLists[0].entries.push_back({5, 0x81, 0});
    path.baseLists[2].entries.push_back({190, 0x3C, 0});
    // Map 0 stays empty, so that a block without data also goes through the writer and the reader;
    // map 1 holds 2 x 3 = 6 values.
    path.lightMaps.resize(2);
    path.lightMaps[1].a = 2;
    path.lightMaps[1].b = 3;
    path.lightMaps[1].values = {1, 2, 3, 4, 5, 6};
    path.lightMaps[1].samples.assign(48, 9);
    return path;
}

// Writes the path under a bare name and returns the file's bytes, so two paths can be compared in
// all that is stored without a field-by-field comparison. The writer must be closed before the
// file is read back, and the close result is checked because a failed write would make the
// comparison meaningless.
std::string WrittenPath(const Path& path, TempFolder& folder, const char* name)
{
    DataFile writer;
    CreateDataFile(writer, nullptr, name, "ZKWORL", 251);
    WritePath(path, writer);
    EXPECT_EQ(CloseDataFile(writer), 1);
    return folder.ReadFile(name);
}

// Gives each test fresh core and world tables and its own temporary folder, so that no test
// depends on what another left behind.
class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetWorldTables();
        // The current mode is copied and only graphicsOn is changed, which leaves the other
        // settings as they were.
        ProgramModeRecord mode = ProgramMode;
        mode.graphicsOn = 0;
        SetProgramMode(mode);
    }
    TempFolder folder;
};

TEST_F(PathTest, WrittenPathReadsBackByteForByte)
{
    Path path = CirclePath(40, 100);
    const std::string bytes = WrittenPath(path, folder, "a.pth");
    DataFile reader;
    int version = 0;
    OpenDataBlock(reader, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), version);
    Path read;
    ASSERT_EQ(ReadPath(read, reader, version), 1);
    // Writing the path that was read and comparing bytes also catches a field that is read into
    // the wrong place, since it would come out differently here.
    EXPECT_EQ(WrittenPath(read, folder, "b.pth"), bytes);
    // A truncated copy is refused at every length, never read past its end.
    for (size_t length = 8; length < bytes.size(); length += 97) {
        DataFile cut;
        OpenDataBlock(cut, reinterpret_cast<const uint8_t*>(bytes.data()), length, version);
        Path refused;
        EXPECT_EQ(ReadPath(refused, cut, version), 0) << length;
        // A refused read must leave the path empty, not with a count for nodes that were never
        // filled.
        EXPECT_EQ(refused.nodeCount, 0);
    }
}

TEST_F(PathTest, BadCountsAndIndicesAreRefused)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer. Each spoils
        // one value that exists in a four-node CirclePath: node 1 has its entry in states[1]
        // because 1 % 3 is 1.
        void (*spoil)(Path&);
    } cases[] = {
        {"object index past the follower tables", [](Path& p) { p.nodes[1].states[1].entries[0].object = MaxWorldObjects; }},
        {"negative object index", [](Path& p) { p.baseLists[0].entries[0].object = -1; }},
        {"light-map block larger than the file", [](Path& p) { p.lightMaps[1].a = 100000; }},
    };
    for (const Case& c : cases) {
        // A new path for each case keeps one spoiled value from hiding the effect of the next.
        Path spoiled = CirclePath(4, 50);
        c.spoil(spoiled);
        DataFile writer;
        CreateDataFile(writer, nullptr, "bad.pth", "ZKWORL", 251);
        WritePath(spoiled, writer);
        CloseDataFile(writer);
        const std::string bytes = folder.ReadFile("bad.pth");
        DataFile reader;
        int version = 0;
        OpenDataBlock(reader, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), version);
        Path read;
        EXPECT_EQ(ReadPath(read, reader, version), 0) << c.what;
        EXPECT_TRUE(read.nodes.empty()) << c.what;
    }
}

TEST_F(PathTest, ReversingTwiceRestoresEveryNode)
{
    Path path = CirclePath(9, 30);
    const std::string before = WrittenPath(path, folder, "a.pth");
    // Nine nodes leave node 4 in its place, so the middle node must be turned round even though it
    // has no partner to swap with.
    ReversePath(path.nodes.data(), path.nodeCount);
    EXPECT_EQ(path.nodes[0].centre, CirclePath(9, 30).nodes[8].centre);
    // Turning round makes the old right limit the new left one with its sign changed: 8 becomes
    // -8. A swap without the sign change would give 8.
    EXPECT_EQ(path.nodes[0].leftLimit, -8.0f);
    EXPECT_NE(WrittenPath(path, folder, "b.pth"), before);
    ReversePath(path.nodes.data(), path.nodeCount);
    EXPECT_EQ(WrittenPath(path, folder, "c.pth"), before);
}

TEST_F(PathTest, RelaxingPullsInOnlyWhatReachesTooFar)
{
    Path path = CirclePath(10, 60);
    EXPECT_EQ(RelaxPathLimits(path.nodes.data(), 10, 1.0f), 1);  // all equal: one pass, no change
    // Node 4 now reaches 5 m farther left than its neighbours at -8, while the permitted step is 1
    // m. It is pulled back to -8.999, just inside the step, and the neighbours are not pushed
    // outwards to meet it.
    path.nodes[4].leftLimit = -13;
    RelaxPathLimits(path.nodes.data(), 10, 1.0f);
    EXPECT_FLOAT_EQ(path.nodes[4].leftLimit, -8 - 1 + 0.001f);
    EXPECT_FLOAT_EQ(path.nodes[3].leftLimit, -8);
    EXPECT_FLOAT_EQ(path.nodes[5].leftLimit, -8);
    // Limits whose pull runs back against the passes' direction settle one
    // node per pass: a long path of them is cut off, reported, and left
    // finite and usable.
    Path steep = CirclePath(300, 500);
    for (int i = 0; i < 300; i++)
        steep.nodes[size_t(i)].leftLimit = 10.0f * float(i);
    // Neighbouring limits differ by 10 m against a permitted step of 1 m, so the work does not
    // settle before the pass limit. The returned count equal to MaxRelaxPasses is how a caller
    // sees that.
    EXPECT_EQ(RelaxPathLimits(steep.nodes.data(), 300, 1.0f), MaxRelaxPasses);
    for (const PathNode& node : steep.nodes)
        EXPECT_TRUE(std::isfinite(node.leftLimit));
}

TEST_F(PathTest, CircleGivesTheChordSumLapAndTheFinishItWasGiven)
{
    struct Case {
        int n;
        double r;
    } cases[] = {{12, 50}, {100, 400}, {357, 1000}};
    for (const Case& c : cases) {
        Path path = CirclePath(c.n, c.r);
        for (PathNode& node : path.nodes)
            node.centre.z = Fixed(0);
        PathWorld world;
        world.loaded = 1;
        world.currentPath = &path;
        world.configuration = 1;
        world.timingPointCount = 1;
        // The ground: road everywhere, the finish line under the node at 90 degrees.
        static int finishNode;
        // These are static because a lambda without captures can still use them. They are set
        // again for each case, before SetupPathCheckpoints runs the query.
        static int nodes;
        finishNode = c.n / 4;
        nodes = c.n;
        world.surfaceKind = [](const WorldTexture&) { return 0; };
        world.pointQuery = [](const FixedVector& p, const FixedVector&, ContactQueryRecord& hit) {
            static char road;
            // atan2 gives -pi to pi, so negative angles are moved up by a full turn before they
            // are scaled to a node number. The final remainder folds the last half span back to
            // node 0: with 12 nodes, 350 degrees gives 11.67, rounds to 12 and becomes 0.
            const double a = std::atan2(FixedToMetres(p.y), FixedToMetres(p.x));
            const int node = static_cast<int>(std::lround((a < 0 ? a + 2 * Pi : a) / (2 * Pi) * nodes)) % nodes;
            // The address only marks that a surface was hit; the surfaceKind lambda above ignores
            // its argument and answers 0 for it.
            hit.hitSurface = reinterpret_cast<WorldTexture*>(&road);
            hit.hitPosition = p;
            hit.areaCode = node == finishNode ? 1 : 0;
            return 1;
        };
        EXPECT_GE(SetupPathCheckpoints(path, world), 384 * 65536);
        EXPECT_EQ(path.timingNodes[0], finishNode);
        // The lap is n equal chords of 2r sin(pi / n). For 12 nodes at 50 m that is 12 x 25.88,
        // about 310.6 m, clearly less than the circumference of 314.2 m.
        const double lap = c.n * 2 * c.r * std::sin(Pi / c.n);
        // The finish node holds the full lap, not 0: the distance is complete on arriving there.
        EXPECT_NEAR(path.nodes[size_t(finishNode)].distance, lap, lap * 1e-5) << c.n;
        EXPECT_NEAR(path.roadFraction, 1.0, 1e-4);
        // Interpolation halfway along a span: the chord's midpoint.
        PathNode middle;
        const float length = InterpolatePathNode(middle, path.nodes[0], path.nodes[1], 0.5f) / 5;
        // The chord makes an angle of pi / n with the heading at node 0, hence the cosine: this is
        // the chord's part along that heading. For 12 nodes at 50 m it is 25.88 x 0.966 = 25 m.
        EXPECT_NEAR(length, 2 * c.r * std::sin(Pi / c.n) * std::cos(Pi / c.n), 1e-3);
    }
}

TEST_F(PathTest, CheckpointsAreNumberedInDrivingOrderBothWays)
{
    Path path = CirclePath(30, 80);
    PathWorld world;
    world.loaded = 1;
    world.currentPath = &path;
    world.configuration = 2;
    world.timingPointCount = 3;
    // Area codes 1, 2, 3 under nodes 0-1, 10-11 and 20-21.
    world.pointQuery = [](const FixedVector& p, const FixedVector&, ContactQueryRecord& hit) {
        const double a = std::atan2(FixedToMetres(p.y), FixedToMetres(p.x));
        const int node = static_cast<int>(std::lround((a < 0 ? a + 2 * Pi : a) / (2 * Pi) * 30)) % 30;
        // Two neighbouring nodes share each code, so the test also shows that the first one met in
        // driving order is taken: node 10 and not 11 for code 2.
        hit.areaCode = node % 10 < 2 ? node / 10 + 1 : 0;
        return 1;
    };
    SetupPathCheckpoints(path, world);
    EXPECT_EQ(path.timingNodes[0], 0);
    EXPECT_EQ(path.timingNodes[1], 10);
    EXPECT_EQ(path.timingNodes[2], 20);
    EXPECT_EQ(path.timingNodes[3], -1);
    // After the reversal node j holds the old node 29 - j. Code 3, once under nodes 20 and 21, is
    // now under 8 and 9, and code 2 is under 18 and 19, which gives the 8 and 18 expected below.
    ReversePath(path.nodes.data(), path.nodeCount);
    world.reversed = 1;
    SetupPathCheckpoints(path, world);
    EXPECT_EQ(path.timingNodes[1], 8);   // code 3 comes first driving reversed
    EXPECT_EQ(path.timingNodes[2], 18);
    Path empty;
    EXPECT_EQ(SetupPathCheckpoints(empty, world), 0);
    EXPECT_EQ(empty.centre, ZeroVector);
}

TEST_F(PathTest, LateralPointsStayInsideTheLimitsEvenWhenTheyMeet)
{
    Path path = CirclePath(8, 20);
    PathNode node = path.nodes[0];
    FixedVector p;
    GetNodeLateralPoint(node, p, 0.5f, 100.0f);
    // The cross product of the offset with the heading gives the distance to the right of the
    // centre line. The request for 100 m is held at 6.5 m: the limit of 8 less the margin of 0.5
    // and a further 1 m.
    EXPECT_NEAR(FixedToMetres(p.x - node.centre.x) * node.direction.y - FixedToMetres(p.y - node.centre.y) * node.direction.x,
                8 - 1.5, 1e-4);
    node.leftLimit = node.rightLimit = 0;  // limits that meet
    // With both limits at 0 the margins leave no valid range, and a NaN compares false with any
    // bound. Only the height is checked, since it does not depend on the lateral offset.
    GetNodeLateralPoint(node, p, 0.5f, std::nanf(""));
    EXPECT_EQ(p.z, node.centre.z);
    PathNode same;
    EXPECT_EQ(InterpolatePathNode(same, node, node, 0.5f), 0.0f);  // a zero-length span
}

TEST_F(PathTest, RubberLinesRoundTripAndStaleFilesGiveTheDefault)
{
    char name[KnowledgeFileNameSize];
    MakeKnowledgeFileName("HM", 1, 1, name);
    EXPECT_STREQ(name, "data\\knw\\HM1R.trs");
    Path path = CirclePath(25, 70);
    for (int i = 0; i < 25; i++)
        for (int k = 0; k < 3; k++)
            path.nodes[size_t(i)].rubber[k] = {float(k) - 1.3f * float(i % 4), 0.01f * float(i), {}, 0};
    ASSERT_EQ(SaveRubberLine(path, "line.trs"), 1);
    const std::string bytes = folder.ReadFile("line.trs");
    // Each node takes 24 bytes: three lines of two 4-byte floats, offset and intensity. That makes
    // 600 bytes for 25 nodes after the first 12.
    EXPECT_EQ(bytes.size(), 8u + 4 + 25 * 24);
    Path read = CirclePath(25, 70);
    ASSERT_EQ(LoadRubberLine(read, "line.trs"), 1);
    for (int i = 0; i < 25; i++)
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(read.nodes[size_t(i)].rubber[k].offset, path.nodes[size_t(i)].rubber[k].offset);
            EXPECT_EQ(read.nodes[size_t(i)].rubber[k].intensity, path.nodes[size_t(i)].rubber[k].intensity);
        }
    Path shorter = CirclePath(24, 70);
    EXPECT_EQ(LoadRubberLine(shorter, "line.trs"), 0);
    // The file holds 0 - 1.3 x 3 = -3.9 for this node and line, so -1 shows that nothing was taken
    // from a file made for another node count.
    EXPECT_EQ(shorter.nodes[3].rubber[0].offset, -1.0f);
    // A file cut short is not half taken.
    folder.WriteFile("cut.trs", bytes.substr(0, bytes.size() - 10));
    Path cut = CirclePath(25, 70);
    EXPECT_EQ(LoadRubberLine(cut, "cut.trs"), 0);
    // Node 0 lies before the cut and the file holds 2 for this line, so the default of 1 shows
    // that even the intact part was not applied.
    EXPECT_EQ(cut.nodes[0].rubber[2].offset, 1.0f);
}

// The follower's tables against a recomputation from the definition.
void ExpectTables(const PathFollower& follower, const Path& path, int position, int firstLayoutObject)
{
    // Rebuilds the tables from nothing in the order that matters: base masks are set, the changes
    // of nodes 0 to position are toggled in, and layout objects are overwritten with 0xFF last. A
    // mask met twice cancels out: 0x81 toggled by 0x01 gives 0x80, and by 0x01 again 0x81.
    std::vector<uint8_t> expected(size_t(LightStateTableCount) * LightStateTableSize, 0);
    for (int k = 0; k < LightStateTableCount; k++) {
        for (const KeyedEntry& e : path.baseLists[k].entries)
            expected[size_t(k) * LightStateTableSize + size_t(e.object)] = e.mask;
        for (int i = 0; i <= position; i++)
            for (const KeyedEntry& e : path.nodes[size_t(i)].states[k].entries)
                expected[size_t(k) * LightStateTableSize + size_t(e.object)] ^= e.mask;
        for (int o = firstLayoutObject; o < LightStateTableSize; o++)
            expected[size_t(k) * LightStateTableSize + size_t(o)] = 0xFF;
    }
    EXPECT_EQ(std::memcmp(expected.data(), follower.lightStates, expected.size()), 0) << position;
}

TEST_F(PathTest, FollowerTablesMatchARecomputationAfterRandomChanges)
{
    Path path = CirclePath(60, 150);
    PathWorld world;
    world.loaded = 1;
    world.currentPath = &path;
    world.configuration = 1;
    world.lightSchemeCount = 2;
    // The random objects stay below 900, so they never fall into the range from 1000 on that is
    // filled with 0xFF.
    world.firstLayoutObject = 1000;
    std::mt19937 random(17);
    auto* follower = CreatePathFollower();
    for (int round = 0; round < 40; round++) {
        // Random node changes between searches.
        for (int c = 0; c < 20; c++) {
            // A list may receive the same object more than once. That is allowed here, because
            // ExpectTables toggles entry by entry and duplicates simply combine.
            KeyedByteList& list = path.nodes[random() % 60].states[random() % 3];
            const int object = static_cast<int>(random() % 900);
            if (random() % 3 == 0 && !list.entries.empty())
                RemoveKeyedEntry(list, list.entries[0].object);
            else
                list.entries.push_back({static_cast<int16_t>(object), static_cast<uint8_t>(random()), 0});
        }
        const int target = static_cast<int>(random() % 60);
        // A point in the middle of the span, 1 m right of the centre line.
        PathNode middle;
        // The remainder joins node 59 to node 0, so the closing span is searched as well.
        InterpolatePathNode(middle, path.nodes[size_t(target)], path.nodes[size_t((target + 1) % 60)], 0.5f);
        FixedVector point;
        GetNodeLateralPoint(middle, point, 0, 1.0f);
        ASSERT_EQ(FindFollowerPosition(*follower, point, 1, world), target);
        ExpectTables(*follower, path, target, 1000);
        // Stepping on by XOR gives what a rebuild there gives.
        const int next = NextFollowerNode(*follower);
        // At the end of the loop the next node is 0, which is less than the target. The step is
        // skipped there, because the tables for node 0 start again from the base lists and cannot
        // be reached by toggling node 0's changes onto those of node 59.
        if (next > target) {
            ApplyNodeLightChanges(*follower, next);
            ExpectTables(*follower, path, next, 1000);
        }
    }
    FreePathFollower(follower);
}

TEST_F(PathTest, FollowerSearchEdges)
{
    Path path = CirclePath(40, 100);
    PathWorld world;
    world.loaded = 1;
    world.currentPath = &path;
    world.lightSchemeCount = 2;
    PathFollower follower;
    const PathNode& node = path.nodes[7];
    FixedVector onLine;
    // The margin of -100 widens the limits so far that the offset is used as given instead of
    // being held inside them.
    GetNodeLateralPoint(node, onLine, -100, 0);
    // A point exactly on the cross line belongs to the span that starts there, not to span 6 that
    // ends there.
    EXPECT_EQ(FindFollowerPosition(follower, onLine, 0, world), 7);  // on node 7's cross line
    FixedVector outside;
    // The road edge is at 5 m, so a point 2.1 m beyond it is already too far out for the search.
    GetNodeLateralPoint(node, outside, -100, 5 + 2.1f);
    EXPECT_EQ(FindFollowerPosition(follower, outside, 0, world), -1);
    EXPECT_EQ(follower.failed, 1);
    world.lightSchemeCount = 3;  // inconsistent world data
    EXPECT_EQ(FindFollowerPosition(follower, onLine, 1, world), -1);
    EXPECT_EQ(EnsureFollowerPosition(follower, onLine), 1);  // failed stays failed
}

// A driver taking over a car: a follower whose span lies within 20 m keeps
// its place; one farther away searches afresh at the car.
TEST_F(PathTest, TakingOverACarRefreshesAFollowerLeftFarBehind)
{
    Path path = CirclePath(40, 100);
    PathWorld world;
    world.loaded = 1;
    world.currentPath = &path;
    world.lightSchemeCount = 2;
    PathFollower follower;
    FixedVector atSeven, nearSeven, atTwenty, farOff;
    GetNodeLateralPoint(path.nodes[7], atSeven, -100, 0);
    GetNodeLateralPoint(path.nodes[7], nearSeven, -100, 15);  // 15 m right, inside the reach
    GetNodeLateralPoint(path.nodes[20], atTwenty, -100, 0);
    GetNodeLateralPoint(path.nodes[20], farOff, -100, 60);
    ASSERT_EQ(FindFollowerPosition(follower, atSeven, 1, world), 7);
    // This point is 15 m out, where a new search would fail as in the edge test above. Position 7
    // with failed still 0 therefore shows that no search was made.
    RefreshFollowerAtPoint(follower, nearSeven, world);
    EXPECT_EQ(follower.position, 7);
    EXPECT_EQ(follower.failed, 0);
    // Nodes 7 and 20 are 117 degrees apart, a chord of about 170 m, so the old place is given up
    // and the search finds 20.
    RefreshFollowerAtPoint(follower, atTwenty, world);
    EXPECT_EQ(follower.position, 20);
    RefreshFollowerAtPoint(follower, farOff, world);
    EXPECT_EQ(follower.position, -1);
    EXPECT_EQ(follower.failed, 1);
}

TEST_F(PathTest, HermiteCubicsMeetEndsAndTangentsAndADoubleEvaluation)
{
    std::mt19937 random(3);
    for (int i = 0; i < 2000; i++) {
        // End values within ten million and slopes within two million keep the coefficients far
        // inside 32 bits: the largest stays below 70 million. The end conditions can therefore be
        // checked as exact integers, in 64 bits.
        const int32_t p0 = static_cast<int32_t>(random() % 20000000) - 10000000;
        const int32_t p1 = static_cast<int32_t>(random() % 20000000) - 10000000;
        const int32_t t0 = static_cast<int32_t>(random() % 4000000) - 2000000;
        const int32_t t1 = static_cast<int32_t>(random() % 4000000) - 2000000;
        Cubic c;
        SetCubic(c, p0, p1, t0, t1);
        EXPECT_EQ(EvaluateCubic(c, 0), p0);
        EXPECT_EQ(int64_t(c.a) + c.b + c.c + c.d, p1);
        EXPECT_EQ(c.c, t0);                       // slope at 0
        EXPECT_EQ(3 * int64_t(c.a) + 2 * int64_t(c.b) + c.c, t1);  // slope at 1
        // The remainder by 65537 lets s take 65536 too, which is the parameter 1.0 at the far end.
        const int32_t s = static_cast<int32_t>(random() % 65537);
        const double x = s / 65536.0;
        // These are the Hermite weights of the two end values and two slopes. At x = 0.5 they are
        // 0.5 and 0.5 for the values, 0.125 and -0.125 for the slopes.
        const double h00 = 2 * x * x * x - 3 * x * x + 1, h10 = x * x * x - 2 * x * x + x;
        const double h01 = -2 * x * x * x + 3 * x * x, h11 = x * x * x - x * x;
        const double exact = h00 * p0 + h10 * t0 + h01 * p1 + h11 * t1;
        EXPECT_NEAR(EvaluateCubic(c, s), exact, 1.0) << i;
    }
}

// The cubic's value is rounded once to the nearest 16.16 unit, halves
// upwards on both sides of zero; whole parameters give exact sums of the
// coefficients, and values past 32 bits wrap as every 16.16 sum does.
TEST_F(PathTest, CubicValuesRoundHalvesUpAndWrap)
{
    struct Case {
        Cubic cubic;
        // The parameter in 16.16: 32768 is 0.5, 65536 is 1 and 131072 is 2.
        int32_t s;
        int32_t value;
    };
    // Each value can be worked by hand: {5, 7, 11, 13} at 2 is 40 + 28 + 22 + 13 = 103, and at -1
    // it is -5 + 7 - 11 + 13 = 4. In the last case the two large terms cancel to 0, although
    // neither may be clipped on the way.
    const Case cases[] = {
        {{0, 0, 1, 0}, 32768, 1},     // 0.5 up to 1
        {{0, 0, -1, 0}, 32768, 0},    // -0.5 up to 0
        {{0, 0, 3, 0}, 32768, 2},     // 1.5
        {{0, 0, -3, 0}, 32768, -1},   // -1.5
        {{1, 0, 0, 0}, 32768, 0},     // 0.125
        {{-1, 0, 0, 0}, 32768, 0},    // -0.125
        {{-5, 0, 0, 0}, 32768, -1},   // -0.625
        {{4, 0, 0, 0}, 32768, 1},     // 0.5
        {{-4, 0, 0, 0}, 32768, 0},    // -0.5
        {{0, -2, 0, 7}, 32768, 7},    // -0.5 + 7
        {{5, 7, 11, 13}, 65536, 36},
        {{5, 7, 11, 13}, -65536, 4},
        {{5, 7, 11, 13}, 131072, 103},
        {{INT32_MAX, 0, 0, 0}, 131072, -8},  // 8 (2^31 - 1) wraps
        {{0, INT32_MIN, INT32_MIN, 0}, -65536, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvaluateCubic(c.cubic, c.s), c.value)
            << c.cubic.a << " " << c.cubic.b << " " << c.cubic.c << " " << c.cubic.d << " at " << c.s;
}

// Across the whole 32-bit range of coefficients and parameters the value
// is the exact cubic rounded once: the same as every product taken in 128
// bits. Straight lines (a and b both 0), which take a shorter way, too.
TEST_F(PathTest, CubicValuesMatchTheWideSum)
{
    // The shifts and XORs below would turn a state of 0 into 0 for ever, so the seed must not be
    // 0.
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<int32_t>(static_cast<uint32_t>(state));
    };
    for (int i = 0; i < 20000; i++) {
        // Small, middling and full-range values alike.
        const int shift = i % 3 == 0 ? 0 : i % 3 == 1 ? 12 : 24;
        // Shifts of 0, 12 and 24 leave signed values of 32, 20 and 8 bits; the constant term
        // always keeps its full range.
        Cubic c{next() >> shift, next() >> shift, next() >> shift, next()};
        if (i % 5 == 4)
            c.a = c.b = 0;
        // Odd rounds use the whole range of parameters; even rounds keep to 18 signed bits, which
        // is -2 up to just under 2 in 16.16.
        const int32_t s = next() >> (i % 2 ? 0 : 14);
        const __int128 s1 = s;
        // Three factors of s carry 48 fraction bits, so b is raised by 16 and c by 32 to put the
        // terms on the same scale. The largest product is about 2^124, which still fits.
        const __int128 sum = ((c.a * s1 + (__int128(c.b) << 16)) * s1 + (__int128(c.c) << 32)) * s1;
        // Adding 2^47, half a unit, before the shift by 48 rounds halves upwards. The result can
        // need more than 64 bits, but the cast keeps the low 32 bits, and those are what is
        // compared.
        const int64_t rounded = static_cast<int64_t>((sum + (__int128(1) << 47)) >> 48) + c.d;
        ASSERT_EQ(EvaluateCubic(c, s), static_cast<int32_t>(static_cast<uint32_t>(rounded)))
            << c.a << " " << c.b << " " << c.c << " " << c.d << " at " << s;
    }
}

TEST_F(PathTest, SpanCubicsWrapRoundThePath)
{
    Path path = CirclePath(100, 300);
    KnowledgeSegment segment;
    segment.startNode = 95;
    segment.endNode = 3;
    // From node 95 to node 3 the span crosses the joint: 5 steps to node 0 and 3 more make 8.
    // Plain subtraction would give -92.
    EXPECT_EQ(NodeSpanLength(segment, path), 8);
    // Offsets are stored under the path's own node numbers, so the table needs an entry for each
    // node of the path, not just for the 8 of the span.
    std::vector<KnowledgeNode> knowledge(100);
    SetupNodeCubic(segment, path, nullptr, 95, 3, 0, 0, 0);
    SampleCubicOffsets(segment, path, knowledge.data());
    // Along the centre line of a circle the line bulges outward by at most
    // the sagitta of the span.
    for (int j : {96, 99, 0, 2}) {
        EXPECT_LT(std::fabs(knowledge[size_t(j)].offset), 2.0f) << j;
        EXPECT_NE(knowledge[size_t(j)].offset, 0.0f) << j;
    }
    EXPECT_EQ(knowledge[3].offset, 0.0f);  // the end node is not sampled
    Path empty;
    EXPECT_EQ(NodeSpanLength(segment, empty), 0);
    // The straight line stays inside the edges; one 6 m out crosses them.
    EXPECT_EQ(TraceCubicOverGround(segment, path, knowledge.data(), nullptr, 1.0f, 0, PathWorld{}), 0);
    // The new cubic replaces the first one in the segment. Its ends lie 6.5 m out, past the edge
    // at 5 m, so the trace must now report a crossing.
    SetupNodeCubic(segment, path, nullptr, 95, 3, 6.5f, 6.5f, -10);
    EXPECT_EQ(TraceCubicOverGround(segment, path, knowledge.data(), nullptr, 1.0f, 0, PathWorld{}), 1);
}

} // namespace
