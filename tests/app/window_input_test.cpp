// The window procedure and what screens receive of the window's events: key
// codes, characters, Alt numbers, mouse events, quitting, and the root
// screen's answers to quit requests and host restarts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services.h"
#include "core/services.h"
#include "graphics/services.h"
#include "platform/window.h"
#include "session/services.h"
#include "support/temp_folder.h"
#include "ui/services.h"

using platform::WindowEvent;
using platform::WindowEventKind;

namespace {

// A screen that records what its handlers receive.
struct RecordingScreen : Screen {
    // Key codes and characters go into one list in order of arrival, so a keystroke delivered in
    // both forms would show as two entries.
    std::vector<int> keys;
    // Copies, because the handler is only lent a pointer to the event.
    std::vector<MouseEvent> mice;
    // Counts passes while alive, including the one in which the screen closes but not the later
    // one in which it hands over.
    int frames = 0;
    Screen* openOnT = nullptr;  // made current when the T key arrives
};

void RecordKey(Screen* screen, int code)
{
    auto* self = static_cast<RecordingScreen*>(screen);
    self->keys.push_back(code);
    // The new screen opens inside the key handler, while the character of the same keystroke is
    // still to come. Its frame and mouse handlers are read from the object itself, so a test has
    // to set them beforehand. No raw-key argument is set, which makes it a character screen.
    if (code == 'T' && self->openOnT != nullptr) {
        InitScreen(self->openOnT, self, self->openOnT->frame, RecordKey, self->openOnT->mouse, nullptr, 0);
        OpenChildScreen(self, self->openOnT);
        SetCurrentScreen(self->openOnT);
    }
}

int RecordMouse(Screen* screen, MouseEvent* event)
{
    static_cast<RecordingScreen*>(screen)->mice.push_back(*event);
    return 0;
}

// A menu screen's frame as every screen writes it; the object is the
// test's, so a closed screen only counts and hands over.
Screen* MenuFrame(Screen* screen)
{
    auto* self = static_cast<RecordingScreen*>(screen);
    if (!self->alive)
        return nullptr;
    // The child is stepped before this screen's own turn, so a screen whose child goes in this
    // pass can close in the same pass. The counts in the quit test rest on that order.
    ++self->frames;
    StepChildScreen(self);
    ScreenFrameBusy(self);
    return self;
}

// rawKeys is 1 for a screen that takes key codes and 0 for one that takes characters. A test that
// wants another mouse handler sets it after this call, which would overwrite it.
void MakeScreen(RecordingScreen& screen, Screen* parent, int rawKeys)
{
    InitScreen(&screen, parent, MenuFrame, RecordKey, RecordMouse, nullptr, rawKeys);
}

// The one value fills the key, the character and the active flag alike, and the kind of event
// tells which of them matters. Send(Activate, 0) is thus a loss of focus and Send(Char, 300) a
// character.
void Send(WindowEventKind kind, int value = 0)
{
    WindowEvent event;
    event.kind = kind;
    event.key = value;
    event.character = value;
    event.active = static_cast<uint8_t>(value);
    WindowProc(event);
}

// A key as the window system sends it: key-down, its character, key-up.
void Press(int virtualKey, int character = 0)
{
    Send(WindowEventKind::KeyDown, virtualKey);
    // A character of 0 stands for a key that types nothing, such as an arrow, and sends no
    // character event.
    if (character != 0)
        Send(WindowEventKind::Char, character);
    Send(WindowEventKind::KeyUp, virtualKey);
}

// The modifier goes down first and comes up last, so it is held for the whole keystroke. Ctrl with
// V sends Ctrl down, V down, V up, Ctrl up, and no character unless one is given.
void WithModifier(int modifier, int virtualKey, int character = 0)
{
    Send(WindowEventKind::KeyDown, modifier);
    Press(virtualKey, character);
    Send(WindowEventKind::KeyUp, modifier);
}

void Mouse(WindowEventKind kind, int x, int y, int button = 0, int wheel = 0, int ctrl = 0, int shift = 0)
{
    WindowEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.button = button;
    event.wheel = wheel;
    // Mouse events carry the state of Ctrl and Shift themselves, so a test can set them without
    // sending key events.
    event.ctrl = static_cast<uint8_t>(ctrl);
    event.shift = static_cast<uint8_t>(shift);
    WindowProc(event);
}

// Game time passing, as the main loop would advance it.
void AdvanceGameTime(uint32_t ms)
{
    // The record is copied, changed and set as a whole, which leaves its other fields as they
    // were.
    GameTimeRecord time = GameTime;
    time.clockMs += ms;
    SetGameTime(time);
}

// Gives each test an 800 by 600 client area and the application's core hooks, with no device
// created. Events are handed straight to WindowProc, and the handlers above record what comes out
// on the screen's side.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetUiTables();
        ResetAppTables();
        InstallAppCoreHooks();
        SetGameKind(GameKindFrontEnd);
        SetClientSize(800, 600);
        DisplayPassRecord pass;
        // The display area is 2 units across and 2 down, so a pixel is 0.0025 units wide. The
        // slider test turns pixels into values on this basis.
        pass.pixelScaleX = 2.0f / 800.0f;
        pass.pixelScaleY = 2.0f / 600.0f;
        SetDisplayPass(pass);
    }
    void TearDown() override
    {
        ResetCoreTables();
        // Takes back the hooks installed in SetUp, which would otherwise stay in place for tests
        // of other fixtures.
        ResetCoreHooks();
        ResetAppTables();
        ResetUiTables();
    }
    TempFolder folder;  // the debug log of the messages goes here
};

