// Mesh node trees, lit meshes, bounds and physics bodies built from object
// models, and the materials their surfaces are drawn with.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "world/hooks.h"
#include "world/local.h"
#include "world/model_nodes.h"

namespace {

// Material request modes.
constexpr int SolidMode = 0, PlainMode = 1, CarMode = 2, CarSkinMode = 3;

// The mask to the low five bits keeps the shift below 32, where it would be undefined; part 35
// therefore tests bit 3, the same bit as part 3.
bool PartSelected(const ModelTriangle& t, uint32_t mask) { return (mask >> (t.part & 31)) & 1u; }

// Fills the node fields every build starts with: kind, transform, band.
void StartNode(ObjectModel& model, SceneNode& node, int level)
{
    node.kind = model.kind;
    node.firstBlended = 255;
    node.alphaTest = 0;
    node.local.translation = model.offset;
    RotationZXY(node.local.matrix, model.heading, model.pitch, model.roll);
    // BuildModelMeshNode gets here before it checks its level, so the index is clamped first. Each
    // level starts where the one before it ends: with distances 20 and 50, level 1 covers 20 to 50
    // and level 0 covers 0 to 20.
    const int l = std::clamp(level, 0, MaxModelLevels - 1);
    node.farDistance = Fixed(model.levelDistance[l]);
    node.nearDistance = Fixed(l > 0 ? model.levelDistance[l - 1] : 0);
}

// Merges a sub-model's lit mesh into the target: vertices and faces of a
// material the target has go after that part's own, others are appended.
void MergeLitMesh(LitMesh& target, const LitMesh& source)
{
    // Vertices and triangles lie in part order, so a part's start is the sum of the counts before
    // it. These two run along the source as its parts are consumed.
    size_t sourceVertex = 0, sourceTriangle = 0;
    for (const LitMeshPart& part : source.parts) {
        size_t targetVertex = 0, targetTriangle = 0;
        // The part count stands for "not found"; the sums below then end at the very end of the
        // target, which is where a new part belongs.
        size_t found = target.parts.size();
        for (size_t i = 0; i < target.parts.size(); i++) {
            if (target.parts[i].material == part.material) {
                found = i;
                // The matching part's own counts are added before leaving the loop, so the
                // insertion point is its end and not its start.
                targetVertex += size_t(target.parts[i].vertexCount);
                targetTriangle += size_t(target.parts[i].triangleCount);
                break;
            }
            targetVertex += size_t(target.parts[i].vertexCount);
            targetTriangle += size_t(target.parts[i].triangleCount);
        }
        // Source indices count from the start of the whole source mesh, so the shift takes off the
        // part's source start. If the target has A with 4 vertices and B with 3, a source A of 5
        // goes in at 4 with shift 4, and B's indices 4..6 become 9..11. A following source B
        // starts at 5, goes in at 12 and is shifted by 7.
        const int shift = static_cast<int>(targetVertex) - static_cast<int>(sourceVertex);
        const int count = part.vertexCount;
        // Later faces' indices move up by the inserted vertices.
        for (size_t t = targetTriangle * 3; t < target.triangles.size(); t++)
            if (target.triangles[t] >= static_cast<int32_t>(targetVertex))
                target.triangles[t] += count;
        target.vertices.insert(target.vertices.begin() + static_cast<long>(targetVertex),
                               source.vertices.begin() + static_cast<long>(sourceVertex),
                               source.vertices.begin() + static_cast<long>(sourceVertex + size_t(count)));
        std::vector<int32_t> added;
        for (size_t t = sourceTriangle * 3; t < (sourceTriangle + size_t(part.triangleCount)) * 3; t++)
            added.push_back(source.triangles[t] + shift);
        // This has to come after the renumbering above: the added indices are already final and
        // would be moved a second time.
        target.triangles.insert(target.triangles.begin() + static_cast<long>(targetTriangle * 3), added.begin(), added.end());
        if (found < target.parts.size()) {
            target.parts[found].vertexCount += count;
            target.parts[found].triangleCount += part.triangleCount;
        } else {
            target.parts.push_back(part);
        }
        sourceVertex += size_t(count);
        sourceTriangle += size_t(part.triangleCount);
    }
}

void AddSolidSubModel(ObjectModel& sub, LitMesh& target, const FixedTransform& parent, const FixedMatrix& parentNormal,
                      int level, int row)
{
    FixedTransform own;
    RotationZXY(own.matrix, sub.heading, sub.pitch, sub.roll);
    own.translation = sub.offset;
    // The sub-model is built straight through the combined transform, so its vertices need no
    // further change when merged. Normals go through the product of the matrices alone, without
    // the offsets.
    FixedTransform combined;
    ComposeTransform(parent, own, combined);
    FixedMatrix normal;
    MultiplyMatrix(parentNormal, own.matrix, normal);
    LitMesh part;
    BuildSolidModel(sub, part, combined, normal, level, row);
    MergeLitMesh(target, part);
}

// A sub-model may have fewer levels or rows than its parent and then uses its last one: level 3 of
// a two-level sub-model becomes 1. A last of -1, from a count of zero, gives 0.
int LimitTo(int value, int last) { return std::clamp(value, 0, std::max(last, 0)); }

} // namespace

