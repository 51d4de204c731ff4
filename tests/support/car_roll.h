// Sets a whole car rolling: the body and every wheel moving as its tyre
// rolls along the car's forward axis, for tests that start a car at speed
// without driving it up to that speed.
#pragma once

#include "vehicle/services.h"

// The car rolls along its forward axis at v (m/s): the body and every
// wheel turning as its tyre rolls forward.
inline void RollCar(CarObject& car, double v)
{
    const float* m = car.rotation.m;
    const Vec3 forward{m[1], m[4], m[7]}, up{m[2], m[5], m[8]};
    car.velocity = {float(v * forward.x), float(v * forward.y), float(v * forward.z)};
    car.angularMomentum = {};
    for (int k = 0; k < car.wheelCount; k++) {
        Wheel& w = car.wheels[k];
        const Vec3& a = w.spinAxis;
        const Vec3 axis{m[0] * a.x + m[1] * a.y + m[2] * a.z, m[3] * a.x + m[4] * a.y + m[5] * a.z,
                        m[6] * a.x + m[7] * a.y + m[8] * a.z};
        const Vec3 rolling{up.y * axis.z - up.z * axis.y, up.z * axis.x - up.x * axis.z, up.x * axis.y - up.y * axis.x};
        const double sign = rolling.x * forward.x + rolling.y * forward.y + rolling.z * forward.z >= 0 ? 1 : -1;
        w.spinRate = static_cast<float>(sign * v / car.axles[w.axleIndex].tyreRadius);
    }
}
