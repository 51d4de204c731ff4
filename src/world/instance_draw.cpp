// An instance object on the screen: its model's node, built on the first
// draw, turned to face the wind's base direction, with its first sub-model
// (a windmill's sails, a turbine's blades) spinning faster as the wind
// blows harder.
#include <cmath>

#include "world/hooks.h"
#include "world/local.h"
#include "world/world_draw.h"

namespace {

// 16-bit angle units per radian.
constexpr float AngleUnitsPerRadian = 10430.0f;
// The spin per race step (16-bit units) for each unit of the square root of
// the wind's base strength (m/s).
constexpr double SpinPerStep = 69.568099;
// After a pause the sails catch up at most this many steps.
constexpr int MaxSpinSteps = 4;

// The node of the instance's shared object model with its sub-models as
// children; none for a model of another kind.
MeshNode* BuildInstanceDrawable(InstanceObject& instance, SharedModel& shared)
{
    if (shared.kind != 0 || !shared.model)
        return nullptr;
    auto* node = new MeshNode;
    ResetSceneNode(*node);
    LoadModelTextures(*shared.model, 0, 0, 0, AllModelParts);
    BuildModelMeshNode(*shared.model, *node, 0, 1, 0, 65536, 65536, AllModelParts);
    instance.drawable = node;
    return node;
}

// The sails turn on by the race steps since the last draw, at most four.
void SpinFirstSubModel(InstanceObject& instance, const World& world, MeshNode& node)
{
    const uint8_t step = SceneryRaceStep();
    int steps = uint8_t(step - instance.lastStep);
    if (steps > MaxSpinSteps)
        steps = MaxSpinSteps;
    instance.lastStep = step;
    const long turn = std::lrint(double(world.wind.rootBaseStrength) * SpinPerStep * steps);
    instance.spin = uint16_t(instance.spin - uint16_t(turn));
    RotationY(node.children[0]->local.matrix, instance.spin);
}

} // namespace

void DropInstanceDrawable(InstanceObject& instance)
{
    if (instance.drawable) {
        DestroySceneNodeTree(*instance.drawable);
        delete instance.drawable;
    }
    instance.drawable = nullptr;
}

void DrawInstanceObject(InstanceObject& instance)
{
    World* world = instance.world;
    if (!world || instance.model < 0 || size_t(instance.model) >= world->sharedModels.size())
        return;
    FixedVector view;
    GetWorldDrawHooks().toViewFrame(instance.centre, view);
    if (GetWorldSceneHooks().sphereClipMask(view, instance.radius) >= 256)
        return;
    MeshNode* node = instance.drawable;
    if (!node)
        node = BuildInstanceDrawable(instance, world->sharedModels[size_t(instance.model)]);
    if (!node)
        return;
    RotationZ(instance.transform.matrix, int32_t(world->wind.baseDirection * AngleUnitsPerRadian));
    if (node->ChildCount() > 0)
        SpinFirstSubModel(instance, *world, *node);
    node->DrawNode(1, instance.transform, 0);
}

InstanceObject::~InstanceObject() { DropInstanceDrawable(*this); }

void InstanceObject::Draw() { DrawInstanceObject(*this); }
