// Temporary bodies of the lesson drive's end and lap data output until
// they are built: no drive ends early and no lap data is written.
#include "session/local.h"
#include "session/replay_controls.h"

void EndSessionDrive() {}
void RequestLapDataFileName() { LogLine("RequestLapDataFileName : no lap data output yet"); }
