// Drawing the levels of detail of scenery: each level of a solid object,
// revolved shape or curved surface is built into a lit mesh, drawn from
// the world mesh it was merged into or from the object's own drawable,
// and the blended ones join the alpha draw order.
#include <algorithm>
#include <cmath>
#include <vector>

#include "world/local.h"
#include "world/mesh_builder.h"
#include "world/world_draw.h"

namespace {

// 1.0 in 16.16, and also the end of the curve parameter t, which runs from 0 to One along a
// surface.
constexpr int32_t One = 65536;
// An own drawable stays valid 5 % beyond its level's distance on either
// side, so that an object at a boundary does not rebuild every frame.
constexpr double ValidBeyond = 1.05, ValidBefore = 0.95;

// The valid distances of a level's drawable.
void SetValidDistances(const LodObject& object, int level, LitMesh& mesh)
{
    // Neighbouring levels overlap. If level 0 ends at 100000, its drawable holds up to 105000 and
    // that of level 1 from 95000, so movement between the two rebuilds nothing.
    mesh.nearest = level == 0 ? 0 : RoundToInt32(object.levels[level - 1].distance * ValidBefore);
    mesh.farthest = RoundToInt32(object.levels[level].distance * ValidBeyond);
}

// The scheme's lighting value of the object, 0 without records.
float LightingValue(const LodObject& object, const World& world)
{
    // A negative scheme number counts as scheme 0, as in GetLitLodBlock, so the value and the
    // block come from the same record.
    const size_t scheme = static_cast<size_t>(std::max(world.lightScheme, 0));
    return scheme < object.lighting.size() ? object.lighting[scheme].value : 0.0f;
}

FixedVector ToFixed(double x, double y, double z)
{
    return {Fixed(RoundToInt32(x * One)), Fixed(RoundToInt32(y * One)), Fixed(RoundToInt32(z * One))};
}

// A vector without length becomes straight up, so the builders still get a unit normal where the
// geometry collapses or summed normals cancel out.
FixedVector UnitFixed(double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length <= 0)
        return MakeFixedVector(0, 0, One);
    return ToFixed(x / length, y / length, z / length);
}

