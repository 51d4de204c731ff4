// Cars drawn: each car's body meshes built from its model's levels of
// detail in its skin, drawn at the level its distance calls for with its
// wheels steered and turning and its lamps lit; the skins it wears and the
// bounded cache that holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/meshes.h"
#include "graphics/textures.h"

class CarObject;
struct Wheel;
class LightMappedSetup;
class MeshNode;
struct FigureInstance;
struct FixedTransform;
struct Material;
struct ObjectModel;

// ---------------------------------------------------------------------------
// Skins.

// The skin every car has: "<code>_DEFAULT" in the skin folders.
constexpr const char* DefaultCarSkin = "DEFAULT";
// A skin cache decision lists at most this many skins.
constexpr int MaxListedSkins = 68;

struct LoadedSkinEntry {
    uint32_t key = 0;  // the skin id, or 0xFFFF while a built car wears it
    char name[TextureNameLength + 1] = {};
};

// The skin cache's own state besides the texture registry: the cars whose
// graphics are built (their skins are in use), the pictures of a
// conversion pass and how many pictures were converted. Lives for the
// whole run; emptied by ClearCarSkinCache.
struct CarSkinCacheRecord {
    std::vector<const CarObject*> builtCars;
    std::vector<std::string> pending;
    size_t nextPending = 0;
    int conversions = 0;
};
extern CarSkinCacheRecord CarSkinCache;
void ClearCarSkinCache();

// "<code>_<skin>" into out.
void FormatSkinName(char* out, size_t size, const char* code, const char* skin);
// 1 when the skin's picture (not while "Local Skins DDS" is on) or its
// compressed copy exists; 0 as well for a stem that is no plain file name.
int SkinFileExists(const char* stem);
// 1 when the skin of the stem can be loaded: from the local skin folders
// or from the download folder its skin download setting names; 0 as well
// for a stem that is no plain file name.
int SkinCanBeLoaded(const char* stem);
// The skin the car's name asks for can be looked for: null. Otherwise the
// skin to wear instead (the default skin for an empty name, the default
// name in any case, or a name that would leave the skin folder; logged).
const char* ChooseCarSkin(const CarObject& car);
// The material of a car or helmet skin texture: found, or loaded from the
// local skin folders (its picture converted into the compressed folder
// first when compressed textures are on and the copy is missing or older),
// else from the download folder the skin download setting names
// ("data\skins_y" when it is 2, else "data\skins_x"), after the cache
// made room. Null when the skin cannot be had or its name would leave the
// folders.
Material* GetCarSkinMaterial(const char* textureName, int reflective);
// The picture "data\skins\<stem>.jpg" into "data\skins_dds\<stem>.dds" as
// DXT1 with its full mip chain: 1, or 0 with a log line.
int ConvertSkin(const char* stem);
// The conversion pass: lists the pictures without an up-to-date compressed
// copy and returns their count; each ConvertNextSkin converts one and
// answers 1 while more remain.
int StartSkinConversion();
int ConvertNextSkin();
// 1 when a built car wears the skin texture, or it is the default helmet.
int IsSkinTextureInUse(const char* textureName);
// 8 skins and 2 per player of the race, at most MaxListedSkins.
int SkinCacheLimit();
// Every loaded skin texture with its key, oldest use first, worn ones
// last; the count (at most MaxListedSkins).
int ListLoadedSkins(LoadedSkinEntry* table);
// Frees the oldest skins until a new one fits under the limit; skins a
// built car wears are kept (logged), so the cache may exceed the limit.
void MakeRoomForSkin();

// ---------------------------------------------------------------------------
// Car graphics.

// The car's skin texture names, level nodes, body mesh "SOL%d" (one block
// per level of detail) and its lamp meshes, in the skin ChooseCarSkin
// leaves (a skin that does not load falls back to the default skin, then
// to the model's plain colours, one log line each). Nothing when built.
void LoadCarSkinLayers(CarObject& car);
// Frees what LoadCarSkinLayers built; the next draw builds it again.
void ReleaseCarGraphics(CarObject& car);
// The car's meshes are made again on its next draw (after a dent or a
// skin change).
void ReloadCarSkin(CarObject& car);
// 1 when the car was dented since its meshes were built.
int CarGraphicsStale(const CarObject& car);

// ---------------------------------------------------------------------------
// See-through parts (the windows).

