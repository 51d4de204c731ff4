// The light-map blocks of a site's paths: for every configuration and light
// scheme, a grid of cells over the road (across it from the left edge to
// the right, along it a few rows per path node) holding the light a car
// finds there: the sun's where nothing stands between the cell and the
// sun, the sky's alone where a grandstand, a garage, a tyre stack, a
// windmill's tower or a tree's crown shades it. The program folds the grid
// into its light-map strips and lights the cars by the cell under them, so
// a car driving through shade is darker.
#include <algorithm>
#include <cmath>
#include <vector>

#include "site_content.h"

namespace {

// Where in the cell the light is taken: this far above the road, about the
// middle of a car's body.
constexpr double CarLightHeight = 0.7;
// Shade is looked for this far towards the sun at most (m): beyond it a
// scenery object's shadow is too long and faint to show.
constexpr double MaxShadeReach = 300;
// A sun this close to the horizon (the sine of its elevation) lights nothing.
constexpr double LowestSun = 0.01;
// A tree's crown lets this share of the sun through.
constexpr double CrownLightThrough = 0.25;
// Each cell's light is the mean of this many points along and across it,
// so that a shadow's edge falls softly across the cells it cuts.
constexpr int CellSamples = 2;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec MetresOf(const FixedVector& v) { return {v.x.raw / 65536.0, v.y.raw / 65536.0, v.z.raw / 65536.0}; }

// Something that may stand between the road and the sun: its bounding
// sphere and either the triangles of a solid model (blocking all light)
// or none (a tree's crown, letting some through).
struct Shade {
    Vec centre;
    double radius = 0;
    std::vector<Vec> triangles;  // three corners each; empty: a crown
};

// Distance along the ray (from o along the unit d) to where it enters the
// sphere; false when it misses it or the sphere lies behind.
bool RayMeetsSphere(const Vec& o, const Vec& d, const Vec& centre, double radius, double& near, double& far)
{
    const Vec to = centre - o;
    const double along = Dot(to, d);
    const double miss = Dot(to, to) - along * along;
    if (miss > radius * radius)
        return false;
    const double half = std::sqrt(radius * radius - miss);
    near = along - half, far = along + half;
    return far > 0;
}

// Whether the ray from o along d passes through the triangle a b c
// (beyond o).
bool RayMeetsTriangle(const Vec& o, const Vec& d, const Vec& a, const Vec& b, const Vec& c)
{
    const Vec e1 = b - a, e2 = c - a;
    const Vec p = Cross(d, e2);
    const double det = Dot(e1, p);
    if (std::fabs(det) < 1e-12)
        return false;
    const Vec s = o - a;
    const double u = Dot(s, p) / det;
    if (u < 0 || u > 1)
        return false;
    const Vec q = Cross(s, e1);
    const double v = Dot(d, q) / det;
    if (v < 0 || u + v > 1)
        return false;
    return Dot(e2, q) / det > 1e-6;
}

// The corners of a model's finest level through the transform, three per
// triangle; empty for a model whose triangles name points it lacks. Its
// sub-models are left out: they turn (an instance's sails) and cast no
// shade that stays in one place.
std::vector<Vec> ModelTriangles(const ObjectModel& model, const FixedTransform& place)
{
    std::vector<Vec> corners;
    for (const ModelTriangle& t : model.triangles) {
        if (t.level != 0)
            continue;
        for (uint16_t ref : t.points) {
            const size_t index = ref & PointIndexMask;
            if (index >= model.points.size())
                return {};
            FixedVector p = model.points[index].position;
            if (ref & PointTwinBit)
                p.x = -p.x;
            FixedVector world;
            TransformPoint(place, p, world);
            corners.push_back(MetresOf(world));
        }
    }
    return corners;
}

// The surface of a revolved shape turned in `sides` steps through the
// transform, as its drawn level of that many sides lies: each band between
// two profile points joins their rings (a point on the axis is one point
// at every step), three corners a triangle.
std::vector<Vec> RevolvedTriangles(const RevolvedShape& shape, const FixedTransform& place, int sides)
{
    std::vector<Vec> corners;
    const int n = shape.count;
    if (n <= 0 || sides < 3)
        return corners;
    // The profile at each step round the axis from angle 0 (+y), a point
    // of radius r and height z at (-r sin, r cos, z).
    std::vector<Vec> rings(size_t(sides) * size_t(n));
    float angle = 0;
    const float step = static_cast<float>(2 * 3.14159265358979323846 / sides);
    for (int k = 0; k < sides; k++) {
        const double s = k > 0 ? std::sin(angle) : 0, c = k > 0 ? std::cos(angle) : 1;
        for (int i = 0; i < n; i++) {
            const double r = shape.pairs[i].x, z = shape.pairs[i].y;
            const FixedVector local = MakeFixedVector(RoundToInt32(-s * r * 65536.0), RoundToInt32(c * r * 65536.0),
                                                      RoundToInt32(z * 65536.0));
            FixedVector world;
            TransformPoint(place, local, world);
            rings[size_t(k) * size_t(n) + size_t(i)] = MetresOf(world);
        }
        angle += step;
    }
    auto at = [&](int point, int k) { return rings[size_t(k % sides) * size_t(n) + size_t(point)]; };
    auto add = [&](const Vec& a, const Vec& b, const Vec& c) { corners.insert(corners.end(), {a, b, c}); };
    for (const SurfaceBand& band : shape.bands) {
        const int a = band.first, b = band.second;
        const bool axisA = a < n && shape.pairs[a].x == 0, axisB = b < n && shape.pairs[b].x == 0;
        if (a >= n || b >= n || (axisA && axisB))
            continue;
        for (int k = 1; k <= sides; k++) {
            if (axisA) {
                add(at(a, 0), at(b, k - 1), at(b, k));
            } else if (axisB) {
                add(at(a, k - 1), at(b, 0), at(a, k));
            } else {
                add(at(a, k - 1), at(b, k - 1), at(a, k));
                add(at(b, k - 1), at(b, k), at(a, k));
            }
        }
    }
    return corners;
}

// The triangles of a solid's shared model at its place: an object model's
// finest level, or a revolved shape turned in the sides of its first drawn
// level (at least 5, as the object's levels are laid out).
std::vector<Vec> SolidTriangles(const SolidObject& solid, const SharedModel& shared)
{
    FixedTransform place;
    GetSolidTransform(solid, shared, place);
    if (shared.kind == 0 && shared.model)
        return ModelTriangles(*shared.model, place);
    if (shared.kind == 1 && shared.shape)
        return RevolvedTriangles(*shared.shape, place, std::max<int>(shared.shape->sides, 5));
    return {};
}

// The triangles of an instance's object model where it stands, upright at
// its height; the wind that turns it about the vertical is chosen by each
// race, so the model casts its shade as it stands before it is turned.
std::vector<Vec> InstanceTriangles(const InstanceObject& instance, const std::vector<SharedModel>& models)
{
    if (instance.model < 0 || size_t(instance.model) >= models.size())
        return {};
    const SharedModel& shared = models[size_t(instance.model)];
    if (shared.kind != 0 || !shared.model)
        return {};
    FixedTransform place;
    MakeTransform(place, IdentityMatrix,
                  MakeFixedVector(instance.x.raw, instance.y.raw, RoundToInt32(double(instance.height) * 65536.0)));
    return ModelTriangles(*shared.model, place);
}

// The sphere round a list of points (the middle of their box).
void EncloseCorners(Shade& shade)
{
    Vec low = shade.triangles.front(), high = low;
    for (const Vec& p : shade.triangles) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    shade.centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    for (const Vec& p : shade.triangles) {
        const Vec d = p - shade.centre;
        shade.radius = std::max(shade.radius, std::sqrt(Dot(d, d)));
    }
}

// What shades the configuration's road: its solids and instances with a
// model or a revolved shape, and its trees (their crowns as the tree's own
// generator lays them out, with the crown shell at rest).
std::vector<Shade> CollectShades(World& world, uint32_t configBit)
{
    std::vector<Shade> shades;
    BuildTreeShell();
    for (WorldObject* o : world.objects) {
        if (!(o->configMask & configBit))
            continue;
        Shade shade;
        if (o->GetType() == ObjectTypeSolid) {
            const auto* solid = static_cast<const SolidObject*>(o);
            if (solid->model < 0 || size_t(solid->model) >= world.sharedModels.size())
                continue;
            shade.triangles = SolidTriangles(*solid, world.sharedModels[size_t(solid->model)]);
        } else if (o->GetType() == ObjectTypeInstance) {
            shade.triangles = InstanceTriangles(*static_cast<const InstanceObject*>(o), world.sharedModels);
        } else if (o->GetType() == ObjectTypeTree) {
            // Init lays the branches out into the bounds; the contact
            // radius it also derives stays as the record was made.
            auto* tree = static_cast<TreeObject*>(o);
            const uint8_t contactRadius = tree->contactRadius;
            tree->Init();
            tree->contactRadius = contactRadius;
            if (tree->radius <= 0)
                continue;
            shade.centre = MetresOf(tree->centre);
            shade.radius = tree->radius / 65536.0;
            shades.push_back(std::move(shade));
            continue;
        }
        if (shade.triangles.empty())
            continue;
        EncloseCorners(shade);
        shades.push_back(std::move(shade));
    }
    return shades;
}

// The share of the sun (0..1) that reaches the point: 0 behind a solid,
// dimmed by every crown the ray passes through.
double SunReaching(const Vec& point, const Vec& sun, const std::vector<const Shade*>& near)
{
    double light = 1;
    for (const Shade* shade : near) {
        double enter = 0, leave = 0;
        if (!RayMeetsSphere(point, sun, shade->centre, shade->radius, enter, leave) || enter > MaxShadeReach)
            continue;
        if (shade->triangles.empty()) {
            light *= CrownLightThrough;
            continue;
        }
        for (size_t t = 0; t + 2 < shade->triangles.size(); t += 3)
            if (RayMeetsTriangle(point, sun, shade->triangles[t], shade->triangles[t + 1], shade->triangles[t + 2]))
                return 0;
    }
    return light;
}

// The shades a ray from anywhere within `reach` (m) of the point may meet
// on its way to the sun.
std::vector<const Shade*> ShadesNear(const Vec& point, double reach, const Vec& sun, const std::vector<Shade>& shades)
{
    std::vector<const Shade*> near;
    for (const Shade& shade : shades) {
        const Vec to = shade.centre - point;
        const double along = std::clamp(Dot(to, sun), 0.0, MaxShadeReach);
        const Vec closest = {point.x + sun.x * along, point.y + sun.y * along, point.z + sun.z * along};
        const Vec off = shade.centre - closest;
        const double limit = shade.radius + reach;
        if (Dot(off, off) <= limit * limit)
            near.push_back(&shade);
    }
    return near;
}

// The path node at `along` nodes from the first (a closed loop wraps, an
// open path stops at its last node).
PathNode NodeAlong(const Path& path, double along)
{
    const int count = path.nodeCount;
    const int k = std::clamp(int(std::floor(along)), 0, count - 1);
    const bool closed = (path.flags & PathClosedLoop) != 0;
    const int next = closed ? (k + 1) % count : std::min(k + 1, count - 1);
    PathNode node;
    InterpolatePathNode(node, path.nodes[size_t(k)], path.nodes[size_t(next)], float(along - k));
    return node;
}

// The point `across` (0 the left edge, 1 the right) over the node's road.
Vec RoadPoint(const PathNode& node, double across)
{
    const double offset = node.leftEdge + (node.rightEdge - node.leftEdge) * across;
    const Vec centre = MetresOf(node.centre);
    return {centre.x + offset * node.direction.y, centre.y - offset * node.direction.x, centre.z + CarLightHeight};
}

uint8_t ByteOf(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

void SetLightMapCell(LightMapBlock& block, size_t cell, const WorldCameraLight& light, double sunReaching);

// One light scheme's block over one path.
LightMapBlock MakeLightMapBlock(const Path& path, const WorldCameraLight& light, const std::vector<Shade>& shades)
{
    LightMapBlock block;
    block.a = SiteLightMapWidth;
    block.b = path.nodeCount * SiteLightMapRowsPerNode;
    block.values.resize(size_t(block.a) * size_t(block.b));
    block.samples.resize(block.values.size() * 8);
    const Vec sun = MetresOf(light.direction);
    const double length = std::sqrt(Dot(sun, sun));
    const Vec towards = length > 0 ? Vec{sun.x / length, sun.y / length, sun.z / length} : Vec{0, 0, 1};
    const bool sunUp = towards.z > LowestSun;
    for (int row = 0; row < block.b; row++) {
        const PathNode middle = NodeAlong(path, (row + 0.5) / SiteLightMapRowsPerNode);
        const double halfWidth = std::max(std::fabs(middle.leftEdge), std::fabs(middle.rightEdge));
        std::vector<const Shade*> near;
        if (sunUp)
            near = ShadesNear(RoadPoint(middle, 0.5), halfWidth + 10, towards, shades);
        for (int column = 0; column < block.a; column++) {
            double reaching = 0;
            for (int i = 0; i < CellSamples; i++) {
                const PathNode node = NodeAlong(path, (row + (i + 0.5) / CellSamples) / SiteLightMapRowsPerNode);
                for (int j = 0; j < CellSamples; j++) {
                    const Vec point = RoadPoint(node, (column + (j + 0.5) / CellSamples) / block.a);
                    reaching += sunUp ? SunReaching(point, towards, near) : 0;
                }
            }
            reaching /= CellSamples * CellSamples;
            const size_t cell = size_t(row) * size_t(block.a) + size_t(column);
            SetLightMapCell(block, cell, light, reaching);
        }
    }
    return block;
}

// One cell of the block: its light-map value and its light sample.
void SetLightMapCell(LightMapBlock& block, size_t cell, const WorldCameraLight& light, double sunReaching)
{
    // The light-map cell holds half the light, as the flat map of a scheme
    // without one does (the drawing doubles it): all of the sun's where it
    // reaches, falling to the sky's own where it is shaded.
    uint32_t value = 0;
    uint8_t* sample = &block.samples[cell * 8];
    for (int c = 0; c < 3; c++) {
        const double level = light.skyLevels[c] + (light.sunLevels[c] - light.skyLevels[c]) * sunReaching;
        value |= uint32_t(ByteOf(level / 2)) << (8 * c);
        // The sun's colour as the camera's light would give it.
        sample[4 + c] = ByteOf(light.sunLevels[c] * 255.0 / 200 / 2);
    }
    block.values[cell] = value;
    // Towards the sun (each axis 0..254, 127 level), and how deep the cell
    // lies in shade in 25.5ths: 0 in full sun, 26 (a level of 1) shaded.
    const double axis[3] = {light.direction.x.raw / 65536.0, light.direction.y.raw / 65536.0,
                            light.direction.z.raw / 65536.0};
    for (int c = 0; c < 3; c++)
        sample[c] = ByteOf(127 + 127 * std::clamp(axis[c], -1.0, 1.0));
    sample[3] = ByteOf(25.5 * (1 - sunReaching));
    sample[7] = 0;
}

} // namespace

void AddSiteLightMaps(World& world)
{
    const int selected = world.lightScheme;
    for (size_t n = 0; n < world.configs.size(); n++) {
        WorldConfig& config = world.configs[n];
        Path& path = config.path;
        path.lightMaps.assign(world.schemes.size(), LightMapBlock{});
        if (path.nodeCount < 2)
            continue;
        // The reversed direction turns the blocks round and moves them on
        // by one node's rows (the configuration's block dimensions).
        config.blockA = SiteLightMapWidth;
        config.blockB = SiteLightMapRowsPerNode;
        const std::vector<Shade> shades = CollectShades(world, 1u << (n + 1));
        for (size_t s = 0; s < world.schemes.size(); s++) {
            world.lightScheme = int(s);
            path.lightMaps[s] = MakeLightMapBlock(path, ComputeWorldCameraLight(world), shades);
        }
    }
    world.lightScheme = selected;
}
