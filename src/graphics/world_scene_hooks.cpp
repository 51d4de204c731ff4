// What graphics gives the world's scene: the current camera's place and
// lighting, the sphere test, the marked blocks of the named meshes the
// world merges its scenery into (the meshes themselves are made through
// mesh_build_hooks.cpp), texture sizes and the alpha state of the sorted
// pass.
#include <cmath>

#include "graphics/local.h"
#include "graphics/services.h"
#include "world/services.h"

namespace {

void SceneCamera(WorldSceneCamera& out)
{
    const Camera& camera = *CurrentCamera;
    out.position = camera.position;
    for (int c = 0; c < 3; c++) {
        out.ground[c] = camera.ambient[c];
        out.sky[c] = camera.sky[c];
        out.sun[c] = camera.lightLevels[c];
    }
    out.light = camera.lightWorld;
    const float heading = static_cast<float>(camera.heading) * 6.2831853f / 65536.0f;
    out.headingA = std::sin(heading);
    out.headingB = std::cos(heading);
    out.verticalFactor = camera.horizontalFactor ? float(camera.verticalFactor) / float(camera.horizontalFactor) : 1;
}

void ToViewFrame(const FixedVector& world, FixedVector& view)
{
    RotateVector(ViewState.transform.matrix, world - CurrentCamera->position, view);
}
const FixedMatrix* ViewRotation() { return &ViewState.transform.matrix; }
int SphereInView(const FixedVector& view, Fixed radius) { return SphereClipMask(view, radius.raw) != ClipOutside; }
int NotReady() { return DeviceExists() && TestDeviceState() ? 0 : 1; }
void RestoreView() { SetViewMatrix(ViewState.viewMatrix); }
Material* MaterialOfDefault() { return CreateMaterial(nullptr, 0, 0, 1, 0, nullptr); }

void DrawMarked(NamedMesh* mesh)
{
    ResetWorldMatrix();
    // Surfaces face either way (their bands run left or right), so the
    // world's meshes are drawn without culling.
    SetRenderStateCached(platform::RsCullMode, platform::CullNone);
    DrawMarkedBlocks(mesh, 0);
}
int TextureSize(const Material* material, int* levels)
{
    const TextureRecord* texture = material ? material->texture : nullptr;
    if (levels)
        *levels = texture ? texture->levels : 0;
    return texture ? texture->width : 0;
}
void AlphaState(int on)
{
    SetRenderStateCached(platform::RsAlphaBlendEnable, on ? 1u : 0u);
    SetRenderStateCached(platform::RsSrcBlend, platform::BlendSrcAlpha);
    SetRenderStateCached(platform::RsDestBlend, platform::BlendInvSrcAlpha);
}
int SimpleTrack() { return CardSettings.simpleTrack; }

} // namespace

void InstallGraphicsSceneHooks()
{
    WorldDrawHooks draw = GetWorldDrawHooks();
    draw.defaultMaterial = MaterialOfDefault;
    draw.toViewFrame = ToViewFrame;
    draw.viewMatrix = ViewRotation;
    draw.sphereInView = SphereInView;
    draw.deviceNotReady = NotReady;
    draw.resetViewMatrix = ResetViewMatrix;
    draw.restoreViewMatrix = RestoreView;
    SetWorldDrawHooks(draw);

    WorldSceneHooks scene{};
    scene.camera = SceneCamera;
    scene.sphereClipMask = SphereClipMask;
    scene.markMeshBlock = MarkMeshBlock;
    scene.drawMarkedBlocks = DrawMarked;
    scene.drawShadowedBlocks = DrawShadowedBlocks;
    scene.materialTextureSize = TextureSize;
    scene.setAlphaState = AlphaState;
    scene.simpleTrack = SimpleTrack;
    scene.drawTrackMarks = DrawSkidMarks;
    SetWorldSceneHooks(scene);
}
