// Car skins: which skin a car wears (its own, else its default skin, else
// the plain colours of its model), the local pictures converted once into
// the compressed skin folder, and the bounded skin cache that purges the
// least recently used skins but never one a built car still wears.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/local.h"
#include "platform/files.h"
#include "platform/gfx_texture_file.h"
#include "session/services.h"

CarSkinCacheRecord CarSkinCache;

namespace {

constexpr int SkinPathSize = 96;
// The cache holds 8 skins and 2 per player of the race, at most this many.
constexpr int BaseSkinLimit = 8;
constexpr int SkinsPerPlayer = 2;
// A listed skin that a built car wears sorts after every skin id.
constexpr uint32_t SkinInUseKey = 0xFFFF;

std::string Format(const char* format, const char* stem)
{
    char path[SkinPathSize];
    std::snprintf(path, sizeof path, format, stem);
    return path;
}

// 1 when the picture of the stem exists and its compressed copy is missing
// or older than it.
int SkinNeedsConversion(const char* stem)
{
    const int picture = GetFileTimeMinutes(Format("data\\skins\\%s.jpg", stem));
    if (!picture)
        return 0;
    const int copy = GetFileTimeMinutes(Format("data\\skins_dds\\%s.dds", stem));
    return copy == 0 || copy < picture ? 1 : 0;
}

// The folder the skin of the stem loads from: the local skin folders
// (SkinLoadSkins), else the download folder of the skin download setting
// ("Helmet Skins" for a helmet's skin, "Auto Get Skins" for a car's): the
// second size's folder when it is 2, else the first size's. 0 when none
// holds the skin.
int SkinSourceOf(const char* stem)
{
    if (SkinFileExists(stem))
        return SkinLoadSkins;
    const size_t prefix = std::strlen(HelmetSkinPrefix);
    const bool helmet = std::strncmp(stem, HelmetSkinPrefix, prefix) == 0 && stem[prefix] == '_';
    const int setting = helmet ? Settings.helmetSkins : Settings.autoGetSkins;
    const int source = setting == 2 ? SkinLoadThirdSet : SkinLoadSecondSet;
    const char* folder = source == SkinLoadThirdSet ? "data\\skins_y\\%s.dds" : "data\\skins_x\\%s.dds";
    return platform::FileExists(Format(folder, stem)) ? source : 0;
}

} // namespace

void FormatSkinName(char* out, size_t size, const char* code, const char* skin)
{
    std::snprintf(out, size, "%s_%s", code, skin);
}

int SkinFileExists(const char* stem)
{
    if (!stem || !IsSafeFileName(stem))
        return 0;
    if (!Settings.localSkinsDds && platform::FileExists(Format("data\\skins\\%s.jpg", stem)))
        return 1;
    return platform::FileExists(Format("data\\skins_dds\\%s.dds", stem)) ? 1 : 0;
}

int SkinCanBeLoaded(const char* stem)
{
    return stem && IsSafeFileName(stem) && SkinSourceOf(stem) != 0 ? 1 : 0;
}

int ConvertSkin(const char* stem)
{
    LogPrintf("convert : %s", stem);
    const std::string picture = Format("data\\skins\\%s.jpg", stem);
    platform::GfxTextureLoad request;
    request.format = platform::FmtDxt1;
    request.levels = 0;  // the full chain
    request.pool = platform::PoolScratch;
    platform::GfxTexture* texture = nullptr;
    std::string error;
    if (!Gfx.device || !platform::GfxSucceeded(platform::GfxCreateTextureFromFile(Gfx.device, picture, request,
                                                                                  &texture, nullptr, error))) {
        LogPrintf("ConvertSkin : picture not loaded : %s : %s", error.c_str(), picture.c_str());
        return 0;
    }
    platform::MakeFolder("data\\skins_dds");
    const std::string copy = Format("data\\skins_dds\\%s.dds", stem);
    const bool saved = platform::GfxSucceeded(platform::GfxSaveTextureToDds(copy, texture));
    texture->Release();
    if (!saved) {
        LogPrintf("ConvertSkin : compressed copy not saved : %s", copy.c_str());
        return 0;
    }
    CarSkinCache.conversions++;
    return 1;
}

int StartSkinConversion()
{
    CarSkinCache.pending.clear();
    CarSkinCache.nextPending = 0;
    std::vector<std::string> pictures;
    for (const platform::FolderEntry& entry : platform::ListFolder("data\\skins", "*.jpg"))
        if (!entry.isFolder && entry.name.size() > 4)
            pictures.push_back(entry.name.substr(0, entry.name.size() - 4));
    std::sort(pictures.begin(), pictures.end());
    for (const std::string& stem : pictures)
        if (IsSafeFileName(stem.c_str()) && SkinNeedsConversion(stem.c_str()))
            CarSkinCache.pending.push_back(stem);
    return static_cast<int>(CarSkinCache.pending.size());
}

