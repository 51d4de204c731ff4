// A tyre drawn each frame from its axle's profile: the profile swept round
// the axle in eye space, pressed flat and leaning where it meets the
// ground, its bands lit by the camera's light, and the maker's marks on
// its sidewalls that show it turning.
#include <algorithm>
#include <cmath>

#include "graphics/draw_batch.h"
#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

constexpr float TwoPi = 6.28318530717958647692f;
// Deformation needs this many steps round the tyre.
constexpr int DeformSteps = 12;
// An eye nearer the wheel's centre than this (m) gives no highlight.
constexpr float NearEye = 0.1f;
// The car classes with the round bike tread and with the grand prix
// tyres' texture row.
constexpr int BikeTyreClass = 0, GrandPrixTyreClass = 10;
// Points of the fixed layout the deformation moves.
constexpr int SideNeg = 1, SidePos = 6, ShoulderNeg = 8, ShoulderPos = 9, TreadFirst = 2, TreadLast = 5,
              StartNeg = 14, StartPos = 15;
// The logo bands: the sidewall bands, and the highlight threshold of the
// logo's shine (0.875).
constexpr int LogoBandNeg = 1, LogoBandPos = 7;
constexpr float LogoShine = 0.875f;
// The logo texture holds sixteen bands, one per logo.
constexpr float LogoBands = 16;

// A ring vertex: position, normal, the batch index and the deformed values.
struct RingVertex {
    Vec3 position, normal;
    int index = -1;
    float axial = 0, radial = 0;
};
// One tyre's scratch; lives for one draw.
RingVertex TyreRing[MaxTyreRingVertices];

struct TyreLight {
    float ambient[3], sky[3], light[3];
    Vec3 skyDirection, lightDirection, half;
};

TyreLight CameraTyreLight(const Vec3& centre)
{
    TyreLight l;
    const Camera& camera = *CurrentCamera;
    for (int c = 0; c < 3; c++) {
        l.ambient[c] = LightFactors.ambient[c];
        l.sky[c] = float(LightFactors.skyDiff[c]);
        l.light[c] = float(camera.lightLevels[c]);
    }
    l.skyDirection = OffsetFromFixed(camera.upCamera);
    l.lightDirection = {ViewState.lightCamera[0], ViewState.lightCamera[1], ViewState.lightCamera[2]};
    const float distance = std::sqrt(Dot(centre, centre));
    l.half = {};
    if (distance > NearEye) {
        Vec3 h = l.lightDirection - (1 / distance) * centre;
        const float length = std::sqrt(Dot(h, h));
        if (length > 0)
            l.half = (1 / length) * h;
    }
    return l;
}

uint32_t TyreVertexColour(const TyreLight& l, const Vec3& n, uint32_t pointColour)
{
    const float t = (Dot(n, l.skyDirection) + 1) / 2;
    const float lit = std::max(0.0f, Dot(n, l.lightDirection));
    const float shine = Dot(n, l.half);
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; c++) {
        const float byte = float(pointColour >> (16 - 8 * c) & 0xFF);
        float v = (l.ambient[c] + l.sky[c] * t + l.light[c] * lit) * byte;
        if (shine > 0)
            v += shine * shine * 32 * l.light[c];
        v = std::clamp(v * 3 / 1024, 0.0f, 255.0f);
        out |= uint32_t(v) << (16 - 8 * c);
    }
    return out;
}

uint32_t LogoVertexColour(const TyreLight& l, const Vec3& n)
{
    const float t = (Dot(n, l.skyDirection) + 1) / 2;
    const float lit = std::max(0.0f, Dot(n, l.lightDirection));
    const float shine = Dot(n, l.half);
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; c++) {
        float v = (l.ambient[c] + l.sky[c] * t + l.light[c] * lit) * 180;
        if (shine > LogoShine)
            v += std::pow(shine, 32.0f) * 256 * l.light[c];
        v = std::clamp(v / 256, 0.0f, 255.0f);
        out |= uint32_t(v) << (16 - 8 * c);
    }
    return out;
}

const Material* TyreMaterial(const char* name)
{
    const Material* material = FindMaterialByName(name, 0, 0, 1, 0, nullptr);
    return material ? material : DefaultMaterial;
}

// Where a tyre meets the ground, in eye space: a point of the contact
// patch, the ground's normal, the tread's sideways shear (m) and twice the
// tyre's radius.
struct TyreGround {
    Vec3 patch, normal;
    float lateralDeflection = 0, twiceRadius = 1;
};

