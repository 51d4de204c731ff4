// The crown shell every tree's branches follow: 16 rings of 24 unit points
// on springs that the wind pushes about, stepped once a frame, and the
// camera-facing normals and leaf corners worked out once per view.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "world/hooks.h"
#include "world/local.h"
#include "world/trees.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int ShellPointCount = TreeShellRings * TreeShellColumns;
// The rings lie 12 degrees apart from the top pole, the columns 15 degrees.
constexpr double RingStepDegrees = 12.0, ColumnStepDegrees = 15.0;

// The shell's motion: a point is pulled back to rest by a spring of this
// strength, pushed by the wind by this much per m/s across it, and damped.
constexpr double SpringStrength = 2.0;
constexpr double WindPush = 0.003;
constexpr double Damping = 0.5;
constexpr double SubStepSeconds = 0.01;
constexpr int SubStepMs = 10, MostSubSteps = 4;
// 0.7071 in 16.16: the length of the side vector, so that the two corner
// offsets built from it come out of unit length.
constexpr int32_t HalfRootTwo = 46341;

// The shell. Lives for the whole run; built by BuildTreeShell, moved by
// StepTreeShell, faced to the camera by FaceTreeShell.
struct TreeShellRecord {
    std::array<TreeShellPoint, ShellPointCount> points{};
    std::array<Vec3, ShellPointCount> velocity{};
    bool faced = false;  // the points face the camera of the view being drawn
    // The last pass moved no point, in the wind held here. A point's step
    // depends on nothing but its own place, normal and velocity and the
    // wind, so every later pass in the same wind would move none either:
    // a shell settled in a steady wind (or at rest in none) costs nothing.
    bool settled = false;
    float settledWindX = 0, settledWindY = 0;
};
TreeShellRecord Shell;

int32_t Round16(double v) { return RoundToInt32(v); }

FixedVector Cross16(const FixedVector& a, const FixedVector& b)
{
    return MakeFixedVector(Mul16(a.y.raw, b.z.raw) - Mul16(a.z.raw, b.y.raw),
                           Mul16(a.z.raw, b.x.raw) - Mul16(a.x.raw, b.z.raw),
                           Mul16(a.x.raw, b.y.raw) - Mul16(a.y.raw, b.x.raw));
}

// The same float to the bit (a zero's sign included, which the sums of a
// step can carry on).
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// One 10 ms step of a point: the spring to rest, the wind across its
// normal (each horizontal normal component taken with the other axis's
// wind, as the crown has always swayed), damping. Returns whether it moved
// the point: its place, normal or velocity changed in any bit.
bool StepShellPoint(TreeShellPoint& p, Vec3& velocity, float windX, float windY)
{
    const FixedVector current = p.current, normal = p.normal;
    const Vec3 speed = velocity;
    const double across = std::fabs(double(p.normal.y.raw) * windX + double(p.normal.x.raw) * windY) / 65536.0 * WindPush;
    const double force[3] = {
        SpringStrength * double(p.rest.x.raw - p.current.x.raw) / 65536.0 + across * windX - Damping * velocity.x,
        SpringStrength * double(p.rest.y.raw - p.current.y.raw) / 65536.0 + across * windY - Damping * velocity.y,
        SpringStrength * double(p.rest.z.raw - p.current.z.raw) / 65536.0 - Damping * velocity.z,
    };
    velocity.x = float(velocity.x + SubStepSeconds * force[0]);
    velocity.y = float(velocity.y + SubStepSeconds * force[1]);
    velocity.z = float(velocity.z + SubStepSeconds * force[2]);
    p.current = MakeFixedVector(p.current.x.raw + Round16(SubStepSeconds * velocity.x * 65536.0),
                                p.current.y.raw + Round16(SubStepSeconds * velocity.y * 65536.0),
                                p.current.z.raw + Round16(SubStepSeconds * velocity.z * 65536.0));
    NormaliseOrUp(p.current, p.normal);
    return !(p.current == current && p.normal == normal && SameBits(velocity.x, speed.x) &&
             SameBits(velocity.y, speed.y) && SameBits(velocity.z, speed.z));
}

// The point's normal and leaf corners seen from the camera.
void FaceShellPoint(TreeShellPoint& p, const FixedMatrix& view)
{
    const FixedVector& n = p.normal;
    RotateVector(view, n, p.cameraNormal);
    const FixedVector& c = p.cameraNormal;
    FixedVector side = MakeFixedVector(HalfRootTwo, 0, 0);
    const int32_t flat = IntLength2(n.x.raw, n.y.raw);
    if ((n.x.raw != 0 || n.y.raw != 0) && flat != 0)
        side = MakeFixedVector(static_cast<int32_t>(-int64_t(n.y.raw) * HalfRootTwo / flat),
                               static_cast<int32_t>(int64_t(n.x.raw) * HalfRootTwo / flat), 0);
    FixedVector t;
    RotateVector(view, side, t);
    const FixedVector u = Cross16(t, c);
    p.cornerA = t + u;
    p.cornerB = u - t;
    p.firstSide = MakeFixedVector(-c.y.raw, c.x.raw, 0);
    p.secondSide = MakeFixedVector(c.y.raw, -c.x.raw, 0);
    p.tip = MakeFixedVector(-Mul16(c.x.raw, c.z.raw), -Mul16(c.y.raw, c.z.raw),
                            Mul16(c.x.raw, c.x.raw) + Mul16(c.y.raw, c.y.raw));
    NormaliseVector(p.tip);
}

} // namespace

void BuildTreeShell()
{
    Shell = {};
    for (int r = 0; r < TreeShellRings; r++) {
        double sp, cp;
        ComputeSinCos(r * RingStepDegrees * Pi / 180.0, sp, cp);
        for (int c = 0; c < TreeShellColumns; c++) {
            double st, ct;
            ComputeSinCos(c * ColumnStepDegrees * Pi / 180.0, st, ct);
            TreeShellPoint& p = Shell.points[size_t(r * TreeShellColumns + c)];
            p.rest = MakeFixedVector(Round16(sp * ct * 65536.0), Round16(sp * st * 65536.0), Round16(cp * 65536.0));
            p.current = p.normal = p.rest;
        }
    }
}

void StepTreeShell(int frameStepMs, float windX, float windY)
{
    const int steps = std::clamp(frameStepMs / SubStepMs, 1, MostSubSteps);
    for (int n = 0; n < steps; n++) {
        if (Shell.settled && SameBits(windX, Shell.settledWindX) && SameBits(windY, Shell.settledWindY))
            return;
        bool moved = false;
        for (int i = 0; i < ShellPointCount; i++)
            moved |= StepShellPoint(Shell.points[size_t(i)], Shell.velocity[size_t(i)], windX, windY);
        Shell.settled = !moved;
        Shell.settledWindX = windX;
        Shell.settledWindY = windY;
    }
}

void StepTreeShell()
{
    const World* world = CurrentWorld;
    StepTreeShell(GameTime.frameStepMs, world ? world->windX : 0.0f, world ? world->windY : 0.0f);
}

void FaceTreeShell()
{
    const FixedMatrix& view = *GetWorldDrawHooks().viewMatrix();
    for (TreeShellPoint& p : Shell.points)
        FaceShellPoint(p, view);
    Shell.faced = true;
}

void ClearTreeShellFacing() { Shell.faced = false; }
bool TreeShellFaced() { return Shell.faced; }

const TreeShellPoint& GetTreeShellPoint(int ring, int column)
{
    return Shell.points[size_t(ring * TreeShellColumns + column)];
}
