// Tyres drawn: the tyre's cross-section (profile) built from its size, and
// the tyre swept round its axle from it in eye space, pressed flat where it
// meets the ground, with the sidewall bands that show it turning.
#pragma once

#include <cstdint>

#include "core/services.h"

struct Axle;
struct Wheel;
struct NamedMesh;
class CarObject;

// The profile's fixed layout: sixteen control points, eleven edges (nine
// bands of the tyre and the two edges of the rim lip), nine bands.
constexpr int TyreControlPoints = 16;
constexpr int TyreControlEdges = 11;
constexpr int TyreProfileSections = 9;
constexpr int MaxTyreProfilePoints = 64;
// The ring vertices one tyre draw holds: (steps + 1) x points.
constexpr int MaxTyreRingVertices = 1600;
// The most angular steps of a tyre.
constexpr int MaxTyreSteps = 24;

struct TyreProfilePoint {
    float x = 0, r = 0;    // m: along the axle, from the axle
    float nx = 0, nr = 0;  // unit normal: axial and radial parts
    float v = 0;           // texture row
    uint32_t colour = 0;   // 0xAARRGGBB
    uint8_t kind = 0;      // 0 rim face, 1 rim lip (fixed), 2 sidewall or shoulder, 3 tread
    uint8_t link[2] = {};  // the neighbours a sidewall or shoulder takes its normal from
};
struct TyreProfileEdge {
    uint8_t a = 0, b = 0;
    float nx = 0, nr = 0;              // unit normal
    float slope = 0, intercept = 0;    // radius per metre along the axle; where the line meets the axle
};
// A band of the tyre between two points, with its line for the facing test.
struct TyreProfileSection {
    uint8_t a = 0, b = 0;
    float offset = 0, slope = 0;
};
struct TyreDrawProfile {
    int shapeFlag = 0;         // 1: the round bike profile
    float outerRadius = 0;     // m
    float crownRadius = 0;     // m, the tread's cross-section radius
    int32_t boundingRadius = 0;// 16.16
    int pointCount = 0, edgeCount = 0;
    TyreProfilePoint points[MaxTyreProfilePoints];
    TyreProfileEdge edges[MaxTyreProfilePoints];
    TyreProfileSection sections[TyreProfileSections];
};

// The texture row of the tyre type: its own row for types 4 to 7, else the
// first row, or the second for grand prix cars.
float TyreTextureRow(int tyreType, int gpFlag);
// The axle's drawn profile from its tyre size; lateralOffset moves the
// wheel out along its axle. shapeFlag asks for the round bike tread.
// Returns the bounding radius (16.16).
int32_t BuildTyreDrawProfile(TyreDrawProfile& profile, const Axle& axle, float lateralOffset, int shapeFlag,
                             int gpFlag);

// What drawing keeps of an axle for its wheels (held in the car's drawing
// record, freed with the car's graphics): the tyre's profile and the rim's
// mesh.
struct AxleWheelDrawing {
    TyreDrawProfile profile;
    NamedMesh* rimMesh = nullptr;
};
// The axle's wheel drawing, built on first use.
AxleWheelDrawing& AxleWheelDrawingOf(CarObject& car, const Axle& axle);
void FreeAxleWheelDrawings(CarObject& car);
// The rim: a dished face of spokes inside the tyre's lip, its hub and the
// barrel behind it, in wheel space (the axle along x, the face towards +x).
NamedMesh* BuildRimMesh(const Axle& axle);
// A world direction in the current camera's axes (eye space).
Vec3 WorldToEyeAxes(const Vec3& v);
// Draws the tyre of the wheel from its axle's profile in eye space: R the
// wheel's axes (R[0] along the axle, outwards), C its centre from the eye
// (m), o an offset along the axle; deform presses it flat on the ground,
// logo (1..16, 0 none) puts the maker's marks on its sidewalls (outerOnly:
// the outer one only), steps its angular steps (3..24). 1 when drawn.
int DrawTyre(const Wheel& wheel, const CarObject& car, const Vec3 R[3], const Vec3& C, float o, const Axle& axle,
             int deform, int logo, int outerOnly, int steps);
