// Fuzz target for the world's light and texture readers: any bytes become a
// site's world file and its light file (a 4-byte length of the world file,
// the world file, then the light file), which are loaded through every
// stage; a world that loads has its texture colours computed in both colour
// map forms, its used textures marked, and every light scheme selected and
// its lighting and environment picture worked out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "world/services.h"

namespace {

// The loader reads "data/wld/<site>.wld" and "<code>.lgh" below the working
// folder: a folder in memory of its own for this process.
bool EnterFuzzFolder()
{
    const std::filesystem::path folder =
        std::filesystem::path("/dev/shm") / ("qv_world_light_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "data" / "wld");
    std::filesystem::create_directories(folder / "data" / "pic");
    std::filesystem::current_path(folder);
    ResetCoreTables();
    ResetVehicleTables();
    ResetWorldTables();
    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    return true;
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = EnterFuzzFolder();
    (void)ready;
    if (size < 4)
        return 0;
    const size_t worldSize = std::min<size_t>(size - 4, data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
    const SiteRecord& site = SiteTable[0];
    WriteFile(std::string("data/wld/") + site.name + ".wld", data + 4, worldSize);
    WriteFile(std::string("data/wld/") + site.code + ".lgh", data + 4 + worldSize, size - 4 - worldSize);
    World world;
    if (!OpenWorld(world, site.name, site.code, 0, 0, 1, 0, 0))
        return 0;
    // Every stage makes progress, so a bounded number of calls ends any load.
    for (int calls = 0; calls < 100000 && !LoadWorldStep(world); calls++) {
    }
    if (world.ready) {
        for (int packed = 0; packed < 2; packed++)
            ComputeWorldTextureColours(world.textures, packed);
        LoadAllWorldTextures(world.textures);
        MarkUsedWorldTextures(world);
        for (int scheme = 0; scheme < static_cast<int>(world.schemes.size()); scheme++) {
            world.lightScheme = scheme;
            ApplyLightScheme(world, 1);
            const WorldCameraLight light = ComputeWorldCameraLight(world);
            char name[WorldTextureNameSize];
            FindEnvironmentTexture(world, name);
            (void)light;
        }
    }
    FreeWorld(world);
    return 0;
}
