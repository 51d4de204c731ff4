// Shadowed mesh drawing: the blocks marked with shadows take the first two
// shadows within the limit in the pass that lights them, then the frame is
// multiplied by each further shadow and the sky light, which shadows do
// not darken, is added over them.
#include <algorithm>
#include <bit>

#include "graphics/local.h"
#include "platform/gfx.h"

using namespace platform;

namespace {

// Shader kinds of the shadowed drawing.
constexpr int ShaderSunShadowSky = 1;      // sun × shadow A, the sky as specular
constexpr int ShaderSunTwoShadowsSky = 2;  // sun × shadows A and B, the sky as specular
constexpr int ShaderSunTwoShadows = 3;     // sun × shadows A and B, the sky added later
constexpr int ShaderShadowsWhite = 4;      // two shadows over white
constexpr int ShaderTexturedSunShadow = 6;
constexpr int ShaderLightMapShadow = 10;
constexpr int ShaderShadowWhite = 15;      // one shadow over white
constexpr int ShaderSunOnly = 16;

// Fog colour modes of the passes.
constexpr int FogColourOwn = 1;
constexpr int FogColourHalf = 2;
constexpr int FogColourBlack = 3;
constexpr int FogColourWhite = 4;

// The per-block draw state of a part: the shadows still to multiply in,
// and the additive pass it wants.
constexpr int DrawStateRemaining = 0;
constexpr int DrawStateAddPass = 1;

bool MultiTexture() { return Gfx.caps.maxSimultaneousTextures > 1; }

bool BlockBit(const std::vector<uint32_t>& set, int block)
{
    return (set[size_t(block) / 32] >> (block % 32)) & 1u;
}

bool PartHasBlock(const MeshPart& part, int block)
{
    return part.vertices && part.indices && block < part.blockCount && !BlockBit(part.emptyBlocks, block);
}

// Calls visit(part, block) for each shadow-marked block of each part that
// holds it, block by block.
template <typename Visit>
void ForEachMarkedPartBlock(NamedMesh* mesh, Visit visit)
{
    for (int block = mesh->shadowFirst; block <= mesh->shadowLast; ++block) {
        if (!BlockBit(mesh->shadowMarks, block))
            continue;
        for (MeshPart& part : mesh->parts)
            if (PartHasBlock(part, block))
                visit(part, block);
    }
}

// A shadow on stage 1 multiplies what stage 0 made.
void ModulateStageOne()
{
    SetStageStateCached(1, TssColourOp, TopModulate);
    SetStageStateCached(1, TssColourArg1, TaCurrent);
    SetStageStateCached(1, TssColourArg2, TaTexture);
    SetStageStateCached(1, TssAlphaOp, TopSelectArg1);
    SetStageStateCached(1, TssAlphaArg1, TaCurrent);
}

// Stage 0 of a shadowed pass: its texture times the light, doubled for a
// doubled material once the pass holds every shadow it was given.
void SetStageZero(bool textured, bool doubledNow)
{
    if (textured) {
        SetStageStateCached(0, TssColourOp, doubledNow ? TopModulate2x : TopModulate);
        SetStageStateCached(0, TssColourArg1, TaTexture);
        SetStageStateCached(0, TssColourArg2, TaDiffuse);
    } else {
        SetStageStateCached(0, TssColourOp, doubledNow ? TopAdd : TopSelectArg1);
        SetStageStateCached(0, TssColourArg1, TaDiffuse);
        SetStageStateCached(0, TssColourArg2, TaDiffuse);
    }
}

// The additive pass a part's block wants after its shadowed pass.
int AddPassType(const Material* m, int allowedShadows)
{
    if (!m)
        return 0;
    if (m->lightMapped)
        return m->texture ? 3 : 2;
    if (m->reflective)
        return 0;
    if (m->texture)
        return allowedShadows > 0 ? 1 : 0;
    return allowedShadows > (MultiTexture() ? 2 : 0) ? 1 : 0;
}

// The shadows that exist among the casters (a bit each in a block's
// mask): those with a texture whose shadow may show in the view.
unsigned ExistingShadows()
{
    unsigned bits = 0;
    for (int i = 0; i < MaxShadowCasters; ++i)
        if (GetShadowTexture(i) && !ShadowCasters.casters[i].screen.Empty())
            bits |= 1u << i;
    return bits;
}

// Limits the draws to the part of the target where the shadows a and b
// (NoShadow: none) may darken: a pass that multiplies the frame by them
// changes nothing elsewhere.
void LimitToShadows(int a, int b)
{
    if (!Gfx.device)
        return;
    const ShadowScreenArea& first = ShadowCasters.casters[a].screen;
    ShadowScreenArea both = first;
    if (b != NoShadow) {
        const ShadowScreenArea& second = ShadowCasters.casters[b].screen;
        both.whole = first.whole || second.whole;
        both.left = std::min(first.left, second.left), both.top = std::min(first.top, second.top);
        both.right = std::max(first.right, second.right), both.bottom = std::max(first.bottom, second.bottom);
    }
    const GfxRect rect{both.left, both.top, both.right, both.bottom};
    Gfx.device->SetScissorRect(both.whole ? nullptr : &rect);
}

// Passes that multiply the frame by the shadows left in the parts' draw
// states (within select), one or two a pass, until none is left.
void ExtraShadowPasses(NamedMesh* mesh, unsigned select)
{
    const bool multi = MultiTexture();
    SetRenderStateCached(RsAlphaBlendEnable, 1);
    SetRenderStateCached(RsZFunc, CmpEqual);
    if (FogState.on)
        SetFogColourMode(FogColourWhite);
    SetStageTexture(0, nullptr);
    SetStageStateCached(0, TssColourOp, TopModulate);
    SetStageStateCached(0, TssColourArg1, TaTexture);
    SetStageStateCached(0, TssColourArg2, TaDiffuse);
    for (bool any = true; any;) {
        any = false;
        ForEachMarkedPartBlock(mesh, [&](MeshPart& part, int block) {
            uint32_t& remaining = part.drawState[size_t(block) * 2 + DrawStateRemaining];
            unsigned bits = remaining & select;
            if (bits == 0)
                return;
            any = true;
            CurrentMaterial = DefaultMaterial;
            const int first = std::countr_zero(bits);
            bits &= bits - 1;
            ApplyShadowTexture(0, first);
            int second = NoShadow;
            if (multi && bits) {
                second = std::countr_zero(bits);
                bits &= bits - 1;
                ApplyShadowTexture(1, second);
                ModulateStageOne();
            } else {
                SetStageStateCached(1, TssColourOp, TopDisable);
            }
            remaining = (remaining & ~select) | bits;
            const Material* m = part.material;
            SelectVertexShader(second != NoShadow ? ShaderShadowsWhite : ShaderShadowWhite, m ? m->prelit : 0,
                               m ? m->doubled : 0);
            // The last multiply of a doubled surface doubles as well.
            const bool doubling = m && m->doubled && bits == 0;
            SetRenderStateCached(RsSrcBlend, doubling ? BlendDestColour : BlendZero);
            SetRenderStateCached(RsDestBlend, BlendSrcColour);
            FlushStateCache();
            LimitToShadows(first, second);
            DrawPartBlock(&part, block, 0, NoShadow, NoShadow, 0);
        });
    }
    if (Gfx.device)
        Gfx.device->SetScissorRect(nullptr);
    SetStageTexture(1, nullptr);
}

} // namespace

