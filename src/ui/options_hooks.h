// What the options tabs ask of the program shell above them: the display
// mode requests that the main loop carries out, the graphics capabilities
// read again, the graphics resources rebuilt after a texture option
// changed, and the pointer clip. Each is a function pointer whose default
// is the least body of a program without a shell (no mode shown, nothing
// requested or rebuilt); the shell installs its own at start-up.
#pragma once

struct OptionsHooks {
    // The adapter mode the program uses full screen, kept while it runs in
    // a window (the SHIFT + F keys are assigned from it); -1 none.
    int (*fullScreenMode)() = [] { return -1; };
    // Whether the program runs in a window rather than full screen.
    bool (*inWindow)() = [] { return true; };
    // Asks the loop for the full-screen mode (an index of the adapter's
    // modes) after this pass.
    void (*requestFullScreenMode)(int mode) = [](int) {};
    // The mode on SHIFT + F9 to F12 (key 0 to 3); -1 none. Setting one also
    // stores it in its "INFO_F9 " to "INFO_F12 " setting.
    int (*quickMode)(int key) = [](int) { return -1; };
    void (*assignQuickMode)(int key, int mode) = [](int, int) {};
    // Reads the device's capabilities again and fits the settings to them.
    void (*reportGraphicsCaps)() = [] {};
    // Frees and makes again every graphics resource (a texture option
    // changed); the looping sound pauses meanwhile.
    void (*rebuildGraphics)() = [] {};
    // Clips the pointer to the window or frees it, by the "Screen Flags "
    // bit of the current mode.
    void (*applyCursorClip)() = [] {};
};

// The installed hooks. Live for the whole run; only the setter writes
// them, ResetUiTables sets them back.
const OptionsHooks& GetOptionsHooks();
void SetOptionsHooks(const OptionsHooks& hooks);
void ResetOptionsHooks();
