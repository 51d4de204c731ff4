// Shadow textures: the casters' silhouettes drawn from their lights into
// cells of one atlas texture, then copied into a texture per caster, and
// the projections that place those textures on the ground.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/services.h"
#include "graphics/local.h"
#include "platform/gfx.h"

using namespace platform;

ShadowCasterTableRecord ShadowCasters;

namespace {

// Set when an atlas or caster texture could not be made. Lives until the
// texture registry is cleared.
bool TexturesFailed = false;

constexpr int ShaderShadowCaster = 14;
constexpr uint32_t ConstShadowProjection = 80; // c80..c83 while drawing casters; c80 + 4 × stage after
constexpr uint32_t ConstShadowColour = 84;
constexpr uint32_t ShadowClearColour = 0xFFFFFFFFu;
constexpr uint32_t BorderWhite = 0xFFFFFFFFu;
// A caster's silhouette spans -0.8125 .. 0.8125 of its cell: the fitted
// extent is 1.625 times this factor's inverse.
constexpr float CellSpanFactor = 0.61538464f;
constexpr float CellMargin = 0.1875f;

// "0~!SHTX%d" with its first character replaced: the digit of the atlas's
// cells a row, or the caster's letter.
void ShadowTextureName(char* name, size_t length, char first, int size)
{
    std::snprintf(name, length, "0~!SHTX%d", size);
    name[0] = first;
}

// The render-target texture of that name and side, made when it does not
// exist yet; null (and the failed flag set) when it cannot be made.
TextureRecord* ShadowTarget(char first, int size, int side)
{
    char name[24];
    ShadowTextureName(name, sizeof name, first, size);
    TextureRecord* texture = FindTexture(name);
    if (texture && texture->texture && texture->width == side)
        return texture;
    if (TexturesFailed)
        return nullptr;
    if (CreateNamedTexture(name, side, side, 0, 1, 1, 1, 0, &texture) != 0 || !texture->texture) {
        LogPrintf("RenderShadowTextures : texture could not be made : %s", name);
        TexturesFailed = true;
        return nullptr;
    }
    return texture;
}

void SetShaderMatrix(uint32_t first, Matrix44 m)
{
    TransposeMatrix44(m);
    if (Gfx.device)
        Gfx.device->SetVertexShaderConstant(first, &m.m[0][0], 4);
}

// Every part's block of the mesh drawn with the silhouette shader, its
// positions through the mesh's world matrix and the caster's projection.
void DrawMeshBlockProjected(NamedMesh* mesh, int block, const Matrix44& world, const Matrix44& projection)
{
    if (!mesh || !mesh->finished)
        return;
    Matrix44 all;
    MultiplyMatrix44(all, world, projection);
    SetShaderMatrix(ConstShadowProjection, all);
    for (MeshPart& part : mesh->parts) {
        SelectVertexShader(ShaderShadowCaster, part.material ? part.material->prelit : 0, 0);
        DrawPartBlock(&part, block, 0, NoShadow, NoShadow, 0);
    }
}

// A quad of the whole current target showing the texture's area u0..u1,
// v0..v1.
void DrawTextureArea(TextureRecord* texture, int side, float u0, float v0, float u1, float v1)
{
    Material* material = CreateMaterial(texture, 0, 0, 1, 0, nullptr);
    BeginScreenBatch(material);
    SetRenderStateCached(RsAlphaBlendEnable, 0);
    SetRenderStateCached(RsAlphaTestEnable, 0);
    SetStageStateCached(0, TssColourOp, TopSelectArg1);
    SetStageStateCached(0, TssColourArg1, TaTexture);
    SetStageStateCached(0, TssMinFilter, FilterLinear);
    SetStageStateCached(0, TssMagFilter, FilterLinear);
    SetStageStateCached(0, TssAddressU, AddressClamp);
    SetStageStateCached(0, TssAddressV, AddressClamp);
    const float l = -0.5f, t = -0.5f, r = float(side) - 0.5f, b = float(side) - 0.5f;
    const int i0 = AddScreenVertexPixels(l, t, u0, v0, 0xFFFFFFFF);
    const int i1 = AddScreenVertexPixels(r, t, u1, v0, 0xFFFFFFFF);
    const int i2 = AddScreenVertexPixels(r, b, u1, v1, 0xFFFFFFFF);
    const int i3 = AddScreenVertexPixels(l, b, u0, v1, 0xFFFFFFFF);
    AddBatchQuad(i0, i1, i2, i3);
    EndScreenBatch();
    SetStageStateCached(0, TssAddressU, AddressWrap);
    SetStageStateCached(0, TssAddressV, AddressWrap);
}

// The silhouettes of the rendered casters into the atlas's cells.
void DrawCasterSilhouettes(const int* rendered, int count, int cellsPerRow, int cell, int size)
{
    BeginDeviceScene();
    ::ClearTarget(ShadowClearColour, 1);
    SetRenderStateCached(RsZEnable, 0);
    SetRenderStateCached(RsAlphaBlendEnable, 0);
    SetRenderStateCached(RsCullMode, CullCw);
    SetStageTexture(0, nullptr);
    SetStageStateCached(0, TssColourOp, TopSelectArg1);
    SetStageStateCached(0, TssColourArg1, TaDiffuse);
    FlushStateCache();
    for (int i = 0; i < count; ++i) {
        ShadowCaster& caster = ShadowCasters.casters[rendered[i]];
        SetViewport((i % cellsPerRow) * cell, (i / cellsPerRow) * cell, cell, cell);
        if (!FitCasterProjection(caster, size))
            continue;
        const float colour[4] = {caster.colour[0] / 255.0f, caster.colour[1] / 255.0f, caster.colour[2] / 255.0f,
                                 1.0f};
        if (Gfx.device)
            Gfx.device->SetVertexShaderConstant(ConstShadowColour, colour, 1);
        for (int m = 0; m < caster.meshCount; ++m) {
            const ShadowCasterMesh& entry = caster.meshes[m];
            DrawMeshBlockProjected(entry.mesh, entry.block, entry.world, caster.projection);
        }
    }
    SetRenderStateCached(RsCullMode, CullCcw);
    FlushStateCache();
    EndDeviceScene();
}

} // namespace

