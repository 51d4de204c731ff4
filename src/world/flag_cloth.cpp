// A flag's cloth in motion and on the screen: springs between the grid's
// neighbours and from each cell's centre to its corners, gravity, damping
// and the wind pressing on each point's normal, stepped only while the flag
// is drawn (at most four race steps a draw), then drawn on both sides.
#include <algorithm>
#include <cmath>

#include "world/hooks.h"
#include "world/local.h"

namespace {

// The most race steps one draw catches up: a flag that comes into view
// does not replay the time it was hidden.
constexpr int MaxCatchUpSteps = 4;
constexpr float StepSeconds = 0.01f;
constexpr float WindPressure = 10.0f;
// Stiffness, damping, wind and weight are all multiples of the point's mass, so the mass cancels
// out of the motion: 0.1 m of stretch accelerates a point by 600 m/s² on a flag of any size.
constexpr float StiffnessPerMass = 6000.0f;
constexpr float DampingPerMass = 2.0f;
// The centres of the cells are stored in the same array, straight after the grid points.
constexpr int CentreBase = FlagRows * FlagColumns;

Vec3 Difference(const FixedVector& a, const FixedVector& b)
{
    // Subtracting the raw values first keeps the full 1/65536 m resolution, which a float
    // coordinate several kilometres from the origin would have lost.
    return {float(double(a.x.raw - b.x.raw) / 65536.0), float(double(a.y.raw - b.y.raw) / 65536.0),
            float(double(a.z.raw - b.z.raw) / 65536.0)};
}
Vec3 Scaled(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

int GridIndex(int row, int column) { return row * FlagColumns + column; }
// Takes row and column from 1, naming the cell by its last corner: cell (1, 1) is the first entry
// at CentreBase.
int CentreIndex(int row, int column) { return CentreBase + (row - 1) * (FlagColumns - 1) + (column - 1); }

struct ClothConstants {
    float cellWidth, cellHeight, halfDiagonal, mass, stiffness, damping, weight;
};

ClothConstants ConstantsOf(const FlagObject& flag)
{
    ClothConstants k;
    // The divisors 4 and 3 count the steps along a row and down a column, so they belong to a grid
    // of 5 columns and 4 rows, as do the same divisors in the texture coordinates of
    // DrawFlagObject.
    k.cellWidth = flag.width / 4;
    k.cellHeight = flag.height / 3;
    // The rest length from a cell's centre to its corner: a cell of 0.4 by 0.3 m gives 0.25 m.
    k.halfDiagonal = std::sqrt(k.cellWidth * k.cellWidth + k.cellHeight * k.cellHeight) / 2;
    k.mass = flag.width * flag.height / 32;
    k.stiffness = StiffnessPerMass * k.mass;
    k.damping = DampingPerMass * k.mass;
    k.weight = k.mass * flag.gravity;
    return k;
}

// Each point's normal from its neighbours down the column and along the
// row (one-sided at the edges), scaled so that a flat cloth's are unit
// vectors facing -y; a centre's from its diagonals.
void ComputeFlagNormals(FlagObject& flag, const ClothConstants& k)
{
    for (int i = 0; i < FlagRows; ++i) {
        for (int j = 0; j < FlagColumns; ++j) {
            // At an edge the clamp picks the point itself, so the span is one cell instead of two;
            // spanRow and spanColumn follow from the same indices.
            const int left = std::max(j - 1, 0), right = std::min(j + 1, FlagColumns - 1);
            const int up = std::max(i - 1, 0), down = std::min(i + 1, FlagRows - 1);
            const Vec3 along = Difference(flag.points[GridIndex(i, right)].position, flag.points[GridIndex(i, left)].position);
            const Vec3 downward = Difference(flag.points[GridIndex(down, j)].position, flag.points[GridIndex(up, j)].position);
            const float spanRow = float(right - left) * k.cellWidth, spanColumn = float(down - up) * k.cellHeight;
            // Divided by the flat area, not by its own length, so stretched cloth gets a longer
            // normal and catches more wind. Swapping the two factors of the cross product would
            // turn the normal round.
            flag.points[GridIndex(i, j)].normal = Scaled(Cross(downward, along), 1.0f / (spanRow * spanColumn));
        }
    }
    for (int i = 1; i < FlagRows; ++i) {
        for (int j = 1; j < FlagColumns; ++j) {
            const Vec3 falling = Difference(flag.points[GridIndex(i, j)].position, flag.points[GridIndex(i - 1, j - 1)].position);
            const Vec3 rising = Difference(flag.points[GridIndex(i, j - 1)].position, flag.points[GridIndex(i - 1, j)].position);
            flag.points[CentreIndex(i, j)].normal =
                Scaled(Cross(rising, falling), 1.0f / (4 * k.halfDiagonal * k.halfDiagonal));
        }
    }
}

// A spring's pull on both ends: stiffness times the stretch (at most half
// the rest length either way), an eighth of it when compressed.
void FlagSpring(FlagPoint& a, FlagPoint& b, float rest, float stiffness)
{
    const Vec3 d = Difference(b.position, a.position);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Ends that coincide give no direction to pull in, and the division by length below would
    // fail.
    if (length <= 0)
        return;
    // With a rest length of 0.25 m, a spring 0.5 m long counts as stretched by 0.125 m, not 0.25
    // m, which bounds the force. One 0.2 m long is 0.05 m short and pushes back as if by only
    // 0.00625 m, so the cloth can fold.
    float stretch = std::clamp(length - rest, -rest / 2, rest / 2);
    if (length < rest)
        stretch /= 8;
    const Vec3 pull = Scaled(d, stiffness * stretch / length);
    a.force = {a.force.x + pull.x, a.force.y + pull.y, a.force.z + pull.z};
    b.force = {b.force.x - pull.x, b.force.y - pull.y, b.force.z - pull.z};
}

void AddFlagSprings(FlagObject& flag, const ClothConstants& k)
{
    // Each point is tied only to its right and, below, its lower neighbour, so no edge gets its
    // spring twice.
    for (int i = 0; i < FlagRows; ++i)
        for (int j = 0; j + 1 < FlagColumns; ++j)
            FlagSpring(flag.points[GridIndex(i, j)], flag.points[GridIndex(i, j + 1)], k.cellWidth, k.stiffness);
    for (int i = 0; i + 1 < FlagRows; ++i)
        for (int j = 0; j < FlagColumns; ++j)
            FlagSpring(flag.points[GridIndex(i, j)], flag.points[GridIndex(i + 1, j)], k.cellHeight, k.stiffness);
    for (int i = 1; i < FlagRows; ++i) {
        for (int j = 1; j < FlagColumns; ++j) {
            FlagPoint& centre = flag.points[CentreIndex(i, j)];
            // Corners of a cell have no direct diagonal springs; the cell's resistance to being
            // skewed comes through its centre point.
            for (const int corner : {GridIndex(i - 1, j - 1), GridIndex(i - 1, j), GridIndex(i, j - 1), GridIndex(i, j)})
                FlagSpring(centre, flag.points[corner], k.halfDiagonal, k.stiffness);
        }
    }
}

int32_t RoundStep(float metres) { return RoundToInt32(double(metres) * 65536.0); }

} // namespace

void StepFlagCloth(FlagObject& flag, float windX, float windY)
{
    const ClothConstants k = ConstantsOf(flag);
    ComputeFlagNormals(flag, k);
    // The springs add to forces that already hold the weight left by the previous step. Normals
    // and springs are both finished before any point moves, so the result does not depend on the
    // order of the points.
    AddFlagSprings(flag, k);
    for (FlagPoint& p : flag.points) {
        if (p.free) {
            // The wind counts by its part along the normal, and the push is along the normal
            // again, so turning the normal round changes nothing. Wind of 5 m/s square onto a flat
            // cloth accelerates it by 50 m/s² downwind; wind along the cloth does nothing.
            const float pressure = k.mass * (p.normal.x * windX + p.normal.y * windY) * WindPressure;
            p.force = {p.force.x + p.normal.x * pressure - k.damping * p.velocity.x,
                       p.force.y + p.normal.y * pressure - k.damping * p.velocity.y,
                       p.force.z + p.normal.z * pressure - k.damping * p.velocity.z};
            const float rate = StepSeconds / k.mass;
            // The velocity is updated first and the position then moves by the new velocity.
            // Moving by the old one would let springs this stiff gain energy with each step.
            p.velocity = {p.velocity.x + p.force.x * rate, p.velocity.y + p.force.y * rate,
                          p.velocity.z + p.force.z * rate};
            // Each move is rounded to 1/65536 m, so a speed below about 0.0007 m/s leaves the
            // point where it is.
            p.position = MakeFixedVector(WrapAdd(p.position.x.raw, RoundStep(p.velocity.x * StepSeconds)),
                                         WrapAdd(p.position.y.raw, RoundStep(p.velocity.y * StepSeconds)),
                                         WrapAdd(p.position.z.raw, RoundStep(p.velocity.z * StepSeconds)));
        }
        // The pole's points never move; their pull is not kept either.
        p.force = {0, 0, k.weight};
    }
}

int CatchUpFlagCloth(FlagObject& flag, uint8_t raceStep, float windX, float windY)
{
    // The subtraction is taken modulo 256 because the counter is one byte: from 250 to 3 is 9
    // steps, cut to 4. A gap of exactly 256 steps looks like none.
    const int steps = std::min(int(uint8_t(raceStep - flag.lastStep)), MaxCatchUpSteps);
    for (int n = 0; n < steps; ++n)
        StepFlagCloth(flag, windX, windY);
    // Set to the current step even when fewer steps were run, so the skipped ones are dropped and
    // not made up at the next draw.
    flag.lastStep = raceStep;
    return steps;
}

void DrawFlagObject(FlagObject& flag, const World& world, uint8_t raceStep)
{
    const WorldDrawHooks& draw = GetWorldDrawHooks();
    FixedVector viewCentre;
    draw.toViewFrame(flag.centre, viewCentre);
    // Leaves before the cloth is stepped, so lastStep stays behind until the flag is seen again.
    if (!draw.sphereInView(viewCentre, Fixed{flag.radius}))
        return;
    CatchUpFlagCloth(flag, raceStep, world.windX, world.windY);
    // A negative or too large texture number draws the flag without a texture, with the
    // coordinates running from 0 to 1.
    const WorldTexture* texture =
        flag.texture >= 0 && flag.texture < int16_t(world.textures.size()) ? &world.textures[size_t(flag.texture)] : nullptr;
    const float scaleS = texture ? texture->scaleS / 64.0f : 1, scaleT = texture ? texture->scaleT / 64.0f : 1;
    const float offsetS = texture ? texture->offsetS / 64.0f : 0, offsetT = texture ? texture->offsetT / 64.0f : 0;
    const TextureOrientation& o = TextureOrientations[texture ? (texture->orientation & 7) : 0];
    const bool sameBack = (flag.flagFlags & 1) != 0;
    const FixedMatrix* view = draw.viewMatrix();
    const uint8_t white[4] = {255, 255, 255, 0};
    draw.beginWorldBatch(texture ? texture->material : nullptr);
    int front[FlagRows * FlagColumns], back[FlagRows * FlagColumns];
    for (int i = 0; i < FlagRows; ++i) {
        for (int j = 0; j < FlagColumns; ++j) {
            const FlagPoint& p = flag.points[GridIndex(i, j)];
            const float length = std::sqrt(p.normal.x * p.normal.x + p.normal.y * p.normal.y + p.normal.z * p.normal.z);
            // Lighting gets a normal of length 1 in 16.16, since the cloth's own normals vary in
            // length; a zero normal stays zero instead of dividing by zero.
            const float unit = length > 0 ? 65536.0f / length : 0;
            const FixedVector worldNormal = MakeFixedVector(RoundToInt32(p.normal.x * unit), RoundToInt32(p.normal.y * unit),
                                                            RoundToInt32(p.normal.z * unit));
            FixedVector viewNormal;
            RotateVector(*view, worldNormal, viewNormal);
            const float x = float(p.position.x.raw / 65536.0), y = float(p.position.y.raw / 65536.0),
                        z = float(p.position.z.raw / 65536.0);
            const float frontU = offsetS + float(j) * scaleS / 4;
            // Without the flag bit, the back runs the other way along the row, from offsetS +
            // scaleS at the first column down to offsetS at the last, so the picture reads the
            // right way round from behind.
            const float backU = sameBack ? frontU : offsetS + scaleS - float(j) * scaleS / 4;
            const float v = 1 - offsetT - scaleT + float(i) * scaleT / 3;
            // Front and back need separate vertices at the same position, because their colour and
            // possibly their texture coordinates differ. Positions go in as world coordinates,
            // while the normal was turned into the view frame.
            front[GridIndex(i, j)] = draw.addWorldVertex(x, y, z, o.a * frontU + o.b * v + o.e,
                                                         o.c * frontU + o.d * v + o.f,
                                                         draw.lightVertexSide(viewNormal, white, 0));
            back[GridIndex(i, j)] = draw.addWorldVertex(x, y, z, o.a * backU + o.b * v + o.e, o.c * backU + o.d * v + o.f,
                                                        draw.lightVertexSide(viewNormal, white, 1));
        }
    }
    for (int i = 0; i + 1 < FlagRows; ++i) {
        for (int j = 0; j + 1 < FlagColumns; ++j) {
            const int a = GridIndex(i, j), b = GridIndex(i, j + 1), c = GridIndex(i + 1, j + 1), d = GridIndex(i + 1, j);
            draw.addBatchTriangle(front[a], front[b], front[c]);
            draw.addBatchTriangle(front[c], front[d], front[a]);
            // The back's corners run in the opposite order, so its triangles face the other way.
            // Cell centres shape the motion but are not drawn.
            draw.addBatchTriangle(back[a], back[d], back[c]);
            draw.addBatchTriangle(back[c], back[b], back[a]);
        }
    }
    draw.endWorldBatch();
}

void FlagObject::Draw()
{
    // The world is tested because its wind and textures are read through the reference passed on.
    if (SceneryFlagsShown() && CurrentWorld)
        DrawFlagObject(*this, *CurrentWorld, SceneryRaceStep());
}
