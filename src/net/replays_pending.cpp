// Temporary bodies of multiplayer replay playback and the replay browser,
// until they are built: no multiplayer replay opens (the opening says so),
// no browser opens, and no skin is missing because none is listed.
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
Screen* OpenReplayBrowser(Screen*, void (*)(const char*), void (*)(const char*)) { return nullptr; }
int IsReplayBrowserIdle() { return 0; }