// The car's see-through mesh "ALP%d" (a block per level of detail), null
// when its model has no see-through surfaces or it is not built.
NamedMesh* CarGlassMesh(const CarObject& car);
// Gives the car its see-through mesh (null: none), freeing the one it had.
void SetCarGlassMesh(const CarObject& car, NamedMesh* mesh);
// Leaves the car's windows at the level, with the world matrix and light
// its body was drawn with, to be drawn blended after everything solid: in
// the world's alpha order (far to near by the distance, 16.16) while a
// world is current, else for DrawCarDeferredParts. Nothing for a car
// without see-through parts.
void LeaveCarGlass(const CarObject& car, const Matrix44& world, int level, const LightMappedSetup& light,
                   int32_t distance);
// While keep is 1 the windows are always left for DrawCarDeferredParts
// (a car drawn alone, with no world drawn after it).
void KeepCarGlassForCaller(int keep);
// Draws, blended, what the car's last draws left for the caller; returns
// how many blocks were drawn.
int DrawCarDeferredParts(const CarObject& car);
// Forgets what the car left (its meshes are being freed).
void ForgetCarGlass(const CarObject& car);
// Forgets every car's see-through mesh and what was left (the meshes are
// all being freed with the graphics tables).
void ClearCarGlass();

// ---------------------------------------------------------------------------
// Number plates.

// The car's plate slot for its plate text: kept while it still holds that
// text, else the slot of the text (its plate drawn at once) in place of
// the old one.
void TakeCarPlate(CarObject& car);
// 1 when the car's plate text is no longer the text of its plate slot (a
// new plate was sent): its meshes are made again.
int CarPlateChanged(const CarObject& car);
// The window of the plate texture that the model's plate surfaces
// ("s_plate", "s_plate_atest") show: the band of the plate slot.
void SetPlateTextureWindow(ObjectModel& model, int plateIndex);
// The material of a car model's plate surface texture for the plate slot
// (the plain white material when the slot has no plate texture); null for
// a texture that is no plate.
Material* PlateSurfaceMaterial(const char* textureName, int plateIndex);

// ---------------------------------------------------------------------------
// The driver.

// Poses the driver's bodies (at most capacity, in the figure's frame) from
// the car's steering movement by its steering column's angle: the movement
// runs from full lock one way (its first key) to full lock the other, and
// the two keys about the angle are blended. Writes the eye (the head
// bone's centre a little lowered, m in the figure's frame) when asked.
// Returns the count of bodies posed; 0 without a movement.
int PoseDriverFigure(const CarObject& car, FixedTransform* bodies, int capacity, Vec3* eyeOut);
// Draws the car's driver, seated and posed, with his helmet, when the mode
// shows him and his seat is in view, at the figure's level of detail for
// the detail distance (16.16). 1 when drawn.
int DrawCarDriver(CarObject& car, int mode, int32_t detailDistance);
// The material the helmet's skin surfaces take for the car's driver: his
// helmet skin, looked for once each time the race names another; null for
// the default helmet (his skin is "DEFAULT", missing, refused or does not
// load; one log line each).
Material* CarHelmetMaterial(CarObject& car, const MeshNode& helmetNode);
// Forgets the driver's helmet skin (the car's graphics were freed).
void ForgetCarHelmetSkin(CarObject& car);
// Draws the helmet node on the head in the driver's helmet skin.
void DrawCarHelmet(CarObject& car, MeshNode& helmetNode, const FixedTransform& head);
// The material of the helmet skin named (without its "HEL_"): null for
// the default helmet (no name, "DEFAULT", refused, missing or not loaded;
// one log line each) or without a helmet. The skin cache may free it
// between frames: look it up again for each frame's drawing.
Material* HelmetSkinMaterial(const char* skin);
// Draws the helmet node on the head wearing the skin material on its skin
// surfaces (the default helmet for null).
void DrawHelmetInSkin(MeshNode& helmetNode, const FixedTransform& head, Material* material);

// Draws each passenger the car's setup seats, posed from his movement, at
// his seat's place; returns how many were drawn.
int DrawCarPassengers(CarObject& car, int mode, int32_t detailDistance);

// ---------------------------------------------------------------------------
// The steering wheel and the centre inset.