TEST_F(ScreenTest, RawKeyScreensGetKeyCodesCharacterScreensGetCharactersBothGetSpecialCodes)
{
    using namespace platform;
    // The typing is done once on each kind of screen, and each kind has its own expected list.
    struct Case {
        const char* name;
        void (*typing)();
        std::vector<int> raw;        // what a raw-key screen receives
        std::vector<int> character;  // what a character screen receives
    };
    // For a letter the raw-key screen gets the key, 'A', and the character screen the character,
    // 'a'. The special codes start at 256, above every one-byte character, so both kinds can
    // receive them without confusion.
    const Case cases[] = {
        {"a letter", [] { Press('A', 'a'); }, {'A'}, {'a'}},
        {"Tab and Enter", [] { Press(VkTab, 9); Press(VkReturn, 13); }, {VkTab, VkReturn}, {9, 13}},
        {"arrows and paging",
         [] { Press(VkUp); Press(VkDown); Press(VkRight); Press(VkLeft); Press(VkPrior); Press(VkNext); },
         {256, 257, 258, 259, 260, 261}, {256, 257, 258, 259, 260, 261}},
        {"Home, End, Delete, Insert", [] { Press(VkHome); Press(VkEnd); Press(VkDelete); Press(VkInsert); },
         {264, 265, 262, 270}, {264, 265, 262, 270}},
        {"copy and paste",
         [] { WithModifier(VkControl, VkInsert); WithModifier(VkShift, VkInsert); WithModifier(VkControl, 'V'); },
         {263, 266, 266}, {263, 266, 266}},
        {"Shift with F1 to F3", [] { WithModifier(VkShift, VkF1); WithModifier(VkShift, VkF1 + 2); },
         {267, 269}, {267, 269}},
        {"Backspace arrives only as a character", [] { Press(VkBack, 8); }, {}, {8}},
        {"Ctrl with digits 0 to 8 reaches character screens",
         [] { WithModifier(VkControl, '5'); WithModifier(VkControl, VkNumpad0 + 3); WithModifier(VkControl, '9'); },
         {}, {'5', VkNumpad0 + 3}},
        {"Ctrl with a letter reaches no screen", [] { WithModifier(VkControl, 'K'); }, {}, {}},
        {"an unknown character is dropped", [] { Send(WindowEventKind::Char, 300); }, {}, {}},
        {"Alt with 1, 2, 3 is the character 123",
         [] {
             // Press sends the characters of the digits too, but no screen may see them. Only the
             // number arrives: 1, then 12, then 123.
             Send(WindowEventKind::KeyDown, VkMenu);
             for (int digit : {'1', '2', '3'})
                 Press(digit, digit);
             Send(WindowEventKind::KeyUp, VkMenu);
         },
         {123}, {123}},
        {"a fourth Alt digit is dropped",
         [] {
             // 2, 5 and 5 make 255; the 7 is ignored and does not start a new number.
             Send(WindowEventKind::KeyDown, VkMenu);
             for (int digit : {'2', '5', '5', '7'})
                 Press(digit, digit);
             Send(WindowEventKind::KeyUp, VkMenu);
         },
         {255}, {255}},
        {"an Alt number that is not typable is dropped",
         [] {
             // 31 is a control code, one below the blank at 32, so neither kind of screen receives
             // anything.
             Send(WindowEventKind::KeyDown, VkMenu);
             Press('3', '3');
             Press('1', '1');
             Send(WindowEventKind::KeyUp, VkMenu);
         },
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each run starts with an empty list, so nothing typed in one run counts
        // in the next.
        for (int raw = 0; raw <= 1; ++raw) {
            RecordingScreen screen;
            MakeScreen(screen, nullptr, raw);
            SetCurrentScreen(&screen);
            c.typing();
            EXPECT_EQ(screen.keys, raw ? c.raw : c.character) << (raw ? "raw-key screen" : "character screen");
            // A modifier still held here would change the meaning of the keys in the next case.
            EXPECT_EQ(InputState.shiftHeld + InputState.ctrlHeld + InputState.altHeld, 0);
        }
    }
}

TEST_F(ScreenTest, ACharacterScreenOpenedByARawKeySwallowsThatKeystrokesCharacter)
{
    RecordingScreen menu, entry;
    // RecordKey hands these two on when it opens this screen, so they are set before the T
    // arrives.
    entry.frame = MenuFrame;
    entry.mouse = RecordMouse;
    menu.openOnT = &entry;
    MakeScreen(menu, nullptr, 1);
    SetCurrentScreen(&menu);
    // The key-down goes to the menu, which opens the entry screen; the 't' that follows must not
    // become its first character. The X after it shows that only that one character is swallowed.
    Press('T', 't');
    Press('X', 'x');
    EXPECT_EQ(menu.keys, std::vector<int>{'T'});
    EXPECT_EQ(entry.keys, std::vector<int>{'x'});
}

TEST_F(ScreenTest, FunctionKeysChooseTheInformationPanelAndItsOwnKeyHidesIt)
{
    using namespace platform;
    // The fixture does not reset the display's tables, so the test does so itself before and
    // after.
    ResetHudTables();
    RecordingScreen screen;
    MakeScreen(screen, nullptr, 1);
    SetCurrentScreen(&screen);
    struct Step {
        int key, panel;
    };
    // F9 the tyre temperatures, F10 suspension and damage.
    const Step steps[] = {{VkF1 + 8, 1}, {VkF1 + 9, 2}, {VkF1 + 9, 0}, {VkF1 + 8, 1}, {VkF1 + 8, 0}};
    // The steps build on each other: F9 shows panel 1, F10 changes straight to 2 and F10 again
    // hides it, then F9 shows and hides its own.
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(HudState.infoPanel, step.panel) << "after F" << step.key - VkF1 + 1;
    }
    ResetHudTables();
}

