// Lit meshes: the per-vertex light of scenery in 16.16 (a hemisphere of
// ground and sky light plus the sun by Lambert's law), the two colours
// each vertex keeps (in the sun and in shadow) and the mesh's drawing
// through the world batch.
#include <algorithm>
#include <cmath>
#include <vector>

#include "world/local.h"
#include "world/world_draw.h"

namespace {

// Alpha is fixed at 255. Each channel must already be 0..255, since nothing masks it here and a
// larger value would spill into its neighbour.
uint32_t Argb(const int c[3])
{
    return 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

// Level 128 at shift 7 leaves the colour as it is: 128 * 200 >> 7 = 200. Level 255 gives 398
// there, which the outer clamp holds at 255.
int Channel(int64_t level, uint8_t colour, int shift)
{
    return static_cast<int>(std::clamp<int64_t>((std::clamp<int64_t>(level, 0, 255) * colour) >> shift, 0, 255));
}

// Each step added to the shift halves the brightness and each step taken off doubles it. The sum
// must not fall below 0, as Channel shifts by it.
int ShadeShift(int shadeShift) { return 7 + shadeShift + MutableLoadedWorld.light.colourShift; }

// The texture coordinates of an environment-mapped vertex: the view ray
// reflected in the normal, turned by the camera's heading.
void ReflectedTexCoords(const LitVertex& v, const WorldSceneCamera& camera, float& u, float& t)
{
    float d[3] = {FixedToMetres(v.position.x - camera.position.x), FixedToMetres(v.position.y - camera.position.y),
                  FixedToMetres(v.position.z - camera.position.z) * camera.verticalFactor};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A vertex exactly at the camera keeps a zero ray instead of dividing by zero, and ends at the
    // middle of the picture (0.5, 0.5).
    if (length > 0)
        for (float& c : d)
            c /= length;
    const float n[3] = {v.normal.x, v.normal.y, v.normal.z};
    // The reflection is d - 2(d.n)n. Its z is not worked out, because the map is looked up by the
    // horizontal part alone.
    const float k = 2 * (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
    const float rx = d[0] - k * n[0], ry = d[1] - k * n[1];
    u = (ry * camera.headingA + rx * camera.headingB + 1) * 0.5f;
    t = (ry * camera.headingB - rx * camera.headingA + 1) * 0.5f;
}

} // namespace

void LightVertexUnlit(LitVertex& vertex, const uint8_t colour[4])
{
    const int c[3] = {colour[0], colour[1], colour[2]};
    vertex.litColour = vertex.shadowColour = Argb(c);
}

void LightVertexFlat(LitVertex& vertex, const uint8_t colour[4], const int base[3], int shadeShift)
{
    const int s = ShadeShift(shadeShift);
    int c[3];
    for (int i = 0; i < 3; i++)
        c[i] = Channel(base[i], colour[i], s);
    vertex.litColour = vertex.shadowColour = Argb(c);
}

void LightVertexTwo(LitVertex& vertex, const uint8_t colour[4], const int base[3], const int sun[3], int shadeShift)
{
    const int s = ShadeShift(shadeShift);
    int lit[3], shadow[3];
    for (int i = 0; i < 3; i++) {
        // Base and sun are clamped before they are added, so a negative base cannot eat into the
        // sunlight. Base 100 and sun 200 with colour 128 at shift 7 give 255 lit and 100 in
        // shadow.
        const int64_t b = std::clamp(base[i], 0, 255), light = std::clamp(sun[i], 0, 255);
        lit[i] = Channel(b + light, colour[i], s);
        shadow[i] = Channel(b, colour[i], s);
    }
    vertex.litColour = Argb(lit);
    vertex.shadowColour = Argb(shadow);
}

void LightVertex(LitVertex& vertex, const uint8_t colour[4], const FixedVector& normal, int shadeShift)
{
    if (colour[3] & 1) {
        LightVertexUnlit(vertex, colour);
        return;
    }
    const WorldLightValues& light = MutableLoadedWorld.light;
    // Maps the normal's z from -1..1 to 0..1 in 16.16: facing down takes ground light only, facing
    // up the whole skyExtra. With ground 100 and skyExtra 60, a sideways normal gives (100 + 30)
    // >> 1 = 65.
    const int64_t h = (int64_t(normal.z.raw) + 65536) / 2;
    int base[3];
    for (int c = 0; c < 3; c++)
        base[c] = static_cast<int>((light.ground[c] + ((light.skyExtra[c] * h) >> 16)) >> 1);
    const FixedVector& l = light.lightDirection;
    // The products need 64 bits. For unit vectors the result is the cosine of the angle to the
    // light in 16.16, so 32768 gives half of sunLevel.
    const int64_t d =
        (int64_t(normal.x.raw) * l.x.raw + int64_t(normal.y.raw) * l.y.raw + int64_t(normal.z.raw) * l.z.raw) >> 16;
    if (d <= 0) {
        LightVertexFlat(vertex, colour, base, shadeShift);
        return;
    }
    int sun[3];
    for (int c = 0; c < 3; c++)
        sun[c] = static_cast<int>(std::clamp<int64_t>((d * light.sunLevel[c]) >> 16, 0, 255));
    LightVertexTwo(vertex, colour, base, sun, shadeShift);
}

void DrawLitMesh(const LitMesh& mesh)
{
    const WorldDrawHooks& hooks = GetWorldDrawHooks();
    WorldSceneCamera camera;
    bool cameraRead = false;
    const int column = MutableLoadedWorld.light.litColumn;
    // Both counters run on over all parts, because the parts own consecutive stretches of the
    // mesh's vertices and triangles.
    size_t vertex = 0, triangle = 0;
    for (const LitMeshPart& part : mesh.parts) {
        hooks.beginWorldBatch(part.material);
        if ((part.flags & 1) && !cameraRead) {
            GetWorldSceneHooks().camera(camera);
            cameraRead = true;
        }
        // Batch indexes of this part's vertices, in order.
        const int first = static_cast<int>(vertex);
        // Stays -1 for a part without vertices. Its triangles are then not drawn but still
        // counted, so the next part starts at its own.
        int batchFirst = -1;
        for (int i = 0; i < part.vertexCount && vertex < mesh.vertices.size(); i++, vertex++) {
            const LitVertex& v = mesh.vertices[vertex];
            float u = v.u, t = v.v;
            if (part.flags & 1)
                ReflectedTexCoords(v, camera, u, t);
            const int index = hooks.addWorldVertex(FixedToMetres(v.position.x), FixedToMetres(v.position.y),
                                                   FixedToMetres(v.position.z), u, t,
                                                   column ? v.shadowColour : v.litColour);
            if (i == 0)
                batchFirst = index;
        }
        for (int i = 0; i < part.triangleCount && (triangle + 1) * 3 <= mesh.triangles.size(); i++, triangle++) {
            const int32_t* c = &mesh.triangles[triangle * 3];
            // Mesh-wide indexes are moved to the batch's: with first 100 and batchFirst 40, index
            // 103 becomes 43. The last two corners are swapped, which turns the winding round.
            if (batchFirst >= 0)
                hooks.addBatchTriangle(batchFirst + c[0] - first, batchFirst + c[2] - first, batchFirst + c[1] - first);
        }
        hooks.endWorldBatch();
    }
}