// The steering wheel's placement in the car's frame: turned about its
// column by the car's steering angle (its share of full lock of the wheel's
// own turn at full lock), the column tilted and swung by the car's two
// steering-wheel angles, at the part's place (across to the other side
// for a car with its driver mirrored).
FixedTransform SteeringWheelPlacement(const CarObject& car);
// Draws the car's steering wheel when the mode shows it and it is near
// enough (detail distance and top view factor, 16.16), its node built
// with the car's level nodes on its first draw; drawing the viewed
// car's wheel takes back its dashboard's inset request. 1 when drawn.
int DrawCarSteeringWheel(CarObject& car, int mode, int32_t detailDistance, int32_t topFactor);
// The frame's request that the centre inset show the car's wheel-mounted
// dashboard texture (null: none); DrawDashboardInset draws it unless the
// car's steering wheel was drawn since, and ends the request. 1 when drawn.
void RequestDashboardInset(const CarObject* car, TextureRecord* texture);
int DrawDashboardInset();

// ---------------------------------------------------------------------------
// Lamps.

// The car's lamp mesh "PRT%d" from its built level nodes: per lamp and
// level one block of the lenses (the model's cells named after the lamp,
// the indicators' split by side) in the lamp's light colour.
void BuildCarLampMesh(CarObject& car, int levels);
// 1 when the light switch that feeds the lamp entry (0..11) is on.
int IsCarLampLit(const CarObject& car, int lamp);
// Draws the lit lamps of the level over the body (with the body's world
// matrix current); a bit per lamp drawn.
int DrawCarLamps(CarObject& car, int level, int levels);

// ---------------------------------------------------------------------------
// The parts that wait for the body.

// The most parts one car leaves for after its body; more are dropped.
constexpr int MaxCarParts = 64;
// Leaves the mesh's block (the level) with its world matrix to be drawn
// after the car's body, blended after the solid parts when asked. 0 when
// the queue is full (the part is dropped) or there is no mesh.
int QueueCarPart(NamedMesh* mesh, const Matrix44& world, int level, int blended);
// A wheel's rim or plain mesh, solid.
int QueueWheelPart(NamedMesh* mesh, const Matrix44& world);
// Draws what the car left, the solid parts first, then the blended ones
// with alpha blending on, and empties the queue; returns the count drawn.
int DrawCarPartQueue();
// The node of the car's first body-model part of the kind (2 the steering
// wheel, 3 a plain part, 10 a mirror), its parts' nodes built on first
// use after the car's graphics were; null when it has none or is not built.
MeshNode* CarPartNode(CarObject& car, int kind);
// 1 when the part is large enough to draw at the detail distance (16.16):
// its radius more than 768 / 65536 of it.
int CarPartLargeEnough(const MeshNode& part, int32_t detailDistance);
// Leaves the car's plain parts and mirrors in the queue, in the drawing
// modes from the cockpit up, those large enough at the detail distance; a
// mirror seen from the driver's seat where the view's mirror offsets move
// it. The count queued.
int QueueCarParts(CarObject& car, int mode, int32_t detailDistance, const Matrix44& body);

// ---------------------------------------------------------------------------
// Drawing.

enum CarDrawMode : int {
    CarDrawHidden = 0,
    CarDrawWheelsOnly = 1,
    CarDrawCockpit = 2,
    CarDrawOutside = 3,
    CarDrawCustomInCar = 4,
};

// What the last DrawCar of a car did, for the scene and for tests.
struct CarDrawReport {
    int drawn = 0;          // passed the view test and had a level in reach
    int level = -1;         // the body's level of detail, -1 none
    int wheelsDrawn = 0;
    int wheelSegments = 0;  // the tyres' segment count, 0 their simple form
    int spareWheelSegments = -1;  // the spare's tyre likewise; -1 no spare drawn
    int lampsLit = 0;       // bit per lamp entry drawn lit
    int driverDrawn = 0;    // the driver's figure and helmet
    int linksDrawn = 0;     // suspension link tubes drawn
    int forcesDrawn = 0;    // force display boxes drawn (tyres and aero points)
    int steeringWheelDrawn = 0;
    int passengersDrawn = 0;  // passenger figures drawn in their seats
    int partsDrawn = 0;     // plain parts and mirrors drawn
};

