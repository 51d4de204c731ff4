// The staged world loader: OpenWorld reads the site's world file whole,
// then each LoadWorldStep call runs one stage, the slow ones (objects,
// textures) sliced by the load budget, until the world is loaded or a stage
// has refused it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "world/local.h"

namespace {

// Words at the head of the world file that StagePaths reads only to step past them.
constexpr int HeaderWords = 12;
// These byte sizes go to DataFileHolds with a count from the file, so that a damaged count is
// refused before a vector is sized by it.
constexpr int SharedModelHeadBytes = 28;
constexpr int ObjectHeadBytes = 4;
// Two 32-bit coordinates.
constexpr int ZonePointBytes = 8;
// Three point indexes, an object index and a floor height, four bytes each.
constexpr int ZoneTriangleBytes = 20;
constexpr int StoredSchemeBytes = 68;
constexpr double Pi = 3.14159265358979323846;

// The texts of the stage names the loading screen shows (the stage about
// to run), in the language loaded when the stage begins; the first is the
// end of loading.
constexpr TextId StageTexts[LoadStageMeshes + 1] = {
    TX_3a_fnshload, TX_3a_prgpaths, TX_3a_prgcolrs, TX_3a_prgdupli, TX_3a_prglgtsc, TX_3a_prgrdobs,
    TX_3a_prglgtin, TX_3a_prgbmptx, TX_3a_prginicl, TX_3a_prgchpts, TX_3a_prgextra, TX_3a_prgstobs,
    TX_3a_prgmapsq, TX_3a_prgpthin, TX_3a_prgldtex, TX_3a_prgpthad, TX_3a_prgrebld,
};
// The stage whose name is shown with a percentage; stage 13 already shows it at 0.
constexpr int TextureStage = 14;

// A stage outside the table falls back to entry 0, the text for the end of loading.
const char* StageName(int stage) { return GetText(StageTexts[stage >= 1 && stage <= LoadStageMeshes ? stage : 0]); }

// Refuses the world: one log line and one error message naming the reason;
// the next call frees what was read.
int Refuse(World& world, const char* reason)
{
    char text[160];
    std::snprintf(text, sizeof text, "LoadWorldStep : %s : %s", reason, world.name);
    LogLine(text);
    WorldPrintError(text);
    // Nothing is freed here, because the calling stage may still hold references into the world.
    // The 0 returned asks for one more LoadWorldStep call, which sees the flag before it looks at
    // the stage.
    world.failed = 1;
    return 0;
}

// The reason the record reader noted goes first; the fallback serves when it noted none.
int Refuse(World& world, RecordReading& in, const char* fallback)
{
    return Refuse(world, in.error ? in.error : fallback);
}

// Paths and lighting records come from the separate light file when StagePaths has opened one,
// else from the world file itself. Both stages that read such data must go through here.
DataFile& PathReader(World& world) { return world.lightReader.IsOpen() ? world.lightReader : world.worldReader; }

// The increment comes first, so the progress text names the stage that the next call will run.
void NextStage(World& world)
{
    world.loadStage++;
    SetLoadProgress(world, StageName(world.loadStage));
}

// Stage 0 falls to the default case of LoadWorldStep, so a further call after the end just
// finishes again and returns 1.
int Finish(World& world)
{
    SetLoadProgress(world, StageName(0));
    world.loadStage = 0;
    return 1;
}

// The signed difference keeps the test right when the millisecond clock wraps. With now at
// 0xFFFFFFFB and the deadline at 5 the difference is -10, so time is left, where a plain
// comparison would call it passed. A clock exactly at the deadline has not passed it.
bool DeadlinePassed(uint32_t deadline)
{
    return static_cast<int32_t>(WorldLoadNow() - deadline) > 0;
}

// The second node list of an old world's path from its old path file; a
// missing or older file adds nothing.
void ReadOldPathFile(World& world, Path& path, int configuration)
{
    char name[64];
    std::snprintf(name, sizeof name, OldPathTemplate, world.siteCode, configuration);
    DataFile reader;
    int version = 0;
    // LoadDataFile returns nonzero on failure, here and in the other calls of this file.
    if (LoadDataFile(reader, nullptr, name, OldPathMagic, version, WorldFileVersion, false) || version < 250)
        return;
    // The old file's own flags, not those of the path being filled, tell whether its nodes carry
    // light samples.
    const int32_t flags = ReadInt(reader);
    ReadInt(reader);
    const int count = ReadShort(reader);
    ReadShort(reader);
    // Nodes are collected in a local list and moved into the path only when the last one has been
    // read, so a damaged file leaves the path as it was. A negative count gives an empty list.
    std::vector<PathNode> nodes(size_t(std::max(count, 0)));
    for (PathNode& node : nodes) {
        if (!ReadPathNode(node, reader, version, flags & PathLightSamples)) {
            LogPrintf("ReadOldPathFile : node list runs past the end of the file : %s", name);
            return;
        }
    }
    path.secondNodes = std::move(nodes);
    path.secondCount = static_cast<int32_t>(path.secondNodes.size());
}

// Reads the header and the configurations, then settles the configuration and direction OpenWorld
// was asked for. It must run first, since it also decides where StageLighting finds its records.
int StagePaths(World& world)
{
    DataFile& r = world.worldReader;
    for (int i = 0; i < HeaderWords; i++)
        ReadInt(r);
    const int count = ReadShort(r);
    if (count < 0 || count > MaxWorldConfigs)
        return Refuse(world, "the configuration count is out of range");
    const int lightFile = ReadShort(r);
    // A nonzero value says that the paths and the lighting records lie in a file of their own,
    // named after the site code. The world cannot load without that file.
    if (lightFile) {
        char name[64];
        std::snprintf(name, sizeof name, LightFileTemplate, world.siteCode);
        int version = 0;
        if (LoadDataFile(world.lightReader, nullptr, name, LightFileMagic, version, WorldFileVersion, false)) {
            CloseDataFile(world.worldReader);
            WorldPrintError("WLD : MISSING FILE");
            world.failed = 1;
            return 0;
        }
    }
    world.configs.resize(size_t(count));
    // The name and the two block values come from the world file even when the path between them
    // comes from the light file. The two readers advance side by side, so the order of these reads
    // must stay as it is.
    for (int i = 0; i < count; i++) {
        WorldConfig& config = world.configs[size_t(i)];
        ReadBlock(r, config.name, sizeof config.name);
        // A name that fills the field has no terminator of its own.
        config.name[sizeof config.name - 1] = 0;
        if (!ReadPath(config.path, PathReader(world), world.version))
            return Refuse(world, "a configuration's path is damaged");
        config.blockA = ReadShort(r);
        config.blockB = ReadShort(r);
        // Old path files are numbered from 1, as world.configuration is, hence i + 1. A second
        // list already read from the path itself is kept.
        if (world.version < 251 && config.path.secondCount == 0)
            ReadOldPathFile(world, config.path, i + 1);
    }
    if (r.Overran())
        return Refuse(world, "the configurations run past the end of the file");
    // Without configurations only configuration 0 exists: nothing to
    // reverse and no path to keep knowledge of.
    if (count == 0) {
        world.configuration = 0;
        world.reversed = 0;
    } else {
        // Configurations count from 1, so a request for 0 becomes 1 and one past the end becomes
        // the last.
        world.configuration = std::clamp(world.configuration, 1, count);
        // The request is taken aside and the flag cleared before ReverseConfiguration runs. On a
        // path that cannot be reversed the flag therefore stays 0, and the world runs forwards.
        const bool wanted = world.reversed != 0;
        world.reversed = 0;
        if (wanted && (world.configs[size_t(world.configuration - 1)].path.flags & PathReversible))
            ReverseConfiguration(world);
        // Links and path knowledge follow only after the direction is settled.
        SetPathLinks(world);
        if (world.knowledgePath)
            LoadPathKnowledge();
    }
    NextStage(world);
    return 0;
}

int StageColours(World& world)
{
    world.coloursFlags = ReadInt(world.worldReader);
    // The bit is forced on for the rest of the program; coloursFlagAdded remembers that the file
    // itself did not have it.
    if (!(world.coloursFlags & ColoursOneIndex)) {
        world.coloursFlags |= ColoursOneIndex;
        world.coloursFlagAdded = 1;
    }
    RecordReading in{world.worldReader, world.version};
    if (!ReadWorldTextureList(world.textures, in))
        return Refuse(world, in, "the world texture list is damaged");
    NextStage(world);
    return 0;
}

int StageSharedModels(World& world)
{
    DataFile& r = world.worldReader;
    const float reference = ReadFloat(r), duplicator = ReadFloat(r);
    world.duplicatorScale = 0;
    // The ratio becomes a whole percentage held between 50 and 100, with 99 raised to 100. For
    // example 3 over 4 gives 0.75, 1 over 4 gives 0.5, and 0.98 stays as it is. When either value
    // is 0 the scale stays 0, which tells ReadLightScheme to keep each scheme's stored factor.
    if (duplicator != 0 && reference != 0) {
        int p = RoundToInt32(double(duplicator) * 100.0 / double(reference));
        p = p <= 50 ? 50 : p > 98 ? 100 : p;
        world.duplicatorScale = float(p) * 0.01f;
    }
    const int32_t count = ReadInt(r);
    if (count < 0 || count > MaxSharedModels || !DataFileHolds(r, count, SharedModelHeadBytes))
        return Refuse(world, "the shared model count is out of range");
    world.sharedModels.resize(size_t(count));
    for (SharedModel& model : world.sharedModels)
        if (!ReadSharedModel(model, r, world.version))
            return Refuse(world, "a shared model is damaged");
    NextStage(world);
    return 0;
}

// Snaps an angle to the nearest whole degree and returns it in radians: 0.5 is 28.65 degrees,
// which becomes 29 and comes back as about 0.506.
float ToWholeDegrees(float radians)
{
    const double degrees = std::nearbyint(double(radians) * 180.0 / Pi);
    return static_cast<float>(degrees * Pi / 180.0);
}

// Reads one scheme in the file's field order. Values that are not kept are still read, because
// each later field depends on the reader's place.
void ReadLightScheme(World& world, LightScheme& s, int index)
{
    DataFile& r = world.worldReader;
    // This byte also decides the layout: when it is set, 12 more bytes stand before the sky name
    // and 16 after it.
    s.storedFlag = static_cast<uint8_t>(ReadByte(r));
    s.timeOfDay = static_cast<uint8_t>(ReadByte(r));
    s.weather = static_cast<uint8_t>(ReadByte(r));
    s.fourth = static_cast<uint8_t>(ReadByte(r));
    uint8_t skipped[16];
    if (s.storedFlag)
        ReadBlock(r, skipped, 12);
    ReadBlock(r, s.skyName, sizeof s.skyName);
    s.skyName[sizeof s.skyName - 1] = 0;
    if (s.storedFlag)
        ReadBlock(r, skipped, 16);
    s.ambient = ReadColourRecord(r);
    ReadInt(r);
    s.sun = ReadColourRecord(r);
    s.sunLevel = ReadFloat(r);
    s.ambientLevel = ReadFloat(r);
    ReadInt(r);
    s.sunHeading = ToWholeDegrees(ReadFloat(r));
    s.sunElevation = ToWholeDegrees(ReadFloat(r));
    s.lightHeightFactor = ReadFloat(r);
    // The world-wide scale from StageSharedModels replaces the factor just read, so that stage has
    // to come before this one.
    if (world.version <= WorldFileVersion && world.duplicatorScale != 0)
        s.lightHeightFactor = world.duplicatorScale;
    s.fogValue = ReadFloat(r);
    ReadInt(r);
    s.fog = ReadColourRecord(r);
    // This waits until the whole record is read, since storedFlag is cleared here and the reads
    // above still need it. A site code not found in the table leaves time 3 and weather 0.
    if (world.version < 251 && s.storedFlag) {
        // Old files: the scheme's time and weather from the site's defaults.
        s.storedFlag = s.fourth = 0;
        s.timeOfDay = 3;
        s.weather = 0;
        for (const SiteRecord& site : SiteTable) {
            if (SameNameAscii(site.code, world.siteCode, 2)) {
                s.timeOfDay = site.defaultTimeOfDay[index];
                s.weather = site.defaultWeather[index];
            }
        }
    }
}

int StageLightSchemes(World& world)
{
    DataFile& r = world.worldReader;
    ReadInt(r);
    const int32_t count = ReadInt(r);
    // Old files get the smaller limit because ReadLightScheme uses the scheme's number as an index
    // into the site's default tables.
    const int limit = world.version < 251 ? OldFileSchemeDefaults : MaxLightSchemes;
    if (count < 0 || count > limit || !DataFileHolds(r, count, StoredSchemeBytes))
        return Refuse(world, "the light scheme count is out of range");
    world.schemes.resize(size_t(count));
    for (int i = 0; i < count; i++)
        ReadLightScheme(world, world.schemes[size_t(i)], i);
    // Without schemes count - 1 would be -1, and std::clamp must not be given an upper bound below
    // the lower one; the inner max makes the choice 0 instead.
    world.lightScheme = std::clamp(world.lightScheme, 0, std::max(count - 1, 0));
    // The object count is read here, one stage early, so that StageObjects can be entered again
    // and again with its reader already at the next object record.
    const int32_t objects = ReadInt(r);
    if (r.Overran())
        return Refuse(world, "the light schemes run past the end of the file");
    if (objects < 0 || objects > MaxWorldObjects || !DataFileHolds(r, objects, ObjectHeadBytes))
        return Refuse(world, "the object count is out of range");
    world.objects.reserve(size_t(objects));
    world.cursor = 0;
    world.objectCountInFile = objects;
    NextStage(world);
    return 0;
}

// Creates objects until the deadline passes, then returns with the stage unchanged; the cursor and
// the reader's place carry the work over to the next call. The call that creates the last object
// also reads the camera zones, the start lights and the crowd density.
int StageObjects(World& world, uint32_t deadline)
{
    DataFile& r = world.worldReader;
    // Set only while records are being created; each way out of the loop has to clear it again.
    MutableLoadedWorld.objectsLoading = 1;
    while (world.cursor < world.objectCountInFile) {
        RecordReading in{r, world.version, nullptr, world.siteCode};
        WorldObject* object = CreateWorldObject(in);
        if (!object) {
            MutableLoadedWorld.objectsLoading = 0;
            return Refuse(world, in, "an object record is damaged");
        }
        AttachObjectToWorld(*object, world);
        // Objects keep their file order and none is null, because LinkObjects takes the indexes in
        // the records as positions in this list.
        world.objects.push_back(object);
        world.cursor++;
        // Tested after the object is added, so each call makes progress even with a budget of 0.
        if (DeadlinePassed(deadline))
            break;
    }
    MutableLoadedWorld.objectsLoading = 0;
    if (world.cursor < world.objectCountInFile)
        return 0;
    const int32_t points = ReadInt(r);
    if (points < 0 || points > MaxZonePoints || !DataFileHolds(r, points, ZonePointBytes))
        return Refuse(world, "the camera zone point count is out of range");
    world.zonePoints.resize(size_t(points));
    // The coordinates are stored as raw fixed-point values and need no conversion.
    for (ZonePoint& p : world.zonePoints) {
        p.x = Fixed(ReadInt(r));
        p.y = Fixed(ReadInt(r));
    }
    const int32_t triangles = ReadInt(r);
    if (triangles < 0 || triangles > MaxZoneTriangles || !DataFileHolds(r, triangles, ZoneTriangleBytes))
        return Refuse(world, "the camera zone triangle count is out of range");
    world.zoneTriangles.resize(size_t(triangles));
    // The indexes are taken as they come; LinkObjects checks them before the load goes on past the
    // lighting stage.
    for (ZoneTriangle& t : world.zoneTriangles) {
        for (int32_t& p : t.point)
            p = ReadInt(r);
        t.object = ReadInt(r);
        t.floorHeight = ReadFloat(r);
    }
    for (StartLight& light : world.lights) {
        light.on = ReadColourRecord(r);
        // Bit 0 is set whatever the file holds.
        light.on.flags |= 1;
    }
    ReadInt(r);
    ReadInt(r);
    // PlaceCrowd turns this into a percentage: 0.25 gives each crowd slot a chance of 25 in 100.
    world.crowdDensity = ReadFloatClamped(r, 0.0f, 1.0f);
    if (r.Overran())
        return Refuse(world, "the camera zones run past the end of the file");
    NextStage(world);
    return 0;
}

template <typename T>
T* ObjectOfType(World& world, int index, int type)
{
    // The type test is what makes the cast below valid; an index out of range or an object of
    // another type gives null.
    if (index < 0 || size_t(index) >= world.objects.size() || world.objects[size_t(index)]->GetType() != type)
        return nullptr;
    return static_cast<T*>(world.objects[size_t(index)]);
}

// Every index an object or zone holds must name what it stands for; the
// surfaces' two profile indexes become references.
const char* LinkObjects(World& world)
{
    // Returns null when all the references hold, else the reason for refusing the world. It needs
    // the textures, models, objects and zones loaded, and the later stages rely on its checks.
    const size_t textures = world.textures.size();
    const size_t models = world.sharedModels.size();
    for (WorldObject* o : world.objects) {
        switch (o->GetType()) {
        case ObjectTypeSurface: {
            auto* s = static_cast<CurvedSurfaceObject*>(o);
            // Both ends are resolved first, because the curve test below compares point numbers
            // with the sizes of those two profiles.
            for (int e = 0; e < 2; e++) {
                s->ends[e] = ObjectOfType<StripObject>(world, s->end[e], ObjectTypeProfile);
                if (!s->ends[e])
                    return "a surface's end does not name a profile";
            }
            for (const SurfaceCurve& c : s->curves)
                if (c.endPoint[0] >= s->ends[0]->points.size() || c.endPoint[1] >= s->ends[1]->points.size())
                    return "a surface curve names a profile point the profile lacks";
            for (const SurfaceBand& band : s->bands)
                if (band.texture < 0 || size_t(band.texture) >= textures)
                    return "a surface band names a texture the world lacks";
            break;
        }
        case ObjectTypeProfile: {
            auto* s = static_cast<StripObject*>(o);
            // The texture index counts only for a profile flagged as textured; otherwise its value
            // is ignored.
            if (s->texture >= textures && (s->profileFlags & ProfileTextured))
                return "a profile names a texture the world lacks";
            // Only attached profiles have ends to resolve, and a profile may not be its own end.
            // The pointer is stored inside the test itself.
            if (s->profileFlags & ProfileAttached)
                for (int e = 0; e < 2; e++)
                    if (!(s->ends[e] = ObjectOfType<StripObject>(world, s->end[e], ObjectTypeProfile)) || s->ends[e] == s)
                        return "an attached profile's end does not name another profile";
            break;
        }
        case ObjectTypeSolid:
            // A model of -1 is accepted, here and for instances; any other value must be an index
            // into the shared models.
            if (static_cast<SolidObject*>(o)->model < -1 || static_cast<SolidObject*>(o)->model >= int(models))
                return "a solid object names a model the world lacks";
            break;
        case ObjectTypeInstance:
            if (static_cast<InstanceObject*>(o)->model < -1 || static_cast<InstanceObject*>(o)->model >= int(models))
                return "an instance names a model the world lacks";
            break;
        case ObjectTypeFlag:
            // Unlike a model, a flag's texture has no value for none.
            if (static_cast<FlagObject*>(o)->texture < 0 || size_t(static_cast<FlagObject*>(o)->texture) >= textures)
                return "a flag names a texture the world lacks";
            break;
        default: break;
        }
    }
    for (const ZoneTriangle& t : world.zoneTriangles) {
        for (int32_t p : t.point)
            if (p < 0 || size_t(p) >= world.zonePoints.size())
                return "a camera zone names a point the world lacks";
        if (!ObjectOfType<CameraObject>(world, t.object, ObjectTypeCamera))
            return "a camera zone does not name a camera";
    }
    return nullptr;
}

int StageLighting(World& world)
{
    const size_t schemes = world.schemes.size();
    // Each lit object gets one record per scheme before reading starts, so the loop below can fill
    // them by scheme number.
    for (WorldObject* o : world.objects)
        if (o->HasLitData())
            static_cast<LodObject*>(o)->lighting.assign(schemes, LitSchemeRecord{});
    RecordReading in{PathReader(world), world.version};
    // The records lie scheme by scheme, and within a scheme in object order. With two schemes and
    // lit objects A and B the file holds A0, B0, A1, B1, so swapping the loops would give objects
    // each other's lighting.
    for (size_t s = 0; s < schemes; s++)
        for (WorldObject* o : world.objects)
            if (o->HasLitData() && !ReadLitSchemeRecord(static_cast<LodObject*>(o)->lighting[s], in))
                return Refuse(world, in, "the lighting data is damaged");
    // The last data from either file has been read, so the later stages work only from memory.
    CloseDataFile(world.worldReader);
    CloseDataFile(world.lightReader);
    if (const char* fault = LinkObjects(world))
        return Refuse(world, fault);
    world.cursor = 0;
    NextStage(world);
    return 0;
}

// Runs one of the stages 7 to 12 whole, without a deadline, and moves on. Their order is fixed by
// the stage numbers.
void RunQuickStage(World& world)
{
    switch (world.loadStage) {
    case 7: GenerateBumpMap(world); break;
    case 8: InitialiseWorldColours(world); break;
    case 9: CountTimingPoints(world); break;
    case 10: InitObjects(world, 1); break;
    case 11: SetupStartObjects(world); break;
    case 12: BuildMapSquares(world); break;
    default: break;
    }
    NextStage(world);
}

// Works like the object stage: at least one texture per call, with the cursor marking the next.
// With 30 of 120 loaded it reports 25 percent. An empty list goes straight to the next stage and
// never reaches the division.
int StageTextures(World& world, uint32_t deadline)
{
    const int32_t count = static_cast<int32_t>(world.textures.size());
    while (world.cursor < count) {
        LoadWorldTexture(world.textures[size_t(world.cursor)]);
        world.cursor++;
        if (DeadlinePassed(deadline))
            break;
    }
    if (world.cursor < count) {
        SetLoadProgressPercent(world, StageName(TextureStage), RoundToInt32(double(world.cursor) * 100.0 / count));
        return 0;
    }
    NextStage(world);
    return 0;
}

} // namespace

