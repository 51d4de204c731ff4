// The replay's speed as a race-control packet asks for it: the game clock's
// time scale halved or doubled, in powers of two from 1/8 to 32.
#include "session/local.h"

void HalveReplaySpeed() { HalveTimeScale(); }

void DoubleReplaySpeed() { DoubleTimeScale(); }
