// The built-in textures: plain white and black made in memory, the built-in
// pictures loaded by name, the title and background pictures, the mirror
// and clock render targets, the special model texture names that stand for
// them, and the table of materials that model textures are numbered by.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/local.h"
#include "platform/files.h"
#include "session/services.h"
#include "world/services.h"

namespace {

// The built-in materials, the background picture's name, and the material
// table of model textures. Live with the device: CreateBuiltinTextures
// makes them, ResetGraphicsTables forgets them.
BuiltinMaterialsRecord MutableBuiltinMaterials;
// The name can be set while no picture is loaded, so that LoadEntryBackground can be called again
// once loading is possible.
struct EntryBackgroundRecord {
    char name[64] = {};
    int hidden = 0;
};
EntryBackgroundRecord EntryBackground;
constexpr int MaxSlotMaterials = 24;
// A material's index here is the number handed out for it, so entries are only added at the end or
// all dropped together. The pointers are not owned.
std::vector<const Material*> SlotMaterials;

constexpr int PlainSide = 16;

// A built-in picture: its name, the texture LOD-bias index its stage gets,
// and whether it is doubled under the modulate-2x mode.
struct BuiltinPicture {
    const char* name;
    int lodIndex;
    bool doubled;
};
const BuiltinPicture BuiltinPictures[] = {
    {"LEAF0ATEST", 1, true},    {"LEAF1ATEST", 1, true},  {"LEAF2ATEST", 1, true},  {"LEAF3ATEST", 1, true},
    {"RACELINEALPHA", 3, false}, {"TYRE", 1, false},       {"LOGOALPHA", 1, false},
    {"DUSTALPHA", 1, false},    {"NDLCTRALPHA", 0, false}, {"LIGHTALPHA", 0, false},
    {"STARTALPHA", 0, false},   {"QVNFLAGSALPHA", 0, false}, {"BUTTALPHA", 0, false},
    {"SMLBALPHA", 0, false},
};
// The fixed full-screen title picture: colour "TITLE.raw" with the alpha
// of "TITLEDUZEZ.raw".
constexpr const char* TitlePicture = "TITLEDUZEZ";

// The render targets: the mirror's (in the device's own format) and the
// six dashboard clocks (5-6-5), with the colour each is cleared to.
struct SpecialTarget {
    const char* name;
    const char* modelName;  // the special model texture name, null for none
    int side;
    bool mirror;
};
const SpecialTarget SpecialTargets[] = {
    {"MIRROR~T", "s_mirr", 512, true},          {"MIRROR~V", nullptr, 512, true},
    {"CLOCKS~B", "s_clock", 256, false},        {"CLOCKS~W", "s_clock_white", 256, false},
    {"CLOCKS~F", "s_clock_formula", 256, false}, {"CLOCKS~1", "s_clock_n1", 256, false},
    {"CLOCKS~3", "s_clock_f3", 256, false},     {"CLOCKS~M", "s_clock_kta", 256, false},
};

void Report(const char* format, const char* name)
{
    char line[128];
    std::snprintf(line, sizeof line, format, name);
    GetGraphicsMessageHooks().printMessage(line, 9);
}

// A 16 × 16 picture of one colour, made in memory.
TextureRecord* MakePlainTexture(const char* name, const ColourRecord& colour)
{
    // Four bytes a pixel, 16 x 16 x 4 = 1024 in all, in the order red, green, blue, alpha; alpha
    // is always 255, so the picture is opaque.
    std::vector<uint8_t> rgba(size_t(PlainSide) * PlainSide * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = colour.r;
        rgba[i + 1] = colour.g;
        rgba[i + 2] = colour.b;
        rgba[i + 3] = 255;
    }
    Material* material = GetMaterialFromImage(name, rgba.data(), PlainSide, PlainSide, 0);
    if (material == nullptr) {
        char raw[40];
        std::snprintf(raw, sizeof raw, "%s.raw", name);
        Report("Failed to create : %s", raw);
        return nullptr;
    }
    return material->texture;
}

// The white clock's target is cleared to half grey when ColourShift is set, since doubling 0x80
// brings it back to about white. The formula clock takes its colour from the settings, and the
// rest are black.
uint32_t ClearColourOf(const SpecialTarget& target)
{
    if (std::strcmp(target.name, "CLOCKS~W") == 0)
        return ColourShift ? 0xFF808080u : 0xFFFFFFFFu;
    if (std::strcmp(target.name, "CLOCKS~F") == 0)
        return MakeColour(Settings.gexDash);
    return 0xFF000000u;
}

// Makes (when missing) and clears the mirror and clock targets.
void ClearSpecialTargets(bool make)
{
    for (const SpecialTarget& target : SpecialTargets) {
        TextureRecord* record = FindTexture(target.name);
        // With make off a missing target is passed over, so a restore only clears what already
        // exists.
        if (make && record == nullptr) {
            const uint32_t format = target.mirror ? DeviceBackBufferFormat() : uint32_t(platform::FmtR5G6B5);
            if (CreateNamedTexture(target.name, target.side, target.side, format, 1, 0, 1, 0, &record) != 0) {
                Report("Failed to create : %s", target.name);
                continue;
            }
        }
        // The end call belongs to a successful begin, so both the clear and the end are skipped
        // when the begin fails.
        if (record != nullptr && BeginRenderToTexture(record, 0)) {
            ClearTarget(ClearColourOf(target), 1);
            EndRenderToTexture();
        }
    }
}

// Null when the target was never made, which GetSpecialTexture passes on to its caller.
Material* TargetMaterial(const char* name)
{
    TextureRecord* record = FindTexture(name);
    return record != nullptr ? CreateMaterial(record, 0, 0, 1, 0, nullptr) : nullptr;
}

} // namespace

