// Sound and input devices: the door other subsystems include.
//
// Devices own sound output, the controllers and the controls file with the
// values and settings the car's controls read, and the head tracker; the
// clutch mode, the controller values, the controls settings and the
// tracker's state are read-only outside devices. Sound output, the
// interface sounds, the car sounds and the music run. Devices give
// the race its interface sounds through the race's hooks
// (devices/session_hooks.h).
#pragma once

#include "core/services.h"
#include "devices/car_sound.h"
#include "devices/controllers.h"
#include "devices/controls.h"
#include "devices/core_hooks.h"
#include "devices/engine_sound_editor.h"
#include "devices/head_tracker.h"
#include "devices/music.h"
#include "devices/session_hooks.h"
#include "devices/sound.h"
#include "devices/vehicle_hooks.h"
#include "devices/wav_file.h"

// Resets every table this subsystem owns to its start-up state.
void ResetDevicesTables();
