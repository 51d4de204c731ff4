// Sound output's own declarations: the writable sound record.
#pragma once

#include "devices/services.h"

// Sound's state, read elsewhere as Sound. Set back by ResetSoundOutput.
extern SoundRecord MutableSound;

// The music stream's state, read elsewhere as MusicStream.
extern MusicStreamRecord MutableMusicStream;
// Tops up the music file window once the decoder has used most of it.
void RefillMusicWindow();
// Closes the track and sets the stream's record back.
void ResetMusicStream();