const BuiltinMaterialsRecord& BuiltinMaterials = MutableBuiltinMaterials;

int CreateBuiltinTextures()
{
    ClearPlateCache();
    // Tested after the plate cache is cleared, so the plates are forgotten even without a device.
    if (!DeviceExists()) {
        MutableBuiltinMaterials = BuiltinMaterialsRecord{};
        SlotMaterials.clear();
        return 1;
    }
    const GraphicsTextHooks& text = GetGraphicsTextHooks();
    // The old font textures are dropped before new ones are made, because this also runs after a
    // rebuild of the graphics resources.
    text.resetFontTextures();
    text.createFontTextures();

    BuiltinMaterialsRecord& made = MutableBuiltinMaterials;
    TextureRecord* white = MakePlainTexture("PLAIN~W", StandardColours[7]);
    TextureRecord* black = MakePlainTexture("PLAIN~B", StandardColours[0]);
    made.white = CreateMaterial(white, ColourShift, 0, 1, 0, nullptr);
    made.black = CreateMaterial(black, ColourShift, 0, 1, 0, nullptr);
    made.lightMapped = CreateMaterial(nullptr, ColourShift, 1, 0, 0, black);
    made.lightMappedWhite = CreateMaterial(white, ColourShift, 1, 0, 0, nullptr);

    // The returned materials are used only for the report; a missing picture does not stop the
    // rest.
    for (const BuiltinPicture& picture : BuiltinPictures) {
        Material* material = GetMaterial(picture.name, picture.doubled ? ColourShift : 0, 0, 1, 0, picture.lodIndex,
                                         nullptr);
        ReportMissingTexture(material, picture.name);
    }
    // Kept over repeated calls: it is loaded again only after the record has been forgotten.
    if (made.title == nullptr) {
        made.title = GetMaterial(TitlePicture, 0, 0, 1, 0, 0, nullptr);
        ReportMissingTexture(made.title, TitlePicture);
    }
    // Brings back the background whose name is still remembered, and does nothing if it is already
    // loaded.
    LoadEntryBackground();
    ClearSpecialTargets(true);
    ResetFrameSync();
    return 1;
}

int RestoreSpecialTextures()
{
    // The clear opens a render pass of its own for each target, so it has to wait until the
    // current scene is closed.
    if (Gfx.inScene)
        return 0;
    ClearSpecialTargets(false);
    return 1;
}

// Names are compared without regard to case. A known name whose target was not made gives null,
// the same answer as an unknown name.
Material* GetSpecialTexture(const char* name, int platesAllowed)
{
    if (name == nullptr)
        return nullptr;
    for (const SpecialTarget& target : SpecialTargets)
        if (target.modelName != nullptr && strcasecmp(name, target.modelName) == 0)
            return TargetMaterial(target.name);
    if (platesAllowed && strcasecmp(name, "s_plate") == 0)
        return NumberPlateMaterial(0, 0);
    if (platesAllowed && strcasecmp(name, "s_plate_atest") == 0)
        return NumberPlateMaterial(0, 1);
    return nullptr;
}

// Special names are tried first, then sky and environment, then a picture file. As a special name
// without its target gives null, it too ends up being looked for as a picture and reported if
// missing.
Material* GetModelTexture(const char* name)
{
    if (Material* special = GetSpecialTexture(name, 1))
        return special;
    if (name != nullptr && (strcasecmp(name, "s_sky") == 0 || strcasecmp(name, "s_env") == 0)) {
        const World* world = CurrentWorld;
        Material* own = nullptr;
        if (world != nullptr)
            own = strcasecmp(name, "s_sky") == 0 ? world->skyMaterial : world->environmentMaterial;
        // Without a world, or when the world has no such material, the default is used and nothing
        // is reported.
        return own != nullptr ? own : DefaultMaterial;
    }
    // A copy of the whole record, put back right after the load, so the changed skin mode applies
    // to this one picture only.
    const TextureLoadSettingsRecord saved = TextureLoadSettings;
    MutableTextureLoadSettings.skinLoadMode = SkinLoadPictures;
    Material* material = GetMaterial(name, 0, 0, 1, 0, 0, nullptr);
    MutableTextureLoadSettings = saved;
    ReportMissingTexture(material, name);
    return material;
}

