// The keys of the SDL window as the game receives them: every key that the
// race session's keys, the controls and the menus name arrives as the
// Windows virtual-key code of that key. The codes are written here as the
// numbers of the published virtual-key table, not through the layer's own
// names, so that a wrong name in the layer shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/window.h"
#include "support/x_display.h"

namespace {

using namespace platform;

struct KeyCase {
    SDL_Keycode sdl;
    int virtualKey;
};

// Keys other than letters and main-row digits, with their virtual-key
// codes.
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

class KeysSdlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { failure = display.Start(640, 480); }
    static void TearDownTestSuite() { display.Stop(); }
    void SetUp() override
    {
        ASSERT_EQ(failure, "");
        ASSERT_EQ(OpenWindowSystem(WindowBackEnd::Sdl), 1);
        MainWindowParams params;
        params.clientWidth = 320;
        params.clientHeight = 240;
        ASSERT_EQ(OpenMainWindow(params), 1);
        ClearEvents();
    }
    void TearDown() override { CloseWindowSystem(); }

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
PrivateDisplay KeysSdlTest::display;
std::string KeysSdlTest::failure;

TEST_F(KeysSdlTest, EveryKeyArrivesAsItsVirtualKeyCode)
{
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
