// The parts a car leaves for after its body, on the null device: the
// order the device draws them in, the blending of the see-through ones,
// the queue's bound and its emptying.
#include <cmath>
#include <vector>

#include "graphics_fixture.h"
#include "support/built_game.h"
#include "vehicle/services.h"
#include "world/services.h"

using namespace platform;

namespace {

class CarPartQueueTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        CreateDevice();
        BeginDeviceScene();
        // A one-triangle mesh the parts are drawn from.
        mesh = GetMesh("PART");
        SetMeshPartCount(mesh, 1, 1);
        SetMeshPartMaterial(mesh, 0, CreateMaterial(nullptr, 0, 0, 1, 0, nullptr), MeshVertexTypeOfMaterial);
        BeginMeshBlock(mesh);
        MeshPart* part = &mesh->parts[0];
        MeshVertex v;
        v.diffuse = 0xFFFFFFFFu;
        const int a = AddMeshVertex(part, v);
        v.x = 1;
        const int b = AddMeshVertex(part, v);
        v.y = 1;
        AddMeshTriangle(part, a, b, AddMeshVertex(part, v));
        EndMeshBlock(mesh);
        FinishMesh(mesh);
        NullGfxClearCalls();
    }

    // A world matrix that names the part by its x place.
    static Matrix44 PlaceOf(int id)
    {
        Matrix44 m = IdentityMatrix44();
        m.m[3][0] = float(id);
        return m;
    }

    // Per draw the device received: the part (the x place of the world
    // matrix in use) and whether alpha blending was on.
    struct Drawn {
        int id;
        uint32_t blending;
    };
    static std::vector<Drawn> DrawsReceived()
    {
        std::vector<Drawn> out;
        float x = -1;
        uint32_t blending = 0;
        for (const GfxCall& call : NullGfxCalls()) {
            if (call.kind == GfxCallKind::SetTransform && call.args[0] == TransformWorld)
                x = call.values[12];
            if (call.kind == GfxCallKind::SetRenderState && call.args[0] == RsAlphaBlendEnable)
                blending = call.args[1];
            if (call.kind == GfxCallKind::DrawIndexedPrimitive)
                out.push_back({int(x), blending});
        }
        return out;
    }

    NamedMesh* mesh = nullptr;
};

// Solid parts are drawn in the order they came, then the see-through ones
// blended; a second draw finds the queue empty, and what is drawn next is
// not blended.
TEST_F(CarPartQueueTest, SolidPartsComeFirstAndSeeThroughOnesBlendedAfter)
{
    const int blended[] = {0, 1, 0, 1, 0};
    for (int id = 0; id < 5; id++)
        ASSERT_EQ(QueueCarPart(mesh, PlaceOf(id + 1), 0, blended[id]), 1);
    EXPECT_EQ(DrawCarPartQueue(), 5);
    const std::vector<Drawn> draws = DrawsReceived();
    ASSERT_EQ(draws.size(), 5u);
    const int order[] = {1, 3, 5, 2, 4};
    for (size_t i = 0; i < draws.size(); i++) {
        EXPECT_EQ(draws[i].id, order[i]) << "draw " << i;
        EXPECT_EQ(draws[i].blending, i < 3 ? 0u : 1u) << "draw " << i;
    }
    NullGfxClearCalls();
    EXPECT_EQ(DrawCarPartQueue(), 0);
    EXPECT_EQ(Count(GfxCallKind::DrawIndexedPrimitive), 0);
    // What is drawn next is not blended.
    ASSERT_EQ(QueueWheelPart(mesh, PlaceOf(7)), 1);
    EXPECT_EQ(DrawCarPartQueue(), 1);
    const std::vector<Drawn> next = DrawsReceived();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].id, 7);
    EXPECT_EQ(next[0].blending, 0u);
}

// The queue holds 64 parts; those beyond are refused, and no mesh is no
// part.
TEST_F(CarPartQueueTest, PartsBeyondTheBoundAreRefused)
{
    for (int id = 0; id < MaxCarParts; id++)
        ASSERT_EQ(QueueWheelPart(mesh, PlaceOf(id + 1)), 1);
    EXPECT_EQ(QueueWheelPart(mesh, PlaceOf(99)), 0);
    EXPECT_EQ(QueueWheelPart(nullptr, PlaceOf(1)), 0);
    EXPECT_EQ(DrawCarPartQueue(), MaxCarParts);
    const std::vector<Drawn> draws = DrawsReceived();
    ASSERT_EQ(draws.size(), size_t(MaxCarParts));
    EXPECT_EQ(draws.back().id, MaxCarParts);
}

// A car of the data builder's folder drawn on the null device from its
// side: its wheels' rims wait for its body and are drawn after it.
class CarPartOrderTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/part_order_game_");
        ASSERT_FALSE(game.path.empty()) << "the data builder failed";
        CopyGameData(game.path, folder.Path(), {"veh", "engine", "skins", "colours", "setups", "hmn", "pic"});
        ResetWorldTables();
        ResetVehicleTables();
        InstallWorldVehicleHooks();
        InstallGraphicsWorldHooks();
        InstallGraphicsVehicleHooks();
        CreateDevice();
    }
    void TearDown() override
    {
        DestroyCar(car);
        ResetGraphicsTables();
        ResetWorldTables();
        ResetVehicleTables();
        GraphicsTest::TearDown();
    }
    CarObject car;
};

