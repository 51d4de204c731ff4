// The staged world loader on generated worlds: every stage to the end with
// the road found under every node and the lap measured as the builder
// designed it, the time budget of the sliced stages on a clock the test
// drives, the files that must be refused (counts beyond their tables, ends
// that are no profiles), configuration 0, the light file and old path
// files, and the bump map against its formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "world_fixture.h"

namespace {

using namespace fixture;

// Writes generated worlds to disk, loads them back step by step and compares the result with the
// design or with the builder's own world. A test that needs a damaged or older file changes the
// built world before saving it, or changes the saved bytes afterwards. The load clock and budget
// are shared settings that the fixture puts back in TearDown, while the text overrides are undone
// by the tests that make them. IsRoadKind checks the range before it reads the table, so an
// unknown kind counts as no road.
bool IsRoadKind(int kind) { return kind >= 0 && kind < SurfaceKindCount && SurfaceKindTable[kind].road; }

class LoaderTest : public WorldFolderTest {};

// A car driving the path's pit lane passes a car standing in any pit box:
// each box lies beside the lane's nearest node by more than two wide cars'
// half widths (1 m each) and a metre between them.
void ExpectPitLaneClearOfBoxes(const Path& path, const World& world)
{
    constexpr double ClearAcross = 3.0;  // m
    // The search below needs at least one node, or nearest would stay null and be read. A failed
    // assertion leaves this helper but not the test that called it.
    ASSERT_GE(path.secondNodes.size(), 2u);
    for (int k = 0; k < world.pitBoxCount; k++) {
        // Positions are 16.16 fixed point, so a raw value of 65536 is one metre.
        const double bx = world.pitBoxes[k]->x.raw / 65536.0, by = world.pitBoxes[k]->y.raw / 65536.0;
        const PathNode* nearest = nullptr;
        double nearestSq = 0;
        for (const PathNode& node : path.secondNodes) {
            const double dx = bx - node.centre.x.raw / 65536.0, dy = by - node.centre.y.raw / 65536.0;
            // Squared distances order the nodes just as distances do, so no root is taken. The
            // first node is accepted whatever its distance.
            if (!nearest || dx * dx + dy * dy < nearestSq) {
                nearest = &node;
                nearestSq = dx * dx + dy * dy;
            }
        }
        const double dx = bx - nearest->centre.x.raw / 65536.0, dy = by - nearest->centre.y.raw / 65536.0;
        // The cross product of the offset with the lane's direction gives the sideways distance,
        // signed by the side. With an offset of (2, 4) and a direction of (1, 0) it is 2 * 0 - 4 *
        // 1 = -4, so the box lies 4 m across and passes. The sign is dropped because a box may
        // stand on either side.
        const double across = dx * nearest->direction.y - dy * nearest->direction.x;
        EXPECT_GT(std::fabs(across), ClearAcross) << "box " << k;
    }
}

TEST_F(LoaderTest, GeneratedWorldLoadsEveryStageAndFindsItsRoad)
{
    SiteDesign design = StadiumDesign();
    std::unique_ptr<World> built = WriteDesign(design);
    MessageLog messages;
    // Both directions load the same file, so the reversed pass has to meet the same checks as the
    // forward one.
    for (int reversed = 0; reversed <= 1; reversed++) {
        SCOPED_TRACE(reversed ? "reversed" : "forwards");
        auto world = std::make_unique<World>();
        ASSERT_EQ(OpenWorld(*world, SiteTable[0].name, SiteTable[0].code, 0, 0, 1, reversed, 0), 1);
        EXPECT_EQ(CurrentWorld, world.get());
        // The text is taken once after opening and then after each unfinished step, and is stored
        // when it differs from the last one. The step that ends the loading leaves the loop first,
        // so the closing text is missing from the list and is checked separately below.
        std::vector<std::string> progress{world->progress};
        while (!LoadWorldStep(*world))
            if (progress.back() != world->progress)
                progress.emplace_back(world->progress);
        // The order counts as well as the names. Just one texture percentage is listed, so no
        // other may be seen between two calls.
        const std::vector<std::string> stages = {"Paths", "Colours", "Duplicators", "Light schemes", "Reading objects",
                                                 "Lighting info", "Bump textures", "Initialising colours", "Check points",
                                                 "Extra data", "Start objects", "Map squares", "Path initialisation",
                                                 "Loading textures 0%", "Path adjustment"};
        EXPECT_EQ(progress, stages);
        EXPECT_STREQ(world->progress, "FINISHED");
        ASSERT_TRUE(world->ready);
        // The stage is 0 after a refused load too, so ready is what tells success from failure.
        EXPECT_EQ(world->loadStage, 0);
        EXPECT_EQ(world->reversed, reversed);
        // The streamed text is evaluated when the check fails, and then the list holds at least
        // one line, so front() has something to return.
        EXPECT_TRUE(messages.Lines().empty()) << messages.Lines().front();
        EXPECT_EQ(world->objects.size(), built->objects.size());
        EXPECT_EQ(world->timingPointCount, 4);

        const Path& path = *world->currentPath;
        // A slot holds the index of a path node. A negative value means that no node was found for
        // that timing point.
        for (int t = 0; t < TimingPointSlots; t++)
            EXPECT_GE(path.timingNodes[t], 0) << "timing point " << t + 1;
        for (const PathNode& node : path.nodes) {
            const WorldTexture* ground = GroundAt(*world, node.centre.x.raw / 65536.0, node.centre.y.raw / 65536.0);
            ASSERT_NE(ground, nullptr);
            EXPECT_TRUE(IsRoadKind(ground->surfaceKind));
        }
        EXPECT_FLOAT_EQ(path.roadFraction, 1.0f);
        // The lap the checkpoint set-up measures is the centre line the builder laid.
        const int finish = path.timingNodes[0];
        // The distance stored at the finish node is compared with the whole lap, to one part in a
        // thousand: on a lap of 1000 m it may be 1 m out.
        EXPECT_NEAR(path.nodes[size_t(finish)].distance, design.roads.CentreLineLength(0),
                    0.001 * design.roads.CentreLineLength(0));
        ASSERT_EQ(GetStartPositionCount(*world), MaxStartPlaces);
        for (int slot = 0; slot < MaxStartPlaces; slot++) {
            FixedVector place;
            float heading;
            GetStartPosition(*world, place, heading, slot);
            const WorldTexture* ground = GroundAt(*world, place.x.raw / 65536.0, place.y.raw / 65536.0);
            ASSERT_NE(ground, nullptr) << "place " << slot;
            EXPECT_TRUE(IsRoadKind(ground->surfaceKind)) << "place " << slot;
        }
        EXPECT_EQ(world->pitBoxCount, MaxStartPlaces);
        EXPECT_EQ(world->speedZoneCount, 1);
        EXPECT_EQ(world->lightZoneCount, 1);
        EXPECT_GT(world->garageCount, 0);
        // The first pit box has to lie inside the speed zone, which ties the two separately loaded
        // tables together by position.
        EXPECT_NE(FindSpeedZoneAt(*world, world->pitBoxes[0]->x, world->pitBoxes[0]->y), nullptr);
        ExpectPitLaneClearOfBoxes(path, *world);
    }
}

// The stage names are the texts of the loaded language: a translation of
// a stage shows while that stage runs, with the textures' percentage after
// it, and the end of loading is named in it too.
TEST_F(LoaderTest, StageNamesAreTheLoadedLanguagesTexts)
{
    SiteDesign design = StadiumDesign();
    std::unique_ptr<World> built = WriteDesign(design);
    // Three texts are replaced: the first stage's, the textures' and the closing one. The second
    // stage keeps its text, which shows that an override touches its own entry alone.
    OverrideText(TX_3a_prgpaths, "Wege");
    OverrideText(TX_3a_prgldtex, "Texturen");
    OverrideText(TX_3a_fnshload, "FERTIG");
    auto world = std::make_unique<World>();
    ASSERT_EQ(OpenWorld(*world, SiteTable[0].name, SiteTable[0].code, 0, 0, 1, 0, 0), 1);
    std::vector<std::string> progress{world->progress};
    while (!LoadWorldStep(*world))
        if (progress.back() != world->progress)
            progress.emplace_back(world->progress);
    // This entry was taken before the first step, so OpenWorld itself must already have used the
    // translated text.
    EXPECT_EQ(progress.front(), "Wege");
    EXPECT_EQ(progress[1], "Colours");
    EXPECT_NE(std::find(progress.begin(), progress.end(), "Texturen 0%"), progress.end());
    EXPECT_STREQ(world->progress, "FERTIG");
    // Undoes the overrides, so that tests comparing the English stage names are not affected by
    // this one.
    ResetTextTable();
}

// A clock that moves on 1 ms each time the loader reads it.
uint32_t TickingClock()
{
    // The value carries on from call to call and never goes back to the start, so what matters is
    // the difference between two readings, not the time itself.
    static uint32_t now = 1000;
    return ++now;
}

TEST_F(LoaderTest, SlicedStagesSpanTheCallsTheBudgetGives)
{
    // The steps of WriteDesign are spelled out here because the textures have to be added after
    // the world is built and before it is saved.
    SiteDesign design = StadiumDesign();
    std::string error;
    ASSERT_TRUE(design.roads.Prepare(error)) << error;
    platform::MakeFolder("data");
    platform::MakeFolder("data\\wld");
    auto built = std::make_unique<World>();
    ASSERT_TRUE(MakeSiteWorld(design, 0, *built, error)) << error;
    // Enough textures that their stage is sliced too.
    while (built->textures.size() < 240)
        built->textures.push_back(built->textures[TexTarmac]);
    ASSERT_EQ(SaveWorldFiles(*built, SiteTable[0].name, 0), 1);
    const int objects = static_cast<int>(built->objects.size()), textures = 240;

    // With this clock the time that passes is the number of times the loader has read it. The
    // slices therefore come out the same on a fast or a slow machine.
    SetWorldLoadClock(TickingClock);
    SetWorldLoadBudget(50);
    auto world = std::make_unique<World>();
    ASSERT_EQ(OpenWorld(*world, SiteTable[0].name, SiteTable[0].code, 0, 0, 1, 0, 0), 1);
    int objectCalls = 0, textureCalls = 0;
    while (true) {
        // Stage and cursor are read before the step because the step moves both on. Its work is
        // counted for the stage in which it began.
        const int stage = world->loadStage, before = world->cursor;
        const int done = LoadWorldStep(*world);
        if (stage == 5) {
            objectCalls++;
            // Each call stops once the deadline has passed: the budget plus one object.
            EXPECT_LE(world->cursor - before, 51);
            // When the stage is unchanged the call stopped in the middle of the table, so the
            // world must still report itself as loading, under this stage's name. The call that
            // finishes the table has already moved on.
            if (world->loadStage == 5) {
                EXPECT_STREQ(world->progress, "Reading objects");
                EXPECT_TRUE(IsWorldLoading(*world));
            }
        }
        if (stage == 14)
            textureCalls++;
        // The loop ends after the counting, so the last call is not lost.
        if (done)
            break;
    }
    ASSERT_TRUE(world->ready);
    // The division rounds up, giving a last call for a partly filled slice. For the 240 textures
    // it is (240 + 50) / 51 = 5 calls: four of 51 and one of the remaining 36.
    EXPECT_EQ(objectCalls, (objects + 50) / 51);
    EXPECT_EQ(textureCalls, (textures + 50) / 51);
}

// One refusal of a damaged file: the world is changed before it is written.
struct Damage {
    const char* label;
    // Runs on the finished world just before it is saved, so the damage ends up in the file and
    // the loader has to find it there.
    std::function<void(World&)> apply;
    // A part of the expected message, looked for anywhere in the lines the world gave.
    const char* reason;
};

// Gives the first match in table order, or null. The damages below use the result unchecked, so
// the design has to contain the types they ask for.
WorldObject* FirstOfType(World& world, int type)
{
    for (WorldObject* o : world.objects)
        if (o->GetType() == type)
            return o;
    return nullptr;
}

TEST_F(LoaderTest, FilesBeyondTheirTablesOrWithBadReferencesAreRefusedWhole)
{
    // The sizes lie just past what the loader accepts, such as 65 points against the message of
    // more than 64. A limit that is raised needs its entry here raised too.
    const std::vector<Damage> damages = {
        {"16 configurations", [](World& w) { w.configs.resize(16); }, "configuration count"},
        {"17 light schemes", [](World& w) { w.schemes.resize(17); }, "light scheme count"},
        {"257 camera zone points", [](World& w) { w.zonePoints.resize(257); }, "camera zone point count"},
        {"257 camera zone triangles",
         [](World& w) { w.zoneTriangles.resize(257, w.zoneTriangles.front()); }, "camera zone triangle count"},
        {"16385 objects",
         [](World& w) {
             // The comparison includes the limit itself, so filling stops at one object more than
             // MaxWorldObjects.
             while (w.objects.size() <= size_t(MaxWorldObjects))
                 w.objects.push_back(new CameraObject);
         },
         "object count"},
        {"a surface ending on a camera",
         [](World& w) {
             auto* s = static_cast<CurvedSurfaceObject*>(FirstOfType(w, ObjectTypeSurface));
             // An end is an index into the object table. The loop does not stop at a match, so the
             // last camera's index remains: it lies inside the table and names the wrong type,
             // unlike the next case, whose index lies outside.
             for (size_t i = 0; i < w.objects.size(); i++)
                 if (w.objects[i]->GetType() == ObjectTypeCamera)
                     s->end[1] = static_cast<int16_t>(i);
         },
         "does not name a profile"},
        {"a surface ending beyond the table",
         [](World& w) { static_cast<CurvedSurfaceObject*>(FirstOfType(w, ObjectTypeSurface))->end[0] = 30000; },
         "does not name a profile"},
        {"a band of a texture the world lacks",
         [](World& w) { static_cast<CurvedSurfaceObject*>(FirstOfType(w, ObjectTypeSurface))->bands[0].texture = 900; },
         "texture the world lacks"},
        {"a solid of a model the world lacks",
         [](World& w) { static_cast<SolidObject*>(FirstOfType(w, ObjectTypeSolid))->model = 400; }, "model the world lacks"},
        {"a camera zone naming a tree",
         [](World& w) {
             // As with the surface's end, the index is valid and the type behind it is wrong. The
             // last tree found is the one that stays.
             for (size_t i = 0; i < w.objects.size(); i++)
                 if (w.objects[i]->GetType() == ObjectTypeTree)
                     w.zoneTriangles[0].object = static_cast<int32_t>(i);
         },
         "does not name a camera"},
        {"a profile of 65 points",
         [](World& w) { static_cast<StripObject*>(FirstOfType(w, ObjectTypeProfile))->points.resize(65); },
         "more than 64 points"},
        {"a surface of 65 curves",
         [](World& w) { static_cast<CurvedSurfaceObject*>(FirstOfType(w, ObjectTypeSurface))->curves.resize(65); },
         "more than 64 curves"},
        {"a texture of 4097 palette colours",
         [](World& w) { w.textures[0].palette.resize(4097); }, "palette count"},
        {"a texture turned by orientation 8", [](World& w) { w.textures[0].orientation = 8; }, "orientation is out of range"},
    };
    SiteDesign design = StadiumDesign();
    std::string error;
    ASSERT_TRUE(design.roads.Prepare(error)) << error;
    platform::MakeFolder("data");
    platform::MakeFolder("data\\wld");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        {
            // Each damage starts from a fresh copy of the design prepared once above, so nothing
            // carries over from the case before. The block also frees the builder's world before
            // the loading begins.
            SiteDesign copy = design;
            auto built = std::make_unique<World>();
            ASSERT_TRUE(MakeSiteWorld(copy, 0, *built, error)) << error;
            damage.apply(*built);
            ASSERT_EQ(SaveWorldFiles(*built, SiteTable[0].name, 0), 1);
        }
        MessageLog messages;
        auto world = std::make_unique<World>();
        // Opening still succeeds with a damaged file. The refusal comes later, while the steps
        // read the contents.
        ASSERT_EQ(OpenWorld(*world, SiteTable[0].name, SiteTable[0].code, 0, 0, 1, 0, 0), 1);
        LoadToEnd(*world);
        EXPECT_FALSE(world->ready);
        EXPECT_EQ(world->loadStage, 0);
        // A refusal must not leave a half-filled world: what was read before the fault was met has
        // to be gone as well.
        EXPECT_TRUE(world->objects.empty());
        EXPECT_TRUE(world->configs.empty());
        // Here the check can fail with no message at all, so the list is tested before front() is
        // called.
        EXPECT_TRUE(messages.Says(damage.reason)) << (messages.Lines().empty() ? "" : messages.Lines().front());
    }
}

