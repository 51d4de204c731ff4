// Each driver's helmet in his own helmet skin: the skin the race names for
// him ("HEL_<skin>" in the skin folders, loaded and converted through the
// skin cache like a car's skin), else the default helmet.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// The helmet's skin parts a draw repaints at most; the helmet model has
// one or two.
constexpr int MaxHelmetSkinParts = 16;

// The reflecting flag of the helmet's own skin surfaces, so that a
// driver's skin shines as the default helmet does.
int HelmetSkinReflects(const MeshNode& node)
{
    for (const NodePart& part : node.parts)
        if ((part.flags & NodePartCarTexture) && part.material)
            return part.material->reflective;
    return 0;
}

// The material of the helmet skin named by the texture name, or null (the
// default helmet) with one log line saying why.
Material* LoadHelmetSkinMaterial(const char* skin, const char* textureName, int reflective)
{
    if (!skin[0] || EqualsNoCase(skin, DefaultCarSkin))
        return nullptr;
    // The name comes from the player's entry, so from other computers: a
    // name that is no plain file name would reach outside the skin folder.
    if (!IsSafeFileName(skin)) {
        LogPrintf("LoadHelmetSkin : skin name refused, default helmet used : %s", textureName);
        return nullptr;
    }
    // Missing, or a picture that does not convert or load.
    Material* material = GetCarSkinMaterial(textureName, reflective);
    if (!material)
        LogPrintf("LoadHelmetSkin : skin not loaded, default helmet used : %s", textureName);
    return material;
}

} // namespace

Material* CarHelmetMaterial(CarObject& car, const MeshNode& helmetNode)
{
    char skin[sizeof car.drawing.helmetSkin + 1] = {};
    std::memcpy(skin, car.drawing.helmetSkin, sizeof car.drawing.helmetSkin);
    char textureName[sizeof car.drawing.helmetTexture];
    FormatSkinName(textureName, sizeof textureName, HelmetSkinPrefix, skin[0] ? skin : DefaultCarSkin);
    // The skin is looked for once each time the race names another.
    if (std::strcmp(textureName, car.drawing.helmetTexture) != 0) {
        car.drawing.helmetMaterial = nullptr;
        std::memcpy(car.drawing.helmetTexture, textureName, sizeof textureName);
        car.drawing.helmetMaterial = LoadHelmetSkinMaterial(skin, textureName, HelmetSkinReflects(helmetNode));
    }
    return car.drawing.helmetMaterial;
}

void ForgetCarHelmetSkin(CarObject& car)
{
    car.drawing.helmetMaterial = nullptr;
    car.drawing.helmetTexture[0] = 0;
}

Material* HelmetSkinMaterial(const char* skin)
{
    if (Helmet.nodeCount == 0 || !Helmet.nodes[0])
        return nullptr;
    char textureName[TextureNameLength + 1];
    FormatSkinName(textureName, sizeof textureName, HelmetSkinPrefix, skin[0] ? skin : DefaultCarSkin);
    return LoadHelmetSkinMaterial(skin, textureName, HelmetSkinReflects(*Helmet.nodes[0]));
}

void DrawCarHelmet(CarObject& car, MeshNode& helmetNode, const FixedTransform& head)
{
    DrawHelmetInSkin(helmetNode, head, CarHelmetMaterial(car, helmetNode));
}

void DrawHelmetInSkin(MeshNode& helmetNode, const FixedTransform& head, Material* material)
{
    if (!material) {
        helmetNode.DrawNode(0, head, 0);
        return;
    }
    // The shared helmet node wears the driver's skin for this draw only.
    Material* kept[MaxHelmetSkinParts] = {};
    const size_t count = std::min<size_t>(helmetNode.parts.size(), MaxHelmetSkinParts);
    for (size_t i = 0; i < count; i++) {
        NodePart& part = helmetNode.parts[i];
        kept[i] = part.material;
        if (part.flags & NodePartCarTexture)
            part.material = material;
    }
    helmetNode.DrawNode(0, head, 0);
    for (size_t i = 0; i < count; i++)
        helmetNode.parts[i].material = kept[i];
}
