// What a generated site holds besides its roads: its world textures and
// shared models, light schemes, and the objects placed per configuration
// (start grids, start lights, pit boxes, garages, speed and light zones,
// cameras) and around the roads (tyre walls, trees, crowds, marshals, flags,
// buildings, a windmill).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model_shapes.h"
#include "site_content.h"

namespace {

// Fills in the fixed content a generated site starts from: ready-made road cross-sections, and the
// world's lists of textures, shared models and light schemes. The cross-section functions return
// plain values and touch no world, so a caller can build one, change it and extend it with a pit
// lane. The three functions that take a World each replace one list instead of appending to it,
// and none reads what another wrote, so their order is free. Small tables hold the data, and short
// helpers turn their rows and lists of numbers into records and meshes.
constexpr double Pi = 3.14159265358979323846;

// The position of a row in the table below becomes the position of its texture in the world. The
// table must have a row for each of SiteTextureCount, since a missing one would be zero-filled and
// hand Name a null pointer.
struct TextureSpec {
    const char* name;
    const char* file;
    int kind;
    ColourRecord colour;
    uint8_t bump[4];
};
// Kerbs carry a triangle-wave bump of 2 m period.
const TextureSpec TextureSpecs[SiteTextureCount] = {
    {"tarmac", "tarmac", 0, {88, 88, 92, 0}, {}},
    {"kerb", "kerb_rw", 1, {200, 60, 60, 0}, {1, 2, 17, 0}},
    {"grass", "grass", 2, {70, 130, 50, 0}, {}},
    {"gravel", "gravel", 4, {190, 170, 130, 0}, {}},
    {"wall", "concrete", 10, {180, 180, 175, 0}, {}},
    {"dirt", "dirt", 3, {130, 95, 60, 0}, {}},
    {"sand", "sand", 5, {220, 200, 140, 0}, {}},
    {"pitlane", "tarmac_pit", 0, {70, 70, 74, 0}, {}},
    {"pavement", "pavement", 7, {150, 150, 150, 0}, {}},
    {"flag", "flag_chequer", 10, {240, 240, 240, 0}, {}},
    {"tyres", "tyre_black", 10, {30, 30, 30, 0}, {}},
};

// Fills a fixed-size name field. Text that is too long is cut to leave a terminating zero: an
// 8-byte field keeps "start_l" of "start_lights". The size must be at least 1, because size - 1
// would wrap round at 0.
void Name(char* field, size_t size, const char* text)
{
    // Clearing the whole field supplies the terminator and leaves no stray bytes after a short
    // name.
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(size - 1, std::strlen(text)));
}

// Without a straight texture the band looks the same everywhere. Absence is marked by a negative
// number because 0 can be a real texture index.
SideBand Band(double width, double rise, int texture, int straightTexture = -1)
{
    return {width, rise, texture, straightTexture < 0 ? texture : straightTexture};
}

// ---------------------------------------------------------------------------
// Shared models.

SharedModel Shared(int kind, int collision, float mass, uint8_t layout = 0, uint8_t garage = 0)
{
    // The geometry is left for the caller to attach: AddSiteModels gives kind 1 a revolved shape
    // and kind 0 a box model.
    SharedModel m;
    m.kind = static_cast<uint8_t>(kind);
    m.scale = 1.0f;
    m.material[0] = 200000.0f;  // N/m per contact point
    m.material[1] = 0.6f;
    m.material[2] = 4000.0f;    // N s/m
    m.mass = mass;              // kg per m2 of surface
    m.collisionKind = static_cast<uint8_t>(collision);
    m.layoutFlag = layout;
    m.garageFlag = garage;
    return m;
}

// A revolved shape from (radius, height) points, top first, with solid
// bands between consecutive points.
RevolvedShape* Revolve(const char* name, int sides, std::initializer_list<FloatPair> points)
{
    // The shape and its array of pairs are allocated here and handed over through the returned
    // pointer.
    auto* shape = new RevolvedShape;
    Name(shape->name, sizeof shape->name, name);
    shape->sides = sides;
    shape->count = static_cast<int>(points.size());
    shape->pairs = new FloatPair[points.size()];
    std::copy(points.begin(), points.end(), shape->pairs);
    // Each band joins two neighbouring points, so n points give n - 1 bands: the tyre stack's
    // three make a flat top (0 to 1) and an upright side (1 to 2). The indexes are stored in 8
    // bits, which limits a shape to 256 points.
    for (int i = 0; i + 1 < shape->count; i++) {
        SurfaceBand band;
        band.texture = TexTyres;
        band.solid = 1;
        band.first = static_cast<uint8_t>(i);
        band.second = static_cast<uint8_t>(i + 1);
        shape->bands.push_back(band);
    }
    return shape;
}

