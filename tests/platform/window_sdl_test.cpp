// The SDL window in a private X server without a window manager: setting
// the style a window has already makes no window event, and a new size is
// told once. (In full screen SDL answers a size set again by setting the
// display mode again and telling a size change; the program answers a size
// change in full screen by setting the style, so its queue never emptied.)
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

} // namespace
