// What the interface gives graphics: its message list, and the vector font
// for the font textures and the number plates.
#include <iterator>

#include "graphics/services.h"
#include "ui/pit_panels.h"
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

// The dashboards' texts go through their own glyph queue, drawn into the
// clock texture before the target changes back, at a text width factor
// of 1 whatever the interface's is.
constexpr int DashboardGlyphQueue = 1;

float DrawDashboardText(const char* text, float x, float y, float width, float height, uint32_t colour,
                        int codePage)
{
    const int previousQueue = GlyphQueues.current;
    const float previousScale = TextScale;
    SetTextScale(1.0f);
    SelectGlyphQueue(DashboardGlyphQueue);
    const float end = DrawPlainText(text, x, y, width, height, colour, CaretNone, codePage);
    SelectGlyphQueue(previousQueue);
    SetTextScale(previousScale);
    return end;
}

void FlushDashboardText()
{
    const int previousQueue = GlyphQueues.current;
    SelectGlyphQueue(DashboardGlyphQueue);
    DrawGlyphQueue(FirstCacheTexture, 0);
    SelectGlyphQueue(previousQueue);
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
    text.drawTargetText = DrawDashboardText;
    text.flushTargetText = FlushDashboardText;
    text.formatLiveSetting = FormatLiveSetting;
    text.mapMarkerColour = InterfaceMarkerColour;
    text.drawWorldText = DrawWorldText;
    SetGraphicsTextHooks(text);
    InstallUiHudHooks();
}