TEST_F(LoaderTest, WithoutConfigurationsOnlyConfigurationZeroExists)
{
    SiteDesign design = StadiumDesign();
    std::unique_ptr<World> built = WriteDesign(design);
    // The file written a moment ago is saved again under the same name, now without
    // configurations.
    built->configs.clear();
    ASSERT_EQ(SaveWorldFiles(*built, SiteTable[0].name, 0), 1);
    // Asks for configuration 3, reversed. The checks below expect both wishes to be dropped in
    // favour of configuration 0, forwards, with no path and no timing points.
    auto world = OpenAndLoad(3, 1);
    ASSERT_TRUE(world->ready);
    EXPECT_EQ(world->configuration, 0);
    EXPECT_EQ(world->reversed, 0);
    EXPECT_EQ(world->currentPath, nullptr);
    EXPECT_EQ(world->timingPointCount, 0);
    EXPECT_STREQ(GetConfigDisplayName(*world), "unknown");
    // The word is the language's.
    OverrideText(TX_3a_unkntype, "inconnue");
    // The override is made after loading and still shows, so the name must be looked up when asked
    // for and not kept from the load.
    EXPECT_STREQ(GetConfigDisplayName(*world), "inconnue");
    ResetTextTable();
    // Every object is in configuration 0, so the road is found.
    double h = 0;
    // GroundAt leaves h untouched when it finds nothing, so the height check would then fail on 0
    // as well.
    EXPECT_NE(GroundAt(*world, 10, 0, &h), nullptr);
    EXPECT_NEAR(h, 5.0, 0.01);
}

