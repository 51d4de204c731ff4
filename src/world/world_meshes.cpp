// The world meshes: after loading, the levels of detail of the solid
// objects and curved surfaces are merged by material into a few large
// named meshes "World%d", so that a frame marks blocks instead of drawing
// thousands of objects one by one. The build is load stage 16, sliced by
// the loader's time budget, and ends by fetching every texture the world
// uses once.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "world/local.h"
#include "world/world_draw.h"

namespace {

// Guards the casts to LodObject in the slices below: HasLitData must hold before an object is
// treated as one, and an object of radius 0 is passed over.
bool Lit(const WorldObject& object) { return object.HasLitData() && object.radius != 0; }

size_t TrackObjectCount(const World& world)
{
    // Layout objects stand at the end of the list, so the count covers only the track's own
    // objects in front of them. The clamp keeps the unsigned subtraction from wrapping: a layout
    // count of 12 with 10 objects gives 0, not a huge number.
    return world.objects.size() - size_t(std::clamp<int32_t>(world.layoutObjectCount, 0, int32_t(world.objects.size())));
}

// The signed difference stays right when the 32-bit clock wraps: with the deadline at 0xFFFFFFF0
// and the clock at 0x10 it is 32, so the time has passed. A clock equal to the deadline has not
// passed yet.
bool Passed(uint32_t deadline) { return static_cast<int32_t>(WorldLoadNow() - deadline) > 0; }

void SetProgress(World& world, const char* text) { std::snprintf(world.progress, sizeof world.progress, "%s", text); }

// Starts one level of detail from the first object again. The level itself, build.pass, is the
// caller's to set; a world without shared models goes straight to the surfaces.
void ResetMeshPass(World& world)
{
    WorldMeshBuild& build = world.meshBuild;
    build.cursor = 0;
    build.passFinished = 0;
    build.solidsDone = world.sharedModels.empty() ? 1 : 0;
}

// Collects at most 512 objects for the next mesh from the cursor: the
// solid objects first, then the curved surfaces.
void CollectMeshObjects(World& world, WorldMeshMaterials& lists, std::vector<LodObject*>& objects)
{
    WorldMeshBuild& build = world.meshBuild;
    const int simple = GetWorldSceneHooks().simpleTrack();
    const size_t count = TrackObjectCount(world);
    // With the simple track on, solids stay out of the world meshes. The cursor restarts because
    // the surfaces are a second walk over the same list.
    if (!build.solidsDone && simple != 0) {
        build.solidsDone = 1;
        build.cursor = 0;
    }
    while (objects.size() < size_t(MaxWorldMeshObjects)) {
        // The end of the list is met twice in a pass: the first time turns the walk from solids to
        // surfaces, the second ends the pass.
        if (size_t(build.cursor) >= count) {
            build.cursor = 0;
            if (!build.solidsDone) {
                build.solidsDone = 1;
                continue;
            }
            // Objects may already be in the list at this point. The caller still makes a mesh of
            // them before it moves to the next level.
            build.passFinished = 1;
            return;
        }
        WorldObject* object = world.objects[size_t(build.cursor)];
        bool candidate = false;
        if (!build.solidsDone) {
            if (object->GetType() == ObjectTypeSolid && object->radius != 0) {
                auto* solid = static_cast<SolidObject*>(object);
                // A solid without distanceLod offers level 0 only. With it and three levels, the
                // solid is a candidate in passes 0, 1 and 2.
                const int levels = solid->distanceLod ? solid->levelCount : 1;
                candidate = !(solid->solidFlags & SolidFlagStartLight) && levels > build.pass;
            }
        } else if (object->GetType() == ObjectTypeSurface && object->radius != 0) {
            auto* surface = static_cast<CurvedSurfaceObject*>(object);
            candidate = (simple == 0 || surface->IsSurface()) && surface->levelCount > build.pass;
        }
        if (!candidate) {
            build.cursor++;
            continue;
        }
        auto* lod = static_cast<LodObject*>(object);
        // Any earlier drawable goes first, so that what is tested and merged below is the level of
        // this pass.
        FreeLodDrawable(*lod);
        lod->BuildLod(build.pass);
        // Only surfaces are held back for their sort class; a solid with one is still merged.
        const bool sortedSurface = build.solidsDone && lod->sortClass != 0;
        // The fit test must come before the merge. A level too large for even an empty mesh would
        // otherwise be refused by every new mesh while the cursor stayed on it, and the merge
        // stage would never end.
        if (!lod->drawable || sortedSurface || !LevelFitsWorldMesh(*lod->drawable)) {
            // Drawn from its own drawable: nothing to merge, sorted, or
            // more than any one mesh holds.
            if (lod->drawable && !sortedSurface && !LevelFitsWorldMesh(*lod->drawable))
                LogPrintf("CollectMeshObjects : level too large for a world mesh drawn on its own : object %d",
                          build.cursor);
            FreeLodDrawable(*lod);
            build.cursor++;
            continue;
        }
        // On refusal the lists are as they were and the cursor still points at this object, so the
        // next call builds its level again and offers it to an empty mesh, which the test above
        // has shown can take it.
        if (!MergeLevelMaterials(*lod->drawable, lists)) {
            FreeLodDrawable(*lod);
            return;  // the object starts the next mesh
        }
        // The drawable stays alive from here until BuildNextWorldMesh has added it to the mesh and
        // freed it.
        objects.push_back(lod);
        build.cursor++;
    }
}

// Collects objects and makes one mesh of them; false when nothing was
// collected.
bool BuildNextWorldMesh(World& world)
{
    RefreshWorldLightValues();
    WorldMeshMaterials lists;
    std::vector<LodObject*> objects;
    CollectMeshObjects(world, lists, objects);
    // Objects can be collected without any material when all their parts have no vertices. Their
    // drawables are freed here and the cursor is already past them.
    if (objects.empty() || lists.count == 0) {
        for (LodObject* object : objects)
            FreeLodDrawable(*object);
        return false;
    }
    WorldMeshBuild& build = world.meshBuild;
    const WorldDrawHooks& hooks = GetWorldDrawHooks();
    char name[16];
    // The number in the name is the mesh's index in build.meshes. ReleaseWorldMeshes makes the
    // names again from the indices, so meshes must be pushed in the order they are named.
    std::snprintf(name, sizeof name, "World%d", static_cast<int>(build.meshes.size()));
    NamedMesh* mesh = hooks.getMesh(name);
    if (!mesh) {
        for (LodObject* object : objects)
            FreeLodDrawable(*object);
        return false;
    }
    // The parts are sized and given their materials before any object is added, in the order
    // MergeLevelMaterials left them: part i takes lists.material[i].
    hooks.setMeshPartCount(mesh, lists.count, static_cast<int>(objects.size()));
    for (int i = 0; i < lists.count; i++)
        hooks.setMeshPartMaterial(mesh, i, lists.material[i]);
    const int number = static_cast<int>(build.meshes.size());
    for (LodObject* object : objects) {
        // This is the last use of the object's drawable, which is freed right after. The number
        // passed is the index the mesh gets when it is pushed below.
        AddLodToWorldMesh(*object, mesh, number, build.pass);
        FreeLodDrawable(*object);
    }
    hooks.finishMesh(mesh);
    build.meshes.push_back(mesh);
    return true;
}

// Adds a name once; null and empty names are ignored. The search is linear, which the fixed limit
// on the list keeps bounded.
void AddTextureName(World& world, const char* name)
{
    if (!name || !name[0])
        return;
    std::vector<std::array<char, 24>>& names = world.meshBuild.textureNames;
    for (const auto& held : names)
        if (SameNameAscii(held.data(), name, 24))
            return;
    // A full list does not stop the load: the name is dropped with a message and is not fetched
    // ahead.
    if (names.size() >= size_t(MaxPreloadTextureNames)) {
        WorldPrintMessage("Too many textures", 9);
        return;
    }
    std::array<char, 24> entry{};
    // An entry holds at most 23 characters and the closing zero; a longer name is cut.
    std::snprintf(entry.data(), entry.size(), "%s", name);
    names.push_back(entry);
}

// Gathers the names from the used world textures, the shared models of kind 0 and the leaf
// textures of the trees. The list is cleared first, so running the stage again does not pile names
// up.
void ListTextureNames(World& world)
{
    world.meshBuild.textureNames.clear();
    MarkUsedWorldTextures(world);
    for (const WorldTexture& texture : world.textures)
        if (texture.flags & TextureFlagUsed)
            AddTextureName(world, texture.textureName);
    for (SharedModel& shared : world.sharedModels)
        if (shared.kind == 0 && shared.model)
            for (const auto& texture : shared.model->textures)
                if (!SameNameAscii(texture.name, "s_sky", 16) && !SameNameAscii(texture.name, "s_env", 16))
                    AddTextureName(world, texture.name);
    bool leaf[4] = {};
    // Out-of-range leaf numbers are clamped, so 7 marks entry 3 and gives "LEAF3ATEST". Marking
    // first means a name is added once however many trees share it.
    for (WorldObject* object : world.objects)
        if (object->GetType() == ObjectTypeTree)
            leaf[std::clamp(static_cast<TreeObject*>(object)->leafTexture, 0, 3)] = true;
    for (int i = 0; i < 4; i++)
        if (leaf[i]) {
            char name[16];
            std::snprintf(name, sizeof name, "LEAF%dATEST", i);
            AddTextureName(world, name);
        }
}

// Ends the load stage. The 1 tells the caller that the build is complete, where the 0 of the other
// steps asks for another call.
int FinishBuild(World& world)
{
    world.meshBuild.textureNames = {};
    world.meshBuild.stage = MeshStageIdle;
    SetProgress(world, "FINISHED");
    world.loadStage = 0;
    return 1;
}

// Frees the own drawable of every lit track object, sliced.
bool FreeTrackDrawables(World& world, uint32_t deadline)
{
    WorldMeshBuild& build = world.meshBuild;
    const size_t count = TrackObjectCount(world);
    while (size_t(build.cursor) < count) {
        // The cursor moves on before the clock is checked, so a call handles at least one object
        // even when its deadline is already past. If time runs out on the last object, the next
        // call finds nothing left and returns true.
        WorldObject* object = world.objects[size_t(build.cursor++)];
        if (Lit(*object))
            FreeLodDrawable(*static_cast<LodObject*>(object));
        if (Passed(deadline))
            return false;
    }
    return true;
}

// Builds level 0 of every lit track object left out of the world meshes.
bool BuildRemainingLevels(World& world, uint32_t deadline)
{
    WorldMeshBuild& build = world.meshBuild;
    const size_t count = TrackObjectCount(world);
    while (size_t(build.cursor) < count) {
        WorldObject* object = world.objects[size_t(build.cursor++)];
        if (Lit(*object)) {
            auto* lod = static_cast<LodObject*>(object);
            // Objects merged at level 0 are skipped by their mesh index, and those that still hold
            // a drawable keep it. This also serves the case where merging was skipped altogether
            // and each object needs its own level.
            if (lod->levels[0].meshIndex < 0 && !lod->drawable)
                lod->BuildLod(0);
        }
        if (Passed(deadline))
            return false;
    }
    return true;
}

// Releases the world's meshes by their names: graphics may have freed
// them already (a device rebuild frees every named mesh), so the world's
// own pointers are never followed here.
void ReleaseWorldMeshes(World& world)
{
    const WorldDrawHooks& hooks = GetWorldDrawHooks();
    // Only the number of held meshes is used; a name that is no longer found is passed over.
    for (size_t i = 0; i < world.meshBuild.meshes.size(); i++) {
        char name[16];
        std::snprintf(name, sizeof name, "World%d", static_cast<int>(i));
        if (NamedMesh* mesh = hooks.getMesh(name))
            hooks.releaseMesh(mesh);
    }
    world.meshBuild.meshes.clear();
}

} // namespace

