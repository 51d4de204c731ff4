// The drive of a step: the car's wheels gathered into lanes with what the
// pedals and the setup give every (sub-)step, and the drive's stages in
// one for a car stepped whole (the stages themselves, which the sub-steps
// take inline, are in drive_step.h). Runs for every local car, so it
// allocates nothing and walks each wheel once.
#include "vehicle/drive_step.h"

void StartWheelDrive(CarObject& car, float dt, int fullStep, float gravity, WheelDrive& drive)
{
    GatherWheelLanes(car.wheels, car.axles, car.wheelCount, &car, drive.lanes);
    TyreLaneInput& input = drive.input;
    input.car = &car;
    input.h = dt;
    input.inverseH = dt > 0 ? 1 / dt : 0;
    input.gravity = gravity;
    input.alignTorque = fullStep ? nullptr : &car.step.alignTorque;
    input.remote = car.net.remote;
    drive.fullStep = fullStep;
    // The pedals and the setup hold for the step: what the brakes and the
    // steering take from them is worked out once, not every sub-step.
    const CarSetup* setup = car.data.setup;
    drive.parallelShare = setup ? setup->parallelSteer * 0.01f : 0;
    // The axles' torque shares hold for the step: each driven lane's is
    // looked up once, not every sub-step.
    for (int i = 0; i < drive.lanes.count; i++)
        drive.drivenShare[i] = car.tuning.torqueShare[drive.lanes.wheels[i]->axleIndex];
    if (drive.lanes.count > 0) {
        drive.footBrakeTorque = Mul(drive.lanes.geometry.brakeTorque, LanesOf(car.step.brake));
        drive.handbrakeTorque = LanesOf(setup ? setup->maxBrakeTorque * car.step.handbrake : 0);
    }
}

namespace {

// The drive's stages in turn.
void DriveWheelsIn(CarObject& car, WheelDrive& drive)
{
    DriveWheelsBeforeTyres(car, drive);
    StepDriveTyres(drive);
    DriveWheelsAfterTyres(car, drive);
}

} // namespace

void DriveWheels(CarObject& car, WheelDrive& drive)
{
    RunLanes<DriveWheelsIn>(car, drive);
}

void DriveWheels(CarObject& car, float dt, int fullStep, float gravity)
{
    WheelDrive drive;
    StartWheelDrive(car, dt, fullStep, gravity, drive);
    DriveWheels(car, drive);
    StoreWheelLanes(drive.lanes);
}