// The deformable points of one ring (axial values from the centre along the
// axle, radial along d) pressed on the ground: leaning with the tread's
// shear, the tread flattened where it lies below the ground, and the
// sidewall and shoulder beside a flattened tread bulging outward along the
// axle and sinking towards it.
void PressRingOnGround(RingVertex* ring, const TyreDrawProfile& profile, const TyreGround& ground, const Vec3& centre,
                       const Vec3& axle, const Vec3& d)
{
    float deepest[2] = {0, 0};
    for (int j = 0; j < profile.pointCount; j++) {
        const TyreProfilePoint& p = profile.points[j];
        if (p.kind < 2)
            continue;
        RingVertex& v = ring[j];
        const Vec3 at = centre + p.x * axle + p.r * d;
        const float h = Dot(at - ground.patch, ground.normal);
        const float lean = ground.lateralDeflection * (ground.twiceRadius - h) / ground.twiceRadius;
        if (j == SideNeg || j == SidePos) {
            v.axial += 0.3f * lean;
        } else if (j >= TreadFirst && j <= TreadLast) {
            v.axial += lean;
            if (h < 0)
                v.radial = p.r + h;
            if (j <= TreadLast - 1)
                deepest[0] = std::max(deepest[0], -h);
            if (j >= TreadFirst + 1)
                deepest[1] = std::max(deepest[1], -h);
        } else if (j == ShoulderNeg || j == ShoulderPos || j == StartNeg || j == StartPos) {
            v.axial += 0.7f * lean;
        }
    }
    if (deepest[0] > 0) {
        ring[SideNeg].axial -= 0.5f * deepest[0];
        ring[SideNeg].radial -= 0.3f * deepest[0];
        ring[ShoulderNeg].axial -= 0.5f * deepest[0];
        ring[ShoulderNeg].radial -= 0.7f * deepest[0];
        ring[StartNeg].axial = ring[ShoulderNeg].axial;
        ring[StartNeg].radial = ring[ShoulderNeg].radial;
    }
    if (deepest[1] > 0) {
        ring[SidePos].axial += 0.5f * deepest[1];
        ring[SidePos].radial -= 0.3f * deepest[1];
        ring[ShoulderPos].axial += 0.5f * deepest[1];
        ring[ShoulderPos].radial -= 0.7f * deepest[1];
        ring[StartPos].axial = ring[ShoulderPos].axial;
        ring[StartPos].radial = ring[ShoulderPos].radial;
    }
}

// The maker's marks on the sidewall bands, blended over the tyre: a
// second vertex at each sidewall and shoulder point of every ring, the
// texture's band of the logo across the sidewall, once round the tyre.
void DrawTyreLogo(const TyreDrawProfile& profile, const TyreLight& light, int logo, int outerOnly, int mirrored,
                  int steps, const bool drawn[TyreProfileSections])
{
    const bool bandNeg = drawn[LogoBandNeg] && !outerOnly, bandPos = drawn[LogoBandPos];
    if (!bandNeg && !bandPos)
        return;
    const float sign = mirrored ? -1.0f : 1.0f;
    const float band = float(std::clamp(logo, 1, int(LogoBands)));
    SetRenderStateCached(platform::RsAlphaBlendEnable, 1);
    BeginWorldBatch(TyreMaterial("LOGOALPHA"));
    // Per ring: the logo vertices of points 1, 8, 6 and 9.
    const int logoPoints[4] = {SideNeg, ShoulderNeg, SidePos, ShoulderPos};
    static int index[MaxTyreSteps + 1][4];
    for (int k = 0; k <= steps; k++) {
        const RingVertex* ring = &TyreRing[k * profile.pointCount];
        const float u = float(k) / float(steps);
        for (int i = 0; i < 4; i++) {
            const int j = logoPoints[i];
            const bool wanted = i < 2 ? bandNeg : bandPos;
            index[k][i] = -1;
            if (!wanted || ring[j].index < 0)
                continue;
            const float v = (j == SideNeg || j == SidePos ? band : band - 1) / LogoBands;
            const float along = sign * (j == SideNeg || j == ShoulderNeg ? -u : u);
            index[k][i] = AddWorldVertex(ring[j].position.x, ring[j].position.y, ring[j].position.z, along, v,
                                         LogoVertexColour(light, ring[j].normal));
        }
    }
    for (int k = 0; k < steps; k++) {
        if (bandNeg && index[k][0] >= 0 && index[k][1] >= 0)
            AddBatchQuad(index[k][0], index[k + 1][0], index[k + 1][1], index[k][1]);
        if (bandPos && index[k][2] >= 0 && index[k][3] >= 0)
            AddBatchQuad(index[k][3], index[k + 1][3], index[k + 1][2], index[k][2]);
    }
    EndWorldBatch();
    SetRenderStateCached(platform::RsAlphaBlendEnable, 0);
}

} // namespace

Vec3 WorldToEyeAxes(const Vec3& v)
{
    const FixedMatrix& view = ViewState.transform.matrix;
    auto row = [&view, &v](int i) {
        return FixedToMetres(view.m[i * 3]) * v.x + FixedToMetres(view.m[i * 3 + 1]) * v.y +
               FixedToMetres(view.m[i * 3 + 2]) * v.z;
    };
    return {row(0), row(1), row(2)};
}

namespace {
// The slot of the car's drawing record that holds the axle's wheels.
int AxleSlot(const CarObject& car, const Axle& axle)
{
    return &axle == &car.axles[1] ? 1 : 0;
}
} // namespace