// A model of boxes (centre and half sizes, m), one colour cell each.
ObjectModel* Boxes(const char* name, std::initializer_list<std::array<double, 6>> boxes, const char* const* cells,
                   const CellColour* colours, int cellCount, const char* picture = "concrete")
{
    auto* model = new ObjectModel;
    InitObjectModel(*model);
    ModelMaker maker(*model);
    maker.SetName(name);
    static const int Distances[1] = {1000};
    maker.SetLevels(1, Distances);
    maker.SetPartName(0, "main");
    const int texture = maker.AddTexture(picture, false);
    maker.SetGrid(1, cellCount);
    for (int c = 0; c < cellCount; c++) {
        // All cells share the one picture, so they differ only in name and colour.
        const int surface = maker.AddSurface(cells[c], texture, 0);
        const int mapping = maker.AddMapping(cells[c], 3, -1, 1, 1, -1, surface, surface);
        maker.SetCell(0, c, cells[c], colours[c], mapping);
    }
    int column = 0;
    for (const auto& b : boxes) {
        // Box n takes cell n, and boxes beyond the last cell share it: the grandstand's three
        // boxes all use cell 0, while the start lights' five use cells 0 to 4. At least one cell
        // is needed, or the column would be -1.
        maker.AddBox(b[0], b[1], b[2], b[3], b[4], b[5], std::min(column, cellCount - 1), 0);
        column++;
    }
    return model;
}

} // namespace

// ---------------------------------------------------------------------------
// Cross-sections.

CrossSection CircuitSection(double halfRoad, double grass, double gravel, bool walls)
{
    CrossSection c;
    c.halfRoad = halfRoad;
    c.roadTexture = TexTarmac;
    c.wallTexture = TexWall;
    // Bands must be added from the road edge outwards. Each rise is measured from the road's plane
    // and not from the band before, so the gravel, ending at -0.12 beside grass at -0.08, falls
    // only 0.04 m across its width.
    for (auto& side : c.side) {
        side.push_back(Band(1.0, 0.03, TexKerb, TexGrass));
        side.push_back(Band(grass, -0.08, TexGrass));
        // Without gravel the band is left out altogether, and the grass becomes the outermost
        // ground.
        if (gravel > 0)
            side.push_back(Band(gravel, -0.12, TexGravel));
    }
    c.wall[0] = c.wall[1] = walls;
    return c;
}

// The walls stand 1 m from the road edge on both sides, with no option to omit them. As in the
// other sections here, bankFactor keeps its default of 0, so corners are flat unless the caller
// sets it.
CrossSection StreetSection(double halfRoad)
{
    CrossSection c;
    c.halfRoad = halfRoad;
    c.roadTexture = TexTarmac;
    c.wallTexture = TexWall;
    for (auto& side : c.side)
        side.push_back(Band(1.0, 0.02, TexKerb, TexPavement));
    c.wall[0] = c.wall[1] = true;
    return c;
}

// The texture given is the road's own; the sides are grass, dropping 0.1 m over 4 m.
CrossSection LooseSection(double halfRoad, int texture)
{
    CrossSection c;
    c.halfRoad = halfRoad;
    c.roadTexture = texture;
    c.wallTexture = TexWall;
    for (auto& side : c.side)
        side.push_back(Band(4.0, -0.1, TexGrass));
    c.wall[0] = c.wall[1] = true;
    return c;
}

// The pit lane's bands beyond the left side's first band (kerb): grass
// strip, pit road, pavement at the foot of the pit wall.
constexpr double PitStrip = 3.0, PitRoad = 7.0, PitWalk = 1.0;

