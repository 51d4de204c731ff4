// Drawing named meshes: blocks are marked as the frame finds them visible,
// then each part draws its marked blocks in runs of consecutive blocks
// (found a byte of the mark set at a time with the bit-run tables), one
// draw call per run, with the stage set-up its material asks for.
#include <algorithm>

#include "graphics/local.h"
#include "platform/gfx.h"

using namespace platform;

namespace {

// Shader kinds of the mesh drawing.
constexpr int ShaderLit = 0;
constexpr int ShaderHemisphere = 5;
constexpr int ShaderHemisphereTextured = 7;
constexpr int ShaderReflective = 8;
constexpr int ShaderLightMap = 9;
constexpr int ShaderReflectTintedLit = 11;
constexpr int ShaderLightMapTextured = 12;
constexpr int ShaderReflectTinted = 13;

// Shader constants of reflective surfaces.
constexpr uint32_t ConstEye = 30;        // c30
constexpr uint32_t ConstReflection = 31; // c31..c34
constexpr uint32_t ConstEnvironment = 35;

// Fog colour modes around the light-mapped additive pass.
constexpr int FogColourOwn = 1;
constexpr int FogColourBlack = 3;

// Block 37 is bit 5 of word 1. There is no range check, so the caller must keep the block within
// the set.
bool BlockBit(const std::vector<uint32_t>& set, int block)
{
    return (set[size_t(block) / 32] >> (block % 32)) & 1u;
}

void SetBlockBit(std::vector<uint32_t>& set, int block) { set[size_t(block) / 32] |= 1u << (block % 32); }

// A null material selects the variant that is neither prelit nor doubled.
void Select(const Material* material, int kind)
{
    SelectVertexShader(kind, material ? material->prelit : 0, material ? material->doubled : 0);
}

// One draw call for the blocks first..last (inclusive) of a part.
void DrawBlockRun(const MeshPart& part, int first, int last)
{
    // The run takes its starts from the first block and its ends from the last, which relies on
    // blocks lying one after another in the buffers. Index ranges 0..30 and 30..48 make one call
    // of 48 / 3 = 16 triangles.
    const MeshBlockRange& a = part.blocks[size_t(first)];
    const MeshBlockRange& b = part.blocks[size_t(last)];
    if (Gfx.device && b.endIndex > a.firstIndex)
        Gfx.device->DrawIndexedPrimitive(PrimTriangleList, a.firstVertex, b.endVertex - a.firstVertex, a.firstIndex,
                                         (b.endIndex - a.firstIndex) / 3);
}

bool PartDrawable(const MeshPart& part) { return part.vertices && part.indices && part.blockCount > 0; }

void BindPartBuffers(MeshPart& part)
{
    SetStreamVertexBuffer(part.vertices);
    SetIndexBufferSource(part.indices, 0);
}

// The material's own texture on stage 0 (or none, alpha test off); the
// material becomes current.
void BindPartMaterial(const MeshPart& part)
{
    // Set even when null, so that no material of an earlier part stays current.
    CurrentMaterial = part.material;
    TextureRecord* texture = part.material ? part.material->texture : nullptr;
    if (texture) {
        BindTexture(texture, 0);
    } else {
        SetStageTexture(0, nullptr);
        SetRenderStateCached(RsAlphaTestEnable, 0);
    }
}

// The constants of an environment-mapped surface: the eye in object space
// and the reflection matrix of the environment factors.
void LoadReflectionConstants()
{
    // With row vectors this gives x' = 0.5 (a x + b y) + 0.5 and y' = 0.5 (a y - b x) + 0.5. For a
    // = 1 and b = 0 a direction component of -1..1 becomes a texture coordinate of 0..1.
    const float a = EnvironmentFactors.a, b = EnvironmentFactors.b;
    Matrix44 r;
    r.m[0][0] = 0.5f * a;
    r.m[0][1] = -0.5f * b;
    r.m[1][0] = 0.5f * b;
    r.m[1][1] = 0.5f * a;
    r.m[3][0] = 0.5f;
    r.m[3][1] = 0.5f;
    r.m[3][3] = 1.0f;
    const float environment[4] = {1.0f, 1.0f, EnvironmentFactors.k, 1.0f};
    LoadEyeAndReflection(r, environment);
}

} // namespace

