// Temporary bodies of the session's health keeping until it is built: the
// guest's clock alignment, the kick and ban votes, the lag report, the
// delay tuning with its emergency restart and the host's state check timer
// do nothing, so no vote runs, the processing delay stays where the delay
// packet sets it and no state check is requested.
#include "net/local.h"

void AlignGuestClock(int, int) {}
void UpdateKickVoteTimer(int) {}
void ClearVoteState() {}
void CancelKickVoteAgainst(int) {}
void SendLagReport() {}
void EmergencyRestart() {}
void CheckSyncTimes() {}
