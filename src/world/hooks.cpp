// The hooks through which the world reaches the interface, graphics and
// the race, with their least bodies: messages go to the debug log only,
// nothing is drawn, no material or named mesh is made, no lesson runs and
// no race is told of the layout.
#include "world/hooks.h"

namespace {

// Null text prints as an empty string, since passing null to %s is undefined. The colour is
// ignored.
void LogMessage(const char* text, int) { LogPrintf("message : %s", text ? text : ""); }
void LogError(const char* text) { LogPrintf("error : %s", text ? text : ""); }

Material* NoMaterial(const char*, int, int, int, uint8_t* sky)
{
    // The output is cleared as well, so a caller that reads it after getting no material finds a
    // defined value.
    if (sky)
        *sky = 0;
    return nullptr;
}
void NoFlatMode(Material*) {}
Material* NoDefaultMaterial() { return nullptr; }
NamedMesh* NoMesh(const char*) { return nullptr; }
void NoPartCount(NamedMesh*, int, int) {}
void NoPartMaterial(NamedMesh*, int, Material*) {}
// -1 stands for no index in this and the other bodies that return a part, block or vertex number,
// because 0 could be taken for a real first entry.
int NoPart(NamedMesh*, const Material*) { return -1; }
int NoBlock(NamedMesh*) { return -1; }
void NoReserve(NamedMesh*, int, int, int) {}
int NoMeshVertex(NamedMesh*, int, const MeshVertexRecord&) { return -1; }
void NoMeshTriangle(NamedMesh*, int, int, int, int) {}
// One body serves several entries of the table below that take just a mesh.
void NoMeshStep(NamedMesh*) {}
void NoBounds(NamedMesh*, const float*) {}
// World and view coordinates coincide, as for a camera at the origin without rotation. The output
// is still written, because callers go on to use it.
void IdentityView(const FixedVector& world, FixedVector& view) { view = world; }
// Never null: DrawFlagObject dereferences the matrix without a test.
const FixedMatrix* IdentityViewMatrix() { return &IdentityMatrix; }
// Without a camera nothing is in view.
int NothingInView(const FixedVector&, Fixed) { return 0; }
// Answers 1 where the other yes-or-no bodies answer 0, because the question is put the other way
// round: without graphics the device is not ready.
int NotReady() { return 1; }
int NotShifted() { return 0; }
void NoStep() {}
void NoBlending(int) {}
void NoBatch(const Material*) {}
// DrawFlagObject passes these numbers on unchecked, which does no harm here as NoBatchTriangle
// ignores them.
int NoBatchVertex(float, float, float, float, float, uint32_t) { return -1; }
void NoBatchTriangle(int, int, int) {}
uint32_t CellColourOnly(const uint8_t colour[4], const FixedVector&, int)
{
    // Packs full alpha, then red, green and blue: {255, 128, 0} gives 0xFFFF8000. The fourth byte
    // of the colour is not used, nor are the normal and the last argument.
    return 0xFF000000u | uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | colour[2];
}
uint32_t CellColourUnlit(const uint8_t colour[4], const FixedVector& normal) { return CellColourOnly(colour, normal, 0); }
// Fills every output so that none stays undefined: no light at all, but directions of length 1
// (65536 in 16.16) instead of zero vectors.
void NoFigureLights(int ambient[3], int first[3], FixedVector& firstDirection, int second[3],
                    FixedVector& secondDirection, int& shift)
{
    for (int i = 0; i < 3; i++)
        ambient[i] = first[i] = second[i] = 0;
    firstDirection = secondDirection = MakeFixedVector(0, 0, 65536);
    shift = 0;
}
// Without graphics there is no light map to build.
int NoLightMap(const uint32_t*, int, int) { return 0; }
int NoFlatLightMap() { return 0; }
// The normal comes first in this signature and second in CellColourOnly, so the arguments are
// swapped. The side is dropped, so front and back get the same colour.
uint32_t SideColourOnly(const FixedVector& normal, const uint8_t colour[4], int) { return CellColourOnly(colour, normal, 0); }
Material* NoTreeMaterial(int) { return nullptr; }

constexpr WorldMessageHooks LeastMessageHooks = {LogMessage, LogError};
// Filled by position, so the entries must follow the member order of WorldDrawHooks. Several
// bodies share a signature, and two of them exchanged would still compile. A member left out at
// the end would be null and could not be called.
constexpr WorldDrawHooks LeastDrawHooks = {
    NoMaterial, NoFlatMode, NoDefaultMaterial,
    NoMesh, NoPartCount, NoPartMaterial, NoPart, NoBlock, NoReserve, NoMeshVertex, NoMeshTriangle,
    NoMeshStep, NoBounds, NoMeshStep, NoMeshStep,
    IdentityView, IdentityViewMatrix, NothingInView, NotReady, NotShifted, NoStep, NoStep, NoBlending,
    NoBatch, NoBatchVertex, NoBatchTriangle, NoStep,
    CellColourOnly, CellColourUnlit, NoFigureLights, NoStep,
    NoLightMap, NoFlatLightMap, NoStep, SideColourOnly, NoTreeMaterial,
};

int AnswerNo() { return 0; }
void NoRace() {}
// One step per 10 ms of game time, rounded down: 1239 ms gives 123.
uint32_t ClockSteps() { return GameTime.clockMs / 10; }
constexpr WorldRaceHooks LeastRaceHooks = {AnswerNo, AnswerNo, NoRace, NoRace, NoRace,
                                           AnswerNo, NoRace, NoRace, NoRace, ClockSteps};

// The hooks in use. Live for the whole run; written only by the setters.
WorldMessageHooks MessageHooks = LeastMessageHooks;
// Begins as a full copy of the least table, so the hooks can be called before any setter has run.
WorldDrawHooks DrawHooks = LeastDrawHooks;
WorldRaceHooks RaceHooks = LeastRaceHooks;

// A null entry selects the least body, not the one in use, so the target is never null and callers
// need no test. It also means that a second call giving just one hook puts all the others back to
// their least bodies.
template <typename T>
void Keep(T& target, T given, T least)
{
    target = given ? given : least;
}

} // namespace

