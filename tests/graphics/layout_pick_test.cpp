// Picking a layout object with the pointer: the ray from the eye through
// the pixel where an object is drawn meets that object, from every camera
// of a table (above, level, behind, turned, rolled), a pixel beside every object
// meets none, and of two objects on one ray the nearer is picked.
#include <cmath>
#include <string>

#include "graphics_fixture.h"

namespace {

// A small world of its own: one placeable cone model, and cones placed as
// layout objects at the places given (m, on the ground plane z = 0).
struct ConeWorld {
    World world;

    ConeWorld(std::initializer_list<std::array<double, 2>> places)
    {
        world.sharedModels.resize(1);
        SharedModel& cone = world.sharedModels[0];
        cone.kind = 1;
        cone.layoutFlag = 1;
        cone.shape = new RevolvedShape;
        cone.shape->sides = 8;
        cone.shape->count = 2;
        cone.shape->pairs = new FloatPair[2]{{0.0f, 0.7f}, {0.18f, 0.0f}};
        for (const auto& place : places) {
            auto* object = new SolidObject;
            object->world = &world;
            object->model = 0;
            object->x = FixedFromMetres(place[0]);
            object->y = FixedFromMetres(place[1]);
            object->Init();
            world.objects.push_back(object);
        }
        world.layoutObjectCount = int(world.objects.size());
    }
};

class LayoutPickTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        CreateDevice();
        Gfx.width = Width;
        Gfx.height = Height;
        SetClientSize(Width, Height);
        // The view and the pick share the editor's field of view.
        EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = derived.editorFovTangent = 1.6f; });
    }

    // A camera at eye looking at target (m), rolled by the roll word.
    static void Look(const double eye[3], const double target[3], int16_t roll = 0)
    {
        double back[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
        const double length = std::sqrt(back[0] * back[0] + back[1] * back[1] + back[2] * back[2]);
        InitCamera(DefaultCamera, FixedVector{FixedFromMetres(eye[0]), FixedFromMetres(eye[1]), FixedFromMetres(eye[2])},
                   MakeFixedVector(int32_t(std::lround(back[0] / length * 65536)),
                                   int32_t(std::lround(back[1] / length * 65536)),
                                   int32_t(std::lround(back[2] / length * 65536))),
                   65536, 65536, MakeFixedVector(0, 0, 65536));
        DefaultCamera.roll = roll;
        BuildViewMatrix();
    }

    // What a click at the pixel picks.
    static int PickAtPixel(World& world, float pixelX, float pixelY)
    {
        Vec3 ray;
        CameraRayThroughPixel(pixelX, pixelY, ray);
        return PickLayoutObject(world, CurrentCamera->position, ray);
    }

    // The pixel where a world point is drawn; false when off screen.
    static bool PixelOf(const FixedVector& point, float& pixelX, float& pixelY)
    {
        float x = 0, y = 0;
        if (!ProjectToScreen(point, x, y))
            return false;
        pixelX = (x + 1) / 2 * Width;
        pixelY = (y + 1) / 2 * Height;
        return true;
    }

    static constexpr int Width = 1000, Height = 700;
};

TEST_F(LayoutPickTest, AClickOnAnObjectPicksTheObjectUnderThePointer)
{
    ConeWorld cones({{0, 0}, {6, 0}, {0, 9}, {-7, 4}});
    struct Case {
        const char* name;
        double eye[3], target[3];
        int16_t roll;
    } cases[] = {
        {"high above, looking down", {1, 3, 40}, {0, 3, 0}, 0},
        {"a low view from the south", {0, -20, 2.6}, {0, 5, 0}, 0},
        {"from the east, turned", {30, 10, 5}, {0, 2, 0}, 0},
        {"from the north-west, far", {-60, 70, 25}, {0, 2, 0}, 0},
        {"close behind the first cone", {0, -4, 1.5}, {1, 2, 0}, 0},
        {"from the south, rolled left", {0, -20, 4}, {0, 4, 0}, 5461},
        {"high above, rolled right a quarter turn", {1, 3, 40}, {0, 3, 0}, -16384},
    };
    for (const Case& c : cases) {
        Look(c.eye, c.target, c.roll);
        int seen = 0;
        for (int i = 0; i < LayoutObjectCount(cones.world); i++) {
            float px = 0, py = 0;
            if (!PixelOf(LayoutObjectAt(cones.world, i)->centre, px, py))
                continue;
            ++seen;
            // A cone nearer on the same ray would be the right pick; the
            // table's cameras see every cone apart.
            EXPECT_EQ(PickAtPixel(cones.world, px, py), i) << c.name << ", cone " << i;
        }
        EXPECT_GE(seen, 2) << c.name;
        // The sky above the cones picks nothing.
        EXPECT_EQ(PickAtPixel(cones.world, Width / 2.0f, 1), -1) << c.name;
    }
}

TEST_F(LayoutPickTest, OfTwoObjectsOnOneRayTheNearerIsPicked)
{
    ConeWorld cones({{0, 20}, {0, 10}, {3, 10}});
    const double eye[3] = {0, 0, 1}, target[3] = {0, 20, 0.3};
    Look(eye, target);
    float px = 0, py = 0;
    ASSERT_TRUE(PixelOf(LayoutObjectAt(cones.world, 0)->centre, px, py));
    EXPECT_EQ(PickAtPixel(cones.world, px, py), 1);
    // Between the two near cones the ray meets none of them.
    ASSERT_TRUE(PixelOf(MakeFixedVector(FixedFromMetres(1.5).raw, FixedFromMetres(10).raw, 19661), px, py));
    EXPECT_EQ(PickAtPixel(cones.world, px, py), -1);
}

} // namespace