// Ctrl+Tab cycles the in-race display's own choice of the results table,
// from "auto" through "yes" and "no", and says which it now is.
TEST_F(ScreenTest, CtrlTabCyclesTheDisplaysResultsTableChoiceAndSaysIt)
{
    using namespace platform;
    ResetHudTables();
    struct Step {
        int mode;
        const char* said;
    };
    // The choice goes from 1 (auto) to 2 (yes), to 0 (no) and back to 1.
    const Step steps[] = {{2, "CTRL + TAB - show results : yes"},
                          {0, "CTRL + TAB - show results : no"},
                          {1, "CTRL + TAB - show results : auto"}};
    // The steps only hold if the cycle starts from auto.
    ASSERT_EQ(HudState.showResults, 1);
    for (const Step& step : steps) {
        WithModifier(VkControl, VkTab);
        EXPECT_EQ(HudState.showResults, step.mode);
        // Stops the test on an empty list, where the index below, count minus one, would wrap
        // round to a huge number. The newest message is the last visible one.
        ASSERT_GT(MessageList.visibleCount, 0);
        EXPECT_STREQ(MessageList.visible[size_t(MessageList.visibleCount - 1)].text, step.said);
    }
    ResetHudTables();
}

TEST_F(ScreenTest, LosingTheFocusReleasesEveryHeldKey)
{
    RecordingScreen screen;
    MakeScreen(screen, nullptr, 1);
    SetCurrentScreen(&screen);
    Send(WindowEventKind::KeyDown, platform::VkShift);
    Send(WindowEventKind::KeyDown, platform::VkControl);
    Send(WindowEventKind::KeyDown, 'W');
    Send(WindowEventKind::KeyDown, platform::VkDelete);
    // Shows that a key-down does reach the table; without it the loop below could pass on a table
    // that was never filled.
    EXPECT_EQ(InputState.keyState[platform::VkDelete], 1);
    Send(WindowEventKind::Activate, 0);
    EXPECT_EQ(InputState.shiftHeld + InputState.ctrlHeld + InputState.altHeld, 0);
    for (int key = 0; key < 256; ++key)
        EXPECT_EQ(InputState.keyState[key], 0) << "key " << key;
    EXPECT_EQ(InputState.appInactive, 1);
    Send(WindowEventKind::Activate, 1);
    EXPECT_EQ(InputState.appInactive, 0);
}

