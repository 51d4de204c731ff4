// The car choice screen: the 20 cars as a grid of pictures in the order of
// every car list. A car the host does not allow is shown grey, and a click
// on it says why; choosing an allowed car makes it the selected car.
#include <cstdio>

#include "graphics/services.h"
#include "ui/local.h"

namespace {

// The cell spacing in CarChoiceFrame is laid out for this number: five centres 0.39 apart, from
// -0.78 to 0.78, lie evenly about the middle of the screen. A change here needs new positions
// there.
constexpr int GridColumns = 5;
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t GreyTint = 0xB0B0B0B0u;

// Both arrays start as null and stay so while graphics are off, which DrawCarPicture takes as
// nothing to draw.
struct CarChoiceScreen : Screen {
    Material* colourPictures[CarCount] = {};
    Material* greyPictures[CarCount] = {};
};

// Points at the screen from OpenCarChoiceScreen until CarChoiceFrame deletes it, which can be
// later than the drop of CarChoiceFlag. ReloadCarChoicePictures finds the screen through it.
CarChoiceScreen* CarChoiceNow = nullptr;
int CarChoiceFlag = 0;

// The shift binds tighter than the and, so bit number car of the mask decides: a mask of 5 (binary
// 101) allows cars 0 and 2.
bool CarAllowed(int car) { return (GetFrontEndHooks().allowedCars() >> car & 1u) != 0; }

void LoadCarPictures(CarChoiceScreen* screen)
{
    if (!ProgramMode.graphicsOn)
        return;
    for (int car = 0; car < CarCount; ++car) {
        char name[32];
        std::snprintf(name, sizeof name, "x_%s.jpg", CarNameTable[car].code);
        screen->colourPictures[car] = GetModelTexture(name);
        std::snprintf(name, sizeof name, "x_%s.jbw", CarNameTable[car].code);
        screen->greyPictures[car] = GetModelTexture(name);
    }
}

void FreeCarPictures(CarChoiceScreen* screen)
{
    for (int car = 0; car < CarCount; ++car) {
        FreeMaterialAndTexture(screen->colourPictures[car]);
        FreeMaterialAndTexture(screen->greyPictures[car]);
    }
}

// The flag drops at once, but the object and its pictures live on until CarChoiceFrame finds the
// screen no longer alive.
void CloseCarChoice(Screen* screen)
{
    CarChoiceFlag = 0;
    CloseScreen(screen);
}

// A click on an allowed car: it becomes the selected car, unless it is the
// selected one already; the screen closes either way.
void OnCarChosen(Screen* screen, int, int car)
{
    // The index is checked before it reaches CarNameTable; a number outside the table leaves the
    // screen open and the settings as they were.
    if (car < 0 || car >= CarCount)
        return;
    if (!EqualsNoCase(Settings.selectedCar, CarNameTable[car].name)) {
        EditSettings([car](SettingsRecord& settings) {
            std::snprintf(settings.selectedCar, sizeof settings.selectedCar, "%s", CarNameTable[car].name);
        });
        LogPrintf("Car chosen : %s", CarNameTable[car].name);
    }
    CloseCarChoice(screen);
}

// Takes the same parameters as OnCarChosen, so that AddCarCell can put either into one UiAction.
// The choice screen stays open under the message.
void OnCarRefused(Screen* screen, int, int car)
{
    if (car < 0 || car >= CarCount)
        return;
    char text[96];
    std::snprintf(text, sizeof text, GetText(TX_3a_hostnacr), CarNameTable[car].name);
    ShowMessageBox(screen, text);
}

void OnOk(Screen* screen, int, int) { CloseCarChoice(screen); }

// The picture is centred on x and middle. Texture rows 0.3 to 0.7 are used, the middle two fifths
// of the image, over its full width.
void DrawCarPicture(Material* picture, uint32_t colour, float x, float middle, float halfHeight)
{
    // Each link down to the device texture is tested before the batch begins, so a picture that
    // did not load leaves its cell with the name alone.
    if (picture == nullptr || picture->texture == nullptr || picture->texture->texture == nullptr)
        return;
    BeginScreenBatch(picture);
    const int a = AddScreenVertex(x - 0.2f, middle - halfHeight, 0, 0.3f, colour);
    const int b = AddScreenVertex(x + 0.2f, middle - halfHeight, 1, 0.3f, colour);
    const int c = AddScreenVertex(x + 0.2f, middle + halfHeight, 1, 0.7f, colour);
    const int d = AddScreenVertex(x - 0.2f, middle + halfHeight, 0, 0.7f, colour);
    AddBatchQuad(a, b, c, d);
    EndScreenBatch();
}

// One cell of the grid: the picture, a hot area over it and the name
// buttons on the label line.
void AddCarCell(CarChoiceScreen* screen, int car, float x, float labelY)
{
    const bool allowed = CarAllowed(car);
    // The half height grows with aspectWH: at 1.5 it is 0.12, so the picture is 0.24 tall. It
    // stays within the hot area, 0.17 either side of its middle, up to an aspectWH of 2.125.
    const float k = DisplayPass.aspectWH;
    DrawCarPicture(allowed ? screen->colourPictures[car] : screen->greyPictures[car], allowed ? White : GreyTint, x,
                   labelY - 0.17f, 0.08f * k);
    // One action serves the hot area and the name buttons, so a click anywhere in the cell gets
    // the same answer.
    const UiAction action = allowed ? OnCarChosen : OnCarRefused;
    AddUiItem(screen, x - 0.2f, labelY - 0.34f, x + 0.2f, labelY, UiWord(car), UiWord(), UiWord(0), UiWord(), UiHotArea,
              nullptr, action);
    const CarName& name = CarNameTable[car];
    if (allowed) {
        const UiColour colour =
            EqualsNoCase(Settings.selectedCar, name.name) ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItemUntranslated(screen, x - 0.17f, labelY, x + 0.1f, labelY + 0.06f, UiWord(car), UiWord(name.name),
                              UiWord(), UiWord(), UiButton, InterfaceColour(colour), action);
        AddUiItemUntranslated(screen, x + 0.1f, labelY, x + 0.17f, labelY + 0.06f, UiWord(car), UiWord(name.code),
                              UiWord(), UiWord(), UiButton, InterfaceColour(colour), action);
    } else {
        // A refused car has no separate button for its code: the name takes the whole width that
        // the two buttons of an allowed car share.
        AddUiItemUntranslated(screen, x - 0.17f, labelY, x + 0.17f, labelY + 0.06f, UiWord(car), UiWord(name.name),
                              UiWord(), UiWord(), UiButton, InterfaceColour(UiColour::BigText), action);
    }
}

// Returns the screen while it exists and null once it has been deleted here; the caller must not
// use the old pointer after a null.
Screen* CarChoiceFrame(Screen* base)
{
    CarChoiceScreen* screen = static_cast<CarChoiceScreen*>(base);
    if (!screen->alive) {
        // The global pointer is cleared before the delete, or ReloadCarChoicePictures could write
        // into a freed screen.
        CarChoiceNow = nullptr;
        CarChoiceFlag = 0;
        FreeCarPictures(screen);
        delete screen;
        return nullptr;
    }
    StepChildScreen(screen);
    if (ScreenFrameBusy(screen))
        return screen;
    AddOkButton(screen, 0, OnOk);
    for (int cell = 0; cell < CarCount; ++cell) {
        // Cell 7 falls in column 2 of row 1: its centre is x = -0.78 + 0.78 = 0 and its label line
        // y = -0.57 + 0.42 = -0.15. CarListOrder then says which car stands there.
        const int column = cell % GridColumns, row = cell / GridColumns;
        AddCarCell(screen, CarListOrder[cell], -0.78f + 0.39f * column, -0.57f + 0.42f * row);
    }
    DrawVersionLine(White);
    return screen;
}

} // namespace

const int& CarChoiceOpen = CarChoiceFlag;

Screen* OpenCarChoiceScreen(Screen* parent)
{
    CarChoiceScreen* screen = new CarChoiceScreen;
    CarChoiceNow = screen;
    InitScreen(screen, parent, CarChoiceFrame, DefaultScreenKey, DefaultScreenMouse, nullptr, 1);
    LoadCarPictures(screen);
    CarChoiceFlag = 1;
    SetCurrentScreen(screen);
    return screen;
}

// Does nothing when no choice screen exists. The old pointers are dropped without FreeCarPictures,
// since freeing them again would release the same materials twice.
void ReloadCarChoicePictures()
{
    if (CarChoiceNow == nullptr)
        return;
    // The materials were released with all others: forget, then load.
    for (int car = 0; car < CarCount; ++car)
        CarChoiceNow->colourPictures[car] = CarChoiceNow->greyPictures[car] = nullptr;
    LoadCarPictures(CarChoiceNow);
}