void LoadModelTextures(ObjectModel& model, int solid, int car, int skinIndex, uint32_t partMask)
{
    std::vector<uint8_t> usedColumn(size_t(std::max(model.grid.columns, 0)), 0);
    // Triangles of every level count, not just one, so one call resolves the materials for all
    // levels of the selected parts.
    for (const ModelTriangle& t : model.triangles)
        if (t.level >= 0 && PartSelected(t, partMask) && t.column < usedColumn.size())
            usedColumn[t.column] = 1;
    std::vector<uint8_t> usedSurface(model.surfaces.size(), 0);
    for (size_t c = 0; c < usedColumn.size(); c++) {
        if (!usedColumn[c] || model.grid.rows <= 0)
            continue;
        const uint16_t mapping = model.grid.At(0, static_cast<int>(c)).mapping;
        if (mapping >= model.mappings.size())
            continue;
        for (int32_t s : model.mappings[mapping].surface)
            if (s >= 0 && static_cast<size_t>(s) < usedSurface.size())
                usedSurface[size_t(s)] = 1;
    }
    const int mode = solid ? SolidMode : car ? CarMode : PlainMode;
    const WorldDrawHooks& hooks = GetWorldDrawHooks();
    for (size_t i = 0; i < model.surfaces.size(); i++) {
        ModelSurface& surface = model.surfaces[i];
        if (!usedSurface[i])
            continue;
        // Bits 0x40 and 0x80 are worked out afresh, because the same model can be loaded again in
        // another mode. Bit 0 is kept, including when an earlier car request set it from the name.
        surface.flags &= 1;
        const ModelTexture* texture = surface.texture < model.textures.size() ? &model.textures[surface.texture] : nullptr;
        const char* name = texture ? texture->name : "";
        int environment = 0, request = mode;
        if (mode == CarMode && !(surface.flags & 1)) {
            // The length test wants at least one character before the ending, so a texture called
            // just ATEST does not match.
            if (std::strlen(name) > 5 && EndsWithAscii(name, "ATEST"))
                surface.flags |= 1;
            else
                environment = 1;
        }
        // This overrides the request but not the environment choice made above.
        if (mode == CarMode && texture && (texture->flags & 1)) {
            surface.flags |= 0x80;
            request = CarSkinMode;
        }
        if (mode == PlainMode && !(surface.flags & 1))
            surface.flags |= 0x40;
        surface.material = hooks.getMaterialTexture(name, request, environment, skinIndex, &surface.sky);
    }
}

int32_t BuildModelMeshNode(ObjectModel& model, MeshNode& node, int level, int childMode, int row, int32_t scaleX,
                           int32_t scaleYZ, uint32_t partMask)
{
    // When a mirrored twin is built too, the unmirrored node is built last and is the one that
    // remains here.
    model.lastNode = &node;
    StartNode(model, node, level);
    if (level >= 0 && level < model.levelCount && !model.noOwnMesh)
        BuildModelMesh(model, &node, nullptr, nullptr, nullptr, scaleX, scaleYZ, level, row, partMask);
    if (childMode == 1 || childMode == 2) {
        for (ObjectModel& sub : model.subModels) {
            const int subLevel = LimitTo(level, sub.levelCount - 1);
            const int subRow = LimitTo(row, sub.grid.rows - 1);
            // Only sub-models get their materials here; those of the top model must be loaded by
            // the caller beforehand.
            LoadModelTextures(sub, 0, childMode == 2, 0, partMask);
            auto build = [&] {
                auto* child = new MeshNode;
                child->ResetNode();
                node.children.push_back(child);
                BuildModelMeshNode(sub, *child, subLevel, childMode, subRow, scaleX, scaleYZ, partMask);
            };
            if (sub.flags & ModelFlagMirrorTwin) {
                // The sub-model itself is mirrored in place, so the second call must turn it back
                // before the plain child is built from it.
                MirrorObjectModel(sub);
                build();
                MirrorObjectModel(sub);
            }
            build();
        }
    }
    return node.ComputeNodeRadius();
}

