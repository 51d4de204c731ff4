// Draws a site's world as the race view does (camera, view, the frame
// begun with the site's sky, then the world with its trees, figures and
// flags) from its first grid place and from each of its track cameras, and
// saves each picture as the program's screenshot. With
// "--road" only the drivable surfaces are drawn, and the road's quads of
// each configuration (the surfaces' rows, four corners each, in metres)
// are written beside the pictures for an outside check, on a black ground
// without the sky; "--frames N"
// times N frames of the first view instead.
//
//   world_view <game folder> <site index> <out folder> <width> <height> [--road] [--frames N]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/services.h"
#include "graphics/services.h"
#include "platform/gfx.h"
#include "world/services.h"

// No leak check at exit in a sanitised build: the software renderer's and
// the desktop bus's threads still hold memory then.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr float EyeHeight = 1.2f;  // m above a grid place

struct View {
    std::string name;
    Vec3 eye, forward;
};


// The height of the ground (m) under a point, 0 where there is none.
float GroundHeight(const World& world, Fixed x, Fixed y)
{
    ContactQueryRecord hit;
    const FixedVector top{x, y, FixedFromMetres(500)};
    const FixedVector down = MakeFixedVector(0, 0, FixedFromMetres(1000).raw);
    if (!WorldPointQuery(world, top - down, -down, hit) && !WorldPointQuery(world, top, down, hit))
        return 0;
    return FixedToMetres(hit.hitPosition.z);
}

// The views of the loaded configuration: its first grid place, then
// every track camera of the configuration.
std::vector<View> ViewsOf(const World& world)
{
    std::vector<View> views;
    FixedVector point;
    float heading = 0;
    GetStartPosition(world, point, heading, 0);
    const float ground = GroundHeight(world, point.x, point.y);
    views.push_back({"grid", {FixedToMetres(point.x), FixedToMetres(point.y), ground + EyeHeight},
                     {-std::sin(heading), std::cos(heading), -0.05f}});
    const uint32_t bit = CurrentConfigBit(world);
    for (const WorldObject* object : world.objects) {
        if (object->GetType() != ObjectTypeCamera || !ObjectInConfig(*object, bit))
            continue;
        const auto& camera = static_cast<const CameraObject&>(*object);
        const float cp = std::cos(camera.pitch);
        views.push_back({"camera" + std::to_string(views.size()),
                         {FixedToMetres(camera.x), FixedToMetres(camera.y),
                          GroundHeight(world, camera.x, camera.y) + camera.height},
                         {-std::sin(camera.heading) * cp, std::cos(camera.heading) * cp, std::sin(camera.pitch)}});
    }
    return views;
}

void DrawView(World& world, const View& view, bool withSky)
{
    Vec3 f = view.forward;
    const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    const Vec3 back{-f.x / length, -f.y / length, -f.z / length};
    InitCamera(view.eye, back, ColourRecord{110, 110, 110, 0}, ColourRecord{160, 160, 160, 0});
    BuildViewMatrix();
    // The frame begins with the sky; a world without light schemes has
    // none, and its frame begins with a plain clear, as does a picture of
    // the road alone.
    SetFrameBegun(0);
    if (withSky)
        BeginFrameWithSky(1);
    if (!DisplayPass.frameBegun) {
        BeginDeviceScene();
        ClearTarget(0xFF000000u, 3);
    }
    ResetLightSetup();
    DrawWorld(world, nullptr, 0, nullptr);
    EndDeviceScene();
}