// The force display of the car: from each tyre's contact patch a box along
// the force the car step left on the wheel, from each aero point one along
// its air force, a force of the car's mass times 1.6 (N per kg) one metre
// long. Returns the count of boxes drawn (forces of no length draw none).
int DrawCarForces(const CarObject& car);
// A box of half width 1/16 m from the camera-space point (m) along the
// camera-space vector divided by scale: two opposite faces in the side
// colour, the other two in the end colour, into the open world batch. 1
// when drawn, 0 for no length.
int DrawShadedBox(const Vec3& from, const Vec3& vector, float scale, uint32_t sideColour, uint32_t endColour);
// The wheel's state box, placed as DrawShadedBox places it: its sides
// blue at rest through green as the tyre's slip nears its peak slip and
// the first standard colour beyond it, its ends orange while the
// suspension is off its full droop and the first standard colour at it.
// 1 when drawn, 0 for no length.
int DrawWheelStateBox(const Wheel& wheel, const Vec3& from, const Vec3& vector, float scale);
// The world matrix of the car's body: its turn and its place (m).
Matrix44 CarBodyMatrix(const CarObject& car);
// The world matrix of the car's wheel (0 .. wheel count - 1): its hub,
// steer and spin on the body's world matrix.
Matrix44 CarWheelMatrix(const CarObject& car, int wheel, const Matrix44& body);
// The wheel's plain mesh (an eight-sided drum), which its axle's wheels
// share.
NamedMesh* CarWheelMesh(CarObject& car, int wheel);
// Draws the car for the current camera in the mode; writes the car's view
// distance (16.16) to distanceOut in the modes that measure it.
void DrawCar(CarObject& car, int mode, int32_t* distanceOut, CarDrawReport* report = nullptr);
// A car shown alone on a turntable (the race setup's and the garage's
// preview): its own camera looks down at the car from the heading and
// pitch (65536 a turn), far enough back that the whole car fits the area
// (screen units, -1..1, y down), lit from lightHeading (relative to the
// view) and 60 degrees up. The area's depth is cleared first; the caller's
// camera and the whole viewport are put back afterwards. Returns 1 when
// the car's body was drawn.
struct CarPreviewView {
    uint16_t heading = 0;
    uint16_t pitch = 3641;          // 20 degrees down onto the car
    uint16_t lightHeading = 50062;
    float left = -1, top = -1, right = 1, bottom = 1;
};
int DrawCarPreview(CarObject& car, const CarPreviewView& view);
// A car seen from a fixed eye (m from the car's position, world axes)
// looking at it, the lens wide enough that the whole car fits the area,
// lit from high above the eye; otherwise as DrawCarPreview.
struct CarEyeView {
    Vec3 eye;
    float left = -1, top = -1, right = 1, bottom = 1;
};
int DrawCarFromEye(CarObject& car, const CarEyeView& view);
// The Driver tab's preview of the driver: his figure standing alone,
// turned by `turn` (65536 a turn) and scaled by its variant's scale, seen
// from the heading and pitch with a lens `lensFactor` times the normal,
// lit from the light's heading and pitch, far enough back that the whole
// figure fits the area (screen units, -1..1, y down); a driver's figure
// wears the helmet in the skin material (the default helmet for null).
// The area's depth is cleared first; the caller's camera is put back
// afterwards. Returns 1 when the figure was drawn.
struct FigurePreviewView {
    uint16_t heading = 0;
    uint16_t pitch = 1456;          // 8 degrees down onto the figure
    uint16_t lightHeading = 41870;
    uint16_t lightPitch = 10922;    // 60 degrees up
    uint16_t turn = 0xE000;         // the figure turned 45 degrees
    float lensFactor = 1.1f;
    float left = -1, top = -1, right = 1, bottom = 1;
};
int DrawFigurePreview(const FigureInstance& figure, Material* helmetSkin, const FigurePreviewView& view);
// The level of detail of a model with these level distances (16.16,
// nearest first) at the detail distance: the first whose distance is not
// below it; -1 when none reaches.
int ChooseCarLevel(const int32_t* levelDistances, int levelCount, int32_t detailDistance);
// The segment count of a wheel's tyre at the detail distance with the side
// view factor (16.16): 24 near, falling in steps of 4, below 8 the
// simple form (0).
int WheelSegmentCount(int32_t detailDistance, int32_t sideFactor);
// The wheel's drawn orientation in the car's axes: steered about its steer
// axis, turned about its axle by its spin angle.
Matrix44 WheelOrientation(const Vec3& steerAxis, float steerAngle, float side, float spinAngle);
