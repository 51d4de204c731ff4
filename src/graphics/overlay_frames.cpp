// The framed rectangles over the 3D view: the mirror, whose render texture
// is shown as a mirror image at the top of the screen, and a texture inset
// in the centre.
#include <algorithm>

#include "graphics/local.h"

namespace {

// The mirror's centre and half height (screen units, y down): fixed with a
// view layout, else it rises from its lowest place as the view's pitch
// goes from level to an eighth of a turn down.
constexpr float LayoutMirrorCentreY = -0.65f, LayoutMirrorHalfHeight = 0.075f;
constexpr float MirrorCentreY = -0.8333f, MirrorRise = 0.0666f, MirrorHalfHeight = 0.08333f;
constexpr float FullRisePitch = -0.3926991f;  // -pi/8
constexpr float MirrorHalfWidth = 0.3f;
// The texture's columns run from its right edge to its left, half a texel
// in from each (a 512-texel target).
constexpr float MirrorULeft = 0.99902344f, MirrorURight = 1.0f / 1024.0f;
constexpr float InsetLeft = -0.2f, InsetRight = 0.2f, InsetTop = 0.38f, InsetBottom = 0.62f;
constexpr float FrameThickness = 0.006f;
constexpr uint32_t White = 0xFFFFFFFFu, Black = 0xFF000000u, Grey = 0xFF808080u;

struct ScreenRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

void AddRectQuad(const ScreenRect& r, float u0, float v0, float u1, float v1, uint32_t colour)
{
    const int topLeft = AddScreenVertex(r.left, r.top, u0, v0, colour);
    const int topRight = AddScreenVertex(r.right, r.top, u1, v0, colour);
    const int bottomRight = AddScreenVertex(r.right, r.bottom, u1, v1, colour);
    const int bottomLeft = AddScreenVertex(r.left, r.bottom, u0, v1, colour);
    AddBatchQuad(topLeft, topRight, bottomRight, bottomLeft);
}

// A thickness of screen units rounded to whole pixels, at least one, at
// the given pixels per unit.
float WholePixels(float units, float pixelsPerUnit)
{
    if (!(pixelsPerUnit > 0))
        return units;
    const float pixels = std::max(1.0f, float(RoundHalfEven(double(units * pixelsPerUnit))));
    return pixels / pixelsPerUnit;
}

// The four bands of a frame around the rectangle, one pixel-exact
// thickness a side.
void DrawFrameAround(const ScreenRect& r, uint32_t colour)
{
    const float tx = WholePixels(FrameThickness * DisplayPass.aspectHW, ScreenScale.xScale);
    const float ty = WholePixels(FrameThickness, ScreenScale.yScale);
    BeginScreenBatch(nullptr);
    AddRectQuad({r.left - tx, r.top - ty, r.right + tx, r.top}, 0, 0, 0, 0, colour);
    AddRectQuad({r.left - tx, r.bottom, r.right + tx, r.bottom + ty}, 0, 0, 0, 0, colour);
    AddRectQuad({r.left - tx, r.top, r.left, r.bottom}, 0, 0, 0, 0, colour);
    AddRectQuad({r.right, r.top, r.right + tx, r.bottom}, 0, 0, 0, 0, colour);
    EndScreenBatch();
}

} // namespace

void DrawMirrorFrame(const Material* material, float pitch)
{
    float centreY = LayoutMirrorCentreY, halfHeight = LayoutMirrorHalfHeight;
    if (ViewState.layout == 0) {
        const float rise = Clamp(pitch / FullRisePitch, 0.0f, 1.0f);
        centreY = MirrorCentreY - MirrorRise * rise;
        halfHeight = MirrorHalfHeight;
    }
    const ScreenRect rect{-MirrorHalfWidth, centreY - halfHeight, MirrorHalfWidth, centreY + halfHeight};
    // The texture's rows shown: as many as the rectangle's height is of
    // its width, so that the mirror's picture keeps its proportions.
    const float width = float(DeviceWidth()), height = float(DeviceHeight());
    const float share = DerivedSettings.wideScreen ? 1.5f : 0.5f;
    const float g = width > 0 ? halfHeight * share * height / (width * MirrorHalfWidth) : 0.0f;
    BeginScreenBatch(material);
    AddRectQuad(rect, MirrorULeft, 0.5f - g, MirrorURight, 0.5f + g, White);
    EndScreenBatch();
    DrawFrameAround(rect, Black);
}

void DrawInsetFrame(const Material* material)
{
    const ScreenRect rect{InsetLeft, InsetTop, InsetRight, InsetBottom};
    BeginScreenBatch(material);
    AddRectQuad(rect, 0, 0, 1, 0.5f, White);
    EndScreenBatch();
    DrawFrameAround(rect, Grey);
}