// Works on a copy, so the section passed in keeps its sides. The left side must already have its
// first band, which is kept. With a 5 m half road and a 1 m kerb, the left edge ends up 5 + 1 + 3
// + 7 + 1 = 17 m from the centre line.
CrossSection WithPitLane(CrossSection c)
{
    std::vector<SideBand>& left = c.side[0];
    // Drops everything beyond the kerb, so the pit bands replace the old grass and gravel instead
    // of lying outside them.
    left.resize(1);
    left.push_back(Band(PitStrip, -0.05, TexGrass));
    left.push_back(Band(PitRoad, -0.05, TexPitLane));
    left.push_back(Band(PitWalk, 0.05, TexPavement));
    c.wall[0] = true;
    return c;
}

// The middle of the pit road, negative because right is positive across the road. A 5 m half road
// with a 1 m kerb gives -(5 + 1 + 3 + 3.5) = -12.5. Only the first left band is read, so the
// answer is the same before and after WithPitLane.
double PitLaneOffset(const CrossSection& c)
{
    return -(c.halfRoad + c.side[0][0].width + PitStrip + PitRoad / 2);
}

// ---------------------------------------------------------------------------

void AddSiteTextures(World& world)
{
    world.textures.clear();
    for (const TextureSpec& spec : TextureSpecs) {
        WorldTexture t;
        Name(t.name, sizeof t.name, spec.name);
        Name(t.textureName, sizeof t.textureName, spec.file);
        t.tint = {255, 255, 255, 0};
        t.rows = 1;
        t.repeat = 1;
        t.palette = {spec.colour};
        t.columnEnds = {65536};
        t.colourMap = {0};
        t.surfaceKind = spec.kind;
        std::copy(spec.bump, spec.bump + 4, t.bump);
        world.textures.push_back(t);
    }
}