void ReportMissingTexture(const Material* material, const char* name)
{
    // Any of the three links can be null: no material, a material without a texture, or a texture
    // record whose device texture was not loaded.
    if (material != nullptr && material->texture != nullptr && material->texture->texture != nullptr)
        return;
    Report("Can't open : %s", name != nullptr ? name : "");
}

void FreeMaterialAndTexture(Material*& material)
{
    if (material == nullptr)
        return;
    TextureRecord* texture = material->texture;
    // The default texture is shared, so it is never freed here. For any other texture all its
    // materials go with it, so no pointer to another material on the same texture may be used
    // afterwards.
    if (texture != nullptr && texture != DefaultTexture) {
        // The call in the condition does the work, freeing one material a turn until none is left;
        // the texture can go only then.
        while (FreeFirstMaterialOfTexture(texture)) {
        }
        FreeTexture(texture);
    } else {
        FreeMaterial(material);
        if (!material->notInSet)
            delete material;
    }
    material = nullptr;
}

// Compares pointers, and searches before testing the limit, so known materials keep their numbers
// when the table is full. A 25th material gets 0 and shares that number with the first.
int MaterialSlotIndex(const Material* material)
{
    for (size_t i = 0; i < SlotMaterials.size(); ++i)
        if (SlotMaterials[i] == material)
            return static_cast<int>(i);
    if (SlotMaterials.size() >= size_t(MaxSlotMaterials))
        return 0;
    SlotMaterials.push_back(material);
    return static_cast<int>(SlotMaterials.size() - 1);
}

void SetEntryBackground(const char* name)
{
    if (GameKind != GameKindFrontEnd || !ProgramMode.graphicsOn)
        return;
    // The same name keeps the current picture and goes on to LoadEntryBackground, which loads it
    // only if it is still missing. Null always frees the picture and empties the name.
    if (name == nullptr || std::strcmp(name, EntryBackground.name) != 0) {
        FreeMaterialAndTexture(MutableBuiltinMaterials.background);
        EntryBackground.name[0] = 0;
    }
    if (name == nullptr)
        return;
    // At most 63 characters are kept, so names must be shorter than 64.
    std::snprintf(EntryBackground.name, sizeof EntryBackground.name, "%s", name);
    LoadEntryBackground();
}

void LoadEntryBackground()
{
    if (EntryBackground.name[0] == 0 || !ProgramMode.graphicsOn || !DeviceExists() || MutableBuiltinMaterials.background)
        return;
    // While the program is quitting, only the picture named "entry" is loaded, and only when the
    // shell gives a return target.
    if (ProgramMode.quitState != 0 &&
        !(std::strcmp(EntryBackground.name, "entry") == 0 && GetShellHooks().quitReturnTarget() != 0))
        return;
    // The name becomes part of a path, so it is checked before the path is built.
    if (!IsSafeFileName(EntryBackground.name))
        return;
    char file[96];
    std::snprintf(file, sizeof file, "bkg_%s.jpg", EntryBackground.name);
    char path[128];
    std::snprintf(path, sizeof path, "data\\pic\\%s", file);
    // Tested first so that an absent picture is passed over silently; a file that exists but fails
    // to load is reported below.
    if (!platform::FileExists(path))
        return;
    const TextureLoadSettingsRecord saved = TextureLoadSettings;
    MutableTextureLoadSettings.skinLoadMode = SkinLoadPictures;
    Material* picture = GetMaterial(file, 0, 0, 1, 0, 0, nullptr);
    MutableTextureLoadSettings = saved;
    ReportMissingTexture(picture, file);
    // Stored only with a texture; otherwise the background stays null and a later call tries
    // again.
    if (picture != nullptr && picture->texture != nullptr)
        MutableBuiltinMaterials.background = picture;
}

const char* EntryBackgroundName() { return EntryBackground.name; }

void SetEntryBackgroundHidden(int hidden) { EntryBackground.hidden = hidden ? 1 : 0; }

int EntryBackgroundHidden() { return EntryBackground.hidden; }

// Drops the pointers without freeing anything. The background's name and hidden flag stay, so the
// picture can be loaded again; ResetBuiltinTextureTables clears those too.
void ForgetBuiltinMaterials()
{
    MutableBuiltinMaterials = BuiltinMaterialsRecord{};
    SlotMaterials.clear();
}

void ResetBuiltinTextureTables()
{
    MutableBuiltinMaterials = BuiltinMaterialsRecord{};
    EntryBackground = EntryBackgroundRecord{};
    SlotMaterials.clear();
}
