// The SDL window in a private X server without a window manager: its keys
// arrive as virtual-key codes; setting the style a window has already
// makes no window event, and a new size is told once. (In full screen SDL
// answers a size set again by setting the display mode again and telling a
// size change; the program answers a size change in full screen by setting
// the style, so its queue never emptied.)
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/text_codes.h"
#include "platform/window.h"
#include "support/x_display.h"

// Last: the X headers' macros (None among them) would rename the
// program's own names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

// The window system's desktop-bus connection keeps a buffer until the
// process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace platform;

constexpr int ScreenWidth = 800, ScreenHeight = 600;

// Keys other than letters and main-row digits, with their virtual-key
// codes.
struct KeyCase {
    SDL_Keycode sdl;
    int virtualKey;
};

const KeyCase NamedKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09}, {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D},
    {SDLK_LSHIFT, 0x10}, {SDLK_RSHIFT, 0x10}, {SDLK_LCTRL, 0x11}, {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12}, {SDLK_RALT, 0x12}, {SDLK_PAUSE, 0x13}, {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B}, {SDLK_SPACE, 0x20}, {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23}, {SDLK_HOME, 0x24}, {SDLK_LEFT, 0x25}, {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27}, {SDLK_DOWN, 0x28}, {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},
    {SDLK_KP_0, 0x60}, {SDLK_KP_1, 0x61}, {SDLK_KP_2, 0x62}, {SDLK_KP_3, 0x63}, {SDLK_KP_4, 0x64},
    {SDLK_KP_5, 0x65}, {SDLK_KP_6, 0x66}, {SDLK_KP_7, 0x67}, {SDLK_KP_8, 0x68}, {SDLK_KP_9, 0x69},
    {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B}, {SDLK_KP_MINUS, 0x6D}, {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F},
    {SDLK_F1, 0x70}, {SDLK_F2, 0x71}, {SDLK_F3, 0x72}, {SDLK_F4, 0x73}, {SDLK_F5, 0x74},
    {SDLK_F6, 0x75}, {SDLK_F7, 0x76}, {SDLK_F8, 0x77}, {SDLK_F9, 0x78}, {SDLK_F10, 0x79},
    {SDLK_F11, 0x7A}, {SDLK_F12, 0x7B},
    {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91},
    {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB}, {SDLK_COMMA, 0xBC}, {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE}, {SDLK_SLASH, 0xBF}, {SDLK_BACKQUOTE, 0xC0}, {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};


class WindowSdlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { failure = display.Start(ScreenWidth, ScreenHeight); }
    static void TearDownTestSuite() { display.Stop(); }
    void SetUp() override
    {
        ASSERT_EQ(failure, "");
        ASSERT_EQ(OpenWindowSystem(WindowBackEnd::Sdl), 1);
        MainWindowParams params;
        params.clientWidth = 640;
        params.clientHeight = 480;
        ASSERT_EQ(OpenMainWindow(params), 1);
    }
    void TearDown() override { CloseWindowSystem(); }

    // The size changes told for everything the window system has been
    // asked so far. A round trip to the X server (XSync) returns once the
    // server has handled every request and its events are in hand, and the
    // program then tells them; rounds go on while the last one told
    // something, as SDL may ask the server again when it handles an answer.
    static std::vector<std::pair<int, int>> SizesTold()
    {
        std::vector<std::pair<int, int>> sizes;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        auto* window = static_cast<SDL_Window*>(MainWindowHandle());
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
            ADD_FAILURE() << "no X11 window: " << SDL_GetError();
            return sizes;
        }
        for (int told = 1, rounds = 0; told > 0 && rounds < 16; ++rounds) {
            XSync(info.info.x11.display, False);
            told = 0;
            for (WindowEvent event; PollEvent(event); ++told) {
                if (event.kind == WindowEventKind::Resize)
                    sizes.emplace_back(event.width, event.height);
            }
        }
        return sizes;
    }

    // The key-down codes the game receives for a press and release of the
    // key.
    static std::vector<int> KeyDownsFor(SDL_Keycode key)
    {
        for (bool down : {true, false}) {
            SDL_Event event {};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.sym = key;
            SDL_PushEvent(&event);
        }
        GatherEvents();
        std::vector<int> downs;
        int ups = 0;
        for (WindowEvent event; PollEvent(event);) {
            if (event.kind == WindowEventKind::KeyDown)
                downs.push_back(event.key);
            if (event.kind == WindowEventKind::KeyUp)
                ++ups;
        }
        EXPECT_EQ(ups, int(downs.size()));
        return downs;
    }

    static PrivateDisplay display;
    static std::string failure;
};
PrivateDisplay WindowSdlTest::display;
std::string WindowSdlTest::failure;