int BuildSolidModel(ObjectModel& model, LitMesh& lit, const FixedTransform& transform, const FixedMatrix& normalMatrix,
                    int level, int row)
{
    // Nothing has been added to the mesh at this point. For a sub-model without levels the merge
    // then simply finds no parts.
    if (level < 0 || level >= model.levelCount)
        return 0;
    if (!model.noOwnMesh)
        BuildModelMesh(model, nullptr, &lit, &transform, &normalMatrix, 65536, 65536, level, row, AllModelParts);
    for (ObjectModel& sub : model.subModels) {
        const int subLevel = LimitTo(level, sub.levelCount - 1);
        const int subRow = LimitTo(row, sub.grid.rows - 1);
        LoadModelTextures(sub, 1, 0, 0, AllModelParts);
        if (sub.flags & ModelFlagMirrorTwin) {
            MirrorObjectModel(sub);
            AddSolidSubModel(sub, lit, transform, normalMatrix, subLevel, subRow);
            MirrorObjectModel(sub);
        }
        AddSolidSubModel(sub, lit, transform, normalMatrix, subLevel, subRow);
    }
    if (!model.points.empty()) {
        int32_t low = INT32_MAX, high = INT32_MIN;
        for (const ModelPoint& p : model.points) {
            low = std::min(low, p.position.z.raw);
            high = std::max(high, p.position.z.raw);
        }
        // Points within 64 raw units of height, about a thousandth of a unit in 16.16, count as
        // flat. The difference is taken in 64 bits because the full range overflows 32. The parts
        // include those merged from sub-models.
        if (int64_t(high) - low <= 64)
            for (LitMeshPart& part : lit.parts)
                if (part.material)
                    GetWorldDrawHooks().setFlatTextureMode(part.material);
    }
    return 1;
}

void ComputeModelBounds(ObjectModel& model, FixedVector& centre, int32_t& radius)
{
    int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    bool any = false;
    auto take = [&](int32_t x, int32_t y, int32_t z) {
        const int32_t v[3] = {x, y, z};
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], v[k]);
            high[k] = std::max(high[k], v[k]);
        }
        any = true;
    };
    // Going through the triangles leaves out points that none of them uses.
    for (const ModelTriangle& t : model.triangles) {
        for (uint16_t reference : t.points) {
            const ModelPoint& p = model.points[reference & PointIndexMask];
            take(p.position.x.raw, p.position.y.raw, p.position.z.raw);
            // A twin point also stands at the opposite x, so one at x = 3 stretches the box from
            // -3 to 3.
            if (p.flags & PointFlagTwin)
                take((-p.position.x).raw, p.position.y.raw, p.position.z.raw);
        }
    }
    if (!any) {
        centre = ZeroVector;
        radius = 0;
        return;
    }
    // The sums need 64 bits, as two large coordinates of the same sign overflow 32.
    centre = MakeFixedVector(static_cast<int32_t>((int64_t(low[0]) + high[0]) >> 1),
                             static_cast<int32_t>((int64_t(low[1]) + high[1]) >> 1),
                             static_cast<int32_t>((int64_t(low[2]) + high[2]) >> 1));
    const double dx = double(high[0]) - low[0], dy = double(high[1]) - low[1], dz = double(high[2]) - low[2];
    const double length = std::nearbyint(static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    // The radius is half the box's diagonal: a flat box of 6 by 8 has diagonal 10 and radius 5.
    // The cap is twice the largest int32, so the halved value still fits.
    radius = static_cast<int32_t>(std::min(length, 4294967294.0) / 2);
}

void BuildPhysicsLodModel(ObjectModel& model, PhysicsLodModel& physics, int level, int row, uint32_t partMask)
{
    StartNode(model, physics, level);
    BuildPhysicsLevel(model, level, row, partMask, physics.vertices, physics.faces);
}

int BuildSharedModelNode(SharedModel& record)
{
    if (record.kind != 0 || !record.model)
        return 0;
    // The old node is freed only after the check above, so a refused record keeps the node it has.
    FreeSharedModelNode(record);
    auto* node = new MeshNode;
    node->ResetNode();
    const int32_t scale = static_cast<int32_t>(std::nearbyint(double(record.scale) * 65536.0));
    // Materials are resolved before the build that uses them. Child mode 0 then leaves the
    // sub-models out of the node.
    LoadModelTextures(*record.model, 0, 0, 0, AllModelParts);
    BuildModelMeshNode(*record.model, *node, 0, 0, 0, scale, scale, AllModelParts);
    record.node = node;
    return 1;
}
