// What the interface gives graphics: its message list, and the vector font
// for the font textures and the number plates.
#include <iterator>

#include "graphics/services.h"
#include "ui/services.h"

namespace {

Material* GlyphMaterial(int glyphSlot, float rect[4])
{
    if (glyphSlot < 0 || glyphSlot >= GlyphSlotCount) {
        rect[0] = rect[1] = 0;
        rect[2] = rect[3] = 1;
        return nullptr;
    }
    const GlyphSlot& glyph = CharacterMap.glyphs[glyphSlot];
    rect[0] = glyph.uLeft;
    rect[1] = glyph.vTop;
    rect[2] = glyph.uRight;
    rect[3] = glyph.vBottom;
    const int texture = glyph.texture >= 0 && glyph.texture < FontTextureCount ? glyph.texture : 0;
    return CharacterMap.fontTextures[texture];
}

// In the order of MapMarkerColour: the viewed car, other cars ahead and
// behind, AI cars ahead and behind, a lap or more behind and ahead.
uint32_t InterfaceMarkerColour(int index)
{
    const InterfaceColoursRecord& c = InterfaceColours;
    const uint32_t colours[] = {c.ownCar,   c.carAhead,     c.carBehind,  c.aiAhead,
                                c.aiBehind, c.carLapBehind, c.carLapAhead};
    return index >= 0 && index < int(std::size(colours)) ? colours[index] : c.ownCar;
}

} // namespace

void InstallUiGraphicsHooks()
{
    GraphicsMessageHooks messages = GetGraphicsMessageHooks();
    messages.printMessage = PrintMessage;
    SetGraphicsMessageHooks(messages);

    GraphicsTextHooks text = GetGraphicsTextHooks();
    text.createFontTextures = CreateFontTextures;
    text.resetFontTextures = ResetFontTextures;
    text.plateTextWidth = [](const char* plate, float size) { return GetColouredTextWidth(plate, size, 0); };
    text.drawPlateText = DrawPlateText;
    text.freeCharCaches = FreeCharCaches;
    text.textWidth = GetColouredTextWidth;
    text.glyphMaterial = GlyphMaterial;
    text.drawRotatedGlyph = DrawRotatedGlyph;
    text.mapMarkerColour = InterfaceMarkerColour;
    text.drawWorldText = DrawWorldText;
    SetGraphicsTextHooks(text);
    InstallUiHudHooks();
}
