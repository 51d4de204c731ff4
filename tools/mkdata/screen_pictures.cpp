// What the track and car choice screens show: every configuration's small
// map "data\smx\<code><n>.pth" taken from the loaded world's path, the
// site pictures "x_<code>.jpg" seen from above (the site's drivable
// surfaces in their ground's colours, lit by their slope), the car
// pictures "x_<code>.jpg" (the car's body model in its first colours, seen
// from the front three-quarters) and the track screen's background. Every
// picture is drawn by a small software rasteriser in integer-safe steps,
// so the bytes are the same on every run.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder.h"
#include "car_catalogue.h"
#include "platform/files.h"
#include "platform/gfx_texture_file.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

// Turns loaded worlds and car models into small-map files and JPEG pictures. BuildScreenPictures
// is the entry: it loads each configuration, writes its small map, draws a site picture from the
// first one, then draws the cars and the track background. Surfaces become quads and body models
// become triangles; both are measured first, because the scale depends on their full extent, then
// placed as ScreenPoints, shaded by Lit and drawn by FillTriangle. The Canvas depth settles which
// face shows, so drawing order matters only at equal depth. WriteJpeg packs each finished canvas.
// The first failure ends the run with 0.
constexpr int SiteWidth = 512, SiteHeight = 256;
constexpr int CarSide = 256;
constexpr int JpegQuality = 85;

struct Rgb {
    // Plain ints rather than bytes, so that lighting may push a channel past 255 without wrapping;
    // WriteJpeg clamps when it packs the bytes.
    int r = 0, g = 0, b = 0;
};

// A colour picture with a depth per pixel (larger is nearer).
struct Canvas {
    int width, height;
    std::vector<Rgb> colour;
    std::vector<float> depth;
    // Every depth starts at -1e30, below any real height or distance, so the first face drawn on a
    // pixel always covers the background. The backgrounds are painted straight into colour and
    // leave depth alone for the same reason.
    Canvas(int w, int h, Rgb fill) : width(w), height(h), colour(size_t(w) * h, fill), depth(size_t(w) * h, -1e30f) {}
};

// A corner in pixels, y running down the picture, with a depth in the Canvas sense: the larger
// value wins the pixel.
struct ScreenPoint {
    float x, y, depth;
};

