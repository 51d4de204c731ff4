// The object cells and the scale of the shared models they are built from:
// a scale read from a file is held to the size a world can use, with one
// log line; the link pool of a solid object of any size stays within the
// grid's cells, and its body is linked into every cell it covers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/temp_folder.h"
#include "world/local.h"

namespace {

constexpr int32_t Metre = 65536;

class ObjectCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetWorldTables();
        EditProgramMode([](ProgramModeRecord& mode) { mode.dedicatedMode = 0; });
    }
    void TearDown() override
    {
        ResetWorldTables();
        ResetCoreTables();
    }
    TempFolder folder;
};

int CountLines(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// A shared model record with the given scale, written and read back.
float ReadBackScale(float scale)
{
    SharedModel written;
    written.kind = 1;
    written.scale = scale;
    written.collisionKind = 1;
    written.shape = new RevolvedShape;
    written.shape->count = 2;
    written.shape->pairs = new FloatPair[2]{{0.0f, 1.0f}, {0.6f, 0.0f}};
    written.shape->sides = 12;
    {
        DataFile writer;
        CreateDataFile(writer, nullptr, "shared.bin", WorldFileMagic, WorldFileVersion);
        WriteSharedModel(written, writer);
        EXPECT_EQ(CloseDataFile(writer), 1);
    }
    FreeSharedModel(written);
    DataFile reader;
    int version = 0;
    LoadDataFile(reader, nullptr, "shared.bin", WorldFileMagic, version, WorldFileVersion, false);
    EXPECT_TRUE(reader.IsOpen());
    SharedModel read;
    EXPECT_EQ(ReadSharedModel(read, reader, version), 1);
    FreeSharedModel(read);
    return read.scale;
}

// The scale a world file gives its model is used as it stands up to the
// largest size, mirrored ones too; beyond it keeps its sign at the largest
// size, and one that is not a number becomes 1. Each clamp leaves one line.
TEST_F(ObjectCellsTest, ScaleReadFromAFileIsHeldToTheLargestSizeWithOneLogLine)
{
    constexpr float Max = MaxSharedModelScale;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float stored, used;
        int logged;
    };
    for (const Case& c : {Case{1.5f, 1.5f, 0}, Case{-2.0f, -2.0f, 0}, Case{Max, Max, 0}, Case{1e4f, Max, 1},
                          Case{-1e6f, -Max, 1}, Case{inf, Max, 1}, Case{std::nanf(""), 1.0f, 1}}) {
        SCOPED_TRACE(c.stored);
        ResetCoreTables();
        ASSERT_EQ(StartDebugLog(), "");
        EXPECT_EQ(ReadBackScale(c.stored), c.used);
        EXPECT_EQ(CountLines(folder.ReadFile("deb.log"), "ReadSharedModel : scale"), c.logged);
    }
}

// A world of 16 cells of 10 m each way with one solid of a tyre stack's
// shape (0.6 m across the foot, 1 m high) at its middle, its model at the
// given scale.
struct CellWorld {
    World world;
    SolidObject* solid = new SolidObject;

    explicit CellWorld(float scale)
    {
        world.configuration = 1;
        world.sharedModels.resize(1);
        SharedModel& model = world.sharedModels[0];
        model.kind = 1;
        model.scale = scale;
        model.collisionKind = 1;
        model.mass = 60;
        model.shape = new RevolvedShape;
        model.shape->count = 3;
        model.shape->pairs = new FloatPair[3]{{0.0f, 1.0f}, {0.6f, 1.0f}, {0.6f, 0.0f}};
        model.shape->sides = 12;
        for (uint8_t i = 0; i < 2; i++) {
            SurfaceBand band;
            band.solid = 1;
            band.first = i;
            band.second = uint8_t(i + 1);
            model.shape->bands.push_back(band);
        }
        SetGridRectangle(world, 0, 160 * Metre, 0, 160 * Metre);
        solid->world = &world;
        solid->model = 0;
        solid->x = Fixed(80 * Metre);
        solid->y = Fixed(80 * Metre);
        solid->Init();
        world.objects.push_back(solid);
    }
};

int LinkedCells(const World& world, const WorldObject& object)
{
    int cells = 0;
    for (int32_t head : world.cellHeads)
        for (int32_t at = head; at >= 0; at = world.cellLinks[size_t(at)].next)
            cells += world.cellLinks[size_t(at)].object == &object ? 1 : 0;
    return cells;
}

// The pool holds the cells a body of the solid's diameter may cover, and
// never more than the grid's 256: a solid of any scale costs at most 256
// links (4 KB). At scale 1 the 1.2 m body at the middle of four cells takes
// those four; scaled past the grid it covers every cell.
TEST_F(ObjectCellsTest, LinkPoolOfASolidOfAnyScaleStaysWithinTheGrid)
{
    constexpr size_t Bound = GridSquareCount * sizeof(CellLink);
    struct Case {
        float scale;
        size_t links;
        int cells;
    };
    // The body reaches sqrt(0.6^2 + 1^2) = 1.166 m from its foot's centre
    // times the scale. Scale 1: a diameter of 2.3 m spans 0 whole cells,
    // (0 + 2) x (0 + 2) links. Scale 20: 46.6 m spans 4, (4 + 2) x (4 + 2)
    // links, the body from 56.7 m to 103.3 m over cells 5 to 10 each way.
    for (const Case& c : {Case{1, 4, 4}, Case{20, 36, 36}, Case{MaxSharedModelScale, 256, 256}, Case{1e4f, 256, 256},
                          Case{1e6f, 256, 256}}) {
        SCOPED_TRACE(c.scale);
        CellWorld cells(c.scale);
        BuildObjectCells(cells.world);
        ASSERT_EQ(cells.world.celledSolids.size(), 1u);
        EXPECT_EQ(cells.world.cellLinks.size(), c.links);
        EXPECT_LE(cells.world.cellLinks.size() * sizeof(CellLink), Bound);
        EXPECT_EQ(LinkedCells(cells.world, *cells.solid), c.cells);
        ClearObjectCells(cells.world);
        EXPECT_TRUE(cells.world.cellLinks.empty());
        EXPECT_EQ(cells.solid->body, nullptr);
    }
}

}  // namespace

// A car counts an object among those it touched only when the object
// reaches below the car's top and has an extent: an object without one
// (a camera, flagged by its bounds) never counts.
TEST(CarTouchTest, ObjectCountsWhenItReachesBelowTheCarsTopAndHasAnExtent)
{
    const struct {
        float centreZ, radius;
        bool withoutExtent;
        float carTop;
        bool touchable;
    } cases[] = {
        {1.0f, 0.5f, false, 2.0f, true},   // lowest point 0.5 m below the top at 2 m
        {3.0f, 0.5f, false, 2.0f, false},  // lowest point 2.5 m, above the top
        {2.5f, 0.5f, false, 2.0f, false},  // lowest point exactly at the top
        {1.0f, 0.5f, true, 2.0f, false},   // no extent
    };
    for (const auto& c : cases) {
        SolidObject object;
        object.centre = MakeFixedVector(0, 0, FixedFromMetres(c.centreZ).raw);
        object.radius = FixedFromMetres(c.radius).raw;
        object.flags = c.withoutExtent ? ObjectFlagKept : 0;
        EXPECT_EQ(CanCarTouchObject(object, FixedFromMetres(c.carTop)), c.touchable)
            << c.centreZ << " " << c.radius << " " << c.withoutExtent;
    }
}
