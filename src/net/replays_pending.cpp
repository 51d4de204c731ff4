// Temporary bodies of multiplayer replay playback until it is built: no
// multiplayer replay opens or has its header read (both say so), and no
// skin is missing because none is listed.
#include "net/local.h"

int OpenMprPlayback(Screen*, const char* name)
{
    LogPrintf("OpenMprPlayback : replays cannot be played yet : %s", name);
    return 0;
}

int ReadMprStart(Screen*) { return 0; }
void MeasureMprLength() {}
int MprConnectionCount() { return 0; }
void SetMprMessageBlocking(int blocking) { MutableNet.mprMessageBlocking = blocking; }
int CountMissingSkins() { return 0; }
Screen* OpenSkinDownloadWindow(Screen*) { return nullptr; }
const char* ReadMprInfo(const char* name, ReplayInfo&)
{
    LogPrintf("ReadMprInfo : multiplayer replays cannot be read yet : %s", name);
    return "Multiplayer replays cannot be read yet";
}