// Twice the signed area of the triangle a, b, (x, y): zero on the line through a and b, with a
// sign that tells the side. FillTriangle uses it both for the whole area and for each corner's
// weight.
float Edge(const ScreenPoint& a, const ScreenPoint& b, float x, float y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// A filled triangle, nearer pixels over farther ones; pixel centres at
// half steps.
void FillTriangle(Canvas& canvas, ScreenPoint a, ScreenPoint b, ScreenPoint c, Rgb colour)
{
    // For a (0,0), b (4,0), c (0,4) this is 16. A triangle seen edge-on comes out near zero and is
    // dropped, which also keeps the division by area below from blowing up.
    float area = Edge(a, b, c.x, c.y);
    if (std::fabs(area) < 1e-6f)
        return;
    // Corners may come in either turning order. Swapping two of them makes the area positive, so
    // that inside always means three weights of zero or more; without it, half of the faces would
    // vanish.
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    // The box is cut to the canvas, so a triangle partly outside is drawn in part and one wholly
    // outside gives empty loops. No index below can leave the arrays.
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(canvas.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(canvas.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Each weight belongs to the corner opposite its edge, and the three add up to area.
            // In the 16 example the pixel centre (0.5, 0.5) gives 12, 2 and 2, so its depth is
            // 12/16 of a's plus 2/16 each of b's and c's.
            const float wa = Edge(b, c, px, py), wb = Edge(c, a, px, py), wc = Edge(a, b, px, py);
            // A centre exactly on an edge counts as inside, so two triangles sharing an edge leave
            // no gap along it.
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            const float depth = (wa * a.depth + wb * b.depth + wc * c.depth) / area;
            const size_t at = size_t(y) * canvas.width + x;
            // At equal depth the face drawn first stays. This settles pixels on a shared edge,
            // which both triangles claim, the same way on every run.
            if (depth <= canvas.depth[at])
                continue;
            canvas.depth[at] = depth;
            canvas.colour[at] = colour;
        }
}

Rgb Lit(Rgb base, float light)
{
    // The upper limit lets a lit face be brighter than its base colour, so a result can exceed
    // 255: 230 at 1.15 gives 264.
    light = std::clamp(light, 0.0f, 1.4f);
    return {int(base.r * light), int(base.g * light), int(base.b * light)};
}

// Writes the picture as "data\pic\<name>" and reads it back.
bool WriteJpeg(const Canvas& canvas, const char* name)
{
    platform::GfxImage image;
    image.width = uint32_t(canvas.width);
    image.height = uint32_t(canvas.height);
    image.rgba.resize(size_t(canvas.width) * canvas.height * 4);
    for (size_t i = 0; i < canvas.colour.size(); ++i) {
        const Rgb& c = canvas.colour[i];
        // The clamp has to come before the cast: 264 would otherwise wrap to 8 and turn a bright
        // spot nearly black.
        image.rgba[i * 4 + 0] = uint8_t(std::clamp(c.r, 0, 255));
        image.rgba[i * 4 + 1] = uint8_t(std::clamp(c.g, 0, 255));
        image.rgba[i * 4 + 2] = uint8_t(std::clamp(c.b, 0, 255));
        image.rgba[i * 4 + 3] = 255;
    }
    char path[64];
    std::snprintf(path, sizeof path, "data\\pic\\%s", name);
    std::vector<uint8_t> jpeg;
    if (!platform::GfxSucceeded(platform::GfxEncodeJpeg(image, JpegQuality, jpeg)) ||
        !platform::WriteWholeFile(path, jpeg.data(), jpeg.size()))
        return BuilderFail("Could not write : %s", path);
    platform::GfxImage decoded;
    std::string error;
    // The check decodes the buffer just encoded, not the file on disk, and compares only the size,
    // since JPEG does not keep pixel values exactly.
    if (!platform::GfxSucceeded(platform::GfxDecodeJpeg(jpeg.data(), jpeg.size(), decoded, error)) ||
        decoded.width != image.width || decoded.height != image.height)
        return BuilderFail("Picture does not read back : %s", path);
    return true;
}

// ---------------------------------------------------------------------------
// Small maps.

MiniMapPath MiniMapOfPath(const Path& path)
{
    MiniMapPath map;
    for (const PathNode& node : path.nodes) {
        MiniMapNode out;
        // Positions stay in raw fixed-point units, not metres.
        out.x = node.centre.x.raw, out.y = node.centre.y.raw, out.z = node.centre.z.raw;
        out.values[MiniMapDirectionX] = node.direction.x;
        out.values[MiniMapDirectionY] = node.direction.y;
        out.values[2] = node.direction.z;
        out.values[3] = node.leftLimit;
        out.values[4] = node.rightLimit;
        out.values[MiniMapLeftEdge] = node.leftEdge;
        out.values[MiniMapRightEdge] = node.rightEdge;
        map.nodes.push_back(out);
    }
    map.nodeCount = int(map.nodes.size());
    // The first timing node becomes the map's start. A negative number or one past the last node
    // falls back to node 0, so startNode is a valid index whenever the map has nodes.
    const int finish = path.timingNodes[0];
    map.startNode = finish >= 0 && finish < map.nodeCount ? finish : 0;
    return map;
}

// The configuration's small map from its path, read back through the
// track screen's reader and measured against the path's own length.
bool WriteMiniMap(const World& world, int site, int configuration)
{
    char name[64];
    FormatMiniMapPathName(name, sizeof name, SiteTable[site].code, configuration);
    // Fewer than two nodes give no line to draw, so this is a failure and no file is written.
    if (!world.currentPath || world.currentPath->nodeCount < 2)
        return BuilderFail("%s : no path for the small map", name);
    const MiniMapPath map = MiniMapOfPath(*world.currentPath);
    MiniMapPath back;
    // The order matters: the file is written first, then read into a separate map. Only the node
    // counts are compared, not the nodes' values.
    if (!WriteMiniMapPath(map, name) || !ReadMiniMapPath(back, name) || back.nodeCount != map.nodeCount)
        return BuilderFail("Small map does not read back : %s", name);
    return true;
}

// ---------------------------------------------------------------------------
// Site pictures.

// The ground colour of a surface by the name of its texture.
Rgb GroundColour(const WorldTexture& texture)
{
    // The texture's own name is preferred; the other name serves only when that one is empty.
    const char* name = texture.textureName[0] ? texture.textureName : texture.name;
    static const struct {
        const char* part;
        Rgb colour;
    } Colours[] = {
        {"kerb", {196, 60, 52}},     {"grass", {70, 122, 48}},   {"gravel", {176, 158, 122}},
        {"sand", {214, 192, 140}},   {"dirt", {124, 92, 62}},    {"concrete", {176, 176, 170}},
        {"pavement", {150, 148, 144}}, {"line", {230, 230, 224}}, {"chequer", {200, 200, 200}},
        {"pit", {104, 104, 108}},    {"tarmac", {88, 88, 92}},
    };
    // The first entry found anywhere in the name wins, so the table's order is part of the rule: a
    // name holding both "pit" and "tarmac" gets the pit colour. The match is case-sensitive, and a
    // name with no entry gets the grey below.
    for (const auto& entry : Colours)
        if (std::strstr(name, entry.part) != nullptr)
            return entry.colour;
    return {96, 96, 100};
}

// Every drivable surface of the loaded configuration seen from above,
// fitted into the picture with a margin, lit from the north-west by its
// slope.
bool WriteSitePicture(const World& world, int site)
{
    std::vector<std::array<FixedVector, 4>> quads;
    std::vector<Rgb> colours;
    std::vector<FixedVector> a, b;
    for (const WorldObject* object : world.objects) {
        if (object->GetType() != ObjectTypeSurface || !object->IsSurface())
            continue;
        const auto& s = static_cast<const CurvedSurfaceObject&>(*object);
        if (s.curves.empty() || s.levelCount == 0)
            continue;
        // The finest count of rows comes from the first level; at least one row is taken, so a
        // detail of 0 still gives a strip and never divides by zero.
        const int rows = std::max<int>(s.levels[0].detail, 1);
        for (int i = 0; i < rows; i++) {
            // 65536 stands for the surface's whole length: with 4 rows, row 1 starts at 16384. The
            // product is taken in 64 bits so that it cannot overflow. A strip's end uses the same
            // formula as the next strip's start, so neighbours meet exactly.
            EvaluateSurfaceRow(s, int32_t(int64_t(i) * 65536 / rows), a);
            EvaluateSurfaceRow(s, int32_t(int64_t(i + 1) * 65536 / rows), b);
            for (const SurfaceBand& band : s.bands) {
                // A band joins two points of a row by index; one that points beyond either row is
                // left out.
                if (band.first >= a.size() || band.second >= a.size() || band.first >= b.size() || band.second >= b.size())
                    continue;
                // The corners go round the outline, not row by row, so that triangles 0-1-2 and
                // 0-2-3 below cover the quad. colours gets one entry for each quad and must stay
                // in step with it.
                quads.push_back({a[band.first], a[band.second], b[band.second], b[band.first]});
                const bool known = band.texture >= 0 && size_t(band.texture) < world.textures.size();
                colours.push_back(known ? GroundColour(world.textures[size_t(band.texture)]) : Rgb{96, 96, 100});
            }
        }
    }
    if (quads.empty())
        return BuilderFail("%s : no surfaces for the picture", SiteTable[site].name);
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const auto& quad : quads)
        for (const FixedVector& p : quad) {
            minX = std::min(minX, FixedToMetres(p.x)), maxX = std::max(maxX, FixedToMetres(p.x));
            minY = std::min(minY, FixedToMetres(p.y)), maxY = std::max(maxY, FixedToMetres(p.y));
        }
    // One scale for both axes keeps the site's proportions, and 0.9 leaves the margin. A site of
    // 1024 by 1024 m gives min(0.5, 0.25) * 0.9 = 0.225 pixels a metre. The floor of 1 m prevents
    // a division by zero.
    const float scale = 0.9f * std::min(SiteWidth / std::max(maxX - minX, 1.0f), SiteHeight / std::max(maxY - minY, 1.0f));
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    Canvas canvas(SiteWidth, SiteHeight, {58, 96, 44});
    // Grass with a coarse, fixed mottle, so the ground is not flat.
    for (int y = 0; y < SiteHeight; ++y)
        for (int x = 0; x < SiteWidth; ++x) {
            // The top four bits of the product give 0 to 15, so the mottle runs from -8 to 7 and
            // green stays between 88 and 103.
            const int mottle = int((uint32_t(x / 8) * 2654435761u ^ uint32_t(y / 8) * 40503u) >> 28) - 8;
            canvas.colour[size_t(y) * SiteWidth + x] = {58 + mottle, 96 + mottle, 44 + mottle / 2};
        }
    auto place = [&](const FixedVector& p) {
        // Picture rows run downwards, hence the minus for y. Height serves as depth, so a bridge
        // covers the road beneath it.
        return ScreenPoint{SiteWidth / 2 + (FixedToMetres(p.x) - cx) * scale,
                           SiteHeight / 2 - (FixedToMetres(p.y) - cy) * scale, FixedToMetres(p.z)};
    };
    for (size_t q = 0; q < quads.size(); ++q) {
        const auto& quad = quads[q];
        const Vec3 u{FixedToMetres(quad[1].x - quad[0].x), FixedToMetres(quad[1].y - quad[0].y),
                     FixedToMetres(quad[1].z - quad[0].z)};
        const Vec3 v{FixedToMetres(quad[3].x - quad[0].x), FixedToMetres(quad[3].y - quad[0].y),
                     FixedToMetres(quad[3].z - quad[0].z)};
        Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A level face gets 0.8 + 0.35 = 1.15, which turns tarmac's 88 into 101. A quad without
        // area has no normal and takes a plain 1 instead of a division by zero.
        const float light = length > 0 ? 0.8f + 0.35f * std::fabs(n.z / length) - 0.25f * (n.x - n.y) / length / 1.4f : 1;
        const Rgb colour = Lit(colours[q], light);
        FillTriangle(canvas, place(quad[0]), place(quad[1]), place(quad[2]), colour);
        FillTriangle(canvas, place(quad[0]), place(quad[2]), place(quad[3]), colour);
    }
    char name[32];
    std::snprintf(name, sizeof name, "x_%s.jpg", SiteTable[site].code);
    return WriteJpeg(canvas, name);
}

// ---------------------------------------------------------------------------
// Car pictures.

struct ModelTriangles {
    std::vector<std::array<Vec3, 3>> triangles;
};

// Gathers a model and its sub-models into one list, adding each model's offset to that of its
// parents on the way down, so all corners end up in the top model's space.
void CollectTriangles(const ObjectModel& model, Vec3 offset, ModelTriangles& out)
{
    const Vec3 own{offset.x + FixedToMetres(model.offset.x), offset.y + FixedToMetres(model.offset.y),
                   offset.z + FixedToMetres(model.offset.z)};
    for (const ModelTriangle& t : model.triangles) {
        // Only level 0 is drawn; the other levels would lie over it as second copies of the shape.
        if (t.level != 0)
            continue;
        std::array<Vec3, 3> corners;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            // Only the low 14 bits are used as the point's index. A triangle with any index beyond
            // the points is dropped whole.
            const size_t index = t.points[k] & 0x3FFF;
            if (index >= model.points.size()) {
                inside = false;
                break;
            }
            const FixedVector& p = model.points[index].position;
            corners[size_t(k)] = {own.x + FixedToMetres(p.x), own.y + FixedToMetres(p.y), own.z + FixedToMetres(p.z)};
        }
        if (inside)
            out.triangles.push_back(corners);
    }
    for (const ObjectModel& sub : model.subModels)
        CollectTriangles(sub, own, out);
}

