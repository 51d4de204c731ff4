// The mesh builder: turns rows of points (across a curved surface, or
// around a revolved shape's axis) into a lit triangle mesh. Each band
// between two points of a row takes a world texture; its triangles share
// vertices where texture and colour agree, and the result is grouped into
// parts by material.
#pragma once

#include <cstdint>
#include <vector>

#include "world/model_nodes.h"
#include "world/scenery_kinds.h"

// The builder's fixed tables: a row that would pass either limit is left
// out, so that every part of the result fits 16-bit indexes.
constexpr int MaxBuilderPoints = 4096;
constexpr int MaxBuilderTriangles = 4096;
// Every corner of every triangle may open a vertex of its own.
constexpr int MaxBuilderVertices = 3 * MaxBuilderTriangles;
// A colour whose flags have this bit gives its vertices an upward normal.
constexpr uint8_t ColourFlagUpward = 0x04;
// A stored light value whose flags have this bit adds the sun's term.
constexpr uint8_t StoredLightSun = 0x01;

// What a build starts from. Row points are 16.16 world positions, one per
// curve (or profile point); row normals are two per band, at its first and
// at its second point.
struct MeshBuildSetup {
    const std::vector<WorldTexture>* textures = nullptr;
    int packed = 0;                     // colour map entries hold four palette bytes
    const std::vector<uint32_t>* lighting = nullptr;  // stored light values, or none
    int bandCount = 0;
    const SurfaceBand* bands = nullptr;
    int rowPoints = 0;                  // points of each row the caller gives
    int rowsExpected = 0;               // the rows after the first
    int colourMapMode = 1;
    float schemeValue = 0;              // the scheme's lighting value
    float rowFactor = 1, textureFactor = 1;
    int materialOverride = 0;           // fetch each band's material again by name
};

struct BuilderPart {
    uint8_t environment = 0;  // a sky or environment texture
    uint8_t second = 0;       // the texture's flags bit 3
    Material* material = nullptr;
};

// Starts a build with its first row (normals two per band).
void StartMeshBuild(const MeshBuildSetup& setup, const FixedVector* firstRow, const FixedVector* firstNormals);
// Adds the next row and the triangles between it and the row before; with
// no points the ring is closed onto the first row. A row that would pass
// the builder's limits is left out (logged once per build).
void EmitRow(const FixedVector* points, const FixedVector* normals);
// Builds the lit mesh from the rows so far; the splits are the lighting
// block's {16-bit triangle, 16-bit corner 1..3} entries. 1 when the mesh
// holds a triangle.
int FinishMeshBuild(LitMesh& out, const std::vector<uint32_t>* splits, int extraVertices);
// The counts of the build so far, for tests: points, triangles, vertices,
// rows left out and the log lines that reported them.
struct MeshBuildCounts {
    int points = 0, triangles = 0, vertices = 0, rowsDropped = 0, dropReports = 0;
};
MeshBuildCounts GetMeshBuildCounts();
