// Temporary bodies of what the multiplayer layer asks of the race session,
// until the in-race session, its recording and drive starts are built: no
// session runs, nothing is recorded and no false start is flagged.
#include "session/local.h"

void StopSessionRecordingIfAny() {}
int GetSessionRunState(const InRaceSession&) { return 0; }
int IsFalseStartState() { return 0; }
