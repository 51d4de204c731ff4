// The pictures the track sites name: the world textures' raw pictures
// (road, kerbs, run-off, walls, tyres, buildings, stands, lamps) and each
// light scheme's sky with its environment picture. Every picture is made
// of tiling value noise in integer arithmetic, so that it repeats without
// seams and its bytes are the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "builder.h"
#include "platform/files.h"
#include "site_content.h"
#include "world/services.h"

namespace {

constexpr int TextureSide = 256;
constexpr int SkySide = 256;
constexpr int EnvironmentSide = 64;

using Rgb = PictureRgb;

// A square colour picture, rows from the top.
struct Canvas {
    int side;
    std::vector<uint8_t> bytes;
    explicit Canvas(int s) : side(s), bytes(size_t(s) * s * 3, 0) {}
    void Set(int x, int y, Rgb c)
    {
        uint8_t* p = &bytes[(size_t(y) * side + x) * 3];
        p[0] = static_cast<uint8_t>(std::clamp(c.r, 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp(c.g, 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(c.b, 0, 255));
    }
};

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// 0..255 at a lattice point; the lattice wraps at its periods.
int Lattice(int i, int j, int periodX, int periodY, uint32_t seed)
{
    return static_cast<int>(Hash(uint32_t(i % periodX), uint32_t(j % periodY), seed) >> 24);
}

// Smooth value noise of periodX by periodY cells across a picture of side
// pixels, 0..255, tiling with the picture; unequal periods stretch it.
int StretchedNoise(int x, int y, int side, int periodX, int periodY, uint32_t seed)
{
    const int cellX = side / periodX, cellY = side / periodY;
    const int i = x / cellX, j = y / cellY;
    // The fraction in 1/256ths, eased (3t^2 - 2t^3).
    auto ease = [](int t) { return t * t * (768 - 2 * t) / 65536; };
    const int fx = ease((x % cellX) * 256 / cellX), fy = ease((y % cellY) * 256 / cellY);
    const int a = Lattice(i, j, periodX, periodY, seed), b = Lattice(i + 1, j, periodX, periodY, seed);
    const int c = Lattice(i, j + 1, periodX, periodY, seed), d = Lattice(i + 1, j + 1, periodX, periodY, seed);
    const int top = a * 256 + (b - a) * fx, bottom = c * 256 + (d - c) * fx;
    return (top * 256 + (bottom - top) * fy) / 65536;
}

int ValueNoise(int x, int y, int side, int period, uint32_t seed)
{
    return StretchedNoise(x, y, side, period, period, seed);
}

// Octaves of value noise from a coarse period up, each half as strong,
// -128..127 about 0.
int Fractal(int x, int y, int side, int firstPeriod, int octaves, uint32_t seed)
{
    int sum = 0, weight = 0, amplitude = 256;
    for (int o = 0, period = firstPeriod; o < octaves && period <= side; o++, period *= 2) {
        sum += (ValueNoise(x, y, side, period, seed + uint32_t(o) * 101u) - 128) * amplitude;
        weight += amplitude;
        amplitude /= 2;
    }
    return weight ? sum / weight * 2 : 0;
}

// One pixel's own grain, -128..127.
int Grain(int x, int y, uint32_t seed) { return static_cast<int>(Hash(uint32_t(x), uint32_t(y), seed) >> 24) - 128; }

Rgb Shade(Rgb c, int by) { return {c.r + by, c.g + by, c.b + by}; }
Rgb Mix(Rgb a, Rgb b, int t256)
{
    return {a.r + (b.r - a.r) * t256 / 256, a.g + (b.g - a.g) * t256 / 256, a.b + (b.b - a.b) * t256 / 256};
}

// ---------------------------------------------------------------------------
// World textures.

// Asphalt: fine aggregate grain with light stones, patches of wear and
// darker rubbered blotches at a large scale.
Rgb Asphalt(int x, int y, Rgb base, uint32_t seed)
{
    const int side = TextureSide;
    const int wear = Fractal(x, y, side, 2, 4, seed) / 6;
    const int grain = Grain(x, y, seed + 7) / 10;
    const int stones = Grain(x, y, seed + 13) > 118 ? 30 : 0;
    const int tar = ValueNoise(x, y, side, 16, seed + 21) > 200 ? -10 : 0;
    return Shade(base, wear + grain + stones + tar);
}

Rgb Kerb(int x, int y)
{
    const int side = TextureSide;
    // Two stripes along the road (the picture's rows), red and white, with
    // grime and blotches of tyre rubber.
    const bool red = y < side / 2;
    const Rgb paint = red ? Rgb{196, 36, 32} : Rgb{226, 224, 218};
    const int dirt = Fractal(x, y, side, 4, 4, 31) / 8 + Grain(x, y, 37) / 14;
    const int rubber = -std::max(0, StretchedNoise(x, y, side, 4, 8, 33) - 140) / 2;
    // A darker joint at both ends of each stripe, so that the stripes meet
    // alike inside the picture and where it repeats.
    const int along = y % (side / 2);
    const int joint = along < 2 || along >= side / 2 - 2 ? -40 : 0;
    return Shade(paint, dirt + rubber + joint);
}

Rgb Grass(int x, int y, uint32_t seed)
{
    const int side = TextureSide;
    const int patches = Fractal(x, y, side, 2, 3, seed);
    const int blades = Grain(x, y, seed + 3) / 5 + (StretchedNoise(x, y, side, 64, 16, seed + 5) - 128) / 8;
    Rgb green{64, 118, 44};
    const Rgb dry{120, 132, 64};
    green = Mix(green, dry, std::clamp(patches + 30, 0, 160));
    return Shade(green, blades + patches / 8);
}

Rgb Gravel(int x, int y)
{
    const int side = TextureSide;
    // Pebbles: value noise at a fine period with each pebble its own tint.
    const int pebble = ValueNoise(x, y, side, 64, 41);
    const int tint = static_cast<int>(Hash(uint32_t(x * 64 / side), uint32_t(y * 64 / side), 43) >> 26) - 32;
    const int shadow = pebble < 70 ? -35 : 0;
    const Rgb base{176, 158, 122};
    return {base.r + tint + shadow + (pebble - 128) / 4, base.g + tint * 9 / 10 + shadow + (pebble - 128) / 4,
            base.b + tint * 7 / 10 + shadow + (pebble - 128) / 5 + Grain(x, y, 47) / 16};
}

Rgb Sand(int x, int y)
{
    const int side = TextureSide;
    // Wind ripples across, broken up by noise, and fine grain.
    const int ripple = (ValueNoise((x + Fractal(x, y, side, 4, 2, 51) / 4 + side) % side, y, side, 32, 53) - 128) / 8;
    return Shade(Rgb{214, 192, 140}, ripple + Grain(x, y, 57) / 10 + Fractal(x, y, side, 2, 3, 59) / 12);
}

Rgb Dirt(int x, int y)
{
    const int side = TextureSide;
    const int clods = Fractal(x, y, side, 4, 5, 61) / 3;
    return Shade(Rgb{124, 92, 62}, clods + Grain(x, y, 63) / 8);
}

// Concrete slabs: a joint at the picture's edges (so slabs repeat with
// the texture), stains and fine grain.
Rgb Concrete(int x, int y, Rgb base, uint32_t seed)
{
    const int side = TextureSide;
    const bool joint = x < 2 || y < 2;
    const int stains = Fractal(x, y, side, 2, 4, seed) / 6;
    // Rain streaks down the face: noise across, stretched along.
    const int streaks = (StretchedNoise(x, y, side, 32, 2, seed + 9) - 128) / 14;
    return Shade(base, stains + streaks + Grain(x, y, seed + 11) / 12 + (joint ? -45 : 0));
}

Rgb Pavement(int x, int y)
{
    const int side = TextureSide;
    // Square slabs of a quarter of the picture, each a little different.
    const int slab = static_cast<int>(Hash(uint32_t(x * 4 / side), uint32_t(y * 4 / side), 71) >> 27) - 16;
    const bool joint = x % (side / 4) < 2 || y % (side / 4) < 2;
    return Shade(Rgb{150, 148, 144}, slab + Fractal(x, y, side, 4, 3, 73) / 10 + Grain(x, y, 75) / 12 + (joint ? -40 : 0));
}

Rgb Chequer(int x, int y)
{
    const int side = TextureSide;
    const bool dark = ((x * 8 / side) + (y * 8 / side)) % 2 != 0;
    return Shade(dark ? Rgb{24, 24, 26} : Rgb{236, 236, 232}, Fractal(x, y, side, 4, 2, 81) / 20);
}

// Tyre walls: the treads of stacked tyres, grooves across, the tyres'
// round sides between them.
Rgb TyreWall(int x, int y)
{
    const int side = TextureSide;
    const int along = y % (side / 4);
    const bool groove = (x / 6) % 3 == 0;
    const int round = along < side / 32 || along > side / 4 - side / 32 ? -12 : 0;
    return Shade(Rgb{34, 34, 36}, (groove ? -12 : 6) + round + Grain(x, y, 91) / 20);
}

Rgb Wood(int x, int y)
{
    const int side = TextureSide;
    // The grain runs along the boards: noise across them only.
    const int rings = (StretchedNoise(x, y, side, 32, 1, 95) - 128) / 5;
    return Shade(Rgb{176, 150, 112}, rings + Grain(x, y, 97) / 14);
}

// A building front: storeys of windows over a rendered wall.
Rgb BuildingFront(int x, int y)
{
    const int side = TextureSide;
    const int storey = side / 4, bay = side / 4;
    const int wx = x % bay, wy = y % storey;
    const bool window = wx > bay / 5 && wx < bay * 4 / 5 && wy > storey / 4 && wy < storey * 3 / 4;
    const int wall = Fractal(x, y, side, 4, 3, 101) / 10 + Grain(x, y, 103) / 16;
    if (window) {
        // Glass reflects the sky towards its top, with a frame's shadow.
        const int sky = 40 - (wy - storey / 4) * 60 / (storey / 2);
        return Shade(Rgb{70, 88, 108}, sky + Grain(x, y, 105) / 20);
    }
    return Shade(Rgb{196, 184, 164}, wall);
}

// Grandstand seats: rows of coloured seats with dark gaps between rows.
Rgb StandSeats(int x, int y)
{
    const int side = TextureSide;
    const int row = side / 8, seat = side / 16;
    const bool gap = y % row > row * 2 / 3;
    const bool edge = x % seat < 2;
    const Rgb colour = (y / row) % 4 == 0 ? Rgb{200, 200, 200} : Rgb{36, 84, 168};
    return Shade(gap ? Rgb{60, 60, 64} : colour, (edge ? -30 : 0) + Grain(x, y, 111) / 14);
}

// Barriers: white and red panels with a steel rail along the top.
Rgb Barrier(int x, int y)
{
    const int side = TextureSide;
    if (y < side / 8)
        return Shade(Rgb{170, 172, 176}, (y % 8 < 2 ? 30 : 0) + Grain(x, y, 121) / 16);
    const bool red = (x / (side / 4)) % 2 == 0;
    return Shade(red ? Rgb{190, 40, 36} : Rgb{226, 226, 222}, Fractal(x, y, side, 4, 3, 123) / 10);
}

// A road marking: white paint along the middle third, worn.
Rgb RoadLine(int x, int y)
{
    const int side = TextureSide;
    const bool paint = x > side / 3 && x < side * 2 / 3 && Fractal(x, y, side, 8, 3, 131) > -100;
    return paint ? Shade(Rgb{230, 230, 224}, Grain(x, y, 133) / 12) : Asphalt(x, y, {88, 88, 92}, 135);
}

// A start light's lamp: a round lens on a black housing.
Rgb Lamp(int x, int y)
{
    const int side = TextureSide, centre = side / 2;
    const int dx = x - centre, dy = y - centre, d2 = dx * dx + dy * dy, r = side * 2 / 5;
    if (d2 > r * r)
        return Shade(Rgb{20, 20, 22}, Grain(x, y, 141) / 24);
    // Bright in the middle, a ring of facets towards the edge.
    const int glow = 255 - 160 * d2 / (r * r);
    return {glow, glow, glow};
}

struct WorldPicture {
    const char* name;
    Rgb (*pixel)(int x, int y);
};

const WorldPicture WorldPictures[] = {
    {"tarmac", [](int x, int y) { return Asphalt(x, y, {86, 86, 90}, 1); }},
    {"tarmac_pit", [](int x, int y) { return Asphalt(x, y, {100, 100, 104}, 2); }},
    {"kerb_rw", Kerb},
    {"grass", [](int x, int y) { return Grass(x, y, 11); }},
    {"gravel", Gravel},
    {"sand", Sand},
    {"dirt", Dirt},
    {"concrete", [](int x, int y) { return Concrete(x, y, {176, 176, 170}, 21); }},
    {"pavement", Pavement},
    {"flag_chequer", Chequer},
    {"tyre_black", TyreWall},
    {"wood", Wood},
    {"building_front", BuildingFront},
    {"stand_seats", StandSeats},
    {"barrier", Barrier},
    {"road_line", RoadLine},
    {"lamp", Lamp},
};

bool WritePicture(const char* name, const Canvas& canvas)
{
    char path[96];
    std::snprintf(path, sizeof path, "data\\pic\\%s.raw", name);
    if (!platform::WriteWholeFile(path, canvas.bytes.data(), canvas.bytes.size()))
        return BuilderFail("Could not write : %s", path);
    if (platform::FileSize(path) != int64_t(canvas.bytes.size()))
        return BuilderFail("Picture does not read back : %s", path);
    return true;
}

// ---------------------------------------------------------------------------
// Skies: a dome picture seen from below, the zenith in the middle and the
// horizon on the circle that touches the edges; the sun's side is to the
// left of the middle (the sky is turned to the sun's heading when drawn).

struct SkyColours {
    Rgb zenith, horizon, glow;
    int sunRadius;  // pixels from the middle to the sun
};

SkyColours SkyOf(const LightSchemeLook& look, int weather)
{
    SkyColours s{look.zenith, look.horizon, look.glow, 0};
    const int half = SkySide / 2;
    s.sunRadius = half * (90 - look.elevationDegrees) / 90;
    if (weather == 2) {
        // Overcast: a grey lid, lighter at the horizon.
        const int grey = (look.zenith.r + look.zenith.g + look.zenith.b) / 3;
        s.zenith = Mix(s.zenith, Rgb{grey + 40, grey + 42, grey + 46}, 150);
        s.horizon = Mix(s.horizon, Rgb{grey + 60, grey + 60, grey + 62}, 120);
        s.glow = Mix(s.glow, s.horizon, 180);
    }
    return s;
}

Canvas MakeSky(const LightSchemeLook& look, int weather)
{
    const SkyColours colours = SkyOf(look, weather);
    const int half = SkySide / 2;
    const int sunX = half - colours.sunRadius, sunY = half;
    Canvas sky(SkySide);
    for (int y = 0; y < SkySide; y++)
        for (int x = 0; x < SkySide; x++) {
            const int dx = x - half, dy = y - half;
            const int r = std::min(half, static_cast<int>(std::sqrt(double(dx * dx + dy * dy))));
            // Towards the horizon the colour turns late and fast.
            const int t = r * r / half * 256 / half;
            Rgb c = Mix(colours.zenith, colours.horizon, std::clamp(t, 0, 256));
            const int sx = x - sunX, sy = y - sunY, sun2 = sx * sx + sy * sy;
            const int glowRadius = half * 3 / 4;
            if (sun2 < glowRadius * glowRadius) {
                const int g = 256 - sun2 * 256 / (glowRadius * glowRadius);
                c = Mix(c, colours.glow, g * g / 256 * (weather == 2 ? 1 : 3) / 4);
            }
            if (weather < 2 && sun2 < 36)
                c = {255, 250, 235};
            if (weather > 0) {
                // Clouds: soft noise, thicker when cloudy and a lid when
                // overcast, lit on their sun side.
                const int cover = Fractal(x, y, SkySide, 4, 5, 151) + (weather == 2 ? 70 : -10);
                if (cover > 0) {
                    const int amount = std::min(256, cover * 4);
                    const Rgb cloud = Mix(Rgb{colours.horizon.r - 10, colours.horizon.g - 8, colours.horizon.b - 4},
                                          colours.glow, sun2 < glowRadius * glowRadius ? 80 : 20);
                    c = Mix(c, cloud, amount * 3 / 4);
                }
            }
            sky.Set(x, y, c);
        }
    return sky;
}

// The environment picture: what a shiny body reflects, the sky above and
// the ground below, softly.
Canvas MakeEnvironment(const LightSchemeLook& look, int weather)
{
    const SkyColours colours = SkyOf(look, weather);
    Canvas picture(EnvironmentSide);
    const int middle = EnvironmentSide / 2;
    const Rgb ground = Mix(Rgb{70, 80, 60}, colours.horizon, 60);
    for (int y = 0; y < EnvironmentSide; y++)
        for (int x = 0; x < EnvironmentSide; x++) {
            Rgb c = y < middle ? Mix(colours.zenith, colours.horizon, y * 256 / middle)
                               : Mix(colours.horizon, ground, std::min(256, (y - middle) * 512 / middle));
            picture.Set(x, y, Shade(c, Fractal(x, y, EnvironmentSide, 4, 2, 161) / 24));
        }
    return picture;
}

} // namespace

int BuildSitePictures()
{
    for (const WorldPicture& picture : WorldPictures) {
        Canvas canvas(TextureSide);
        for (int y = 0; y < TextureSide; y++)
            for (int x = 0; x < TextureSide; x++)
                canvas.Set(x, y, picture.pixel(x, y));
        if (!WritePicture(picture.name, canvas))
            return 0;
    }
    // Each light scheme any site carries: its sky and its environment.
    std::set<std::pair<int, int>> schemes;
    for (const SiteRecord& site : SiteTable)
        for (int i = 0; i < site.carried && i < 4; i++)
            schemes.insert({site.defaultTimeOfDay[i], site.defaultWeather[i]});
    for (const auto& [timeOfDay, weather] : schemes) {
        const LightSchemeLook& look = LightSchemeLookOf(timeOfDay);
        char name[WorldTextureNameSize], environment[WorldTextureNameSize + 4];
        SkyNameOf(timeOfDay, weather, name);
        std::snprintf(environment, sizeof environment, "%s_E", name);
        if (!WritePicture(name, MakeSky(look, weather)) || !WritePicture(environment, MakeEnvironment(look, weather)))
            return 0;
    }
    return 1;
}