TEST_F(LoaderTest, FreeingTheContentsEmptiesTheObjectCells)
{
    SiteDesign design = StadiumDesign();
    WriteDesign(design);
    auto world = OpenAndLoad();
    ASSERT_TRUE(world->ready);
    BuildObjectCells(*world);
    ASSERT_FALSE(world->celledSolids.empty());
    int linked = 0;
    // A head of -1 marks an empty cell, and zero or above is the start of a list. Each comparison
    // adds 0 or 1, so the sum is the number of cells in use.
    for (int32_t head : world->cellHeads)
        linked += head >= 0;
    EXPECT_GT(linked, 0);
    // The cells refer to the world's objects, so they have to be emptied along with them.
    // Otherwise a later query would follow links to freed objects.
    FreeWorldContents(*world);
    EXPECT_TRUE(world->celledSolids.empty());
    EXPECT_TRUE(world->cellLinks.empty());
    for (int32_t head : world->cellHeads)
        EXPECT_EQ(head, -1);
    // Nothing left answers for the freed objects.
    EXPECT_EQ(GroundAt(*world, 10, 0), nullptr);
    EXPECT_EQ(GetBodySurroundings().CollectCellBodies(MakeFixedVector(0, 0, 0), 1000.0f, nullptr, 0), 0);
}