// These return the live tables, not copies, so a reference kept by a caller sees the hooks of a
// later setter call or reset.
const WorldMessageHooks& GetWorldMessageHooks() { return MessageHooks; }
const WorldDrawHooks& GetWorldDrawHooks() { return DrawHooks; }
const WorldRaceHooks& GetWorldRaceHooks() { return RaceHooks; }

void SetWorldMessageHooks(const WorldMessageHooks& hooks)
{
    Keep(MessageHooks.printMessage, hooks.printMessage, LeastMessageHooks.printMessage);
    Keep(MessageHooks.printError, hooks.printError, LeastMessageHooks.printError);
}

// Each member needs its own line here: a hook added to the struct but not to this list would be
// ignored when given, and its old body would stay in use.
void SetWorldDrawHooks(const WorldDrawHooks& hooks)
{
    const WorldDrawHooks& l = LeastDrawHooks;
    WorldDrawHooks& d = DrawHooks;
    Keep(d.getMaterialTexture, hooks.getMaterialTexture, l.getMaterialTexture);
    Keep(d.setFlatTextureMode, hooks.setFlatTextureMode, l.setFlatTextureMode);
    Keep(d.defaultMaterial, hooks.defaultMaterial, l.defaultMaterial);
    Keep(d.getMesh, hooks.getMesh, l.getMesh);
    Keep(d.setMeshPartCount, hooks.setMeshPartCount, l.setMeshPartCount);
    Keep(d.setMeshPartMaterial, hooks.setMeshPartMaterial, l.setMeshPartMaterial);
    Keep(d.findMeshPart, hooks.findMeshPart, l.findMeshPart);
    Keep(d.beginMeshBlock, hooks.beginMeshBlock, l.beginMeshBlock);
    Keep(d.reserveMeshPart, hooks.reserveMeshPart, l.reserveMeshPart);
    Keep(d.addMeshVertex, hooks.addMeshVertex, l.addMeshVertex);
    Keep(d.addMeshTriangle, hooks.addMeshTriangle, l.addMeshTriangle);
    Keep(d.endMeshBlock, hooks.endMeshBlock, l.endMeshBlock);
    Keep(d.setMeshBounds, hooks.setMeshBounds, l.setMeshBounds);
    Keep(d.finishMesh, hooks.finishMesh, l.finishMesh);
    Keep(d.releaseMesh, hooks.releaseMesh, l.releaseMesh);
    Keep(d.toViewFrame, hooks.toViewFrame, l.toViewFrame);
    Keep(d.viewMatrix, hooks.viewMatrix, l.viewMatrix);
    // If this is left null, flags stay undrawn even when the batch hooks are given, because
    // DrawFlagObject stops as soon as the answer is 0.
    Keep(d.sphereInView, hooks.sphereInView, l.sphereInView);
    Keep(d.deviceNotReady, hooks.deviceNotReady, l.deviceNotReady);
    Keep(d.depthShifted, hooks.depthShifted, l.depthShifted);
    Keep(d.resetViewMatrix, hooks.resetViewMatrix, l.resetViewMatrix);
    Keep(d.restoreViewMatrix, hooks.restoreViewMatrix, l.restoreViewMatrix);
    Keep(d.setBlending, hooks.setBlending, l.setBlending);
    Keep(d.beginWorldBatch, hooks.beginWorldBatch, l.beginWorldBatch);
    Keep(d.addWorldVertex, hooks.addWorldVertex, l.addWorldVertex);
    Keep(d.addBatchTriangle, hooks.addBatchTriangle, l.addBatchTriangle);
    Keep(d.endWorldBatch, hooks.endWorldBatch, l.endWorldBatch);
    Keep(d.lightVertex, hooks.lightVertex, l.lightVertex);
    Keep(d.vertexColour, hooks.vertexColour, l.vertexColour);
    Keep(d.figureLights, hooks.figureLights, l.figureLights);
    Keep(d.rebuildLightScheme, hooks.rebuildLightScheme, l.rebuildLightScheme);
    Keep(d.buildLightMaps, hooks.buildLightMaps, l.buildLightMaps);
    Keep(d.buildFlatLightMap, hooks.buildFlatLightMap, l.buildFlatLightMap);
    Keep(d.freeLightMaps, hooks.freeLightMaps, l.freeLightMaps);
    // DrawFlagObject calls this twice for each grid point, once for the front and once for the
    // back.
    Keep(d.lightVertexSide, hooks.lightVertexSide, l.lightVertexSide);
    Keep(d.treeMaterial, hooks.treeMaterial, l.treeMaterial);
}

