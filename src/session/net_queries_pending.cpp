// Temporary bodies of what the multiplayer layer asks of the race session,
// until the in-race session's run state and drive starts are built: no
// session runs and no false start is flagged.
#include "session/local.h"

int GetSessionRunState(const InRaceSession&) { return 0; }
int IsFalseStartState() { return 0; }