TEST_F(LoaderTest, LightFileCarriesThePathsAndLightingAndMustExistWhenAnnounced)
{
    SiteDesign design = StadiumDesign();
    WriteDesign(design, 1);
    auto world = OpenAndLoad();
    ASSERT_TRUE(world->ready);
    // A found timing node and a path of more than a hundred nodes show that the path came through
    // whole with the light file in use.
    EXPECT_GE(world->currentPath->timingNodes[3], 0);
    EXPECT_GT(world->currentPath->nodeCount, 100);
    world.reset();

    // The light file is named after the site's code, whereas the world file takes the site's name.
    // Removing the one leaves the other in place, still announcing a light file.
    std::remove((folder.Path() + "/data/wld/" + SiteTable[0].code + ".lgh").c_str());
    // The log starts after the good load, so a message found below belongs to the second one.
    MessageLog messages;
    world = OpenAndLoad();
    EXPECT_FALSE(world->ready);
    EXPECT_TRUE(messages.Says("WLD : MISSING FILE"));
}

// Version 250 worlds take a path's second node list from the old path file.
TEST_F(LoaderTest, OldWorldTakesItsSecondNodesFromItsPathFile)
{
    SiteDesign design = StadiumDesign();
    std::unique_ptr<World> built = WriteDesign(design);
    // Without objects the rest of a version 250 file reads as 251 does.
    for (WorldObject* o : built->objects)
        delete o;
    // The objects were deleted by hand above, so the list has to be emptied before the world is
    // saved or destroyed, or it would hold dangling pointers.
    built->objects.clear();
    // These triangles name their cameras by index into the object table. With no objects left they
    // would refer to nothing, and the loader refuses such a reference.
    built->zoneTriangles.clear();
    // An old world carries no second node list of its own.
    for (WorldConfig& config : built->configs) {
        // The count and the list are stored separately and have to be cleared together to agree.
        config.path.secondCount = 0;
        config.path.secondNodes.clear();
    }
    ASSERT_EQ(SaveWorldFiles(*built, SiteTable[0].name, 0), 1);
    const std::string name = std::string("data/wld/") + SiteTable[0].name + ".wld";
    std::string bytes = folder.ReadFile(name);
    // The version is changed in the saved bytes, at offset 7. The loaded world's version is
    // checked below, which confirms that this was the right byte.
    bytes[7] = char(250);
    folder.WriteFile(name, bytes);
    platform::MakeFolder("data\\pth");
    // Seven copies of one node give a count that is easy to recognise. The world file was saved
    // with none, so finding seven after loading means that they came from the path file.
    const std::vector<PathNode> second(7, built->configs[0].path.nodes[3]);
    ASSERT_EQ(SaveOldPathFile(second, 0, "data\\pth\\HM1.pth"), 1);
    auto world = OpenAndLoad();
    ASSERT_TRUE(world->ready);
    EXPECT_EQ(world->version, 250);
    EXPECT_EQ(world->configs[0].path.secondCount, 7);
    EXPECT_EQ(world->configs[0].path.secondNodes[6].centre, second[6].centre);
}