// The road's quads of every drivable surface of the configuration.
void WriteRoad(const World& world, const std::string& file)
{
    FILE* out = std::fopen(file.c_str(), "w");
    if (!out)
        return;
    const uint32_t bit = CurrentConfigBit(world);
    std::vector<FixedVector> a, b;
    for (const WorldObject* object : world.objects) {
        if (object->GetType() != ObjectTypeSurface || !ObjectInConfig(*object, bit) || !object->IsSurface())
            continue;
        const auto& s = static_cast<const CurvedSurfaceObject&>(*object);
        if (s.curves.empty() || s.levelCount == 0)
            continue;
        const int rows = std::max<int>(s.levels[0].detail, 1);
        for (int i = 0; i < rows; i++) {
            EvaluateSurfaceRow(s, int32_t(int64_t(i) * 65536 / rows), a);
            EvaluateSurfaceRow(s, int32_t(int64_t(i + 1) * 65536 / rows), b);
            for (const SurfaceBand& band : s.bands) {
                const FixedVector* q[4] = {&a[band.first], &a[band.second], &b[band.second], &b[band.first]};
                for (const FixedVector* p : q)
                    std::fprintf(out, "%.4f %.4f %.4f ", FixedToMetres(p->x), FixedToMetres(p->y), FixedToMetres(p->z));
                std::fprintf(out, "\n");
            }
        }
    }
    std::fclose(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: world_view <game folder> <site> <out folder> <width> <height> [--road] [--frames N]\n");
        return 2;
    }
    const int site = std::atoi(argv[2]);
    const std::string outFolder = argv[3];
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    bool roadOnly = false;
    int frames = 0;
    for (int i = 6; i < argc; i++) {
        if (std::strcmp(argv[i], "--road") == 0)
            roadOnly = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::atoi(argv[++i]);
    }
    if (site < 0 || site >= SiteCount || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "world_view : bad site or folder\n");
        return 2;
    }
    ResetCoreTables();
    ResetWorldTables();
    ResetGraphicsTables();
    InstallGraphicsWorldHooks();
    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
    SetGraphicsBackEnd(platform::CreateGlGfxSystem);
    if (PreInitDirect3D(1, -1, 0, 0, 0) != 0) {
        std::fprintf(stderr, "world_view : no graphics\n");
        return 1;
    }
    SetDisplaySettings(width, height, 1, 0);
    if (CreateRenderDevice(nullptr, 0, -1) != 0) {
        std::fprintf(stderr, "world_view : no device\n");
        return 1;
    }
    EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 2.0f; });
    // The spectators and marshals, and the textures they and the trees
    // are drawn with.
    InitStandardColours();
    CreateBuiltinTextures();
    if (!LoadHumans(nullptr))
        std::fprintf(stderr, "world_view : no figures\n");
    FILE* index = std::fopen((outFolder + "/views.txt").c_str(), "a");
    const SiteRecord& record = SiteTable[site];
    for (int config = 1; config <= record.configCount; config++) {
        // The meshes are lit by the camera's light when they are built.
        InitCamera(Vec3{0, 0, 10}, Vec3{0, -1, 0}, ColourRecord{110, 110, 110, 0}, ColourRecord{160, 160, 160, 0});
        if (!LoadSiteNow(record.name, config, 0)) {
            std::fprintf(stderr, "world_view : %s %d not loaded\n", record.name, config);
            return 1;
        }
        World& world = *const_cast<World*>(CurrentWorld);
        PlaceWorldFigures(world);
        ResetSky();
        const std::vector<View> views = ViewsOf(world);
        if (roadOnly)
            for (WorldObject* object : world.objects)
                if (object->GetType() != ObjectTypeSurface || !object->IsSurface())
                    object->configMask = 0;
        const std::string prefix = std::string(record.code) + std::to_string(config);
        if (roadOnly)
            WriteRoad(world, outFolder + "/" + prefix + "_road.txt");
        if (frames > 0) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < frames; i++) {
                DrawView(world, views[0], !roadOnly);
                PresentBackBuffer();
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%s %s fps %.1f meshes %d\n", record.code, GetConfigDisplayName(world), frames / seconds,
                        static_cast<int>(world.meshBuild.meshes.size()));
            break;
        }
        for (const View& view : views) {
            DrawView(world, view, !roadOnly);
            const std::string name = prefix + "_" + view.name;
            SaveScreenshot((outFolder + "/" + name + ".bmp").c_str());
            const Vec3& e = view.eye;
            const Vec3& f = view.forward;
            if (index)
                std::fprintf(index, "%s %s %.5f %.5f %.5f %.5f %.5f %.5f %d %d 2.0\n", name.c_str(), prefix.c_str(),
                             e.x, e.y, e.z, f.x, f.y, f.z, width, height);
        }
    }
    if (index)
        std::fclose(index);
    if (CurrentWorld)
        FreeWorldFigures(*const_cast<World*>(CurrentWorld));
    FreeWorld();
    FreeHumans();
    ShutdownDirect3D();
    return 0;
}