// Returns 1 with stage 1 set up for LoadWorldStep, or 0 after a message when the site is unknown
// or its file cannot be opened or is too old. The old contents are freed only past those checks,
// but the name, site code and readers have changed by then.
int OpenWorld(World& world, const char* siteName, const char* siteCode, int buildMeshes, int meshOption,
              int configuration, int reversed, int lightScheme)
{
    std::memset(world.siteCode, 0, sizeof world.siteCode);
    // At most two characters and the terminator are kept.
    std::snprintf(world.siteCode, 3, "%s", siteCode ? siteCode : "");
    std::snprintf(world.name, sizeof world.name, "%s", siteName ? siteName : "");
    if (FindSite(world.name, nullptr) < 0) {
        WorldPrintMessage(GetText(TX_3a_trckunkn), 9);
        return 0;
    }
    CloseDataFile(world.worldReader);
    CloseDataFile(world.lightReader);
    char path[64];
    std::snprintf(path, sizeof path, WorldFileTemplate, world.name);
    int version = 0;
    if (LoadDataFile(world.worldReader, nullptr, path, WorldFileMagic, version, WorldFileVersion, false)) {
        WorldPrintMessage(GetText(TX_3a_trcknofn), 9);
        return 0;
    }
    if (version < OldestWorldVersion) {
        CloseDataFile(world.worldReader);
        WorldPrintMessage(GetText(TX_3a_trckobso), 9);
        return 0;
    }
    // The new world file is already open here and stage 1 reads on from it, so this call must
    // leave worldReader alone. The fields below are set after it so that they describe the new
    // world.
    FreeWorldContents(world);
    world.version = version;
    world.failed = 0;
    world.coloursFlagAdded = 0;
    // Without graphics no world meshes are built, and stage 15 ends the load.
    world.buildMeshes = ProgramMode.graphicsOn ? buildMeshes : 0;
    world.meshOption = meshOption;
    // Direction, configuration and light scheme are only requests at this point; StagePaths and
    // StageLightSchemes bring them into range once the counts are known.
    world.reversed = reversed;
    world.configuration = configuration;
    world.lightScheme = lightScheme;
    MutableLoadedWorld.world = &world;
    InstallWorldSurroundings(&world);
    world.loadStage = 1;
    SetLoadProgress(world, StageName(1));
    return 1;
}

