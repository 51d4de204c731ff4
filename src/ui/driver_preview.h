// The Driver tab's preview of the driver (driver_preview.cpp): his figure
// posed standing, with the helmet in his helmet skin on his head, drawn
// alone in an area of the screen. The tab holds the record; the figure
// and the helmet are taken again after the graphics were rebuilt.
#pragma once

#include "core/services.h"
#include "world/services.h"

struct DriverPreviewRecord {
    FigureInstance figure;       // the figure shown, posed; no variant: none
    int figureIndex = -1;        // the figure variant shown; -1 none
    char helmetSkin[sizeof PlayerProfileRecord::helmetSkin + 1] = {};  // the skin worn, "" the default
    // The skin could not be had when last looked for: the default helmet
    // is worn until another skin is loaded.
    bool helmetMissing = false;
    uint16_t poseRandom = 0;     // the preview's own draw of standing poses
};

// Takes the figure variant of the index (an index not below the figure
// count wraps to 0) posed in one of its skeleton's standing poses, or at
// rest when it has none. Returns the index shown, -1 when no figures are
// loaded.
int SetDriverPreviewFigure(DriverPreviewRecord& preview, int index);
// The helmet wears the skin named (without its "HEL_"); the texture is
// looked for at the next draw.
void LoadDriverPreviewHelmet(DriverPreviewRecord& preview, const char* skin);
// The figure goes; the record is as new.
void FreeDriverPreview(DriverPreviewRecord& preview);
// Draws the figure with its helmet into the area (screen units, -1..1,
// y down) over what the frame holds: the front end's picture, or the
// race's scene when the race runs it (not on a dedicated host's display,
// nor when the pass skips its drawing). 1 when drawn.
int DrawDriverPreview(DriverPreviewRecord& preview, float left, float top, float right, float bottom);
// The figure index a step up (direction 1) or down (-1) from index,
// wrapping, over the figures a driver may take (those flagged as drivers;
// every figure when anyFigure). The index itself when no other figure is
// available.
int StepDriverFigure(int index, int direction, bool anyFigure);
