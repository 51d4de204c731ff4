// The parts of a car's body model drawn apart from its body: the steering
// wheel, the plain parts and the mirrors. Their nodes hang under the car's
// finest level node, built in the car's skin and colours on the first draw
// after its graphics were built; the plain parts and the mirrors are left
// in the car part queue to be drawn once the body is.
#include <algorithm>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// The kinds of the body model's parts that are drawn: the steering wheel,
// a plain part and a mirror. Parts of other kinds (the wheel places, the
// lamps, the wings) have no drawing of their own.
constexpr uint8_t SteeringWheelPartKind = 2, PlainPartKind = 3, MirrorPartKind = 10;
constexpr int32_t OneMetre = 65536;
// A part is drawn while its radius is more than this share (in 65536ths)
// of the detail distance.
constexpr int64_t SmallestPartShare = 768;
// A mirror moved sideways by the view's lateral offset also moves back, on
// a parabola: 4 cm at the greatest offset, 0.4 m.
constexpr float GreatestMirrorLateral = 0.4f, MirrorSetBack = 0.04f;

bool IsDrawnPartKind(uint8_t kind)
{
    return kind == SteeringWheelPartKind || kind == PlainPartKind || kind == MirrorPartKind;
}

bool HasPartNodes(const MeshNode& level)
{
    for (const SceneNode* child : level.children)
        if (IsDrawnPartKind(child->kind))
            return true;
    return false;
}

// The node of one part, a child of the level node, in the car's colour row.
void BuildPartNode(CarObject& car, ObjectModel& part, MeshNode& level)
{
    const int row = std::clamp<int>(car.data.colourIndex, 0, std::max(part.grid.rows - 1, 0));
    ResolveCellGrid(part.grid, row);
    LoadModelTextures(part, 0, 1, car.drawing.plateIndex, AllModelParts);
    auto* node = new MeshNode;
    node->ResetNode();
    level.children.push_back(node);
    BuildModelMeshNode(part, *node, 0, 0, row, OneMetre, OneMetre, AllModelParts);
}

// The world matrix (row vectors, m) of a part placed by its transform in
// the car's frame, for the car whose body has the world matrix.
Matrix44 PartWorldMatrix(const FixedTransform& place, const Matrix44& body)
{
    Matrix44 local = IdentityMatrix44();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            local.m[i][j] = FixedToMetres(Fixed(place.matrix.m[j * 3 + i]));
    local.m[3][0] = FixedToMetres(place.translation.x);
    local.m[3][1] = FixedToMetres(place.translation.y);
    local.m[3][2] = FixedToMetres(place.translation.z);
    Matrix44 world;
    MultiplyMatrix44(world, local, body);
    return world;
}

// A mirror seen from the driver's seat (the cockpit and the custom in-car
// view) sits where that view's mirror offsets put it: along its own first
// axis by the lateral offset (the other way for a car with its driver on
// the other side), back along its second axis as it goes out, and lower
// by the vertical offset. Seen from outside it stays where the model has
// it.
FixedTransform MirrorPlacement(const CarObject& car, const FixedTransform& modelled, int mode)
{
    if (mode != CarDrawCockpit && mode != CarDrawCustomInCar)
        return modelled;
    const bool custom = mode == CarDrawCustomInCar;
    float lateral = custom ? CustomView.mirrorLateral : CustomView.driverMirrorLateral;
    const float vertical = custom ? CustomView.mirrorVertical : CustomView.driverMirrorVertical;
    const float share = lateral / GreatestMirrorLateral;
    const float back = -share * share * MirrorSetBack;
    if (car.data.mirrorDriver)
        lateral = -lateral;
    const FixedMatrix& m = modelled.matrix;
    FixedTransform place = modelled;
    place.translation.x = place.translation.x + FixedFromMetres(lateral * FixedToMetres(Fixed(m.m[0])) +
                                                                back * FixedToMetres(Fixed(m.m[1])));
    place.translation.y = place.translation.y + FixedFromMetres(lateral * FixedToMetres(Fixed(m.m[3])) +
                                                                back * FixedToMetres(Fixed(m.m[4])));
    place.translation.z = place.translation.z + FixedFromMetres(lateral * FixedToMetres(Fixed(m.m[6])) +
                                                                back * FixedToMetres(Fixed(m.m[7])) - vertical);
    return place;
}

// The car's finest level node with the nodes of its drawn parts under it,
// built the first time they are asked for; null before the car's graphics
// are built.
MeshNode* PartNodesOf(CarObject& car)
{
    MeshNode* level = car.drawing.meshNodes[0];
    if (!level || !car.data.bodyModel)
        return nullptr;
    if (!HasPartNodes(*level))
        for (ObjectModel& part : car.data.bodyModel->subModels)
            if (IsDrawnPartKind(part.kind)) {
                // A part made as a pair gets its mirror image across the
                // car as well.
                if (part.flags & ModelFlagMirrorTwin) {
                    MirrorObjectModel(part);
                    BuildPartNode(car, part, *level);
                    MirrorObjectModel(part);
                }
                BuildPartNode(car, part, *level);
            }
    return level;
}

} // namespace

MeshNode* CarPartNode(CarObject& car, int kind)
{
    MeshNode* level = PartNodesOf(car);
    if (!level)
        return nullptr;
    for (SceneNode* child : level->children)
        if (child->kind == kind)
            return static_cast<MeshNode*>(child);
    return nullptr;
}

int CarPartLargeEnough(const MeshNode& part, int32_t detailDistance)
{
    return int64_t(part.radius.raw) * OneMetre / std::max(detailDistance, 1) > SmallestPartShare ? 1 : 0;
}

int QueueCarParts(CarObject& car, int mode, int32_t detailDistance, const Matrix44& body)
{
    MeshNode* level = mode >= CarDrawCockpit ? PartNodesOf(car) : nullptr;
    if (!level)
        return 0;
    int queued = 0;
    for (SceneNode* child : level->children) {
        if (child->kind != PlainPartKind && child->kind != MirrorPartKind)
            continue;
        if (!CarPartLargeEnough(*static_cast<MeshNode*>(child), detailDistance))
            continue;
        const FixedTransform place =
            child->kind == MirrorPartKind ? MirrorPlacement(car, child->local, mode) : child->local;
        queued += QueueCarPart(GetNodeResource(*child), PartWorldMatrix(place, body), 0, child->firstBlended != 255);
    }
    return queued;
}
