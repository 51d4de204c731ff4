// The Driver tab's preview of the driver: the figure the profile names,
// standing in one of its skeleton's poses, and the helmet in his skin.
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "ui/driver_preview.h"
#include "ui/local.h"

namespace {

// The standing poses a preview figure may take.
constexpr int32_t PreviewPoseUse = PoseUseDefault;

bool IsDriverFigure(int index)
{
    return (Humans.variants[size_t(index)].flags & FigureFlagDriver) != 0;
}

} // namespace

int SetDriverPreviewFigure(DriverPreviewRecord& preview, int index)
{
    FreeFigureInstance(preview.figure);
    preview.figureIndex = -1;
    const int count = Humans.loaded ? static_cast<int>(Humans.variants.size()) : 0;
    if (count == 0)
        return -1;
    if (index < 0 || index >= count)
        index = 0;
    // A variant without a model or skeleton is shown as no figure.
    preview.figureIndex = index;
    const FigureVariant& variant = Humans.variants[size_t(index)];
    const int set = variant.skeletonSet;
    if (variant.model == nullptr || set < 0 || set >= static_cast<int>(Humans.built.size()) ||
        set >= static_cast<int>(Humans.sets.size()))
        return index;
    preview.figure.variant = &variant;
    SetFigurePose(preview.figure, DrawPoseWithUse(Humans.sets[size_t(set)], PreviewPoseUse, preview.poseRandom),
                  Humans.built[size_t(set)]);
    return index;
}

void LoadDriverPreviewHelmet(DriverPreviewRecord& preview, const char* skin)
{
    std::snprintf(preview.helmetSkin, sizeof preview.helmetSkin, "%.*s", int(sizeof preview.helmetSkin - 1), skin);
    preview.helmetMissing = false;
}

void FreeDriverPreview(DriverPreviewRecord& preview)
{
    FreeFigureInstance(preview.figure);
    preview = DriverPreviewRecord{};
}

int DrawDriverPreview(DriverPreviewRecord& preview, float left, float top, float right, float bottom)
{
    if (DisplayPass.skipDrawing || ProgramMode.dedicatedMode != 0 || !ProgramMode.graphicsOn ||
        preview.figure.variant == nullptr)
        return 0;
    if (!DisplayPass.frameBegun)
        BeginFrame();
    // The skin is looked for at each draw, since the skin cache may free
    // it between frames; a skin that cannot be had is not looked for again.
    Material* helmet = nullptr;
    if (!preview.helmetMissing) {
        helmet = HelmetSkinMaterial(preview.helmetSkin);
        preview.helmetMissing = helmet == nullptr;
    }
    FigurePreviewView view;
    view.left = left, view.top = top, view.right = right, view.bottom = bottom;
    return DrawFigurePreview(preview.figure, helmet, view);
}

int StepDriverFigure(int index, int direction, bool anyFigure)
{
    const int count = Humans.loaded ? static_cast<int>(Humans.variants.size()) : 0;
    if (count == 0)
        return index;
    int next = index >= 0 && index < count ? index : 0;
    for (int tried = 0; tried < count; ++tried) {
        next = (next + (direction < 0 ? count - 1 : 1)) % count;
        if (anyFigure || IsDriverFigure(next))
            return next;
    }
    return index;
}
