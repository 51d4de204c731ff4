// Temporary bodies of the race session's views and drawing, until
// they are built: no view moves.
#include "session/local.h"

int IsViewerSessionIdle() { return 0; }
void PollControlsWithoutSession() { GetRaceHooks().readControllerControls(); }
void RebuildSessionGraphics() {}