void LoadEyeAndReflection(const Matrix44& r, const float environment[4])
{
    if (!Gfx.device)
        return;
    Matrix44 worldView, inverse;
    // After a view reset the device holds the identity, so the stored view must not be used.
    MultiplyMatrix44(worldView, Transforms.world, Transforms.viewReset ? IdentityMatrix44() : Transforms.view);
    // The camera sits at the origin of view space, so the fourth row of the inverse is the eye in
    // object space. A singular matrix falls back to the identity, which puts the eye at the
    // object's origin.
    if (!InvertMatrix44(inverse, worldView))
        inverse = IdentityMatrix44();
    Gfx.device->SetVertexShaderConstant(ConstEye, inverse.m[3], 1);
    Matrix44 w = Transforms.world;
    // Directions must turn with the object but not move with it. The offset in r's own fourth row
    // survives the product.
    w.m[3][0] = w.m[3][1] = w.m[3][2] = 0.0f;
    Matrix44 reflection;
    MultiplyMatrix44(reflection, w, r);
    // Transposed so that each constant register holds one column, ready for a dot product.
    TransposeMatrix44(reflection);
    Gfx.device->SetVertexShaderConstant(ConstReflection, &reflection.m[0][0], 4);
    Gfx.device->SetVertexShaderConstant(ConstEnvironment, environment, 1);
}

// Sets shader and stages for a draw without shadows. Light-mapped is tested before reflective, so
// a material with both flags is drawn as light-mapped here.
void SetUpPartDraw(MeshPart& part)
{
    const Material* m = part.material;
    part.shadowStages = 0;
    SetStageStateCached(0, TssColourOp, TopModulate);
    if (m && m->lightMapped) {
        // The light map of the current light (none for a plain light) on
        // stage 0, the surface's own texture on stage 1.
        SetStageTexture(0, CurrentLightMapTexture());
        if (!m->texture) {
            Select(m, ShaderLightMap);
            SetStageStateCached(0, TssColourArg1, TaTexture);
            SetStageStateCached(0, TssColourArg2, TaDiffuse);
        } else {
            Select(m, ShaderLightMapTextured);
            SetStageTexture(1, m->texture);
            SetStageStateCached(1, TssColourOp, TopModulate);
            SetStageStateCached(1, TssColourArg1, TaCurrent);
            SetStageStateCached(1, TssColourArg2, TaTexture);
            // Alpha comes from the surface's own texture alone; the light map affects only colour.
            SetStageStateCached(1, TssAlphaOp, TopSelectArg1);
            SetStageStateCached(1, TssAlphaArg1, TaTexture);
        }
    } else if (m && m->reflective) {
        Select(m, ShaderReflective);
        LoadReflectionConstants();
    } else {
        Select(m, ShaderLit);
        const bool doubled = m && m->doubled;
        if (m && m->texture) {
            SetStageStateCached(0, TssColourOp, doubled ? TopModulate2x : TopModulate);
        } else {
            // Without a texture both arguments are the diffuse colour, so TopAdd doubles it (0.3
            // becomes 0.6) where a textured part uses TopModulate2x.
            SetStageStateCached(0, TssColourArg1, TaDiffuse);
            SetStageStateCached(0, TssColourArg2, TaDiffuse);
            SetStageStateCached(0, TssColourOp, doubled ? TopAdd : TopSelectArg1);
        }
    }
    FlushStateCache();
}

