// The cost of drawing cars on OpenGL at 1024 x 768: each frame draws all
// 20 of the data builder's cars (as a grid across the view) at a near,
// middle and far distance, so their body levels of detail are 0, 1 and 2,
// and presents it. Reported as microseconds per car per frame. Needs a
// display: run under xvfb-run (with LIBGL_ALWAYS_SOFTWARE=1 for Mesa's
// software renderer), and under taskset to give it a number of cores:
//   xvfb-run -s "-screen 0 1024x768x24" taskset -c 0-1 build/bin/car_drawing_bench
// With QV_CAR_GRID_PICTURE set to a path it saves a picture of the cars on a
// starting grid there (BMP).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_game_folder.h"
#include "graphics/services.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {


// The device at 1024 x 768 and the 20 cars, made once.
struct Scene {
    std::vector<CarObject*> cars;
    bool ready = false;

    Scene()
    {
        static BenchGameFolder folder("car_drawing_bench");
        if (folder.path.empty())
            return;
        InstallWorldVehicleHooks();
        InstallGraphicsWorldHooks();
        InstallGraphicsVehicleHooks();
        // The plates' texts are drawn into the plate texture with the
        // interface's vector font, as in the race.
        InstallUiGraphicsHooks();
        if (LoadCharacterMap("data\\abc\\qvn.abc") != 1)
            return;
        SetGraphicsBackEnd(platform::CreateGlGfxSystem);
        if (PreInitDirect3D(1, -1, 0, 0, 0) != 0)
            return;
        ChangeDisplayMode(1024, 768, -1, 1, 0);
        if (CreateRenderDevice(nullptr, 0, -1) != 0)
            return;
        // The drivers and their helmets, as the program's start-up loads them.
        LoadHumans(nullptr);
        LoadHelmet();
        for (int c = 0; c < CarCount; c++) {
            auto* car = new CarObject;
            ConstructCar(*car);
            if (LoadCarData(*car, CarNameTable[c].code, 0, 0, nullptr, 0, nullptr) != 1)
                return;
            char plate[8] = {};
            std::snprintf(plate, sizeof plate, "QV %02d", c + 1);
            CarSetPlateText(*car, plate);
            car->rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
            cars.push_back(car);
        }
        ready = true;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The README's picture: the cars on a starting grid of five rows across
// and four deep (m between cars across and along), seen from this far
// behind and above.
constexpr double PictureAcross = 2.4, PictureAlong = 6, PictureDistance = 27;

// One frame: the cars in a 5 x 4 grid across and along the view, seen from
// behind and above from the distance.
void DrawGrid(Scene& scene, double distance, double across, double along)
{
    for (size_t i = 0; i < scene.cars.size(); i++) {
        const double x = (double(i % 5) - 2) * across, y = (1.5 - double(i / 5)) * along;
        scene.cars[i]->position = {FixedFromMetres(x), FixedFromMetres(y), Fixed(0)};
    }
    // The camera keeps the direction from the looked-at point to the eye.
    const double e = 20 * M_PI / 180;
    const Vec3 back{0, float(-std::cos(e)), float(std::sin(e))};
    InitCamera(float(distance) * back, back, ColourRecord{120, 120, 120, 0}, ColourRecord{160, 170, 200, 0});
    BeginDeviceScene();
    ClearTarget(0xFF406080u, 3);
    BuildViewMatrix();
    for (CarObject* car : scene.cars)
        DrawCar(*car, CarDrawOutside, nullptr);
    // No world is drawn after them: their windows over what is behind.
    DrawQueuedMeshBlocks();
    for (CarObject* car : scene.cars)
        DrawCarDeferredParts(*car);
    EndDeviceScene();
}

// A frame of the measure: the grid fills the view at the distance.
void DrawFrame(Scene& scene, double distance)
{
    DrawGrid(scene, distance, distance * 0.12, distance * 0.12);
    PresentBackBuffer();
}

// The picture of the grid for the README, when asked for (a BMP path).
void SaveGridPicture(Scene& scene)
{
    static const char* const picture = std::getenv("QV_CAR_GRID_PICTURE");
    static bool saved = false;
    if (!picture || saved)
        return;
    saved = true;
    DrawGrid(scene, PictureDistance, PictureAcross, PictureAlong);
    SaveScreenshot(picture);
}

void CarDrawing(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no data folder or no OpenGL device");
        return;
    }
    const double distance = double(state.range(0));
    EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 1.0f; });
    SaveGridPicture(scene);
    DrawFrame(scene, distance);  // builds the meshes
    for (auto _ : state)
        DrawFrame(scene, distance);
    const double cars = double(state.iterations()) * double(scene.cars.size());
    state.counters["us_per_car"] = benchmark::Counter(cars * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Near (level 0), middle (level 1) and far (level 2), in metres.
BENCHMARK(CarDrawing)->Arg(12)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
