// The credits: the program's credits scroll up under the title when the
// program is left with graphics on; closing them ends the program.
#include <cmath>

#include "devices/services.h"
#include "ui/local.h"

namespace {

constexpr int CreditRowCount = 53;
constexpr int ShownRows = 22;
constexpr float StartPosition = -20.0f;       // the table starts this many rows below the top
constexpr float LinesPerMs = 0.0015f, FastLinesPerMs = 0.006f;
constexpr float FirstRowY = -0.2f, RowStep = 0.05f;
constexpr float TextSize = 0.02875f, TextHeight = 0.05f;
constexpr float HeadingRight = -0.53f;
constexpr float ColumnX[4] = {0.0f, -0.5f, -0.1f, 0.3f};
constexpr uint32_t ColumnColour[4] = {0x96B4FA, 0xFFFFFF, 0xFAC850, 0xFFFFFF};

// A row of the credits: a group heading, then names and what they did.
struct CreditRow {
    const char* texts[4];
};

const CreditRow CreditRows[CreditRowCount] = {
    {{"Quorvan", nullptr, nullptr, nullptr}},
    {{nullptr, "a car racing simulator", nullptr, nullptr}},
    {{}},
    {{"Simulation", "Vehicle dynamics", "tyres, suspension", "and drivetrain"}},
    {{nullptr, "Contacts", "bodies, walls", "and the road"}},
    {{nullptr, "Engines", "torque curves", "turbo and sound"}},
    {{nullptr, "AI drivers", "racing lines", "pit strategy"}},
    {{}},
    {{"Tracks", "Seven sites", "built from code", nullptr}},
    {{nullptr, "Road design", "corners, elevation", "and pit lanes"}},
    {{nullptr, "Scenery", "trees, stands", "and barriers"}},
    {{nullptr, "Light schemes", "sun, sky", "and shadows"}},
    {{}},
    {{"Cars", "Twenty cars", "road cars, GT cars", "formula cars"}},
    {{nullptr, "Body models", "thirteen shapes", nullptr}},
    {{nullptr, "Skins", "default paint", "of every car"}},
    {{nullptr, "Drivers", "figures", "and helmets"}},
    {{}},
    {{"Graphics", "The race view", "cameras", "and mirrors"}},
    {{nullptr, "The vector font", "from the Hershey", "fonts"}},
    {{nullptr, "Glyphs", "for many", "languages"}},
    {{}},
    {{"Sound", "Engine sounds", "synthesised", nullptr}},
    {{nullptr, "Effects", "tyres, wind", "and contacts"}},
    {{nullptr, "Music", "played between", "races"}},
    {{}},
    {{"Multiplayer", "Hosts and guests", "one race", "on every computer"}},
    {{nullptr, "Replays", "single and", "multiplayer"}},
    {{nullptr, "Outside programs", "InSim, OutSim", "and OutGauge"}},
    {{}},
    {{"Interface", "Menus", "the entry screen", "and the race setup"}},
    {{nullptr, "Options", "controls, views", "and display"}},
    {{nullptr, "Help pages", "and messages", nullptr}},
    {{}},
    {{"Data", "The data builder", "every file", "from code"}},
    {{nullptr, "Lessons", "and their", "measurements"}},
    {{}},
    {{"Platform", "Linux", "SDL2, OpenGL", "and Mesa"}},
    {{nullptr, "Pictures", "libjpeg-turbo", "and libsquish"}},
    {{nullptr, "Fonts", "FreeType", "and fontconfig"}},
    {{}},
    {{"Testing", "Every part", "in a real window", "under Xvfb"}},
    {{nullptr, "Races", "run headless", "and compared"}},
    {{}},
    {{"Thanks", "The Hershey fonts", "Dr. A. V. Hershey", nullptr}},
    {{nullptr, "The font data", "James Hurt", nullptr}},
    {{nullptr, "Debian", "and its", "packages"}},
    {{}},
    {{nullptr, "Thank you", "for driving", nullptr}},
    {{}},
    {{}},
    {{}},
    {{}},
};

struct CreditsScreen : Screen {
    float position = StartPosition;  // in credit rows
    int firstFrame = 1;
};

void CloseCredits(Screen* screen)
{
    CloseScreen(screen);
}

// The next position: on the first frame the start, then onwards by the
// pass's game time unless Ctrl holds it (faster with Shift), wrapping
// after the last row.
void ScrollCredits(CreditsScreen& credits)
{
    if (credits.firstFrame) {
        credits.firstFrame = 0;
        credits.position = StartPosition;
        return;
    }
    if (!InputState.ctrlHeld)
        credits.position += float(GameTime.frameStepMs) * (InputState.shiftHeld ? FastLinesPerMs : LinesPerMs);
    credits.position = std::fmod(credits.position, float(CreditRowCount));
}

// The glyph edges' alpha of a shown row: the rows fade in at the top and
// out at the bottom as they scroll by the fraction d of a row.
struct RowFade {
    uint8_t top = 255, bottom = 255;
    int style = 0;
};

RowFade FadeOfRow(int i, float d)
{
    RowFade fade;
    const auto alpha = [](float share) { return uint8_t(std::lround(share * 255.0f)); };
    if (i == 0) {
        fade.top = 0;
        fade.bottom = alpha(1 - d);
        fade.style = int(d * 100.0f);  // the top d of the glyphs cut off
    } else if (i == 1) {
        fade.top = alpha(1 - d);
    } else if (i == ShownRows - 2) {
        fade.bottom = alpha(d);
    } else if (i == ShownRows - 1) {
        fade.top = alpha(d);
        fade.bottom = 0;
        fade.style = -int(d * 100.0f);  // only the top d of the glyphs shown
    }
    return fade;
}

void DrawCreditRows(const CreditsScreen& credits)
{
    const float b = std::floor(credits.position), d = credits.position - b;
    for (int i = 0; i < ShownRows; ++i) {
        const int index = int(b) + i;
        if (index < 0)
            continue;
        const CreditRow& row = CreditRows[index % CreditRowCount];
        const float y = FirstRowY - RowStep * d + RowStep * float(i);
        const RowFade fade = FadeOfRow(i, d);
        for (int column = 0; column < 4; ++column) {
            const char* text = row.texts[column];
            if (text == nullptr)
                continue;
            const uint32_t top = uint32_t(fade.top) << 24 | ColumnColour[column];
            const uint32_t bottom = uint32_t(fade.bottom) << 24 | ColumnColour[column];
            const float x = column == 0 ? HeadingRight - GetTextWidth(text, TextSize, 0) : ColumnX[column];
            DrawTextAt(text, x, y, TextSize, TextHeight, fade.style, top, bottom, CaretNone, 0);
        }
    }
}

Screen* CreditsFrame(Screen* screen)
{
    auto* credits = static_cast<CreditsScreen*>(screen);
    if (!credits->alive) {
        delete credits;
        SetGameKind(GameKindFrontEnd);
        return nullptr;
    }
    StepChildScreen(credits);
    if (ScreenFrameBusy(credits))
        return credits;
    DrawTitlePicture(1, 0, 1);
    ScrollCredits(*credits);
    DrawCreditRows(*credits);
    UpdateMusic(0);
    return credits;
}

void CreditsKey(Screen* screen, int code)
{
    if (code == 13 || code == 27 || code == ' ' || code == 'Q' || code == 'X')
        CloseCredits(screen);
}

int CreditsMouse(Screen* screen, MouseEvent* event)
{
    if (event->press == 0)
        return 0;
    CloseCredits(screen);
    return 1;
}

} // namespace

Screen* OpenCreditsScreen(Screen* parent)
{
    auto* credits = new CreditsScreen;
    InitScreen(credits, parent, CreditsFrame, CreditsKey, CreditsMouse, "credits", 1);
    SetCurrentScreen(credits);
    SetGameKind(0);
    return credits;
}

float GetCreditsPosition(const Screen* credits)
{
    return static_cast<const CreditsScreen*>(credits)->position;
}