// The normals of every band at its two curves for the row at t: the
// curve's along tangent crossed with the band's across direction, upward
// at a one-point curve, summed over the bands that meet at a smooth curve.
void SurfaceRowNormals(const CurvedSurfaceObject& s, int32_t t, const std::vector<FixedVector>& row,
                       std::vector<FixedVector>& normals)
{
    constexpr int32_t Step = One / 256;
    std::vector<FixedVector> before, after;
    // The tangent is taken between points 1/256 of the curve before and after t. At either end the
    // range is cut to 0..One, so the difference becomes one-sided there.
    const int32_t t0 = std::max(t - Step, 0), t1 = std::min(t + Step, One);
    EvaluateSurfaceRow(s, t0, before);
    EvaluateSurfaceRow(s, t1, after);
    const size_t bandCount = s.bands.size();
    std::vector<std::array<double, 3>> own(bandCount * 2);
    std::vector<std::array<double, 3>> sum(s.curves.size(), {0, 0, 0});
    for (size_t b = 0; b < bandCount; b++) {
        const SurfaceBand& band = s.bands[b];
        const FixedVector& a = row[band.first];
        const FixedVector& c = row[band.second];
        const double across[3] = {FixedToMetres(c.x - a.x), FixedToMetres(c.y - a.y), FixedToMetres(c.z - a.z)};
        for (int end = 0; end < 2; end++) {
            const int curve = end == 0 ? band.first : band.second;
            const double along[3] = {FixedToMetres(after[size_t(curve)].x - before[size_t(curve)].x),
                                     FixedToMetres(after[size_t(curve)].y - before[size_t(curve)].y),
                                     FixedToMetres(after[size_t(curve)].z - before[size_t(curve)].z)};
            std::array<double, 3> n = {along[1] * across[2] - along[2] * across[1],
                                       along[2] * across[0] - along[0] * across[2],
                                       along[0] * across[1] - along[1] * across[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // Where the curve does not move or the band has no width, the normal stays zero and
            // adds nothing to the sum. The others count equally, whatever the size of their band.
            if (length > 0)
                for (double& v : n)
                    v /= length;
            if (s.curves[size_t(curve)].curveFlags & CurveOnePoint)
                n = {0, 0, 1};
            // Entries go in pairs, the band's first curve at b * 2 and its second at b * 2 + 1.
            // The normals handed back keep this layout.
            own[b * 2 + size_t(end)] = n;
            for (int k = 0; k < 3; k++)
                sum[size_t(curve)][size_t(k)] += n[size_t(k)];
        }
    }
    normals.resize(bandCount * 2);
    for (size_t b = 0; b < bandCount; b++)
        for (int end = 0; end < 2; end++) {
            const int curve = end == 0 ? s.bands[b].first : s.bands[b].second;
            // A smooth curve gives all bands that meet on it the same summed normal, which hides
            // the edge. Any other curve keeps each band's own normal and so a visible crease.
            const std::array<double, 3>& n = (s.curves[size_t(curve)].curveFlags & CurveSmooth)
                                                 ? sum[size_t(curve)]
                                                 : own[b * 2 + size_t(end)];
            normals[b * 2 + size_t(end)] = UnitFixed(n[0], n[1], n[2]);
        }
}

// The revolved shape's row at angle theta: every profile point at
// (-r sin, r cos, z) through the transform, and each band's normal twice.
void RevolvedRow(const RevolvedShape& shape, const FixedTransform& transform, double sine, double cosine,
                 std::vector<FixedVector>& points, std::vector<FixedVector>& normals)
{
    points.resize(size_t(shape.count));
    for (int i = 0; i < shape.count; i++) {
        // In a profile pair x is the radius and y the height along the axis.
        const double r = shape.pairs[i].x, z = shape.pairs[i].y;
        TransformPoint(transform, ToFixed(-sine * r, cosine * r, z), points[size_t(i)]);
    }
    normals.resize(shape.bands.size() * 2);
    for (size_t b = 0; b < shape.bands.size(); b++) {
        const FloatPair& a = shape.pairs[shape.bands[b].first];
        const FloatPair& c = shape.pairs[shape.bands[b].second];
        const double dz = double(a.y) - c.y;
        // The band's profile direction turned by a right angle. From (5, 3) to (5, 1) dz is 2,
        // which at sine 0 and cosine 1 gives (0, 2, 0), pointing outward. The order of a band's
        // two points therefore decides which side is lit.
        FixedVector local = ToFixed(-sine * dz, cosine * dz, double(c.x) - a.x), turned;
        RotateVector(transform.matrix, local, turned);
        // Two coinciding profile points give no direction, so up is put in before NormaliseVector
        // gets a zero vector.
        if (turned.x.raw == 0 && turned.y.raw == 0 && turned.z.raw == 0)
            turned = MakeFixedVector(0, 0, One);
        NormaliseVector(turned);
        normals[b * 2] = normals[b * 2 + 1] = turned;
    }
}

// Sort class and texture flag from the textures of the bands.
void MarkBandTextures(LodObject& object, const std::vector<WorldTexture>& textures, const SurfaceBand* bands,
                      size_t count, uint8_t blendedClass)
{
    // The marks are only ever set here, not cleared: one blended texture among the bands is enough
    // to put the whole object into the blended class.
    for (size_t b = 0; b < count; b++) {
        const int index = bands[b].texture;
        if (index < 0 || size_t(index) >= textures.size())
            continue;
        if (textures[size_t(index)].blended)
            object.sortClass = blendedClass;
        if (textures[size_t(index)].alphaTested)
            object.textureFlag = 1;
    }
}

// The distance of the current camera to the object's sphere.
int32_t SphereDistance(const FixedVector& viewCentre, int32_t radius)
{
    // Summed in doubles, because three squared 32-bit values can pass the range of a signed 64-bit
    // integer.
    const double length = std::sqrt(std::pow(double(viewCentre.x.raw), 2) + std::pow(double(viewCentre.y.raw), 2) +
                                    std::pow(double(viewCentre.z.raw), 2));
    // A camera inside the sphere has distance 0. The upper bound is needed because the length of
    // three 32-bit components can exceed what int32_t holds.
    return static_cast<int32_t>(std::clamp(length - radius, 0.0, 2147483647.0));
}

} // namespace

LodObject::~LodObject() { FreeLodDrawable(*this); }

// The object owns its drawable. The pointer must be cleared along with it, since DrawLodLevel
// takes null as the sign to build a new one.
void FreeLodDrawable(LodObject& object)
{
    delete object.drawable;
    object.drawable = nullptr;
}

void FreeSolidDrawable(SolidObject& solid) { FreeLodDrawable(solid); }

const LitLodBlock* GetLitLodBlock(const LodObject& object, int level, const World& world)
{
    const size_t scheme = static_cast<size_t>(std::max(world.lightScheme, 0));
    if (scheme >= object.lighting.size() || level < 0 || level >= LodLevelCount)
        return nullptr;
    const LitSchemeRecord& record = object.lighting[scheme];
    // Both flags must be set and the record must hold a block for every level, otherwise indexing
    // by level could run past the end. The pointer returned points into the object's own lighting
    // records and lasts only as long as they do.
    if ((record.flags & (LitHasBlocks | LitBlocksHeld)) != (LitHasBlocks | LitBlocksHeld) ||
        record.blocks.size() != size_t(LodLevelCount))
        return nullptr;
    return &record.blocks[size_t(level)];
}

void LodObject::Draw()
{
    if (displaced)
        return;
    FixedVector view;
    GetWorldDrawHooks().toViewFrame(centre, view);
    const int clipMask = GetWorldSceneHooks().sphereClipMask(view, radius);
    // The shadow mask is dropped with the object, so that it does not carry over to a later draw.
    if (clipMask >= 256) {
        shadowMask = 0;
        return;
    }
    // The square root is skipped for an unsorted object in a world mesh without distance levels.
    // DrawLodLevel takes 0 for such an object whatever it is given.
    const int32_t distance =
        sortClass != 0 || distanceLod || levels[0].meshIndex < 0 ? SphereDistance(view, radius) : 0;
    // Sorted objects are only queued here with their distance. Their shadowMask is left standing,
    // because DrawLodLevel is what uses and clears it.
    if (sortClass == 2) {
        MakeSortNodeFront(this, distance);
        return;
    }
    if (sortClass == 1) {
        MakeSortNode(this, distance);
        return;
    }
    DrawLodLevel(distance, 0, 0, clipMask);
}

void LodObject::DrawLodLevel(int32_t distance, int drawNow, int shadowArgument, int clipMask)
{
    (void)clipMask;
    // Without distanceLod the object counts as being at distance 0, which keeps it on its first
    // level however far away it is.
    const int32_t d = distanceLod ? distance : 0;
    const World* world = CurrentWorld;
    if (levels[0].meshIndex >= 0 && world && !world->meshBuild.meshes.empty()) {
        int level = 0;
        // Expects level distances in rising order, each including its own limit. With limits 100
        // and 300, distance 100 picks level 0, 101 picks level 1, and 301 runs past the last
        // level, so nothing is marked.
        while (level < levelCount && levels[level].distance < d)
            level++;
        if (level < levelCount && levels[level].meshIndex >= 0 &&
            size_t(levels[level].meshIndex) < world->meshBuild.meshes.size()) {
            NamedMesh* mesh = world->meshBuild.meshes[size_t(levels[level].meshIndex)];
            const WorldSceneHooks& hooks = GetWorldSceneHooks();
            hooks.markMeshBlock(mesh, levels[level].blockIndex, shadowMask);
            // Normally the block is only marked, to be drawn with the rest of its mesh. With
            // drawNow set it is drawn at once, followed by its shadowed blocks when a shadow lies
            // on it.
            if (drawNow) {
                hooks.drawMarkedBlocks(mesh);
                if (shadowMask != 0)
                    hooks.drawShadowedBlocks(mesh, shadowArgument);
            }
        }
        // Leaves even when no block was marked: an object merged into the world mesh does not fall
        // back to a drawable of its own.
        shadowMask = 0;
        return;
    }
    // A negative farthest means no upper limit, as on the empty drawable made below for distances
    // past the last level.
    if (drawable && (d < drawable->nearest || (drawable->farthest >= 0 && d > drawable->farthest)))
        FreeLodDrawable(*this);
    if (!drawable) {
        int level = 0;
        while (level < levelCount && levels[level].distance < d)
            level++;
        if (level < levelCount) {
            BuildLod(level);
        }
        // BuildLod may return without setting a drawable, so this must be asked again even after a
        // level was found.
        if (!drawable) {
            // Beyond the last level (or nothing to build): an empty
            // drawable, so that nothing is rebuilt every frame.
            drawable = new LitMesh;
            // Past the last level the empty drawable holds from that level's distance outward, and
            // coming nearer frees it. After a failed build it holds from 0 to 5 % beyond the
            // level, so the build is tried again only outside that range.
            drawable->nearest = level < levelCount ? 0 : (levelCount > 0 ? levels[levelCount - 1].distance : 0);
            drawable->farthest = level < levelCount ? RoundToInt32(levels[level].distance * ValidBeyond) : -1;
        }
    }
    DrawLitMesh(*drawable);
    shadowMask = 0;
}

int SolidObject::BuildLod(int level)
{
    // Failing here leaves any existing drawable as it was. Past this point the old one is freed
    // and a new mesh is set even if nothing was built into it.
    if (!world || model < 0 || size_t(model) >= world->sharedModels.size() || level < 0 || level >= LodLevelCount)
        return 0;
    SharedModel& shared = world->sharedModels[size_t(model)];
    FixedTransform transform;
    GetSolidTransform(*this, shared, transform);
    FreeLodDrawable(*this);
    auto* mesh = new LitMesh;
    int built = 0;
    if (shared.kind == 1 && shared.shape) {
        built = BuildRevolvedLod(*shared.shape, *world, transform, levels[level], GetLitLodBlock(*this, level, *world),
                                 LightingValue(*this, *world), *mesh);
        MarkBandTextures(*this, world->textures, shared.shape->bands.data(), shared.shape->bands.size(), 1);
    } else if (shared.kind == 0 && shared.model) {
        FixedMatrix normalMatrix;
        // Normals get a matrix made from the object's three angles alone, apart from the transform
        // that places the points.
        RotationZXY(normalMatrix, HeadingToAngle16(heading), HeadingToAngle16(pitch), HeadingToAngle16(roll));
        LoadModelTextures(*shared.model, 1, 0, 0, AllModelParts);
        built = BuildSolidModel(*shared.model, *mesh, transform, normalMatrix, level, 0);
        // A model always goes back to the unsorted class, unlike a revolved shape, whose class
        // MarkBandTextures can raise to 1.
        sortClass = 0;
    }
    SetValidDistances(*this, level, *mesh);
    drawable = mesh;
    return built;
}

int CurvedSurfaceObject::BuildLod(int level)
{
    if (!world || curves.empty() || bands.empty() || level < 0 || level >= levelCount)
        return 0;
    // At least one row, since the row step and t are both divided by this number.
    const int rows = std::max<int>(levels[level].detail, 1);
    const LitLodBlock* block = GetLitLodBlock(*this, level, *world);
    MarkBandTextures(*this, world->textures, bands.data(), bands.size(), (surfaceFlags & SurfaceBlended) ? 2 : 1);
    // The surface's length in metres per row: a length of 100 m in 20 rows gives 5. A
    // textureLength of 10 then makes textureFactor 2, the number of rows one length of texture
    // covers.
    const double rowStep = length / 65536.0 / rows;
    MeshBuildSetup setup;
    setup.textures = &world->textures;
    setup.packed = world->coloursFlagAdded;
    setup.lighting = block && !block->listA.empty() ? &block->listA : nullptr;
    setup.bandCount = static_cast<int>(bands.size());
    setup.bands = bands.data();
    setup.rowPoints = static_cast<int>(curves.size());
    setup.rowsExpected = rows;
    setup.colourMapMode = 1;
    setup.schemeValue = LightingValue(*this, *world);
    setup.rowFactor = static_cast<float>(rowStep);
    setup.textureFactor = rowStep > 0 && textureLength > 0 ? static_cast<float>(textureLength / rowStep) : 1.0f;
    std::vector<FixedVector> points, normals;
    // One row more than the number of steps, so that both ends are included. With 4 rows t is 0,
    // 16384, 32768, 49152 and 65536; the product is taken in 64 bits because it would overflow 32
    // from i = 32768 on.
    for (int i = 0; i <= rows; i++) {
        const int32_t t = static_cast<int32_t>(int64_t(i) * One / rows);
        EvaluateSurfaceRow(*this, t, points);
        SurfaceRowNormals(*this, t, points, normals);
        // The first row opens the build and the others follow in order along the surface.
        // FinishMeshBuild may come only after the last of them.
        if (i == 0)
            StartMeshBuild(setup, points.data(), normals.data());
        else
            EmitRow(points.data(), normals.data());
    }
    FreeLodDrawable(*this);
    auto* mesh = new LitMesh;
    const int built = FinishMeshBuild(*mesh, block && !block->listC.empty() ? &block->listC : nullptr,
                                      block ? block->valueC : 0);
    SetValidDistances(*this, level, *mesh);
    drawable = mesh;
    return built;
}

int BuildRevolvedLod(const RevolvedShape& shape, World& world, const FixedTransform& transform, const LodLevel& level,
                     const LitLodBlock* block, float lightingValue, LitMesh& out)
{
    // Fewer than three sides would enclose no volume.
    const int sides = std::max<int>(level.detail, 3);
    // Left before StartMeshBuild, so no build stays open and the caller's mesh stays empty.
    if (shape.count <= 0 || shape.bands.empty())
        return 0;
    double largest = 0;
    for (int i = 0; i < shape.count; i++)
        largest = std::max(largest, double(shape.pairs[i].x));
    MeshBuildSetup setup;
    setup.textures = &world.textures;
    setup.packed = world.coloursFlagAdded;
    setup.lighting = block && !block->listA.empty() ? &block->listA : nullptr;
    setup.bandCount = static_cast<int>(shape.bands.size());
    setup.bands = shape.bands.data();
    setup.rowPoints = shape.count;
    setup.rowsExpected = sides;
    setup.colourMapMode = level.first;
    setup.schemeValue = lightingValue;
    // The row factor comes from the widest radius of the profile, so the whole shape shares one
    // value instead of one for each band.
    setup.rowFactor = static_cast<float>(largest / sides);
    setup.textureFactor = 1.0f;
    std::vector<FixedVector> points, normals;
    RevolvedRow(shape, transform, 0, 1, points, normals);
    StartMeshBuild(setup, points.data(), normals.data());
    float angle = 0;
    const float step = static_cast<float>(2 * M_PI / sides);
    for (int i = 1; i < sides; i++) {
        angle += step;
        RevolvedRow(shape, transform, std::sin(angle), std::cos(angle), points, normals);
        EmitRow(points.data(), normals.data());
    }
    // The null row stands in place of a row at the full turn. With 4 sides, rows are given at 0,
    // 90, 180 and 270 degrees and then this one; the summed float angle need not land exactly on
    // the start again.
    EmitRow(nullptr, nullptr);
    return FinishMeshBuild(out, block && !block->listC.empty() ? &block->listC : nullptr, block ? block->valueC : 0);
}

int AddLodToWorldMesh(LodObject& object, NamedMesh* mesh, int meshNumber, int level)
{
    // The drawable must already have been built for this same level, because its contents are
    // copied as they stand and level only says where the result is noted.
    if (level < 0 || level >= object.levelCount || !object.drawable)
        return -1;
    const WorldDrawHooks& hooks = GetWorldDrawHooks();
    // From here on DrawLodLevel can find the level in the world mesh. It looks at level 0's index
    // to choose between the world mesh and an own drawable.
    object.levels[level].meshIndex = meshNumber;
    const int block = hooks.beginMeshBlock(mesh);
    object.levels[level].blockIndex = block;
    const LitMesh& lit = *object.drawable;
    size_t vertex = 0, triangle = 0;
    std::vector<int> added;
    for (const LitMeshPart& part : lit.parts) {
        // Both offsets move on before a part can be skipped, so a part without triangles or
        // without a place in the mesh does not shift the ones after it.
        const size_t firstVertex = vertex;
        vertex += size_t(std::max(part.vertexCount, 0));
        const size_t firstTriangle = triangle;
        triangle += size_t(std::max(part.triangleCount, 0));
        const int p = part.triangleCount > 0 ? hooks.findMeshPart(mesh, part.material) : -1;
        if (p < 0 || vertex > lit.vertices.size() || triangle * 3 > lit.triangles.size())
            continue;
        hooks.reserveMeshPart(mesh, p, part.triangleCount, part.vertexCount);
        // Maps the part's vertices to their indexes in the world mesh; -1 marks one that has none.
        added.assign(size_t(part.vertexCount), -1);
        for (size_t i = firstVertex; i < vertex; i++) {
            const LitVertex& v = lit.vertices[i];
            MeshVertexRecord record;
            record.x = FixedToMetres(v.position.x);
            record.y = FixedToMetres(v.position.y);
            record.z = FixedToMetres(v.position.z);
            record.nx = v.normal.x;
            record.ny = v.normal.y;
            record.nz = v.normal.z;
            // Only the sunlit colour goes into the world mesh; the vertex's shadow colour is not
            // carried over.
            record.colour = v.litColour;
            record.u = v.u;
            record.v = v.v;
            added[i - firstVertex] = hooks.addMeshVertex(mesh, p, record);
        }
        for (size_t t = firstTriangle; t < triangle; t++) {
            const int32_t* c = &lit.triangles[t * 3];
            // Turns an index of the whole lit mesh into one of the world mesh: with firstVertex
            // 100, index 103 reads added[3]. An index outside the part gives -1.
            auto local = [&](int32_t index) {
                const int64_t i = int64_t(index) - int64_t(firstVertex);
                return i >= 0 && i < part.vertexCount ? added[size_t(i)] : -1;
            };
            const int a = local(c[0]), b = local(c[1]), d = local(c[2]);
            // A triangle missing any corner is dropped whole. The last two corners change places,
            // as in DrawLitMesh, so both ways of drawing share one winding.
            if (a >= 0 && b >= 0 && d >= 0)
                hooks.addMeshTriangle(mesh, p, a, d, b);
        }
    }
    hooks.endMeshBlock(mesh);
    return block;
}
