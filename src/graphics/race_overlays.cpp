// What the race's frame draws over and into its 3D view after the cars:
// the name tags' texts standing over the cars, and the mirror's picture in
// its frame at the top of the screen.
#include "graphics/local.h"
#include "session/services.h"

namespace {

// A tag's characters in the 3D view (m): as wide and as tall.
constexpr float TagCharWidth = 0.3f, TagCharHeight = 0.45f;

} // namespace

void DrawNameTagTexts()
{
    const GraphicsTextHooks& text = GetGraphicsTextHooks();
    SetRenderStateCached(platform::RsAlphaBlendEnable, 1);
    // Tags show over what they stand behind only where nothing nearer
    // covers them, and never hide one another.
    SetRenderStateCached(platform::RsZWriteEnable, 0);
    for (const NameTag& tag : NameTags.tags) {
        if (!tag.text[0])
            continue;
        text.drawWorldText(tag.text, tag.x, tag.y, tag.z, TagCharWidth, TagCharHeight, tag.colour, tag.mirrored,
                           tag.codePage);
    }
    SetRenderStateCached(platform::RsZWriteEnable, 1);
    SetRenderStateCached(platform::RsAlphaBlendEnable, 0);
}

void DrawViewMirrorFrame(TextureRecord* target, int mirrorMode, int lookState)
{
    // Only the virtual mirror has a frame on the screen; the real one is
    // the mirror in the car's model. Looking aside or back hides it.
    if (!target || !(mirrorMode & VirtualMirrorMode) || lookState != 0)
        return;
    const Material* material = CreateMaterial(target, 0, 0, 1, 0, nullptr);
    SetRenderStateCached(platform::RsZEnable, 0);
    DrawMirrorFrame(material, SessionCamera.lookPitch);
    SetRenderStateCached(platform::RsZEnable, 1);
}
