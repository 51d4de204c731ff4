// Sound output's own declarations: the writable sound record.
#pragma once

#include "devices/services.h"

// Sound's state, read elsewhere as Sound. Set back by ResetSoundOutput.
extern SoundRecord MutableSound;