// The body model seen from the front right, a little above; each face lit
// by its slope to a light from above and the front.
bool WriteCarPicture(int car)
{
    const CarSpec& spec = GetCarSpec(car);
    char path[64];
    std::snprintf(path, sizeof path, "data\\veh\\%s.vob", spec.family);
    ObjectModel model;
    if (!LoadObjectModel(model, nullptr, path, 1, nullptr))
        return BuilderFail("Body model does not load for the picture : %s", path);
    ModelTriangles mesh;
    CollectTriangles(model, {0, 0, 0}, mesh);
    // The mesh holds its own copies of the corners, so the model can be released before drawing.
    FreeObjectModel(model);
    if (mesh.triangles.empty())
        return BuilderFail("Body model has no faces : %s", path);
    ColourConfig colours[CarColourConfigCount];
    MakeCarColours(car, colours);
    const Rgb body{colours[0].colours[0].red, colours[0].colours[0].green, colours[0].colours[0].blue};
    // The view: turned 35 degrees about the vertical, looking 20 degrees down.
    const float yaw = 0.61f, pitch = 0.35f;
    // Both the measuring pass and the drawing pass go through this one function, so the extents
    // match what is drawn.
    auto view = [&](const Vec3& p) {
        const float x = p.x * std::cos(yaw) - p.y * std::sin(yaw);
        const float forward = p.x * std::sin(yaw) + p.y * std::cos(yaw);
        const float up = p.z * std::cos(pitch) + forward * std::sin(pitch);
        const float depth = -forward * std::cos(pitch) + p.z * std::sin(pitch);
        return Vec3{x, up, depth};
    };
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const auto& t : mesh.triangles)
        for (const Vec3& p : t) {
            const Vec3 v = view(p);
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
    // The car fills the band of the picture the screen shows (its middle
    // 40 per cent of the height).
    const float scale = std::min(0.9f * CarSide / std::max(maxX - minX, 0.1f), 0.36f * CarSide / std::max(maxY - minY, 0.1f));
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    Canvas canvas(CarSide, CarSide, {34, 36, 40});
    for (int y = 0; y < CarSide; ++y)
        for (int x = 0; x < CarSide; ++x)
            canvas.colour[size_t(y) * CarSide + x] = {30 + y / 16, 32 + y / 16, 38 + y / 12};
    const Vec3 light{0.3f, 0.5f, 0.81f};
    for (const auto& t : mesh.triangles) {
        const Vec3 u{t[1].x - t[0].x, t[1].y - t[0].y, t[1].z - t[0].z};
        const Vec3 v{t[2].x - t[0].x, t[2].y - t[0].y, t[2].z - t[0].z};
        Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length <= 0)
            continue;
        // The absolute value lights a face alike whichever way its corners turn. The light is
        // about one unit long, so facing runs from 0 to about 1 and the brightness from 0.35 to
        // about 1.1.
        const float facing = std::fabs((n.x * light.x + n.y * light.y + n.z * light.z) / length);
        const Rgb colour = Lit(body, 0.35f + 0.75f * facing);
        ScreenPoint s[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = view(t[size_t(k)]);
            s[k] = {CarSide / 2 + (p.x - cx) * scale, CarSide / 2 - (p.y - cy) * scale, -p.z};
        }
        FillTriangle(canvas, s[0], s[1], s[2], colour);
    }
    char name[32];
    std::snprintf(name, sizeof name, "x_%s.jpg", CarNameTable[car].code);
    return WriteJpeg(canvas, name);
}