void SetUpShadowedPartDraw(MeshPart& part, int shadowA, int shadowB, int passLimit)
{
    const Material* m = part.material;
    const int prelit = m ? m->prelit : 0, doubled = m ? m->doubled : 0;
    int used = 0;
    bool textured = true;
    if (m && (m->lightMapped && m->texture)) {
        SetUpPartDraw(part);
        return;
    }
    if (m && m->reflective) {
        SetUpPartDraw(part);
        return;
    }
    if (m && m->lightMapped) {
        SelectVertexShader(ShaderLightMapShadow, prelit, doubled);
        SetStageTexture(0, CurrentLightMapTexture());
        ApplyShadowTexture(1, shadowA);
        ModulateStageOne();
        used = 1;
    } else if (!MultiTexture()) {
        SelectVertexShader(ShaderSunOnly, prelit, doubled);
        textured = m && m->texture;
    } else if (m && m->texture) {
        SelectVertexShader(ShaderTexturedSunShadow, prelit, doubled);
        ApplyShadowTexture(1, shadowA);
        ModulateStageOne();
        used = 1;
    } else if (shadowB == NoShadow) {
        SelectVertexShader(ShaderSunShadowSky, prelit, doubled);
        ApplyShadowTexture(0, shadowA);
        SetStageTexture(1, nullptr);
        SetStageStateCached(1, TssColourOp, TopAdd);
        SetStageStateCached(1, TssColourArg1, TaCurrent);
        SetStageStateCached(1, TssColourArg2, TaSpecular);
        SetStageStateCached(1, TssAlphaOp, TopSelectArg1);
        SetStageStateCached(1, TssAlphaArg1, TaCurrent);
        used = 1;
    } else {
        const bool sky = passLimit == 2;
        SelectVertexShader(sky ? ShaderSunTwoShadowsSky : ShaderSunTwoShadows, prelit, doubled);
        SetRenderStateCached(RsSpecularEnable, sky ? 1 : 0);
        ApplyShadowTexture(0, shadowA);
        ApplyShadowTexture(1, shadowB);
        ModulateStageOne();
        used = 2;
    }
    SetStageZero(textured, doubled && used >= passLimit);
    part.shadowStages = used;
    FlushStateCache();
}

