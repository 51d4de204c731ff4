// The drawn cross-section of a tyre: sixteen control points from the tyre's
// size outline its rim lips, sidewalls, shoulders and tread, with normals,
// texture rows and colours, joined by edges; the first nine edges are the
// bands the tyre drawing sweeps round the axle and tests for facing the eye.
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// The rim's bead and lip stand this far (m) below and above the rim radius.
constexpr float BeadDrop = 0.005f, LipRise = 0.015f;
// A car tyre's tread drops this share of the tyre's width to its shoulders.
constexpr float TreadDrop = 0.02f;
// The sidewall's lower share of the height between lip and shoulder.
constexpr float SidewallShare = 0.3f;
// An edge flatter than this (m) in either direction counts as flat.
constexpr float FlatEdge = 0.0001f;
// The sidewall colour of every control point, and the rim lips' colour.
constexpr uint32_t TyreColour = 0xFF303030u, RimColour = 0xFFB0B0B0u;

struct ControlPoint {
    float x, r, v;
    uint8_t kind;
};

void Normalise2(float& x, float& r)
{
    const float length = std::sqrt(x * x + r * r);
    if (length > 0) {
        x /= length;
        r /= length;
    }
}

} // namespace

float TyreTextureRow(int tyreType, int gpFlag)
{
    if (tyreType > 3)
        return float(tyreType) * 0.125f;
    return gpFlag ? 0.125f : 0.0f;
}

int32_t BuildTyreDrawProfile(TyreDrawProfile& profile, const Axle& axle, float lateralOffset, int shapeFlag, int gpFlag)
{
    profile = {};
    profile.shapeFlag = shapeFlag ? 1 : 0;
    const float width = axle.tyreWidth;
    const float R = axle.sidewallRatio * width + axle.rimRadius;
    const float l = axle.rimWidth / 2, m = axle.rimRadius - BeadDrop, t = axle.rimRadius + LipRise, u = width / 2;
    float A, B, E, V, o, w;
    if (shapeFlag) {
        // The round tread of a bike tyre.
        const float s = u * 1.4142f;
        A = R - 0.0123f * s;
        w = 0.1564f * s;
        o = 0.4539f * s;
        B = R - 0.2929f * s;
        V = t + (B - t) / 2;
        E = R - 0.109f * s;
        profile.crownRadius = s;
    } else {
        A = R;
        const float c = TreadDrop * width;
        E = R - c;
        const float F = SidewallShare * (E - t);
        V = t + F;
        B = E - F;
        o = u - F;
        w = (u - F) / 3;
        const float drop = c + F;
        profile.crownRadius = drop > 0 ? (drop * drop + u * u) / (2 * drop) : width;
    }
    profile.outerRadius = R;
    const float f = TyreTextureRow(axle.tyreType, gpFlag);
    const ControlPoint control[TyreControlPoints] = {
        {-l, t, 0.125f, 1},         {-u, V, 0.125f, 2},         {-o, E, f + 0.0125f, 3}, {-w, A, f + 0.045f, 3},
        {w, A, f + 0.08f, 3},       {o, E, f + 0.1125f, 3},     {u, V, 0.125f, 2},       {l, t, 0.125f, 1},
        {-u, B, 0.125f, 2},         {u, B, 0.125f, 2},          {-l, t, 0.125f, 0},      {l, t, 0.125f, 0},
        {-l, m, 0.125f, 0},         {l, m, 0.125f, 0},          {-u, B, f, 2},           {u, B, f + 0.125f, 2},
    };
    for (int i = 0; i < TyreControlPoints; i++) {
        TyreProfilePoint& p = profile.points[i];
        p.x = control[i].x;
        p.r = control[i].r;
        p.v = control[i].v;
        p.kind = control[i].kind;
        p.colour = i >= 10 && i <= 13 ? RimColour : TyreColour;
    }
    // The neighbours whose positions give a deformable point its normal.
    const bool bike = shapeFlag != 0;
    const uint8_t links[][3] = {
        {1, 0, 8},
        {6, 9, 7},
        {8, 1, uint8_t(bike ? 8 : 2)},
        {9, uint8_t(bike ? 9 : 5), 6},
        {14, uint8_t(bike ? 14 : 1), 2},
        {15, 5, uint8_t(bike ? 15 : 6)},
    };
    for (const auto& link : links) {
        profile.points[link[0]].link[0] = link[1];
        profile.points[link[0]].link[1] = link[2];
    }
    profile.pointCount = TyreControlPoints;
    static const uint8_t Edges[TyreControlEdges][2] = {{0, 1}, {1, 8}, {14, 2}, {2, 3}, {3, 4}, {4, 5},
                                                         {5, 15}, {9, 6}, {6, 7}, {12, 10}, {11, 13}};
    profile.edgeCount = TyreControlEdges;
    for (int e = 0; e < TyreControlEdges; e++) {
        TyreProfileEdge& edge = profile.edges[e];
        edge.a = Edges[e][0];
        edge.b = Edges[e][1];
        TyreProfilePoint &p = profile.points[edge.a], &q = profile.points[edge.b];
        const float dr = q.r - p.r;
        float dx = q.x - p.x;
        edge.nx = -dr;
        edge.nr = dx;
        Normalise2(edge.nx, edge.nr);
        p.nx += edge.nx;
        p.nr += edge.nr;
        q.nx += edge.nx;
        q.nr += edge.nr;
        if (std::fabs(dr) > FlatEdge) {
            if (std::fabs(dx) < FlatEdge)
                dx = dx < 0 ? -FlatEdge : FlatEdge;
            const float slope = dr / dx;
            edge.intercept = p.x - p.r / slope;
            edge.slope = dr / std::fabs(dx);
        }
    }
    for (int i = 0; i < profile.pointCount; i++)
        Normalise2(profile.points[i].nx, profile.points[i].nr);
    if (!shapeFlag) {
        // A shoulder and its copy that starts the tread share one normal.
        for (const auto& pair : {std::pair<int, int>{8, 14}, std::pair<int, int>{9, 15}}) {
            TyreProfilePoint &a = profile.points[pair.first], &b = profile.points[pair.second];
            float nx = a.nx + b.nx, nr = a.nr + b.nr;
            Normalise2(nx, nr);
            a.nx = b.nx = nx;
            a.nr = b.nr = nr;
        }
    }
    for (int s = 0; s < TyreProfileSections; s++) {
        profile.sections[s].a = profile.edges[s].a;
        profile.sections[s].b = profile.edges[s].b;
        profile.sections[s].offset = profile.edges[s].intercept;
        profile.sections[s].slope = profile.edges[s].slope;
    }
    const double side = double(width) / 2 + lateralOffset;
    profile.boundingRadius = int32_t(std::lround(std::sqrt(double(R) * R + side * side) * 65536.0));
    return profile.boundingRadius;
}
