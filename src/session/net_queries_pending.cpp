// Temporary body of what the multiplayer layer asks of the race session,
// until the in-race session's run state is built: no session runs.
#include "session/local.h"

int GetSessionRunState(const InRaceSession&) { return 0; }
