// A car's number plates: the plate slot that holds its plate text, the
// window of the shared plate texture its model's plate surfaces show, and
// the materials of those surfaces.
#include <cstring>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// A plate texture holds four plates, one a band of 16 of its 64 rows of
// window units, the first slot's band at the top.
constexpr int PlatesPerTexture = 4;
constexpr int PlateWindowWidth = 64;
constexpr int PlateWindowHeight = 16;
constexpr int PlateWindowTopBand = 48;

const char* const PlateTextureName = "s_plate";
const char* const PlateTwinTextureName = "s_plate_atest";

void SetModelPlateWindow(ObjectModel& model, int plateIndex)
{
    // The signed remainder: a car without plate (-1) gets the window below
    // the texture (64), which its blank plate material never shows.
    const int v = PlateWindowTopBand - PlateWindowHeight * (plateIndex % PlatesPerTexture);
    for (ModelSurface& surface : model.surfaces) {
        if (surface.texture >= model.textures.size())
            continue;
        const char* name = model.textures[surface.texture].name;
        if (!EqualsNoCase(name, PlateTextureName) && !EqualsNoCase(name, PlateTwinTextureName))
            continue;
        surface.scaleS = PlateWindowWidth;
        surface.scaleT = PlateWindowHeight;
        surface.offsetS = 0;
        surface.offsetT = static_cast<uint8_t>(v);
    }
    for (ObjectModel& sub : model.subModels)
        SetModelPlateWindow(sub, plateIndex);
}

} // namespace

void SetPlateTextureWindow(ObjectModel& model, int plateIndex)
{
    SetModelPlateWindow(model, plateIndex);
}

Material* PlateSurfaceMaterial(const char* textureName, int plateIndex)
{
    if (textureName == nullptr)
        return nullptr;
    const bool plate = EqualsNoCase(textureName, PlateTextureName) != 0;
    if (!plate && !EqualsNoCase(textureName, PlateTwinTextureName))
        return nullptr;
    // The plate's texture, lit as the body round it is. The texture record
    // stays the same while the plate texts are drawn again, so the meshes
    // that hold this material keep it.
    const Material* group = NumberPlateMaterial(plateIndex, plate ? 0 : 1);
    if (group == nullptr || group->texture == nullptr)
        return BuiltinMaterials.white ? BuiltinMaterials.white : DefaultMaterial;
    return CreateMaterial(group->texture, 0, 0, 0, 0, nullptr);
}

void TakeCarPlate(CarObject& car)
{
    char text[PlateTextLength + 1] = {};
    std::memcpy(text, car.data.plateText, PlateTextLength);
    const int held = car.drawing.plateIndex;
    if (held >= 0 && FindNumberPlate(text) == held && NumberPlateMaterial(held, 0) != nullptr)
        return;
    const int slot = GetNumberPlate(text);
    if (held >= 0)
        ReleaseNumberPlate(held);
    car.drawing.plateIndex = slot;
    // The new text's plate before the car's meshes are made from it.
    RedrawPlateTextures();
}

int CarPlateChanged(const CarObject& car)
{
    char text[PlateTextLength + 1] = {};
    std::memcpy(text, car.data.plateText, PlateTextLength);
    return FindNumberPlate(text) != car.drawing.plateIndex ? 1 : 0;
}