// Adds the level's parts to the lists all or nothing: on false the lists are exactly as they were,
// so the mesh being collected can still be made from them.
bool MergeLevelMaterials(const LitMesh& mesh, WorldMeshMaterials& lists)
{
    const WorldMeshMaterials before = lists;
    for (const LitMeshPart& part : mesh.parts) {
        // A part without vertices takes no slot and cannot make the mesh overflow.
        if (part.vertexCount <= 0)
            continue;
        int found = -1;
        for (int i = 0; i < lists.count; i++)
            if (lists.material[i] == part.material)
                found = i;
        if (found >= 0) {
            // The limit is inclusive and counts the vertices of one material over all objects
            // collected so far.
            if (lists.vertices[found] + part.vertexCount > MaxWorldMeshPartVertices) {
                lists = before;
                return false;
            }
            lists.vertices[found] += part.vertexCount;
        } else {
            if (lists.count >= MaxWorldMeshParts) {
                lists = before;
                return false;
            }
            found = lists.count++;
            lists.material[found] = part.material;
            lists.vertices[found] = part.vertexCount;
        }
        // Parts with either of these flag bits move their material to the front and the others
        // shift down by one. With A at 100 vertices and B at 200, a flagged part of B with 50
        // gives B 250, then A 100. The counts must move with their materials.
        if ((part.flags & 3) && found > 0) {
            Material* material = lists.material[found];
            const int vertices = lists.vertices[found];
            for (int i = found; i > 0; i--) {
                lists.material[i] = lists.material[i - 1];
                lists.vertices[i] = lists.vertices[i - 1];
            }
            lists.material[0] = material;
            lists.vertices[0] = vertices;
        }
    }
    return true;
}