// The track screen's background: a dark blue-grey panel, darker towards
// the site list on the right.
bool WriteTrackBackground()
{
    constexpr int Width = 1024, Height = 768;
    Canvas canvas(Width, Height, {});
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int grain = (x * 7 + y * 3) % 5;
            // The fall reaches 23 + 9 = 32 at the bottom right corner, which leaves red at 12 or
            // more, so no channel goes below zero.
            const int fall = x * 24 / Width + y * 10 / Height;
            canvas.colour[size_t(y) * Width + x] = {44 + grain - fall, 50 + grain - fall, 62 + grain - fall};
        }
    return WriteJpeg(canvas, "bkg_track.jpg");
}

// The steady clock does not jump when the system's time is changed, so the difference is never
// negative.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Gives 1 when everything is written and 0 at the first failure; files written before that stay.
// The sites' data and the body models in "data\veh" are read from disk, so they must be built
// before this runs.
int BuildScreenPictures()
{
    const auto start = std::chrono::steady_clock::now();
    if (!platform::MakeFolder("data\\smx"))
        return BuilderFail("Could not create a data folder : data\\smx");
    for (int site = 0; site < SiteCount; ++site) {
        for (int configuration = 1; configuration <= SiteTable[site].configCount; ++configuration) {
            // Each configuration gets a new World, freed at the end of its pass, so nothing of one
            // layout is carried in it to the next.
            auto world = std::make_unique<World>();
            if (!LoadSiteConfiguration(*world, site, configuration, 0) || !WriteMiniMap(*world, site, configuration))
                return 0;
            // A site has one picture however many configurations it has, so it is drawn from the
            // first alone.
            if (configuration == 1 && !WriteSitePicture(*world, site))
                return 0;
        }
    }
    // Runs once the last World is gone, before the cars are drawn.
    ResetWorldTables();
    const double sites = SecondsSince(start);
    for (int car = 0; car < CarCount; ++car)
        if (!WriteCarPicture(car))
            return 0;
    if (!WriteTrackBackground())
        return 0;
    // The times go to the terminal, not the log: the log is part of the
    // folder, which two runs write byte for byte alike.
    std::printf("Screen pictures : sites and small maps %.1f s, cars and background %.1f s\n", sites,
                SecondsSince(start) - sites);
    return 1;
}