int ConvertNextSkin()
{
    if (CarSkinCache.nextPending >= CarSkinCache.pending.size()) {
        CarSkinCache.pending.clear();
        return 0;
    }
    // A picture that fails is logged and the pass goes on with the next.
    ConvertSkin(CarSkinCache.pending[CarSkinCache.nextPending++].c_str());
    return CarSkinCache.nextPending < CarSkinCache.pending.size() ? 1 : 0;
}

int IsSkinTextureInUse(const char* textureName)
{
    if (!textureName)
        return 0;
    const size_t prefix = std::strlen(HelmetSkinPrefix);
    if (std::strncmp(textureName, HelmetSkinPrefix, prefix) == 0 && textureName[prefix] == '_' &&
        EqualsNoCase(textureName + prefix + 1, "DEFAULT"))
        return 1;
    for (const CarObject* car : CarSkinCache.builtCars) {
        if (EqualsNoCase(car->drawing.skinTexture, textureName))
            return 1;
        if (car->drawing.helmetMaterial && EqualsNoCase(car->drawing.helmetTexture, textureName))
            return 1;
    }
    return 0;
}

int SkinCacheLimit()
{
    const int players = CurrentRace ? RaceSlotsInUse(*CurrentRace) : 0;
    const int limit = CurrentRace ? BaseSkinLimit + SkinsPerPlayer * players : BaseSkinLimit;
    return std::min(limit, MaxListedSkins);
}

int ListLoadedSkins(LoadedSkinEntry* table)
{
    int count = 0;
    for (const auto& [name, record] : TextureRegistry) {
        if (!record || record->id == 0 || !record->texture)
            continue;
        if (count == MaxListedSkins)
            break;
        LoadedSkinEntry& entry = table[count++];
        entry.key = IsSkinTextureInUse(record->name) ? SkinInUseKey : record->id;
        std::snprintf(entry.name, sizeof entry.name, "%s", record->name);
    }
    // Oldest use first; equal keys keep the registry's order (by name).
    std::stable_sort(table, table + count,
                     [](const LoadedSkinEntry& a, const LoadedSkinEntry& b) { return a.key < b.key; });
    return count;
}

void MakeRoomForSkin()
{
    LoadedSkinEntry table[MaxListedSkins];
    const int count = ListLoadedSkins(table);
    if (count == MaxListedSkins) {
        LogPrintf("Too many skins in use");
        return;
    }
    const int limit = SkinCacheLimit();
    if (count < limit)
        return;
    const int purge = count - limit + 1;
    LogPrintf("Must purge %d skin%s", purge, purge == 1 ? "" : "s");
    for (int i = 0; i < purge; i++) {
        const LoadedSkinEntry& entry = table[i];
        // A skin a built car wears stays, even when the cache then exceeds
        // its limit: its car would draw freed textures.
        if (entry.key == SkinInUseKey) {
            LogPrintf("Texture is still in use : %s", entry.name);
            continue;
        }
        TextureRecord* record = FindTexture(entry.name);
        if (!record) {
            LogPrintf("Could not find listed texture : %s", entry.name);
            continue;
        }
        int materials = 0;
        while (FreeFirstMaterialOfTexture(record))
            materials++;
        LogPrintf("Deleted %d material%s for %s", materials, materials == 1 ? "" : "s", entry.name);
        FreeTexture(record);
    }
}

Material* GetCarSkinMaterial(const char* textureName, int reflective)
{
    TextureRecord* record = FindTexture(textureName);
    if (record && record->texture) {
        record->id = NextSkinTextureId();  // the id orders skins by last use
        return CreateMaterial(record, 0, 0, 0, reflective, nullptr);
    }
    if (!IsSafeFileName(textureName))
        return nullptr;
    // A picture without an up-to-date compressed copy is converted first,
    // so that it is found even while only the copies are looked for.
    if (MutableTextureLoadSettings.ddsCache && SkinNeedsConversion(textureName))
        ConvertSkin(textureName);
    const int source = SkinSourceOf(textureName);
    if (!source)
        return nullptr;
    MakeRoomForSkin();
    const int mode = MutableTextureLoadSettings.skinLoadMode;
    MutableTextureLoadSettings.skinLoadMode = source;
    record = LoadNamedTexture(textureName, 0);
    MutableTextureLoadSettings.skinLoadMode = mode;
    if (!record || record == MutableDefaultTexture || !record->texture)
        return nullptr;
    return CreateMaterial(record, 0, 0, 0, reflective, nullptr);
}

const char* ChooseCarSkin(const CarObject& car)
{
    char skin[SkinNameLength + 1] = {};
    std::memcpy(skin, car.data.skinName, SkinNameLength);
    if (!skin[0] || EqualsNoCase(skin, DefaultCarSkin))
        return DefaultCarSkin;
    // The name comes from the player's entry, so from other computers: a
    // name that is no plain file name would reach outside the skin folder.
    if (!IsSafeFileName(skin)) {
        LogPrintf("ChooseCarSkin : skin name refused, default skin used : %s_%s", car.data.shortCode, skin);
        return DefaultCarSkin;
    }
    return nullptr;
}

void ClearCarSkinCache()
{
    CarSkinCache = {};
}
