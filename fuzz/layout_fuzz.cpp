// Fuzz target for the layout reader: the input is a whole layout file
// image, read onto the autocross site of a game folder the way a layout
// from another user is (the body read and checked whole, then every record
// added). Whatever the bytes, nothing is read or written outside a buffer;
// a layout the reader accepts fills no table past its size, its records
// are the file's bytes, and its route can be built and its objects removed
// again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/services.h"
#include "world/services.h"

namespace {

// The game folder the run script made with the data builder.
constexpr const char* GameFolderVariable = "QV_FUZZ_GAME";
constexpr const char* Site = "Autocross";
constexpr int HeaderBytes = 8, BodyHeadBytes = 4;

bool LoadSite()
{
    const char* folder = std::getenv(GameFolderVariable);
    if (!folder)
        return false;
    std::filesystem::current_path(folder);
    ResetCoreTables();
    ResetWorldTables();
    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    InstallWorldVehicleHooks();
    return LoadSiteNow(Site, 1, 0) == 1 && CurrentWorld;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = LoadSite();
    if (!loaded)
        std::abort();  // no game folder: nothing would be tested
    World& world = *CurrentWorld;
    DataFile reader;
    int version = 0;
    OpenDataBlock(reader, data, size, version);
    static LayoutBody body;
    if (!ReadLayoutBody(world, reader, body))
        return 0;
    if (body.count < 0 || body.count > MaxLayoutRecords)
        std::abort();
    // The site is not the first, so no record was rescaled.
    for (int i = 0; i < body.count; i++) {
        uint8_t bytes[LayoutRecordBytes];
        WriteLayoutRecordBytes(bytes, body.records[size_t(i)]);
        if (std::memcmp(bytes, data + HeaderBytes + BodyHeadBytes + i * LayoutRecordBytes, LayoutRecordBytes) != 0)
            std::abort();
    }
    OpenDataBlock(reader, data, size, version);
    if (ReadLayoutObjects(world, reader, version, 1, 1) != 1)
        std::abort();
    UpdateLayoutRoute(world, 0);
    if (world.layoutObjectCount > MaxLayoutObjects || LayoutState.circleCount > MaxLayoutCircles ||
        world.layoutObjectCount + LayoutState.circleCount > body.count)
        std::abort();
    RemoveLayoutObjects(world);
    ResetLayoutRoute();
    if (world.layoutObjectCount != 0 || LayoutState.circleCount != 0)
        std::abort();
    return 0;
}