// Runs one stage, or one slice of a slow one, and returns 0 while more calls are needed. A result
// of 1 means only that loading is over, since a refused world returns it too once it has been
// freed.
int LoadWorldStep(World& world)
{
    // Tested before the stage, which still names the one that refused. The files are closed here
    // because a refusal can come while they are open.
    if (world.failed) {
        FreeWorldContents(world);
        CloseDataFile(world.worldReader);
        CloseDataFile(world.lightReader);
        world.failed = 0;
        return 1;
    }
    // Set afresh for each call. The sum may wrap, which DeadlinePassed allows for.
    const uint32_t deadline = WorldLoadNow() + static_cast<uint32_t>(MutableWorldRun.loadBudgetMs);
    switch (world.loadStage) {
    case 1: return StagePaths(world);
    case 2: return StageColours(world);
    case 3: return StageSharedModels(world);
    case 4: return StageLightSchemes(world);
    case 5: return StageObjects(world, deadline);
    case 6: return StageLighting(world);
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: RunQuickStage(world); return 0;
    case 13:
        // The stage is set by hand rather than through NextStage so that the texture stage's name
        // appears with 0 percent, and the cursor is cleared for its first slice.
        ResetWorldRaceState(world);
        LoadSkyTextures(world);
        SetLoadProgressPercent(world, StageName(TextureStage), 0);
        world.cursor = 0;
        world.loadStage = 14;
        return 0;
    case 14: return StageTextures(world, deadline);
    case LoadStageMeshes: return BuildWorldMeshes(world, deadline);
    case 15:
        if (world.currentPath && world.configuration > 0)
            SetupPathCheckpoints(*world.currentPath, MakePathWorld(world));
        // The world counts as ready before its meshes exist. When BeginWorldMeshes has work to do
        // the load goes on, and BuildWorldMeshes then decides when it ends.
        world.ready = 1;
        if (world.buildMeshes && BeginWorldMeshes(world))
            return 0;
        return Finish(world);
    default: return Finish(world);
    }
}

int IsWorldLoading(const World& world)
{
    // True for stages 1 to 15. The mesh stage is left out, since the world is already marked ready
    // by then.
    return world.loadStage >= 1 && world.loadStage < LoadStageMeshes;
}