void AddSiteModels(World& world)
{
    // All slots exist before any is filled, so the references taken below stay valid. Growing the
    // list further down would leave them dangling.
    world.sharedModels.assign(SiteModelCount, SharedModel{});
    SharedModel& tyres = world.sharedModels[ModelTyreStack] = Shared(1, 1, 60.0f);
    tyres.shape = Revolve("tyre_stack", 12, {{0.0f, 1.0f}, {0.6f, 1.0f}, {0.6f, 0.0f}});
    SharedModel& cone = world.sharedModels[ModelCone] = Shared(1, 2, 4.0f, 1);
    cone.shape = Revolve("cone", 8, {{0.0f, 0.7f}, {0.18f, 0.0f}});
    SharedModel& post = world.sharedModels[ModelPost] = Shared(1, 0, 20.0f);
    post.shape = Revolve("post", 6, {{0.0f, 1.5f}, {0.1f, 1.5f}, {0.1f, 0.0f}});
    static const char* const Plain[1] = {"wall"};
    static const CellColour Concrete[1] = {{185, 185, 180}};
    SharedModel& garage = world.sharedModels[ModelGarage] = Shared(0, 1, 200.0f, 0, 1);
    garage.model = Boxes("garage", {{0, 0, 2.5, 4.0, 6.0, 2.5}}, Plain, Concrete, 1, "building_front");
    SharedModel& stand = world.sharedModels[ModelGrandstand] = Shared(0, 1, 200.0f);
    // Three tiers, each 2 m high, share a back face at y = 6, while their fronts step back from -6
    // to -2 to 2.
    stand.model = Boxes("grandstand", {{0, 0, 1.0, 15.0, 6.0, 1.0}, {0, 2.0, 3.0, 15.0, 4.0, 1.0}, {0, 4.0, 5.0, 15.0, 2.0, 1.0}},
                        Plain, Concrete, 1, "stand_seats");
    static const char* const Lights[5] = {"gantry", "l_red1", "l_red2", "l_red3", "l_green"};
    static const CellColour LightColours[5] = {{60, 60, 60}, {90, 20, 20}, {90, 20, 20}, {90, 20, 20}, {20, 90, 20}};
    SharedModel& lights = world.sharedModels[ModelStartLights] = Shared(0, 0, 50.0f);
    // The order of the boxes must match the cell names: the post first, then the lamps from the
    // top down, three red and one green. The lamps are 0.4 m high and 0.4 m apart, so they touch.
    lights.model = Boxes("start_lights",
                         {{0, 0, 3.0, 0.15, 0.15, 3.0}, {0, 0, 6.2, 0.2, 0.3, 0.2}, {0, 0, 5.8, 0.2, 0.3, 0.2},
                          {0, 0, 5.4, 0.2, 0.3, 0.2}, {0, 0, 5.0, 0.2, 0.3, 0.2}},
                         Lights, LightColours, 5, "lamp");
    SharedModel& building = world.sharedModels[ModelBuilding] = Shared(0, 1, 200.0f);
    building.model = Boxes("building", {{0, 0, 5.0, 10.0, 7.5, 5.0}}, Plain, Concrete, 1, "building_front");
    SharedModel& windmill = world.sharedModels[ModelWindmill] = Shared(0, 0, 100.0f);
    windmill.model = Boxes("windmill", {{0, 0, 6.0, 1.0, 1.0, 6.0}}, Plain, Concrete, 1);
    ObjectModel rotor;
    InitObjectModel(rotor);
    {
        // The maker lives only in this block and is gone before the rotor is moved into the
        // windmill.
        ModelMaker maker(rotor);
        maker.SetName("rotor");
        const int texture = maker.AddTexture("wood", false);
        const int surface = maker.AddSurface("sail", texture, 0);
        maker.SetGrid(1, 1);
        maker.SetCell(0, 0, "sail", {200, 190, 170}, maker.AddMapping("sail", 3, -1, 1, 1, -1, surface, surface));
        // Two crossed arms, 10 m from tip to tip. At y = -1.2 they clear the column's face at y =
        // -1 by 0.15 m.
        maker.AddBox(0, -1.2, 0, 5.0, 0.05, 0.4, 0, 0);
        maker.AddBox(0, -1.2, 0, 0.4, 0.05, 5.0, 0, 0);
    }
    // Puts the hub 11 m up the 12 m column, so the lowest sail tip passes 6 m above the ground.
    rotor.offset = MakeFixedVector(0, 0, FixedFromMetres(11.0).raw);
    windmill.model->subModels.push_back(std::move(rotor));
    SharedModel& barrier = world.sharedModels[ModelBarrier] = Shared(0, 1, 300.0f);
    // As high as the walls: the blocks close the ends and steps of the
    // ground where no wall stands.
    const double half = SiteWallHeight / 2;
    // Centre height and half height are equal, so the block stands on the ground and reaches
    // exactly SiteWallHeight.
    barrier.model = Boxes("barrier", {{0, 0, half, 2.0, 0.3, half}}, Plain, Concrete, 1, "barrier");
}

namespace {

// Dawn, sunrise, morning, day, afternoon, sunset, dusk and night: the sun
// climbs from the east and sets in the west; at dusk it is down to the
// horizon, the sky deep blue overhead and orange where it went; at night a
// faint blue moonlight.
const LightSchemeLook Looks[8] = {
    {4, 80, {255, 176, 128, 0}, {110, 118, 160, 0}, {150, 130, 140, 0}, 0.55f, 0.55f,
     {60, 80, 140}, {236, 170, 130}, {255, 200, 150}},
    {9, 90, {255, 200, 150, 0}, {140, 150, 180, 0}, {190, 170, 160, 0}, 0.75f, 0.6f,
     {70, 110, 180}, {240, 200, 160}, {255, 220, 170}},
    {30, 110, {255, 246, 226, 0}, {150, 170, 200, 0}, {190, 200, 215, 0}, 0.95f, 0.6f,
     {60, 115, 200}, {185, 210, 235}, {250, 245, 225}},
    {55, 180, {255, 252, 244, 0}, {150, 170, 200, 0}, {195, 205, 220, 0}, 1.0f, 0.6f,
     {50, 110, 205}, {180, 205, 235}, {245, 245, 235}},
    {38, 240, {255, 242, 216, 0}, {150, 165, 195, 0}, {200, 200, 210, 0}, 0.95f, 0.6f,
     {58, 112, 198}, {195, 210, 230}, {252, 240, 210}},
    {8, 268, {255, 164, 96, 0}, {140, 130, 160, 0}, {200, 150, 120, 0}, 0.7f, 0.55f,
     {50, 70, 140}, {245, 150, 90}, {255, 180, 100}},
    {1, 280, {220, 110, 70, 0}, {80, 80, 120, 0}, {90, 70, 90, 0}, 0.35f, 0.45f,
     {22, 28, 72}, {200, 100, 70}, {230, 120, 70}},
    {25, 150, {120, 132, 175, 0}, {30, 36, 60, 0}, {20, 24, 40, 0}, 0.2f, 0.35f,
     {6, 8, 22}, {24, 30, 52}, {60, 70, 100}},
};
// In the same order as Looks, since one time of day indexes both.
constexpr const char* TimeWords[8] = {"dawn", "rise", "morn", "day", "aftn", "set", "dusk", "night"};
constexpr const char* WeatherWords[3] = {"clr", "cld", "ovc"};

// A percentage may exceed 100, so the clamp keeps a bright channel from wrapping round in 8 bits:
// 255 at 104 percent gives 265, stored as 255.
uint8_t Scaled(int value, int percent) { return static_cast<uint8_t>(std::clamp(value * percent / 100, 0, 255)); }

} // namespace

