// A plain car record for tests and fuzz targets that need a car's figures
// without its data files.
#pragma once

#include "vehicle/services.h"

// A plain four-wheeled car: 1000 kg, weight even on the axles, brakes that
// stop it at about 1.3 g, no downforce and no air drag.
class PlainCar {
public:
    PlainCar()
    {
        car.mass = 1000;
        car.tuning.wheelbase = 2.5f;
        car.tuning.axleY[0] = -1.25f;
        car.tuning.axleY[1] = 1.25f;
        car.tuning.groundClearance = 0.4f;
        car.tuning.topSpeed = 60;
        car.tuning.driveAxles = 1;
        car.tuning.driveEfficiency = 1;
        car.data.fuelCapacity = 50;
        setup.axles[0].spring = setup.axles[1].spring = 50000;
        car.data.setup = &setup;
        for (int a = 0; a < 2; a++) {
            Axle& axle = car.axles[a];
            axle.present = 1;
            axle.tyreRadius = 0.3f;
            axle.trackWidth = 1.6f;
            axle.brakeTorque = 1000;
            axle.tyreType = 0;
        }
        for (int i = 0; i < 4; i++) {
            wheels[i].axleIndex = i / 2;
            wheels[i].side = i % 2 ? 1.0f : -1.0f;
            wheels[i].wheelInertia = 1;
        }
        car.wheels = wheels;
        car.wheelCount = 4;
    }
    ~PlainCar() { car.wheels = nullptr; }
    CarObject car;
    CarSetup setup;
    Wheel wheels[4];
};
