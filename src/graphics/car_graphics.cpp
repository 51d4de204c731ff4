// A car's graphics: its skin texture names, the nodes of its model's levels
// of detail and the body mesh they are emitted into, built on the car's
// first draw and built again after a dent or a skin change.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// Numbers the body meshes "SOL%d" and their see-through meshes "ALP%d";
// lives for the whole run.
int BodyMeshCounter = 0;

// The colour row of the model that the car's colour configuration picks.
int CarColourRow(const CarObject& car, const ObjectModel& model)
{
    return std::clamp<int>(car.data.colourIndex, 0, std::max(model.grid.rows - 1, 0));
}

// Every skin-flagged texture of the model (and its sub-models) takes the
// texture name.
void SetSkinTextureNames(ObjectModel& model, const char* textureName)
{
    for (ModelTexture& texture : model.textures)
        if (texture.flags & 1)
            std::snprintf(texture.name, sizeof texture.name, "%s", textureName);
    for (ObjectModel& sub : model.subModels)
        SetSkinTextureNames(sub, textureName);
}

int SkinTextureLoaded(const char* textureName)
{
    const TextureRecord* record = FindTexture(textureName);
    return record && record->texture ? 1 : 0;
}

// Names the car's skin and loads the model's materials in it: the skin the
// car asks for, else its default skin, else none (the model's plain
// colours). Each fall-back leaves one log line.
void LoadCarSkinMaterials(CarObject& car, ObjectModel& model)
{
    const char* skin = ChooseCarSkin(car);
    char asked[SkinNameLength + 1] = {};
    if (!skin) {
        std::memcpy(asked, car.data.skinName, SkinNameLength);
        skin = asked;
    }
    FormatSkinName(car.drawing.skinTexture, sizeof car.drawing.skinTexture, car.data.shortCode, skin);
    SetSkinTextureNames(model, car.drawing.skinTexture);
    LoadModelTextures(model, 0, 1, car.drawing.plateIndex, AllModelParts);
    if (SkinTextureLoaded(car.drawing.skinTexture))
        return;
    if (!EqualsNoCase(skin, DefaultCarSkin)) {
        LogPrintf("LoadCarSkinLayers : skin not loaded, default skin used : %s", car.drawing.skinTexture);
        FormatSkinName(car.drawing.skinTexture, sizeof car.drawing.skinTexture, car.data.shortCode, DefaultCarSkin);
        SetSkinTextureNames(model, car.drawing.skinTexture);
        LoadModelTextures(model, 0, 1, car.drawing.plateIndex, AllModelParts);
        if (SkinTextureLoaded(car.drawing.skinTexture))
            return;
    }
    LogPrintf("LoadCarSkinLayers : default skin not loaded, plain colours used : %s", car.drawing.skinTexture);
}

// The model's see-through pictures (names ending "DUZEZ", "ALP15" or
// "ALP24", as its windows' glass) from the picture folder, so that its
// surfaces find them registered.
void LoadSeeThroughPictures(const ObjectModel& model)
{
    for (const ModelTexture& texture : model.textures)
        if (!(texture.flags & 1) && GetDuzezKind(texture.name) == 2 && !FindTexture(texture.name))
            LoadNamedTexture(texture.name, 0);
    for (const ObjectModel& sub : model.subModels)
        LoadSeeThroughPictures(sub);
}

// A mesh of one part per material and one block per level, each level's
// node emitted into it: its solid parts (selection 0) or its blended ones
// (selection 1).
NamedMesh* BuildLevelMesh(const char* name, const std::vector<Material*>& materials, CarObject& car, int levels,
                          int selection)
{
    NamedMesh* mesh = GetMesh(name);
    SetMeshPartCount(mesh, static_cast<int>(materials.size()), levels);
    for (size_t i = 0; i < materials.size(); i++)
        SetMeshPartMaterial(mesh, static_cast<int>(i), materials[i], MeshVertexTypeOfMaterial);
    // One block per level, in level order, so that a level is its block.
    for (int level = 0; level < levels; level++)
        EmitNodeToMesh(*car.drawing.meshNodes[level], mesh, selection, selection == 0 ? 1 : 0);
    FinishMesh(mesh);
    return mesh;
}