// Merges into empty lists, the same state in which a new mesh begins, so the answer holds for the
// first object of any mesh.
bool LevelFitsWorldMesh(const LitMesh& mesh)
{
    WorldMeshMaterials empty;
    return MergeLevelMaterials(mesh, empty);
}

void RefreshWorldLightValues()
{
    WorldSceneCamera camera;
    GetWorldSceneHooks().camera(camera);
    WorldLightValues& light = MutableLoadedWorld.light;
    for (int c = 0; c < 3; c++) {
        // Scales 200 to 255 and caps the result: a ground of 100 gives 127, and 220 gives 280,
        // held at 255.
        const int ground = std::min(camera.ground[c] * 255 / 200, 255);
        light.ground[c] = static_cast<uint8_t>(ground);
        // The sky is kept as what it adds to the ground. A sky of 150 scales to 191, so over a
        // ground of 127 the extra is 64; a sky darker than the ground gives a negative difference.
        light.skyExtra[c] = camera.sky[c] * 255 / 200 - ground;
        light.sunLevel[c] = camera.sun[c];
    }
    light.lightDirection = camera.light;
}

// Only prepares the build; the work is done by the later calls of BuildWorldMeshes. The old meshes
// are released here, so the mesh indices of the lit track objects are set back to -1 and no level
// refers to a mesh that is gone.
int BeginWorldMeshes(World& world)
{
    ReleaseWorldMeshes(world);
    world.meshBuild.stage = MeshStageApplyScheme;
    world.meshBuild.deviceChecked = 0;
    SetProgress(world, "Rebuilding");
    world.loadStage = LoadStageMeshes;
    const size_t count = TrackObjectCount(world);
    for (size_t i = 0; i < count; i++) {
        WorldObject* object = world.objects[i];
        if (Lit(*object))
            for (LodLevel& level : static_cast<LodObject*>(object)->levels)
                level.meshIndex = -1;
    }
    return 1;
}