int ShadowTexturesFailed() { return TexturesFailed ? 1 : 0; }
void ClearShadowTexturesFailed() { TexturesFailed = false; }

int AddShadowCasterMesh(ShadowCaster& caster, NamedMesh* mesh, int block, const Matrix44* world)
{
    if (caster.meshCount >= MaxShadowCasterMeshes)
        return 0;
    const Matrix44 place = world ? *world : mesh ? mesh->worldMatrix : IdentityMatrix44();
    caster.meshes[caster.meshCount++] = {mesh, block, place};
    return 1;
}

int FitCasterProjection(ShadowCaster& caster, int size)
{
    if (caster.meshCount == 0 || !caster.meshes[0].mesh || caster.lightZ <= caster.groundHeight || size <= 0)
        return 0;
    const Matrix44& first = caster.meshes[0].world;
    const float mx = first.m[3][0], my = first.m[3][1], g = caster.groundHeight;
    // A frame on the ground under the caster, x pointing away from the
    // light, with the light at height 1.
    float ux = mx - caster.lightX, uy = my - caster.lightY;
    const float distance2 = ux * ux + uy * uy;
    if (distance2 <= 0.001f) {
        ux = 1;
        uy = 0;
    } else {
        const float length = std::sqrt(distance2);
        ux /= length;
        uy /= length;
    }
    Matrix44 frame;
    frame.m[0][0] = ux, frame.m[0][1] = uy;
    frame.m[1][0] = uy, frame.m[1][1] = -ux;
    frame.m[2][2] = caster.lightZ - g;
    frame.m[3][0] = mx, frame.m[3][1] = my, frame.m[3][2] = g, frame.m[3][3] = 1;
    Matrix44 toFrame;
    if (!InvertMatrix44(toFrame, frame))
        return 0;
    const float light[3] = {caster.lightX, caster.lightY, caster.lightZ};
    float lightInFrame[4];
    TransformPoint44(toFrame, light, lightInFrame);
    // Along the ray from the light onto the frame's ground plane.
    Matrix44 onto;
    onto.m[0][0] = 1;
    onto.m[1][1] = 1;
    onto.m[2][0] = -lightInFrame[0], onto.m[2][1] = -lightInFrame[1], onto.m[2][2] = -0.5f, onto.m[2][3] = -1;
    onto.m[3][2] = 0.5f, onto.m[3][3] = 1;
    Matrix44 frameOnto;
    MultiplyMatrix44(frameOnto, toFrame, onto);
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int m = 0; m < caster.meshCount; ++m) {
        const NamedMesh* mesh = caster.meshes[m].mesh;
        if (!mesh)
            continue;
        Matrix44 all;
        MultiplyMatrix44(all, caster.meshes[m].world, frameOnto);
        for (int corner = 0; corner < 8; ++corner) {
            const float p[3] = {mesh->box[(corner & 1) ? 3 : 0], mesh->box[(corner & 2) ? 4 : 1],
                                mesh->box[(corner & 4) ? 5 : 2]};
            float q[4];
            TransformPoint44(all, p, q);
            // A corner at or above the light has no place on the ground.
            if (q[3] <= 1e-6f)
                return 0;
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], q[c] / q[3]);
                high[c] = std::max(high[c], q[c] / q[3]);
            }
        }
    }
    const float sx = (high[0] - low[0]) * CellSpanFactor, sy = (high[1] - low[1]) * CellSpanFactor;
    if (!(sx > 0) || !(sy > 0))
        return 0;
    for (int c = 0; c < 3; ++c) {
        caster.boundsMin[c] = low[c];
        caster.boundsMax[c] = high[c];
    }
    Matrix44 fit = ScaleMatrix44(1 / sx, 1 / sy, 1);
    fit.m[3][0] = CellMargin - (low[0] / sx + 1);
    fit.m[3][1] = CellMargin - (low[1] / sy + 1);
    MultiplyMatrix44(caster.projection, frameOnto, fit);
    // The cell's -1..1 maps onto the caster's texture 0..1 (y down). The
    // device puts pixel and texel centres where the silhouette and the copy
    // expect them, so no further half-texel shift is added: one would move
    // every shadow by that much away from its caster.
    caster.textureMatrix = caster.projection;
    ScaleMatrixColumns(caster.textureMatrix, 0.5f, -0.5f, 1.0f);
    TranslateMatrix44(caster.textureMatrix, 0.5f, 0.5f, 0.0f);
    return 1;
}