// A time outside the table takes the nearest end, so 9 gives night.
const LightSchemeLook& LightSchemeLookOf(int timeOfDay) { return Looks[std::clamp(timeOfDay, 0, 7)]; }

// The caller's buffer must hold WorldTextureNameSize bytes, all of which are written. Time 5 with
// weather 2 gives "sky_set_ovc"; values out of range are clamped.
void SkyNameOf(int timeOfDay, int weather, char* name)
{
    char text[32];
    std::snprintf(text, sizeof text, "sky_%s_%s", TimeWords[std::clamp(timeOfDay, 0, 7)],
                  WeatherWords[std::clamp(weather, 0, 2)]);
    Name(name, WorldTextureNameSize, text);
}

// Makes one scheme from each of the first `carried` pairs of time and weather in the site's
// record. The site is used as an index unchecked, so it must be a valid row of SiteTable.
void AddLightSchemes(World& world, int site)
{
    const SiteRecord& record = SiteTable[site];
    world.schemes.clear();
    for (int i = 0; i < record.carried; i++) {
        LightScheme s;
        s.timeOfDay = record.defaultTimeOfDay[i];
        // Must be 0, 1 or 2, as it directly indexes the three-entry tables below.
        s.weather = record.defaultWeather[i];
        SkyNameOf(s.timeOfDay, s.weather, s.skyName);
        const LightSchemeLook& look = LightSchemeLookOf(s.timeOfDay);
        // Clouds take some of the sun and spread it over the sky; an
        // overcast sky leaves hardly any sun and greys the light.
        const float sunShare[3] = {1.0f, 0.75f, 0.3f}, skyShare[3] = {1.0f, 1.15f, 1.35f};
        const int grey[3] = {100, 96, 88};
        s.sun = look.sun;
        // Blue loses 8 percent less than red and green under cloud, which cools the light. An
        // overcast day turns 150, 170, 200 into 132, 149, 192. The sun's colour is not greyed,
        // only its level drops.
        s.ambient = {Scaled(look.ambient.r, grey[s.weather]), Scaled(look.ambient.g, grey[s.weather]),
                     Scaled(look.ambient.b, grey[s.weather] + (s.weather ? 8 : 0)), 0};
        // An overcast day has a sun level of 1.0 * 0.3 = 0.3 and an ambient level of 0.6 * 1.35 =
        // 0.81, so the sky then outshines the sun.
        s.sunLevel = look.sunLevel * sunShare[s.weather];
        s.ambientLevel = look.ambientLevel * skyShare[s.weather];
        // Looks gives its angles in degrees; the scheme holds radians.
        s.sunHeading = static_cast<float>(Pi / 180 * look.headingDegrees);
        s.sunElevation = static_cast<float>(Pi / 180 * look.elevationDegrees);
        s.lightHeightFactor = 1.0f;
        // Only an overcast sky raises the fog value, to four times the usual; a cloudy one keeps
        // that of clear weather.
        s.fogValue = s.weather == 2 ? 0.002f : 0.0005f;
        s.fog = look.fog;
        world.schemes.push_back(s);
    }
}
