// Temporary bodies of the music stream and the car-sound mixer until they
// are built: no music plays, no game sound is fed, and the looping stream
// is never playing.
#include "devices/services.h"

void FeedGameSound(ObjectSet*, int) {}
int IsMusicPlaying() { return 0; }
void RefillMusicStream() {}
void UpdateMusic(int) {}
int StopLoopingSound() { return 0; }
int RestartLoopingSound() { return 0; }
