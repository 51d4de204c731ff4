// The one reset of this subsystem's tables: frees what graphics owns, shuts
// the device down and returns every graphics record to its start-up state.
#include "graphics/local.h"

// Tears graphics down in one pass, releasing resources first and then assigning default values to
// the records, hooks and system factory that the rest of graphics shares.
PendingNoticesRecord MutablePendingNotices;

void ResetGraphicsTables()
{
    ResetSky();
    ResetMeshBlockQueue();
    FreeHelmet();
    ClearCarSkinCache();
    ClearCarGlass();
    ShutdownDirect3D();
    ResetDrawingTables();
    FreeBatchBuffers();
    FreeAllMaterials(0);
    FreeAllTextures(0);
    ShadowCasters = ShadowCasterTableRecord{};
    FreeAllVertexBuffers();
    FreeAllIndexBuffers();
    // Has to run before Gfx is overwritten below, since the map in Gfx holds the only pointers
    // this call releases.
    ReleaseDepthSurfaces();
    FreeAdapterTable();
    Gfx = DeviceRecord{};
    // A later start uses the null system unless another factory is set first.
    MakeGfxSystem = platform::CreateNullGfxSystem;
    StateCache = StateCacheRecord{};
    FogState = FogStateRecord{};
    VertexShaderTable = VertexShaderTableRecord{};
    MutableCardSettings = CardSettingsRecord{};
    TextureStages = TextureStageRecord{};
    WorldBatch = DrawBatch{};
    ScreenBatch = DrawBatch{};
    // Cleared along with the two batches, so no batch counts as open after the reset.
    OpenBatch = nullptr;
    ScreenScale = ScreenScaleRecord{};
    ResetTrackEffects();
    ResetOverlays();
    MutablePendingNotices = PendingNoticesRecord{};
    ResetFrameTables();
    ResetSessionViewTables();
    ResetHudTables();
    ResetDashboardTables();
    RequestDashboardInset(nullptr, nullptr);
    ResetBuiltinTextureTables();
    ClearPlateCache();
    SetSoftwareTarget(0, nullptr);
    SetGraphicsMessageHooks(GraphicsMessageHooks{});
    SetGraphicsTextHooks(GraphicsTextHooks{});
}
