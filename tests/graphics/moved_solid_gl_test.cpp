// Scenery a car has knocked out of its place, drawn through the session on
// OpenGL (Mesa in a private X server): a cone of the site's shared models,
// placed in the world and knocked, is drawn where its body now lies and as
// its body is turned, standing or on its side, and no longer where it stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "drawn_race_suite.h"
#include "graphics/local.h"
#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "race_drawing.h"
#include "session/services.h"
#include "support/bmp_picture.h"
#include "support/built_game.h"
#include "support/shot_folder.h"
#include "support/x_server.h"
#include "world/services.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int Width = 640, Height = 480;
constexpr int Cars = 2, Site = 6, Configuration = 4, FrameMs = 50, RaceSeconds = 3;
constexpr int ShotFrame = 4;
// How far in front of the eye the knocked cone is laid (m).
constexpr double ConeAhead = 4.0;
constexpr int ChangedPixel = 24;

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/moved_solid_game_");
    return game.path;
}

// The pixels a drawing changed against the scene without the cone: their
// box and count.
struct Patch {
    int count = 0;
    int left = Width, top = Height, right = -1, bottom = -1;
    int Wide() const { return right - left + 1; }
    int High() const { return bottom - top + 1; }
    bool Holds(float x, float y) const { return x >= left - 2 && x <= right + 2 && y >= top - 2 && y <= bottom + 2; }
};

struct Watch {
    std::string folder;
    int frames = 0;
    int coneModel = -1;
    float px = 0, py = 0;  // the body's origin on the screen
    int projected = 0;
    Patch standing, lying, restored;
};
Watch Seen;

BmpPicture DrawAndShoot(const std::string& name)
{
    BeginDisplayPass();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    EndDeviceScene();
    const std::string file = Seen.folder + "/" + name;
    return SaveScreenshot(file.c_str()) == 0 ? ReadBmpPicture(file) : BmpPicture{};
}

Patch Changed(const BmpPicture& with, const BmpPicture& without)
{
    Patch patch;
    if (with.width != Width || without.width != Width)
        return patch;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int sum = 0;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(with.At(x, y)[c]) - int(without.At(x, y)[c]));
            if (sum <= ChangedPixel)
                continue;
            ++patch.count;
            patch.left = std::min(patch.left, x);
            patch.right = std::max(patch.right, x);
            patch.top = std::min(patch.top, y);
            patch.bottom = std::max(patch.bottom, y);
        }
    return patch;
}

// The cone turned so that its axis runs along the unit axis (world
// metres): the rotation takes the model's up (0, 0, 1) onto it.
FloatMatrix AxisUp(float ax, float ay, float az)
{
    // A second column across the axis and the view, a third completing
    // the right-handed frame.
    float bx = -ay, by = ax, bz = 0;
    const float bl = std::hypot(bx, by);
    if (bl < 1e-4f) {
        bx = 1;
        by = 0;
    } else {
        bx /= bl;
        by /= bl;
    }
    const float cx = by * az - bz * ay, cy = bz * ax - bx * az, cz = bx * ay - by * ax;
    // Columns: (c, b, axis) as the images of x, y and z.
    return FloatMatrix{{cx, bx, ax, cy, by, ay, cz, bz, az}};
}

void SeeKnockedCone()
{
    World& world = *const_cast<World*>(CurrentWorld);
    for (size_t i = 0; i < world.sharedModels.size(); ++i)
        if (world.sharedModels[i].collisionKind == MovableCollision && world.sharedModels[i].kind == 1)
            Seen.coneModel = int(i);
    if (Seen.coneModel < 0)
        return;
    // The cone where the eye looks, 4 m ahead.
    const Camera& camera = *CurrentCamera;
    const double bx = FixedToMetres(camera.back.x), by = FixedToMetres(camera.back.y),
                 bz = FixedToMetres(camera.back.z);
    const FixedVector at{camera.position.x - FixedFromMetres(bx * ConeAhead),
                         camera.position.y - FixedFromMetres(by * ConeAhead),
                         camera.position.z - FixedFromMetres(bz * ConeAhead)};
    SolidObject cone;
    cone.world = &world;
    cone.model = int16_t(Seen.coneModel);
    cone.x = at.x;
    cone.y = at.y;
    cone.Init();
    if (!BuildSolidCollision(cone))
        return;
    world.celledSolids.push_back(&cone);
    const BmpPicture without = DrawAndShoot("without.bmp");
    cone.displaced = 1;
    cone.body->position = at;
    Seen.projected = ProjectToScreen(at, Seen.px, Seen.py);
    Seen.px = (Seen.px + 1) * 0.5f * float(Width);
    Seen.py = (Seen.py + 1) * 0.5f * float(Height);
    // Standing, then lying across the view (its axis horizontal and square
    // to the line of sight).
    cone.body->rotation = AxisUp(0, 0, 1);
    Seen.standing = Changed(DrawAndShoot("standing.bmp"), without);
    const float sx = float(by), sy = float(-bx), sl = std::hypot(sx, sy);
    cone.body->rotation = AxisUp(sx / sl, sy / sl, 0);
    Seen.lying = Changed(DrawAndShoot("lying.bmp"), without);
    // Taken out of the simulation, it is drawn nowhere.
    cone.withdrawn = 1;
    Seen.restored = Changed(DrawAndShoot("withdrawn.bmp"), without);
    world.celledSolids.pop_back();
    FreeSolidCollision(cone);
    cone.model = -1;
}

void AfterFrame(Race&)
{
    ++Seen.frames;
    EndDeviceScene();
    if (Seen.frames == ShotFrame)
        SeeKnockedCone();
    PresentBackBuffer();
    BeginDisplayPass();
}

void InstallDrawing()
{
    InstallRaceDrawing(Width, Height);
    EditSettings([](SettingsRecord& settings) {
        settings.showMap = 0;
        settings.showNames = 0;
    });
    BeginDisplayPass();
}

class MovedSolidGlTest : public DrawnRaceSuite<MovedSolidGlTest> {
protected:
    static void SetUpTestSuite()
    {
        Seen = Watch{};
        Seen.folder = ShotFolder(std::string(QV_BINARY_DIR) + "/tests/graphics/moved_solid_shots");
        DrawRace(BuiltFolder(), Width, Height, AiRaceOptions(Cars, Site, Configuration, FrameMs, RaceSeconds),
                 InstallDrawing, AfterFrame);
    }
};

TEST_F(MovedSolidGlTest, AKnockedConeIsDrawnWhereItsBodyLiesAsItIsTurned)
{
    ASSERT_GE(Seen.coneModel, 0) << "the site has no movable revolved model";
    ASSERT_TRUE(Seen.projected);
    ASSERT_GT(Seen.standing.count, 100) << "the knocked cone was not drawn";
    ASSERT_GT(Seen.lying.count, 100) << "the knocked cone was not drawn on its side";
    // Its base sits on the body's origin, which the camera projects there.
    EXPECT_TRUE(Seen.standing.Holds(Seen.px, Seen.py)) << Seen.px << "," << Seen.py;
    EXPECT_TRUE(Seen.lying.Holds(Seen.px, Seen.py)) << Seen.px << "," << Seen.py;
    // Standing it is taller than wide; on its side wider than tall.
    EXPECT_GT(Seen.standing.High(), Seen.standing.Wide());
    EXPECT_GT(Seen.lying.Wide(), Seen.lying.High());
    // A cone in its second body state is left out of the scene.
    EXPECT_LT(Seen.restored.count, 20);
}

} // namespace
