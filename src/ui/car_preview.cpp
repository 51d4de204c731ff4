// The race setup's car on its turntable, and the race's skins loaded one a
// frame before the race starts.
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "ui/local.h"
#include "world/services.h"

namespace {

// The turntable turns 4 units a millisecond: once in 16384 ms.
constexpr int TurnUnitsPerMs = 4;
// The preview's area across the right of the screen.
constexpr float AreaLeft = 0.0f, AreaRight = 1.0f;
constexpr const char* HelmetCode = "HEL";
// Separate bits of one skinMarks byte, so a slot's car skin and helmet skin are tracked
// independently.
constexpr uint8_t CarSkinMark = 1, HelmetSkinMark = 2;

// A skin name from a record that need not end in a zero.
void TerminatedSkin(char (&out)[SkinNameLength + 1], const char* name)
{
    // Copies the full field whatever it holds, so name must have SkinNameLength readable bytes;
    // the extra byte of out takes the zero.
    std::memcpy(out, name, SkinNameLength);
    out[SkinNameLength] = 0;
}

} // namespace

int LoadPreviewCar(CarPreviewRecord& preview, const char* carName, int flags, const CarSetup& setup,
                   const ColourConfig& colours, const char* plate)
{
    // An empty name returns before FreePreviewCar, so the car shown stays. Later failures come
    // after it and leave no car.
    if (carName == nullptr || carName[0] == 0)
        return 0;
    char line[96];
    std::snprintf(line, sizeof line, "Race setup : data\\veh\\%s.veh", carName);
    LogLine(line);
    FreePreviewCar(preview);
    // FreePreviewCar has just emptied preview.carName, so carName must not point into this record,
    // or the lookup here would get an empty name.
    const char* code = GetCarCode(carName);
    if (code == nullptr || code[0] == 0)
        return 0;
    // The car keeps using the record's setup and colours from now on.
    preview.setup = setup;
    preview.colours = colours;
    auto* car = new CarObject;
    ConstructCar(*car);
    // The car is given pointers into the record, not to the caller's setup and colours, so the
    // record must stay in place as long as the car does.
    if (LoadCarData(*car, code, 0, -1, &preview.setup, -1, &preview.colours) != 1) {
        DestroyCar(*car);
        delete car;
        return 0;
    }
    char skin[SkinNameLength + 1];
    TerminatedSkin(skin, colours.name);
    SetCarSkinName(*car, skin, nullptr);
    char field[NumberPlateSize] = {};
    if (plate != nullptr) {
        // At most NumberPlateSize bytes are taken. A shorter plate is padded with zeros; one that
        // fills the field has no zero at its end. A null plate leaves the car's plate text unset
        // and stores zeros.
        std::memcpy(field, plate, strnlen(plate, sizeof field));
        CarSetPlateText(*car, field);
    }
    std::memcpy(preview.plate, field, sizeof field);
    // The car stands straight at the origin, where the preview's camera
    // looks (a new car's rotation is already straight).
    SetCarPosition(*car, FixedVector{});
    // Entered in the record only after loading has succeeded, so a non-null car goes with the name
    // and flags stored beside it.
    preview.car = car;
    std::snprintf(preview.carName, sizeof preview.carName, "%s", carName);
    preview.flags = uint16_t(flags);
    return 1;
}

void FreePreviewCar(CarPreviewRecord& preview)
{
    // The record owns the car: DestroyCar undoes ConstructCar, then the memory goes. The heading
    // is kept, so the next car appears at the angle the last one had reached.
    if (preview.car != nullptr) {
        DestroyCar(*preview.car);
        delete preview.car;
    }
    preview.car = nullptr;
    preview.carName[0] = 0;
}

void DrawPreviewCar(CarPreviewRecord& preview, float top, float bottom)
{
    if (DisplayPass.skipDrawing || ProgramMode.dedicatedMode != 0 || !ProgramMode.graphicsOn)
        return;
    // The 16-bit heading wraps by itself: a 20 ms step adds 80 units, and 65530 + 80 becomes 74.
    // This comes before the test for a car, so the turntable also turns while nothing is shown on
    // it.
    if (CurrentWorld != nullptr && CurrentWorld->loadStage == 0 && !IsGamePaused())
        preview.heading = uint16_t(preview.heading + GameTime.frameStepMs * TurnUnitsPerMs);
    if (preview.car == nullptr || (ShownOptionsTab != 0 && !DerivedSettings.wideScreen))
        return;
    if (!DisplayPass.frameBegun)
        BeginFrame();
    CarPreviewView view;
    view.heading = preview.heading;
    view.lightHeading = preview.light;
    view.left = AreaLeft, view.right = AreaRight, view.top = top, view.bottom = bottom;
    DrawCarPreview(*preview.car, view);
}

int PreloadSkin(const char* code, const char* skin)
{
    char stem[TextureNameLength + 1];
    FormatSkinName(stem, sizeof stem, code, skin);
    // The stem is rewritten for the default skin, so a load error below names the texture that was
    // really tried, which may be the default one.
    if (!SkinCanBeLoaded(stem))
        FormatSkinName(stem, sizeof stem, code, "DEFAULT");
    if (GetCarSkinMaterial(stem, 0) != nullptr)
        return 1;
    PrintLoadError(stem);
    return 0;
}

// A result of 0 does not prove that all skins are loaded: it is also what PreloadSkin returns for
// a texture that fails, with later slots still waiting.
int PreloadNextSkin(CarPreviewRecord& preview, const Race& race)
{
    const int count = RaceSlotsInUse(race);
    for (int i = 0; i < count; ++i) {
        const PlayerCarBlock& block = race.players[i].carBlock;
        char skin[SkinNameLength + 1];
        TerminatedSkin(skin, block.colours.name);
        if ((preview.skinMarks[i] & CarSkinMark) && std::strcmp(skin, preview.carSkins[i]) == 0)
            continue;
        const char* code = GetCarCode(block.carName);
        // An empty slot or unknown car is passed over without a mark, so it is looked at again on
        // the next call.
        if (block.carName[0] == 0 || skin[0] == 0 || code == nullptr || code[0] == 0)
            continue;
        // Marked before the load and whatever its result, so a missing texture is not tried again
        // each frame and cannot hold up the slots after it.
        preview.skinMarks[i] |= CarSkinMark;
        std::memcpy(preview.carSkins[i], skin, sizeof skin);
        return PreloadSkin(code, skin);
    }
    for (int i = 0; i < count; ++i) {
        const char* helmet = race.players[i].descriptor.helmetSkin;
        const size_t length = strnlen(helmet, HelmetSkinSize - 1);
        // Comparing length + 1 characters takes in the closing zero, so the name "AB" does not
        // pass for a stored "ABC".
        if (length == 0 || ((preview.skinMarks[i] & HelmetSkinMark) &&
                            std::strncmp(helmet, preview.helmetSkins[i], length + 1) == 0))
            continue;
        preview.skinMarks[i] |= HelmetSkinMark;
        std::memcpy(preview.helmetSkins[i], helmet, length);
        preview.helmetSkins[i][length] = 0;
        return PreloadSkin(HelmetCode, preview.helmetSkins[i]);
    }
    return 0;
}

void ClearSkinMarks(CarPreviewRecord& preview)
{
    // The stored names can stay, since they are compared only where the slot's mark is set.
    std::memset(preview.skinMarks, 0, sizeof preview.skinMarks);
}
