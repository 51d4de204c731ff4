// Temporary body of lap data output until it is built: no lap data is
// written.
#include "session/local.h"
#include "session/replay_controls.h"

void RequestLapDataFileName() { LogLine("RequestLapDataFileName : no lap data output yet"); }