TEST_F(ScreenTest, MouseEventsCarryMovementWithinTheClientAreaAndPressCodes)
{
    RecordingScreen screen;
    MakeScreen(screen, nullptr, 1);
    SetCurrentScreen(&screen);
    // One step is one event and what the screen must receive of it. Where delivered is false no
    // event may arrive, and expect is not looked at.
    struct Step {
        const char* name;
        WindowEventKind kind;
        int x, y, button, wheel, ctrl, shift;
        bool delivered;
        MouseEvent expect;
    };
    using K = WindowEventKind;
    // The steps are one sequence, since movement is measured from the last position: 100,50 to
    // 110,45 gives 10,-5. At x 900, outside the 800 pixels, only y counts and x stays 110. Press
    // codes add up: 1 for left or 2 for right, plus 12 for Ctrl and Shift together, hence 13 and
    // 14. Both buttons are still held when the wheel turns.
    const Step steps[] = {
        {"move", K::MouseMove, 100, 50, 0, 0, 0, 0, true, {100, 50, 0, 0, 0, 0, 0}},
        {"move", K::MouseMove, 110, 45, 0, 0, 0, 0, true, {10, -5, 0, 0, 0, 0, 0}},
        {"outside on x", K::MouseMove, 900, 55, 0, 0, 0, 0, true, {0, 10, 0, 0, 0, 0, 0}},
        {"left press", K::MouseDown, 110, 55, 1, 0, 0, 0, true, {0, 0, 1, 0, 1, 0, 0}},
        {"left release", K::MouseUp, 110, 55, 1, 0, 0, 0, true, {0, 0, 0, 0, 0, 0, 1}},
        {"left press with Ctrl and Shift", K::MouseDown, 110, 55, 1, 0, 1, 1, true, {0, 0, 1, 0, 13, 0, 0}},
        {"right press with Ctrl and Shift", K::MouseDown, 110, 55, 2, 0, 1, 1, true, {0, 0, 1, 1, 14, 0, 0}},
        {"wheel up has no movement", K::MouseWheel, 300, 300, 0, 120, 0, 0, true, {0, 0, 1, 1, 0, 1, 0}},
        {"wheel down", K::MouseWheel, 300, 300, 0, -120, 0, 0, true, {0, 0, 1, 1, 0, 2, 0}},
        {"wheel without movement", K::MouseWheel, 300, 300, 0, 0, 0, 0, false, {}},
        {"middle button", K::MouseDown, 110, 55, 3, 0, 0, 0, false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        size_t before = screen.mice.size();
        Mouse(step.kind, step.x, step.y, step.button, step.wheel, step.ctrl, step.shift);
        // Has to stop the test on a mismatch, as back() below needs a delivered event.
        ASSERT_EQ(screen.mice.size(), before + (step.delivered ? 1 : 0));
        if (!step.delivered)
            continue;
        const MouseEvent& got = screen.mice.back();
        EXPECT_EQ(got.dx, step.expect.dx);
        EXPECT_EQ(got.dy, step.expect.dy);
        EXPECT_EQ(got.leftHeld, step.expect.leftHeld);
        EXPECT_EQ(got.rightHeld, step.expect.rightHeld);
        EXPECT_EQ(got.press, step.expect.press);
        EXPECT_EQ(got.wheel, step.expect.wheel);
        EXPECT_EQ(got.release, step.expect.release);
    }
    EXPECT_EQ(InputState.keyState[3], 1);
    EXPECT_EQ(InputState.keyState[4], 1);
    EXPECT_EQ(InputState.keyState[5], 1);
}

// Esc during a slider drag on a menu screen (which takes raw keys) puts
// the value back, and the screen does not see the key: it would close
// itself with the drag still pointing into it.
TEST_F(ScreenTest, AKeyDuringASliderDragOnlyEndsTheDrag)
{
    using namespace platform;
    RecordingScreen screen;
    MakeScreen(screen, nullptr, 1);
    // The recording handler would leave the rows alone; the default one works the slider.
    screen.mouse = DefaultScreenMouse;
    SetCurrentScreen(&screen);
    float value = 0.25f;
    ClearDisplayList();
    SelectColumnLayout(5);  // values from -0.25 to 0.25, rows 0.06 high
    AddSliderRow(&screen, "%.2f", 0.0f, &value, 0.0f, 1.0f, nullptr);
    // The slider runs from -0.22 to 0.22: 176 of the client's 800 pixels.
    const int y = 309, startX = 400;
    // This move sets the position the later ones are measured from. x 400 is the middle of the
    // slider, yet the press does not jump to 0.5: the drag adds to the value it started from, so
    // 88 of 176 pixels takes 0.25 to 0.75.
    Mouse(WindowEventKind::MouseMove, startX, y);
    Mouse(WindowEventKind::MouseDown, startX, y, 1);
    Mouse(WindowEventKind::MouseMove, startX + 88, y);
    ASSERT_FLOAT_EQ(value, 0.75f) << "half the slider's width is half its range";
    Press(VkControl, 0);
    EXPECT_FLOAT_EQ(value, 0.75f) << "Ctrl alone keeps the drag";
    Press(VkEscape, 27);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_TRUE(screen.keys.empty());
    // With the drag still on, 44 pixels would add a quarter of the range and give 0.5.
    Mouse(WindowEventKind::MouseMove, startX + 44, y);
    Mouse(WindowEventKind::MouseUp, startX + 44, y, 1);
    EXPECT_FLOAT_EQ(value, 0.25f) << "the drag has ended";
    Press(VkEscape, 27);
    EXPECT_EQ(screen.keys, std::vector<int>{27}) << "without a drag the key arrives";
}

TEST_F(ScreenTest, AQuitEmptiesTheChainOneLevelPerPassAndDropsKeys)
{
    RecordingScreen top, middle, bottom;
    MakeScreen(top, nullptr, 1);
    MakeScreen(middle, &top, 1);
    MakeScreen(bottom, &middle, 1);
    // The links downwards are made here, top to middle to bottom, and a pass follows them from the
    // top.
    OpenChildScreen(&top, &middle);
    OpenChildScreen(&middle, &bottom);
    SetCurrentScreen(&bottom);
    EXPECT_EQ(RequestQuit(0), 1);
    EXPECT_EQ(RequestQuit(0), 1);  // once only
    // The request alone stops keys, before any screen has closed.
    Press('A', 'a');
    EXPECT_TRUE(bottom.keys.empty());
    int passes = 0;
    Screen* next = &top;
    // Stands in for the main loop, where each frame names the screen to go on with. The limit of
    // 10 ends the test if the chain never does.
    while (next != nullptr && passes < 10) {
        next = next->frame(next);
        ++passes;
    }
    // Bottom closes in pass 1, middle in 2, top in 3; pass 4 ends the chain.
    EXPECT_EQ(passes, 4);
    // Each screen lives one pass longer than its child, because it closes in the pass in which it
    // finds the child gone.
    EXPECT_EQ(bottom.frames, 1);
    EXPECT_EQ(middle.frames, 2);
    EXPECT_EQ(top.frames, 3);
    EXPECT_EQ(CurrentScreen, nullptr);
}

// Runs the root screen's frame until it returns another screen or passes
// run out; returns the passes taken.
int RunRoot(Screen*& root, int passes)
{
    // The first frame that returns something other than the root ends the run, and root then holds
    // that screen, null at the end of the program. A result of 0 means that the root was still
    // there after the last pass.
    for (int pass = 1; pass <= passes; ++pass) {
        Screen* next = root->frame(root);
        if (next != root) {
            root = next;
            return pass;
        }
    }
    return 0;
}

TEST_F(ScreenTest, RootScreenEndsTheProgramOrCancelsAQuitWhenIdle)
{
    struct Case {
        const char* name;
        int graphics;
        int dedicated;
        int target;
        int endsAfter;  // passes until the chain ends; 0: the root stays
    };
    const Case cases[] = {
        {"closing the window while idle ends without credits", 1, 0, 0, 2},
        {"a quit with a return-to target is cancelled", 1, 0, 1, 0},
        {"a host without graphics ends on a quit", 0, 2, 0, 2},
        {"an invisible host ends on a quit", 0, 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so the quit state and program mode of one must not reach the
        // next.
        ResetCoreTables();
        ResetAppTables();
        EditProgramMode([&c](ProgramModeRecord& mode) {
            mode.graphicsOn = c.graphics;
            mode.dedicatedMode = c.dedicated;
        });
        Screen* root = CreateRootScreen(nullptr);
        // Three passes with no request show that the ending below comes from the quit and not from
        // the case's mode.
        EXPECT_EQ(RunRoot(root, 3), 0) << "the idle root stays";
        RequestQuit(c.target);
        // Five passes are more than the 2 expected, so an ending that comes late shows as a wrong
        // count.
        int passes = RunRoot(root, 5);
        EXPECT_EQ(passes, c.endsAfter);
        if (c.endsAfter != 0) {
            EXPECT_EQ(root, nullptr);
            EXPECT_EQ(RootState.screen, nullptr);
            EXPECT_EQ(RootState.quitDecision, -1);
        } else {
            // The request is taken back, and the root is the current screen again.
            EXPECT_EQ(ProgramMode.quitState, 0);
            EXPECT_EQ(CurrentScreen, root);
            CloseScreen(root);
            // Left with graphics on, the root hands over to the credits,
            // which end the program once closed.
            Screen* credits = root->frame(root);
            // Stops the test before the credits are used through a null pointer.
            ASSERT_NE(credits, nullptr);
            CloseScreen(credits);
            EXPECT_EQ(credits->frame(credits), nullptr);
        }
    }
}

TEST_F(ScreenTest, RootScreenRestartsAHostThreeSecondsOfGameTimeLater)
{
    EditProgramMode([](ProgramModeRecord& mode) {
        mode.graphicsOn = 0;
        mode.dedicatedMode = 2;
        mode.startMode = 2;
    });
    Screen* root = CreateRootScreen(nullptr);
    // Puts the root straight into the decision to restart; its next frame turns 4 into 3, the
    // waiting state.
    RootState.quitDecision = 4;
    // Moves the start mode off 2, so that its return to 2 shows the restart.
    SetStartMode(1);
    root->frame(root);
    EXPECT_EQ(RootState.quitDecision, 3);
    // Five steps of 500 ms stay one short of the 3000; the sixth, after the loop, reaches them.
    for (int pass = 0; pass < 5; ++pass) {
        AdvanceGameTime(500);
        root->frame(root);
    }
    EXPECT_EQ(ProgramMode.startMode, 1);  // 2500 ms: not yet
    AdvanceGameTime(500);
    root->frame(root);
    EXPECT_EQ(ProgramMode.startMode, 2);
    EXPECT_EQ(RootState.quitDecision, 0);
    std::string log = folder.ReadFile("deb.log");
    // Five more passes wait after the first, so a message written in every waiting pass would be
    // found a second time.
    size_t first = log.find("Host will restart in 3 seconds");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("Host will restart in 3 seconds", first + 1), std::string::npos);
    CloseScreen(root);
    EXPECT_EQ(root->frame(root), nullptr);
}

} // namespace