AxleWheelDrawing& AxleWheelDrawingOf(CarObject& car, const Axle& axle)
{
    AxleWheelDrawing*& drawing = car.drawing.wheelDrawings[AxleSlot(car, axle)];
    if (!drawing) {
        drawing = new AxleWheelDrawing;
        BuildTyreDrawProfile(drawing->profile, axle, 0, car.data.carClass == BikeTyreClass,
                             car.data.carClass == GrandPrixTyreClass);
        drawing->rimMesh = BuildRimMesh(axle);
    }
    return *drawing;
}

void FreeAxleWheelDrawings(CarObject& car)
{
    for (AxleWheelDrawing*& drawing : car.drawing.wheelDrawings) {
        if (drawing && drawing->rimMesh)
            FreeMesh(drawing->rimMesh);
        delete drawing;
        drawing = nullptr;
    }
}

int DrawTyre(const Wheel& wheel, const CarObject& car, const Vec3 R[3], const Vec3& C, float o, const Axle& axle,
             int deform, int logo, int outerOnly, int steps)
{
    const AxleWheelDrawing* drawing = car.drawing.wheelDrawings[AxleSlot(car, axle)];
    const TyreDrawProfile* profile = drawing ? &drawing->profile : nullptr;
    if (!profile || steps < 3 || steps > MaxTyreSteps)
        return 0;
    const int points = profile->pointCount;
    if ((steps + 1) * points > MaxTyreRingVertices)
        return 0;
    // Eye and light: the eye's place along the axle and its distance from it.
    const float a = -Dot(R[0], C) - o;
    const Vec3 off = -C - a * R[0];
    const float rho = std::sqrt(Dot(off, off));
    const TyreLight light = CameraTyreLight(C);
    const bool deforming = deform && wheel.touching && steps >= DeformSteps;
    // Facing: the bands that face the eye, and the points they use.
    bool used[MaxTyreProfilePoints] = {}, drawn[TyreProfileSections] = {};
    for (int s = 0; s < TyreProfileSections; s++) {
        const TyreProfileSection& section = profile->sections[s];
        if ((a - section.offset) * section.slope < rho) {
            drawn[s] = true;
            used[section.a] = used[section.b] = true;
        }
    }
    // The contact plane in eye axes.
    TyreGround ground;
    ground.patch = WorldToEyeAxes(OffsetFromFixed(car.position - CurrentCamera->position) + wheel.patchPoint);
    ground.normal = WorldToEyeAxes(wheel.ground.normal);
    ground.lateralDeflection = wheel.lateralDeflection;
    ground.twiceRadius = 2 * axle.tyreRadius;

    // Vertices in eye space: no world or view transform.
    ResetWorldMatrix();
    ResetViewMatrix();
    BeginWorldBatch(TyreMaterial("TYRE"));
    for (int k = 0; k <= steps; k++) {
        const float theta = -float(k) * TwoPi / float(steps);
        const Vec3 d = std::cos(theta) * R[1] + std::sin(theta) * R[2];
        RingVertex* ring = &TyreRing[k * points];
        for (int j = 0; j < points; j++) {
            ring[j].axial = profile->points[j].x + o;
            ring[j].radial = profile->points[j].r;
            ring[j].index = -1;
        }
        if (deforming)
            PressRingOnGround(ring, *profile, ground, C + o * R[0], R[0], d);
        const float u = float(k) / float(steps);
        for (int j = 0; j < points; j++) {
            if (!used[j])
                continue;
            const TyreProfilePoint& p = profile->points[j];
            RingVertex& v = ring[j];
            float nx = p.nx, nr = p.nr;
            if (deforming && p.kind == 2) {
                const RingVertex &first = ring[p.link[0]], &second = ring[p.link[1]];
                nx = -(second.radial - first.radial);
                nr = second.axial - first.axial;
                const float length = std::sqrt(nx * nx + nr * nr);
                if (length > 0) {
                    nx /= length;
                    nr /= length;
                } else {
                    nx = p.nx;
                    nr = p.nr;
                }
            }
            v.position = C + v.axial * R[0] + v.radial * d;
            v.normal = nx * R[0] + nr * d;
            v.index = AddWorldVertex(v.position.x, v.position.y, v.position.z, u, p.v,
                                     TyreVertexColour(light, v.normal, p.colour));
        }
    }
    for (int k = 0; k < steps; k++) {
        const RingVertex *ring = &TyreRing[k * points], *next = &TyreRing[(k + 1) * points];
        for (int s = 0; s < TyreProfileSections; s++) {
            if (!drawn[s])
                continue;
            const int pa = profile->sections[s].a, pb = profile->sections[s].b;
            AddBatchQuad(ring[pa].index, next[pa].index, next[pb].index, ring[pb].index);
        }
    }
    EndWorldBatch();
    if (logo >= 1)
        DrawTyreLogo(*profile, light, logo, outerOnly, deform && wheel.side < 0, steps, drawn);
    SetViewMatrix(CurrentViewMatrix());
    return 1;
}
