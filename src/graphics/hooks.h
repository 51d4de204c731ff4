// What graphics asks of the interface above it: its messages, and the
// vector font that the built-in textures and the number plates are drawn
// with. Each is a function pointer whose default is the least body of a
// program without an interface (lines go to the debug log; no font
// texture is made and plates stay blank); the interface installs its own
// at start-up (InstallUiGraphicsHooks) and tests install fakes.
#pragma once

#include "core/services.h"

class CarObject;
struct Material;

struct GraphicsMessageHooks {
    // A line of the message list in a standard colour.
    void (*printMessage)(const char* text, int colour) = [](const char* text, int) { LogLine(text); };
};

struct GraphicsTextHooks {
    // Rasterises the font into its textures (the number made), and forgets
    // them before the textures are made again.
    int (*createFontTextures)() = [] { return 0; };
    void (*resetFontTextures)() = [] {};
    // A number plate's text: its width at a size (screen units of the
    // offscreen image), and its glyphs filled into the offscreen image
    // from x, with the top of their cells at y.
    float (*plateTextWidth)(const char* text, float size) = [](const char*, float) { return 0.0f; };
    void (*drawPlateText)(const char* text, float x, float y, float xSize, float ySize) =
        [](const char*, float, float, float, float) {};
    // Every character cache is dropped (their textures went with the
    // graphics resources).
    void (*freeCharCaches)() = [] {};
    // A text's width (screen units) at a size in a code page, colour codes
    // not counted.
    float (*textWidth)(const char* text, float size, int codePage) = [](const char*, float, int) { return 0.0f; };
    // The font texture of a symbol glyph slot (null: untextured) and the
    // glyph's rectangle on it: u left, v top, u right, v bottom.
    Material* (*glyphMaterial)(int glyphSlot, float rect[4]) = [](int, float rect[4]) -> Material* {
        rect[0] = rect[1] = 0;
        rect[2] = rect[3] = 1;
        return nullptr;
    };
    // A symbol glyph turned by angle (rad) into the open screen batch, its
    // height following the screen's aspect with aspect set.
    void (*drawRotatedGlyph)(int glyphSlot, float x, float y, float size, uint32_t colour, float angle,
                             int aspect) = [](int, float, float, float, uint32_t, float, int) {};
    // A text drawn into the current render target (a dashboard's clock
    // texture) from x at y with the character width and height, in the
    // code page, at a text width factor of 1: queued, then drawn by
    // flushTargetText. Returns x after it.
    float (*drawTargetText)(const char* text, float x, float y, float width, float height, uint32_t colour,
                            int codePage) = [](const char*, float x, float, float, float, uint32_t, int) { return x; };
    void (*flushTargetText)() = [] {};
    // The one-line live setting of a car that its dashboard shows (empty
    // without an interface).
    void (*formatLiveSetting)(const CarObject& car, char* text, int size) = [](const CarObject&, char* text,
                                                                               int size) {
        if (size > 0)
            text[0] = 0;
    };
    // The interface's seven small-map marker colours (0xAARRGGBB) by
    // MapMarkerColour index.
    uint32_t (*mapMarkerColour)(int index) = [](int) { return 0xFFFFFFFFu; };
    // A text standing in the 3D view, drawn at once: from x (camera space,
    // m, y up) at depth z, its characters width by height m; mirrored runs
    // from right to left (for the mirror's picture, which is shown turned).
    void (*drawWorldText)(const char* text, float x, float y, float z, float width, float height, uint32_t colour,
                          int mirrored, int codePage) = [](const char*, float, float, float, float, float, uint32_t,
                                                           int, int) {};
};

// The installed hooks. Live for the whole run; only the setters write
// them, ResetGraphicsTables sets them back.
const GraphicsMessageHooks& GetGraphicsMessageHooks();
void SetGraphicsMessageHooks(const GraphicsMessageHooks& hooks);
const GraphicsTextHooks& GetGraphicsTextHooks();
void SetGraphicsTextHooks(const GraphicsTextHooks& hooks);