// Despite the name, no mesh is merged again: the build is entered at the texture list, so only the
// textures are fetched once more. A load still in stages 1 to 15 is left alone, as the jump would
// skip its remaining steps.
void RequestWorldMeshRebuild()
{
    World* world = MutableLoadedWorld.world;
    if (!world || (world->loadStage >= 1 && world->loadStage < LoadStageMeshes))
        return;
    SetProgress(*world, "Preloading");
    world->loadStage = LoadStageMeshes;
    world->meshBuild.stage = MeshStageTextureList;
}

// Works on one stage per call and returns 0 until the build is finished. The stages share one
// cursor, so it must be zero whenever a stage that walks a list begins.
int BuildWorldMeshes(World& world, uint32_t deadline)
{
    WorldMeshBuild& build = world.meshBuild;
    switch (build.stage) {
    case MeshStageApplyScheme:
        ApplyLightScheme(world, 1);
        RefreshWorldLightValues();
        build.cursor = 0;
        build.stage = MeshStageFreeDrawables;
        return 0;
    case MeshStageFreeDrawables: {
        bool onlyLayout = TrackObjectCount(world) == 0;
        // Without merging, the next stage gives the lit track objects their own level 0. If there
        // are only layout objects, that stage has nothing to walk and ends at once.
        if (GetWorldSceneHooks().simpleTrack() == 2 || onlyLayout) {
            SetProgress(world, "Preloading");
            build.cursor = 0;
            build.stage = MeshStageRest;
            return 0;
        }
        if (!FreeTrackDrawables(world, deadline))
            return 0;
        build.pass = 0;
        build.stage = MeshStageMerge;
        ResetMeshPass(world);
        SetProgress(world, "Rebuilding");
        return 0;
    }
    case MeshStageMerge:
        // The clock is read after the body, so each call tries at least one mesh. The continue
        // below also lands on that test and does not bypass the deadline.
        do {
            const bool built = BuildNextWorldMesh(world);
            // At the mesh limit the remaining objects and levels are given up for merging; lit
            // objects without a merged level 0 are then built on their own.
            if (build.meshes.size() >= size_t(MaxWorldMeshes)) {
                WorldPrintError("MAX MESHES");
                SetProgress(world, "Preloading");
                build.cursor = 0;
                build.stage = MeshStageRest;
                return 0;
            }
            // Checked whether or not a mesh was built, since the last mesh of a pass can finish
            // together with it. The pass changes only between meshes, so one mesh never mixes
            // levels.
            if (build.passFinished) {
                build.pass++;
                if (build.pass >= LodLevelCount) {
                    LogPrintf("Meshes : %d", static_cast<int>(build.meshes.size()));
                    SetProgress(world, "Preloading");
                    build.cursor = 0;
                    build.stage = MeshStageRest;
                    return 0;
                }
                LogLine("Next LOD");
                ResetMeshPass(world);
            } else if (!built && !build.passFinished) {
                // Nothing collected though the pass goes on: the cursor
                // moved past objects that draw on their own.
                continue;
            }
        } while (!Passed(deadline));
        return 0;
    case MeshStageRest:
        RefreshWorldLightValues();
        if (!BuildRemainingLevels(world, deadline))
            return 0;
        build.stage = MeshStageTextureList;
        return 0;
    case MeshStageTextureList:
        ListTextureNames(world);
        if (build.textureNames.empty())
            return FinishBuild(world);
        build.cursor = 0;
        build.stage = MeshStagePreload;
        return 0;
    case MeshStagePreload: {
        const WorldDrawHooks& hooks = GetWorldDrawHooks();
        // The device is asked once, at the first slice. If it is not ready, the load still
        // finishes, just without the textures fetched ahead.
        if (!build.deviceChecked) {
            build.deviceChecked = 1;
            if (hooks.deviceNotReady())
                return FinishBuild(world);
        }
        while (size_t(build.cursor) < build.textureNames.size()) {
            // The result is dropped, since the call is made only to have the texture fetched now
            // instead of during a frame.
            hooks.getMaterialTexture(build.textureNames[size_t(build.cursor++)].data(), 0, 0, 0, nullptr);
            if (Passed(deadline))
                return 0;
        }
        return FinishBuild(world);
    }
    // An unexpected stage ends the load, so a caller that waits for a 1 is not held forever.
    default: return FinishBuild(world);
    }
}

void FreeWorldMeshes(World& world)
{
    ReleaseWorldMeshes(world);
    // The build state is cleared after the release, which needs the number of meshes held in it.
    world.meshBuild = {};
    // Goes over the whole list, layout objects and those of radius 0 included, unlike the reset in
    // BeginWorldMeshes.
    for (WorldObject* object : world.objects)
        if (object->HasLitData())
            for (LodLevel& level : static_cast<LodObject*>(object)->levels)
                level.meshIndex = -1;
    world.loadStage = 0;
}

// Frees the drawables of all lit objects in one go, layout objects too, and leaves the world
// meshes and the levels' mesh indices alone.
void ReleaseObjectDrawables(World& world)
{
    for (WorldObject* object : world.objects)
        if (object->HasLitData())
            FreeLodDrawable(*static_cast<LodObject*>(object));
}

void ReleaseWorldModelMeshes(World& world)
{
    for (SharedModel& shared : world.sharedModels)
        FreeSharedModelNode(shared);
}
