// Who hears the race: the listener the session's view makes each frame
// (riding in the viewed car in the driver's view, at the camera in the
// others), and the game sound's start with a drive.
#include <cmath>

#include "devices/car_sound_local.h"
#include "graphics/services.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

// The first block of a drive gates quiet voices as a busy one would, so
// that a grid of cars does not start with a burst.
constexpr float DriveStartLoudness = 0.5f;

FixedMatrix FixedRotation(const FloatMatrix& rotation)
{
    FixedMatrix m;
    for (int i = 0; i < 9; i++)
        m.m[i] = FixedFromMetres(rotation.m[i]);
    return m;
}

} // namespace

void StartDriveSound()
{
    StopMixBuffer();
    InitEchoLines();
    MutableGameSound.loudness = DriveStartLoudness;
    SetMusicContext(1);
}

void EndSessionSound()
{
    ResetSoundListener();
    SetMusicContext(0);
}

void PublishViewedCarListener(const CarObject* viewedCar, int viewMode)
{
    SoundListenerRecord listener;
    listener.valid = 1;
    listener.kind = ListenerInCarOrFollow;
    listener.view = viewMode;
    listener.car = viewedCar;
    FixedVector back;
    GetCameraPosition(listener.position, back);
    if (viewedCar != nullptr) {
        listener.velocity = viewedCar->velocity;
        listener.rotation = FixedRotation(viewedCar->rotation);
        // In the driver's view the listener sits in the car; in the other
        // views the camera follows it. Without drawing there is no camera:
        // the listener stays with the car.
        listener.inCar = viewMode == ViewDriver ? 1 : 0;
        if (listener.inCar || !ProgramMode.graphicsOn)
            listener.position = viewedCar->position;
    }
    SetSoundListener(listener);
}
