// Temporary body of the layout markers' figures, until figures are drawn:
// no marker shows its marshal.
#include "world/local.h"
#include "world/world_draw.h"

void DrawMarkerFigures(World&) {}