TEST_F(LoaderTest, BumpMapFollowsItsFormula)
{
    // No file is loaded here. The map is generated straight into a new world from that world's own
    // seed and bump count.
    auto world = std::make_unique<World>();
    GenerateBumpMap(*world);
    // The profile against the C library's cosine.
    float angle = 0;
    // The angle is summed in single precision, step by step, and the cosine is then taken in
    // double. The values rise from 0 at index 0 through 32 at 64 to 64 at 128, and fall again.
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(world->bumpProfile[size_t(i)], std::lround((1 - std::cos(double(angle))) * 32)) << i;
        angle += static_cast<float>(2 * Pi / 256);
    }
    // One bump alone, against the smoothstep in double (one unit of the
    // 16.16 products either way).
    world->bumpCount = 1;
    // The second run has to begin from a flat map. Bumps left over from the first would show in
    // the cells away from the single bump, where about 0 is expected.
    GenerateBumpMap(*world);
    // Three successive draws, each five times the last plus one and kept to 16 bits, give the
    // bump's height, column and row. The casts matter, because without them the arithmetic would
    // go on in int and not wrap at 65536.
    const uint16_t s1 = static_cast<uint16_t>(world->bumpSeed * 5 + 1), s2 = static_cast<uint16_t>(s1 * 5 + 1),
                   s3 = static_cast<uint16_t>(s2 * 5 + 1);
    // The height runs from -32 to 32, and the upper byte of a draw gives a cell from 0 to 255. A
    // seed of 1000 draws 5001, 25006 and 59495, which gives height 29, column 97 and row 232.
    const int e = s1 % 65 - 32, column = s2 >> 8, row = s3 >> 8;
    // Every third row and column is sampled, which still crosses the whole map while keeping the
    // number of checks down.
    for (int y = 0; y < 256; y += 3) {
        for (int x = 0; x < 256; x += 3) {
            // The map joins up at its edges, so the shorter way round is taken. From cell 4 to a
            // bump at column 250 the difference of 246 becomes -10.
            auto wrap = [](int v) { return v < -128 ? v + 256 : v > 127 ? v - 256 : v; };
            const double d = std::pow(wrap(column - x), 2) + std::pow(wrap(row - y), 2);
            const double t = d / (48.0 * 48.0);
            // The bump falls smoothly from full height at its centre to 0 at 48 cells. Here t is
            // the ratio of the squared distances: 24 cells away it is 576 / 2304 = 0.25, and f is
            // 0.84375.
            const double f = d < 48 * 48 ? 2 * t * t * t - 3 * t * t + 1 : 0;
            EXPECT_NEAR(world->bumpHeights[size_t(y * 256 + x)], e * f, 1.0) << x << "," << y;
        }
    }
}

} // namespace