// Walks the mark set a byte at a time, joins neighbouring blocks into runs and returns the number
// of runs drawn. The marks stay set; clearing them is the caller's job.
int DrawMarkedRuns(MeshPart& part, const std::vector<uint32_t>& marks, int first, int last, int withSetup)
{
    if (!PartDrawable(part) || marks.empty())
        return 0;
    first = std::max(first, 0);
    // The empty range (count, 0) draws nothing: with 5 blocks, first = 5 and last = 0 share byte
    // 0, and their masks keep bits 5..7 and bit 0, which have none in common.
    last = std::min(last, part.blockCount - 1);
    int draws = 0;
    int runStart = -1, runEnd = -1; // the open run, blocks runStart .. runEnd - 1
    auto flush = [&]() {
        if (runStart < 0)
            return;
        // Binding waits for the first run, so a part with nothing to draw changes no state.
        if (draws == 0) {
            BindPartBuffers(part);
            if (withSetup) {
                BindPartMaterial(part);
                SetUpPartDraw(part);
            }
        }
        DrawBlockRun(part, runStart, runEnd - 1);
        ++draws;
        runStart = -1;
    };
    for (int byte = first / 8; byte <= last / 8; ++byte) {
        const size_t word = size_t(byte) / 4;
        const int shift = (byte % 4) * 8;
        // Blocks empty in this part drop out here, so one between two marked blocks splits the
        // run.
        unsigned bits = ((marks[word] & ~part.emptyBlocks[word]) >> shift) & 0xFFu;
        // Blocks outside first..last are not drawn.
        if (byte == first / 8)
            bits &= 0xFFu << (first % 8);
        // For last = 10 the mask in byte 1 is 0xFF >> 5 = 0x07, which keeps blocks 8..10.
        if (byte == last / 8)
            bits &= 0xFFu >> (7 - last % 8);
        while (bits) {
            // Takes the lowest run of set bits. For 0x66 that is low = 1 and end = 3; the mask at
            // the loop's end clears 0x06 and leaves 0x60 for the next turn.
            const int low = LowestSetBit[bits], end = RunEnd[bits];
            const int start = byte * 8 + low, stop = byte * 8 + end;
            // A run that reaches the end of one byte goes on in the next: blocks 6..7 and 8..9
            // become a single draw.
            if (runStart >= 0 && runEnd == start) {
                runEnd = stop;
            } else {
                flush();
                runStart = start;
                runEnd = stop;
            }
            bits &= ~((0xFFu >> (8 - end)) & (0xFFu << low));
        }
    }
    // The last run is still open when the loop ends.
    flush();
    if (draws > 0 && withSetup)
        ResetStageSetup();
    return draws;
}

// Only records the block; nothing is drawn until the plain or shadowed draw. Marking a block again
// in the same way sets the same bit, and the latest mask is the one kept.
void MarkMeshBlock(NamedMesh* mesh, int block, int shadowMask)
{
    if (!mesh || !mesh->finished || block < 0 || block >= mesh->blockCount)
        return;
    mesh->shadowMasks[size_t(block)] = static_cast<uint32_t>(shadowMask);
    if (shadowMask == 0) {
        SetBlockBit(mesh->plainMarks, block);
        // From the empty range (12, 0), marking block 5 gives 5..5 and then block 9 gives 5..9.
        mesh->plainFirst = std::min(mesh->plainFirst, block);
        mesh->plainLast = std::max(mesh->plainLast, block);
    } else {
        SetBlockBit(mesh->shadowMarks, block);
        mesh->shadowFirst = std::min(mesh->shadowFirst, block);
        mesh->shadowLast = std::max(mesh->shadowLast, block);
    }
}

// Draws one block once or twice with the blending the caller has set. Type 0 draws nothing and
// type 1 stops after the first draw; types 2 and 3 go on to the second texture if the material has
// one.
void DrawLitAddPass(MeshPart& part, int block, int type)
{
    const Material* m = part.material;
    if (type == 0 || !m || !PartDrawable(part))
        return;
    BindPartBuffers(part);
    auto drawOnce = [&](int kind) {
        Select(m, kind);
        FlushStateCache();
        DrawBlockRun(part, block, block);
    };
    auto firstTextureDraw = [&]() {
        if (m->texture) {
            SetStageStateCached(0, TssColourOp, TopModulate);
            SetStageStateCached(0, TssColourArg1, TaTexture);
            SetStageStateCached(0, TssColourArg2, TaDiffuse);
            drawOnce(ShaderHemisphereTextured);
        } else {
            SetStageStateCached(0, TssColourOp, TopSelectArg1);
            SetStageStateCached(0, TssColourArg1, TaDiffuse);
            drawOnce(ShaderHemisphere);
        }
    };
    SetStageTexture(0, m->texture);
    if (!m->secondTexture || type == 1) {
        firstTextureDraw();
        return;
    }
    // With a second texture but no first, only the second is drawn.
    if (m->texture)
        firstTextureDraw();
    SetStageTexture(0, m->secondTexture);
    SetStageTexture(1, nullptr);
    SetStageStateCached(0, TssColourOp, TopModulate);
    SetStageStateCached(0, TssColourArg1, TaTexture);
    SetStageStateCached(0, TssColourArg2, TaDiffuse);
    SetStageStateCached(1, TssColourOp, TopDisable);
    // Specular is on for this draw alone and is turned off below for both types.
    if (type == 2)
        SetRenderStateCached(RsSpecularEnable, 1);
    drawOnce(type == 2 ? ShaderReflectTintedLit : ShaderReflectTinted);
    SetRenderStateCached(RsSpecularEnable, 0);
}