TEST_F(CarPartOrderTest, TheRimsAreDrawnAfterTheBody)
{
    ConstructCar(car);
    ASSERT_EQ(LoadCarData(car, "JB4", 0, 0, nullptr, 0, nullptr), 1);
    car.position = {};
    car.rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // From the car's right, 6 m off, a little above.
    InitCamera(DefaultCamera, MakeFixedVector(FixedFromMetres(6).raw, 0, FixedFromMetres(1).raw),
               MakeFixedVector(65536, 0, 0), 65536, 65536, MakeFixedVector(20000, -30000, 60000));
    BeginDeviceScene();
    BuildViewMatrix();
    NullGfxClearCalls();
    CarDrawReport report;
    DrawCar(car, CarDrawOutside, nullptr, &report);
    ASSERT_EQ(report.level, 0);
    ASSERT_GE(report.wheelSegments, 8) << "tyres round spoked rims";
    // Per draw through the camera's view (the tyres are drawn in eye space,
    // with no view): the body's at the car's place, the rims' at their hubs.
    int lastBody = -1, firstRim = -1, rims = 0, draws = 0;
    bool eyeSpace = false;
    float x = 0, y = 0;
    for (const GfxCall& call : NullGfxCalls()) {
        if (call.kind == GfxCallKind::SetTransform && call.args[0] == TransformView)
            eyeSpace = call.values[12] == 0 && call.values[13] == 0 && call.values[14] == 0 && call.values[0] == 1;
        if (call.kind == GfxCallKind::SetTransform && call.args[0] == TransformWorld) {
            x = call.values[12];
            y = call.values[13];
        }
        if (call.kind != GfxCallKind::DrawIndexedPrimitive || eyeSpace)
            continue;
        if (x == 0 && y == 0) {
            lastBody = draws;
        } else if (std::fabs(std::fabs(x) - std::fabs(car.wheels[0].hubPoint.x)) < 0.01f) {
            rims++;
            if (firstRim < 0)
                firstRim = draws;
        }
        draws++;
    }
    EXPECT_GE(rims, 4);
    ASSERT_GE(lastBody, 0);
    EXPECT_GT(firstRim, lastBody);
}

// Online, a car a view has drawn is marked seen (then shown in detail, and
// simulated in full near the viewed car): from its own cockpit, while the
// multiplayer speed-up is off, or within "MP Draw Dist" less what its speed
// and the viewed car's differ by; never offline, nor a car out of view.
using CarSeenTest = CarPartOrderTest;
TEST_F(CarSeenTest, ACarIsSeenOnceItComesWithinTheMultiplayerDrawDistance)
{
    ConstructCar(car);
    ASSERT_EQ(LoadCarData(car, "JB4", 0, 0, nullptr, 0, nullptr), 1);
    car.position = {};
    car.rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    const CarNetHooks offline = GetCarNetHooks();
    const int speedup = Settings.mpSpeedupOpt;
    const float drawDistance = Settings.mpDrawDist;
    struct Case {
        const char* what;
        int online, mode, speedup;
        float away;   // m from the car along x; negative: looking away from it
        float speed;  // the car's, m/s (no viewed car: 0)
        int seen;
    } cases[] = {
        {"offline", 0, CarDrawOutside, 1, 6, 0, 0},
        {"near", 1, CarDrawOutside, 1, 6, 0, 1},
        {"beyond the draw distance", 1, CarDrawOutside, 1, 100, 0, 0},
        {"beyond it, but nearer by the speed gap", 1, CarDrawOutside, 1, 100, 30, 1},
        {"far, the speed-up off", 1, CarDrawOutside, 0, 200, 0, 1},
        {"far, from its cockpit", 1, CarDrawCockpit, 1, 200, 0, 1},
        {"near, out of view", 1, CarDrawOutside, 1, -6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarNetHooks net = offline;
        if (c.online)
            net.isOnline = [] { return 1; };
        SetCarNetHooks(net);
        EditSettings([&c](SettingsRecord& s) {
            s.mpSpeedupOpt = c.speedup;
            s.mpDrawDist = 80;
        });
        car.drawing.seen = 0;
        car.step.speed = c.speed;
        InitCamera(DefaultCamera, MakeFixedVector(FixedFromMetres(c.away).raw, 0, FixedFromMetres(1).raw),
                   MakeFixedVector(65536, 0, 0), 65536, 65536, MakeFixedVector(20000, -30000, 60000));
        BeginDeviceScene();
        BuildViewMatrix();
        DrawCar(car, c.mode, nullptr);
        EndDeviceScene();
        EXPECT_EQ(car.drawing.seen, c.seen);
    }
    SetCarNetHooks(offline);
    EditSettings([&](SettingsRecord& s) {
        s.mpSpeedupOpt = speedup;
        s.mpDrawDist = drawDistance;
    });
}

} // namespace