// Follows the same rule as the draw hooks: whatever is null in the given table falls back to its
// least body.
void SetWorldRaceHooks(const WorldRaceHooks& hooks)
{
    const WorldRaceHooks& l = LeastRaceHooks;
    Keep(RaceHooks.lessonRunning, hooks.lessonRunning, l.lessonRunning);
    Keep(RaceHooks.lessonSuppliesFinish, hooks.lessonSuppliesFinish, l.lessonSuppliesFinish);
    Keep(RaceHooks.startPositionFound, hooks.startPositionFound, l.startPositionFound);
    Keep(RaceHooks.layoutCleared, hooks.layoutCleared, l.layoutCleared);
    Keep(RaceHooks.routeMarkerAdded, hooks.routeMarkerAdded, l.routeMarkerAdded);
    Keep(RaceHooks.placingJoiningCar, hooks.placingJoiningCar, l.placingJoiningCar);
    Keep(RaceHooks.raceOfOneLap, hooks.raceOfOneLap, l.raceOfOneLap);
    Keep(RaceHooks.resetCarsForRestart, hooks.resetCarsForRestart, l.resetCarsForRestart);
    Keep(RaceHooks.startGiven, hooks.startGiven, l.startGiven);
    // Left null, the step count comes from the game clock through ClockSteps.
    Keep(RaceHooks.raceStepCounter, hooks.raceStepCounter, l.raceStepCounter);
}

// Copies whole tables over the live ones, so references handed out earlier stay valid and see the
// least bodies from now on.
void ResetWorldHooks()
{
    MessageHooks = LeastMessageHooks;
    DrawHooks = LeastDrawHooks;
    RaceHooks = LeastRaceHooks;
}

// Called without a null test, which holds because Keep and the reset leave a body in each entry.
// The text is passed on unchanged, so a hook must cope with null itself, as LogMessage does.
void WorldPrintMessage(const char* text, int colour) { MessageHooks.printMessage(text, colour); }
void WorldPrintError(const char* text) { MessageHooks.printError(text); }