namespace {

// The summary the independent decoder prints, made from the world the
// builder wrote.
std::string ExpectedSummary(const World& w)
{
    std::string out;
    char line[160];
    // Ends each entry with a line feed. The result is compared with the script's output as one
    // text, so spacing and order must match exactly.
    auto add = [&](const char* text) { out += text; out += '\n'; };
    std::snprintf(line, sizeof line, "configs %d", int(w.configs.size()));
    add(line);
    for (size_t i = 0; i < w.configs.size(); i++) {
        const Path& p = w.configs[i].path;
        std::snprintf(line, sizeof line, "config %d %s flags %d nodes %d second %d blocks %d", int(i), w.configs[i].name,
                      p.flags, p.nodeCount, p.secondCount, int(p.lightMaps.size()));
        add(line);
    }
    std::snprintf(line, sizeof line, "textures %d", int(w.textures.size()));
    add(line);
    for (size_t i = 0; i < w.textures.size(); i++) {
        std::snprintf(line, sizeof line, "texture %d %s %d", int(i), w.textures[i].name, w.textures[i].surfaceKind);
        add(line);
    }
    std::snprintf(line, sizeof line, "models %d", int(w.sharedModels.size()));
    add(line);
    for (size_t i = 0; i < w.sharedModels.size(); i++) {
        const SharedModel& m = w.sharedModels[i];
        // A shared model keeps its name in one of two places: kind 0 uses model and the others use
        // shape. The kind has to be tested before either pointer is followed.
        std::snprintf(line, sizeof line, "model %d kind %d %s", int(i), m.kind,
                      m.kind == 0 ? m.model->name : m.shape->name);
        add(line);
    }
    std::snprintf(line, sizeof line, "schemes %d", int(w.schemes.size()));
    add(line);
    for (size_t i = 0; i < w.schemes.size(); i++) {
        std::snprintf(line, sizeof line, "scheme %d %d %d %s", int(i), w.schemes[i].timeOfDay, w.schemes[i].weather,
                      w.schemes[i].skyName);
        add(line);
    }
    std::snprintf(line, sizeof line, "objects %d", int(w.objects.size()));
    add(line);
    int lit = 0;
    for (int type = 0; type < 16; type++) {
        int count = 0;
        for (const WorldObject* o : w.objects)
            count += o->GetType() == type;
        // Types without objects get no line, so the decoder must leave them out too.
        if (count) {
            std::snprintf(line, sizeof line, "type %d %d", type, count);
            add(line);
        }
        // Solids and surfaces are added up across the types for the lighting line further down.
        if (type == ObjectTypeSolid || type == ObjectTypeSurface)
            lit += count;
    }
    int surface = 0;
    for (const WorldObject* o : w.objects) {
        if (o->GetType() != ObjectTypeSurface)
            continue;
        const auto* s = static_cast<const CurvedSurfaceObject*>(o);
        if (s->areaCode) {
            std::snprintf(line, sizeof line, "timing surface %d code %d mask %08x curves %d bands %d", surface,
                          s->areaCode, s->areaMask, int(s->curves.size()), int(s->bands.size()));
            add(line);
        }
        // The number advances for surfaces without an area code too. A printed number is therefore
        // the place among all surfaces, not among the timing surfaces.
        surface++;
    }
    std::snprintf(line, sizeof line, "zones %d %d", int(w.zonePoints.size()), int(w.zoneTriangles.size()));
    add(line);
    std::snprintf(line, sizeof line, "density %.3f", double(w.crowdDensity));
    add(line);
    // Expects one lighting entry for each solid or surface under each scheme: 100 of them under 4
    // schemes would make 400.
    std::snprintf(line, sizeof line, "lighting %d", lit * int(w.schemes.size()));
    add(line);
    add("left 0");
    return out;
}

TEST_F(LoaderTest, WrittenWorldDecodesWithAnIndependentReader)
{
    SiteDesign design = StadiumDesign();
    std::unique_ptr<World> built = WriteDesign(design);
    const std::string file = folder.Path() + "/data/wld/" + SiteTable[0].name + ".wld";
    // The path is quoted in case the folder's name holds spaces. Errors go into the same file as
    // the output, so a failed run can show the script's own message.
    const std::string command = std::string(QV_SYSTEM_PYTHON) + " " + QV_SOURCE_DIR + "/tests/world/world_decode.py \"" +
                                file + "\" > decoded.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << folder.ReadFile("decoded.txt");
    // The whole text is compared, so a single wrong name, count or order fails the test. Since the
    // script does not use the loader, a mistake that the writer and loader share can still show up
    // here.
    EXPECT_EQ(folder.ReadFile("decoded.txt"), ExpectedSummary(*built));
}

} // namespace