void ProjectorProjection(ShadowCaster& caster)
{
    Matrix44 inverse;
    if (!InvertMatrix44(inverse, caster.projectorMatrix))
        inverse = IdentityMatrix44();
    Matrix44 perspective = IdentityMatrix44();
    const float t = std::tan(caster.coneAngle);
    perspective.m[2][3] = t != 0 ? 1 / t : 0;
    perspective.m[3][3] = 0;
    MultiplyMatrix44(caster.projection, inverse, perspective);
    caster.textureMatrix = caster.projection;
    ScaleMatrixColumns(caster.textureMatrix, 0.5f, 0.5f, 1.0f);
    TranslateMatrix44(caster.textureMatrix, 0.5f, 0.5f, 0.0f);
    caster.shadowTexture = caster.projectorTexture;
}

void RenderShadowTextures(int casterCount, int supersample2, int size)
{
    casterCount = std::clamp(casterCount, 0, MaxShadowCasters);
    ShadowCasters.count = casterCount;
    ShadowCasters.rendered = 0;
    if (size <= 0)
        return;
    const int fogWasOn = FogState.on;
    SetFogEnabled(0);
    int rendered[MaxRenderedShadowCasters];
    int renderedCount = 0;
    for (int i = 0; i < casterCount; ++i) {
        ShadowCaster& caster = ShadowCasters.casters[i];
        caster.shadowTexture = nullptr;
        if (caster.projector)
            ProjectorProjection(caster);
        else if (renderedCount < MaxRenderedShadowCasters)
            rendered[renderedCount++] = i;
    }
    ShadowCasters.rendered = renderedCount;
    if (renderedCount == 0 || !Gfx.device) {
        SetFogEnabled(fogWasOn);
        return;
    }
    const int cellsPerRow = renderedCount == 1 ? 1 : renderedCount > 4 ? 4 : 2;
    const int cell = (supersample2 ? 2 : 4) * size;
    const GfxViewport savedViewport = Gfx.viewport;
    TextureRecord* source = ShadowTarget(char('0' + cellsPerRow), size, cellsPerRow * cell);
    if (source && BeginRenderToTexture(source, 0)) {
        DrawCasterSilhouettes(rendered, renderedCount, cellsPerRow, cell, size);
        if (supersample2) {
            TextureRecord* half = ShadowTarget(char('0' + cellsPerRow / 2), size, cellsPerRow * cell / 2);
            if (half && BeginRenderToTexture(half, 0)) {
                BeginDeviceScene();
                DrawTextureArea(source, cellsPerRow * cell / 2, 0, 0, 1, 1);
                EndDeviceScene();
            }
            source = half;
        }
        for (int i = 0; source && i < renderedCount; ++i) {
            TextureRecord* own = ShadowTarget(char('A' + i), size, size);
            if (!own || !BeginRenderToTexture(own, 0))
                continue;
            BeginDeviceScene();
            const float b = float(cellsPerRow), column = float(i % cellsPerRow), row = float(i / cellsPerRow);
            DrawTextureArea(source, size, column / b, row / b, (column + 1) / b, (row + 1) / b);
            EndDeviceScene();
            ShadowCasters.casters[rendered[i]].shadowTexture = own;
        }
    }
    EndRenderToTexture();
    SetViewportRecord(savedViewport);
    SetRenderStateCached(RsZEnable, 1);
    FlushStateCache();
    BeginDeviceScene();
    SetFogEnabled(fogWasOn);
}

TextureRecord* GetShadowTexture(int index)
{
    if (index < 0 || index >= ShadowCasters.count)
        return nullptr;
    return ShadowCasters.casters[index].shadowTexture;
}

void ApplyShadowTexture(int stage, int index)
{
    if (index < 0 || index >= ShadowCasters.count || stage < 0 || stage > 1)
        return;
    const ShadowCaster& caster = ShadowCasters.casters[index];
    SetStageTexture(stage, caster.shadowTexture);
    Matrix44 m;
    MultiplyMatrix44(m, Transforms.world, caster.textureMatrix);
    SetShaderMatrix(ConstShadowProjection + 4 * uint32_t(stage), m);
    const bool border = (Gfx.caps.textureAddressCaps & TextureAddressCapsBorder) != 0;
    SetStageStateCached(stage, TssAddressU, border ? AddressBorder : AddressClamp);
    SetStageStateCached(stage, TssAddressV, border ? AddressBorder : AddressClamp);
    if (border)
        SetStageStateCached(stage, TssBorderColour, BorderWhite);
}