void DrawShadowedBlocks(NamedMesh* mesh, int shadowLimit)
{
    if (!mesh || !mesh->finished)
        return;
    mesh->worldMatrix = Transforms.world;
    const unsigned existing = ExistingShadows();
    const unsigned withinLimit =
        shadowLimit >= MaxShadowCasters ? ~0u : shadowLimit <= 0 ? 0u : (1u << shadowLimit) - 1u;
    const unsigned allowed = existing & withinLimit, beyond = existing & ~withinLimit;
    bool remainingAny = false, addAny = false;
    const int fogMode = FogState.mode;
    for (int block = mesh->shadowFirst; block <= mesh->shadowLast; ++block) {
        if (!BlockBit(mesh->shadowMarks, block))
            continue;
        const unsigned mask = mesh->shadowMasks[size_t(block)];
        unsigned use = mask & allowed;
        const int passLimit = std::popcount(use);
        int shadowA = NoShadow, shadowB = NoShadow;
        if (use) {
            shadowA = std::countr_zero(use);
            const unsigned rest = use & (use - 1);
            if (rest)
                shadowB = std::countr_zero(rest);
        }
        for (MeshPart& part : mesh->parts) {
            if (!PartHasBlock(part, block))
                continue;
            const Material* m = part.material;
            const bool halfFog = FogState.on && shadowB != NoShadow && m && m->doubled;
            if (halfFog)
                SetFogColourMode(FogColourHalf);
            part.shadowStages = 0;
            DrawPartBlock(&part, block, 1, shadowA, shadowB, passLimit);
            if (halfFog)
                SetFogColourMode(fogMode);
            // The shadows this pass took leave the set; the rest wait.
            unsigned left = use;
            for (int k = 0; k < part.shadowStages && left; ++k)
                left &= left - 1;
            left |= mask & beyond;
            const int addType = AddPassType(m, passLimit);
            part.drawState[size_t(block) * 2 + DrawStateRemaining] = left;
            part.drawState[size_t(block) * 2 + DrawStateAddPass] = uint32_t(addType);
            remainingAny = remainingAny || left != 0;
            addAny = addAny || addType != 0;
        }
    }
    const bool extra = remainingAny || addAny;
    if (remainingAny)
        ExtraShadowPasses(mesh, allowed);
    if (addAny) {
        SetRenderStateCached(RsAlphaBlendEnable, 1);
        SetRenderStateCached(RsSrcBlend, BlendOne);
        SetRenderStateCached(RsDestBlend, BlendOne);
        SetRenderStateCached(RsZFunc, CmpEqual);
        if (FogState.on)
            SetFogColourMode(FogColourBlack);
        ForEachMarkedPartBlock(mesh, [](MeshPart& part, int block) {
            const int type = int(part.drawState[size_t(block) * 2 + DrawStateAddPass]);
            if (type == 0)
                return;
            SetStageTexture(1, nullptr);
            DrawLitAddPass(part, block, type);
        });
        ResetStageSetup();
    }
    if (remainingAny)
        ExtraShadowPasses(mesh, beyond);
    if (extra) {
        ResetStageSetup();
        SetRenderStateCached(RsAlphaBlendEnable, 0);
        SetRenderStateCached(RsSrcBlend, BlendSrcAlpha);
        SetRenderStateCached(RsDestBlend, BlendInvSrcAlpha);
        if (FogState.on)
            SetFogColourMode(FogColourOwn);
        SetRenderStateCached(RsZFunc, CmpLessEqual);
        FlushStateCache();
    }
    std::fill(mesh->shadowMarks.begin(), mesh->shadowMarks.end(), 0u);
    mesh->shadowFirst = mesh->blockCount;
    mesh->shadowLast = 0;
}