TEST_F(WindowSdlTest, StyleSetAgainMakesNoEventAndANewSizeIsToldOnce)
{
    using Sizes = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        bool fullScreen;        // the device has put the window into a full-screen mode
        int windowed, width, height;
        Sizes told;
    };
    const Case cases[] = {
        {"full screen, style set again", true, 0, ScreenWidth, ScreenHeight, {}},
        {"window, same style and size", false, 1, 640, 480, {}},
        {"window, new size", false, 1, 500, 400, {{500, 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto* window = static_cast<SDL_Window*>(MainWindowHandle());
        ASSERT_NE(window, nullptr);
        if (c.fullScreen) {
            ASSERT_EQ(SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN), 0) << SDL_GetError();
        }
        SizesTold();
        if (c.fullScreen) {
            int width = 0, height = 0;
            GetClientSize(width, height);
            ASSERT_EQ(width, ScreenWidth);
            ASSERT_EQ(height, ScreenHeight);
        }
        for (int again = 0; again < 3; ++again)
            SetWindowStyle(c.windowed, c.width, c.height);
        EXPECT_EQ(SizesTold(), c.told);
    }
}

TEST_F(WindowSdlTest, TextEditingAndTextInputArriveInTheKeyboardsCodePage)
{
    ClearEvents();
    SetKeyboardCodePageNumber(932);
    SDL_Event editing {};
    editing.type = SDL_TEXTEDITING;
    std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "\xE3\x81\xAB\xE3\x81\xBB");  // "にほ"
    editing.edit.start = 1;
    ASSERT_EQ(SDL_PushEvent(&editing), 1);
    SDL_Event ended {};
    ended.type = SDL_TEXTEDITING;
    ASSERT_EQ(SDL_PushEvent(&ended), 1);
    SDL_Event input {};
    input.type = SDL_TEXTINPUT;
    std::snprintf(input.text.text, sizeof input.text.text, "%s", "\xE6\x97\xA5" "a\x01");  // "日a" and a control
    ASSERT_EQ(SDL_PushEvent(&input), 1);
    GatherEvents();

    std::vector<WindowEvent> events;
    for (WindowEvent event; PollEvent(event);) {
        if (event.kind == WindowEventKind::TextEditing || event.kind == WindowEventKind::Char)
            events.push_back(event);
    }
    SetKeyboardCodePageNumber(1252);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, WindowEventKind::TextEditing);
    EXPECT_STREQ(events[0].text, "\xE3\x81\xAB\xE3\x81\xBB");
    EXPECT_EQ(events[0].editCursor, 1);
    EXPECT_EQ(events[1].kind, WindowEventKind::TextEditing);
    EXPECT_STREQ(events[1].text, "") << "the composition ended";
    const int bytes[] = {0x93, 0xFA, 'a'};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[2 + i].kind, WindowEventKind::Char);
        EXPECT_EQ(events[2 + i].character, bytes[i]);
    }
}

// A click carries the modifiers that the key events before it left, not
// those of keys pressed after it: the window system hands SDL every waiting
// event at once, so SDL's own modifier state already counts a Ctrl that
// follows the click (which would make a right click a Ctrl-click, copying a
// slider's value instead of asking for one).
TEST_F(WindowSdlTest, AClickCarriesTheModifiersOfTheKeysBeforeIt)
{
    struct Step {
        bool key;           // a key event, else a right-button press
        SDL_Keycode code;   // the key's
        bool down;          // the key's
        uint16_t modifiers; // as the key leaves them
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        SDL_Keymod sdlStateAtPoll;  // SDL's state once it read every step
        uint8_t ctrl, shift;        // the click's
    };
    const Case cases[] = {
        {"Ctrl pressed after the click", {{false, 0, true, 0}, {true, SDLK_LCTRL, true, KMOD_LCTRL}}, KMOD_LCTRL, 0, 0},
        {"Ctrl released after the click",
         {{true, SDLK_LCTRL, true, KMOD_LCTRL}, {false, 0, true, 0}, {true, SDLK_LCTRL, false, KMOD_NONE}},
         KMOD_NONE, 1, 0},
        {"Shift held across the click",
         {{true, SDLK_LSHIFT, true, KMOD_LSHIFT}, {false, 0, true, 0}}, KMOD_LSHIFT, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEvents();
        for (const Step& step : c.steps) {
            SDL_Event event {};
            if (step.key) {
                event.type = step.down ? SDL_KEYDOWN : SDL_KEYUP;
                event.key.keysym.sym = step.code;
                event.key.keysym.mod = step.modifiers;
            } else {
                event.type = SDL_MOUSEBUTTONDOWN;
                event.button.button = SDL_BUTTON_RIGHT;
                event.button.x = 10;
                event.button.y = 20;
            }
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
        SDL_SetModState(c.sdlStateAtPoll);
        GatherEvents();
        std::vector<WindowEvent> clicks;
        for (WindowEvent event; PollEvent(event);)
            if (event.kind == WindowEventKind::MouseDown)
                clicks.push_back(event);
        SDL_SetModState(KMOD_NONE);
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].button, 2);
        EXPECT_EQ(clicks[0].ctrl, c.ctrl);
        EXPECT_EQ(clicks[0].shift, c.shift);
    }
}

// Every key that the race session's keys, the controls and the menus name
// arrives as the Windows virtual-key code of that key. The codes are
// written as the numbers of the published virtual-key table, not through
// the layer's own names, so that a wrong name in the layer shows.
TEST_F(WindowSdlTest, EveryKeyArrivesAsItsVirtualKeyCode)
{
    ClearEvents();
    for (const KeyCase& c : NamedKeys)
        EXPECT_EQ(KeyDownsFor(c.sdl), std::vector<int>{c.virtualKey}) << SDL_GetKeyName(c.sdl);
    // Letters are their capitals, digits their characters, whatever the
    // layout puts on the key.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(KeyDownsFor(SDLK_a + i), std::vector<int>{0x41 + i}) << char('a' + i);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(KeyDownsFor(SDLK_0 + i), std::vector<int>{0x30 + i}) << i;
    // A key without a virtual-key code of its own reaches nobody.
    EXPECT_TRUE(KeyDownsFor(SDLK_MUTE).empty());
}

} // namespace