void DrawMarkedBlocks(NamedMesh* mesh, int keepBlend)
{
    if (!mesh || !mesh->finished)
        return;
    mesh->worldMatrix = Transforms.world;
    bool lightMapped = false;
    for (MeshPart& part : mesh->parts) {
        DrawMarkedRuns(part, mesh->plainMarks, mesh->plainFirst, mesh->plainLast, 1);
        // Noted even if this part drew nothing; the additive loop tests each block again.
        lightMapped = lightMapped || (part.material && part.material->lightMapped && PartDrawable(part));
    }
    // The range test avoids the state changes when no block was marked.
    if (lightMapped && mesh->plainFirst <= mesh->plainLast) {
        // The light added over the light-mapped surfaces.
        if (!keepBlend)
            SetRenderStateCached(RsAlphaBlendEnable, 1);
        SetRenderStateCached(RsDestBlend, BlendOne);
        // Fog is already in the frame from the first pass; black fog fades the added light without
        // adding the fog colour a second time.
        if (FogState.on)
            SetFogColourMode(FogColourBlack);
        // Goes block by block instead of in runs, because DrawLitAddPass changes shader and stages
        // within a block.
        for (int block = mesh->plainFirst; block <= mesh->plainLast; ++block) {
            if (!BlockBit(mesh->plainMarks, block))
                continue;
            for (MeshPart& part : mesh->parts) {
                if (!part.material || !part.material->lightMapped || !PartDrawable(part) ||
                    BlockBit(part.emptyBlocks, block))
                    continue;
                BindPartBuffers(part);
                DrawLitAddPass(part, block, part.material->texture ? 3 : 2);
            }
        }
        ResetStageSetup();
        if (!keepBlend)
            SetRenderStateCached(RsAlphaBlendEnable, 0);
        // Puts back the destination blend and fog colour that later drawing expects.
        SetRenderStateCached(RsDestBlend, BlendInvSrcAlpha);
        if (FogState.on)
            SetFogColourMode(FogColourOwn);
    }
    std::fill(mesh->plainMarks.begin(), mesh->plainMarks.end(), 0u);
    // Back to the empty range (count, 0), from which the min and max in MarkMeshBlock start again.
    mesh->plainFirst = mesh->blockCount;
    mesh->plainLast = 0;
}

// Ignores the marks and draws the given block. Without set-up the caller's shader, textures and
// stages stay in force, as the passes that multiply in further shadows need.
void DrawPartBlock(MeshPart* part, int block, int withSetup, int shadowA, int shadowB, int passLimit)
{
    if (!part || !PartDrawable(*part) || block < 0 || block >= part->blockCount || BlockBit(part->emptyBlocks, block))
        return;
    BindPartBuffers(*part);
    if (withSetup) {
        BindPartMaterial(*part);
        // NoShadow as shadowA means no shadow applies to this block, so it gets the plain set-up.
        if (shadowA >= 0 && shadowA < NoShadow)
            SetUpShadowedPartDraw(*part, shadowA, shadowB, passLimit);
        else
            SetUpPartDraw(*part);
    }
    DrawBlockRun(*part, block, block);
    if (withSetup)
        ResetStageSetup();
}