void FreeLevelNodes(CarObject& car)
{
    for (MeshNode*& node : car.drawing.meshNodes) {
        if (node) {
            DestroySceneNodeTree(*node);
            delete node;
        }
        node = nullptr;
    }
}

} // namespace

void LoadCarSkinLayers(CarObject& car)
{
    if (car.drawing.bodyMesh || !car.data.bodyModel || !Gfx.device)
        return;
    ObjectModel& model = *car.data.bodyModel;
    TakeCarPlate(car);
    SetPlateTextureWindow(model, car.drawing.plateIndex);
    LoadSeeThroughPictures(model);
    LoadCarSkinMaterials(car, model);
    const int levels = std::clamp<int>(model.levelCount, 1, MaxModelLevels);
    const int row = CarColourRow(car, model);
    ResolveCellGrid(model.grid, row);
    FreeLevelNodes(car);
    std::vector<Material*> solid, seeThrough;
    for (int level = 0; level < levels; level++) {
        auto* node = new MeshNode;
        node->ResetNode();
        BuildModelMeshNode(model, *node, level, 0, row, 65536, 65536, AllModelParts);
        car.drawing.meshNodes[level] = node;
        for (const NodePart& part : node->parts) {
            auto& list = (part.flags & NodePartBlended) ? seeThrough : solid;
            if (std::find(list.begin(), list.end(), part.material) == list.end())
                list.push_back(part.material);
        }
    }
    char name[24];
    std::snprintf(name, sizeof name, "SOL%d", BodyMeshCounter);
    car.drawing.bodyMesh = BuildLevelMesh(name, solid, car, levels, 0);
    if (!seeThrough.empty()) {
        std::snprintf(name, sizeof name, "ALP%d", BodyMeshCounter);
        SetCarGlassMesh(car, BuildLevelMesh(name, seeThrough, car, levels, 1));
    }
    BodyMeshCounter++;
    BuildCarLampMesh(car, levels);
    car.drawing.builtImpactCount = car.step.impactCount;
    car.drawing.builtLastImpact = car.step.impactCount > 0 ? car.step.impacts[car.step.impactCount - 1] : 0;
    if (std::find(CarSkinCache.builtCars.begin(), CarSkinCache.builtCars.end(), &car) == CarSkinCache.builtCars.end())
        CarSkinCache.builtCars.push_back(&car);
}

void ReleaseCarGraphics(CarObject& car)
{
    if (car.drawing.bodyMesh)
        FreeMesh(car.drawing.bodyMesh);
    if (car.drawing.lampMesh)
        FreeMesh(car.drawing.lampMesh);
    SetCarGlassMesh(car, nullptr);
    car.drawing.bodyMesh = nullptr;
    car.drawing.lampMesh = nullptr;
    car.drawing.skinTexture[0] = 0;
    ForgetCarHelmetSkin(car);
    FreeLevelNodes(car);
    for (NamedMesh*& mesh : car.drawing.wheelMeshes) {
        if (mesh)
            FreeMesh(mesh);
        mesh = nullptr;
    }
    FreeAxleWheelDrawings(car);
    auto& built = CarSkinCache.builtCars;
    built.erase(std::remove(built.begin(), built.end(), &car), built.end());
}

void ReloadCarSkin(CarObject& car)
{
    ReleaseCarGraphics(car);
}

int CarGraphicsStale(const CarObject& car)
{
    const uint32_t last = car.step.impactCount > 0 ? car.step.impacts[car.step.impactCount - 1] : 0;
    return car.drawing.bodyMesh && (car.drawing.builtImpactCount != car.step.impactCount ||
                                     car.drawing.builtLastImpact != last || CarPlateChanged(car))
               ? 1
               : 0;
}
