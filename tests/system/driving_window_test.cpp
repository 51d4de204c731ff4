// The local car driven in a real window: keys held with xdotool reach the
// car's input words through the window layer and the controls, a virtual
// wheel found by the program as a real one drives them through its axes,
// and the driver's eye turns by the wheel's look axis and by the head
// tracker's client library. The driver writes what the car's last step
// used and how the drawn view turned ("drive.state") whenever it changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// "holds CONDITION" waits until the state line meets the awk condition over
// the names step, steer, throttle, brake, turn, heading, pitch and roll,
// and notes the line in session.txt; the session ends with the reason when
// the program ends first or two minutes pass.
constexpr const char* DriveSteps = R"SH(holds() {
  for i in $(seq 1 1200); do
    if [ -f drive.state ] && awk "{ step = \$1; steer = \$2; throttle = \$3; brake = \$4; turn = \$5;
        heading = \$6; pitch = \$7; roll = \$8 } END { exit !($1) }" drive.state; then
      echo "held $1: $(cat drive.state)" >> session.txt
      return 0
    fi
    kill -0 $pid 2>/dev/null || stop "the program ended before $1"
    sleep 0.1
  done
  stop "never $1: $(cat drive.state 2>/dev/null)"
}
axes() { echo "$*" > wheel.axes.tmp; mv wheel.axes.tmp wheel.axes; }
)SH";

// The settings of both runs: the eye straight along the car (no tilt by
// the car's acceleration) and a wheel's turn taken as it is.
constexpr const char* DriveSettings = "Tilt DPG 0\r\nTurn Compensation 0\r\n";

class DrivingWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& settings, const std::string& steps, const char* argument,
                    std::string& session)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + DriveSteps +
                                   "holds 'step > 0'\nxdotool windowfocus --sync \"$window\"\n" + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        // The driver takes its argument after the program's path.
        const std::string program = std::string(QV_DRIVING_DRIVER) + (argument[0] ? std::string(" ") + argument : "");
        folder.WriteFile("driver.sh", "#!/bin/sh\nexec " + program + "\n");
        std::filesystem::permissions(folder.Path() + "/driver.sh", std::filesystem::perms::owner_all);
        return RunWindowSession(folder, (std::string(NoIntroSettings) + settings).c_str(), script,
                                (folder.Path() + "/driver.sh").c_str(), session);
    }
};

// Steering keys J and K turn the wheels left and right and come back to the
// middle when let go; A and Z, given to the throttle and the brake by the
// start-up script, ramp their words to full and back to 0. Meanwhile the
// head tracker's library turns the driver's eye by the angles it reports:
// 4096 (a quarter of half a turn) of yaw 45 degrees left, -2048 of pitch and
// of roll 22.5 degrees up and to the right side down.
TEST_F(DrivingWindowTest, KeysDriveTheCarAndTheHeadTrackerTurnsTheEye)
{
    folder.WriteFile("data/script/autoexec.qvn", "key A throttle\r\nkey Z brake\r\n");
    folder.WriteFile("headtracker.txt", std::string(QV_TRACKER_FOLDER) + "\n");
    std::string session;
    ASSERT_EQ(Run(std::string(DriveSettings) + "Control Type 0\r\nSteer KB 1\r\n",
                  "logged 'TrackIR initialised'\n"
                  "holds 'steer == 32768 && throttle == 0 && brake == 0 && heading == 0'\n"
                  "xdotool keydown j; holds 'steer < 16384 && turn > 1'\n"
                  "xdotool keyup j; holds 'steer == 32768 && turn < 0.5 && turn > -0.5'\n"
                  "xdotool keydown k; holds 'steer > 49152 && turn < -1'\n"
                  "xdotool keyup k; holds 'steer == 32768'\n"
                  "xdotool keydown a; holds 'throttle == 65535 && brake == 0'\n"
                  "xdotool keyup a; holds 'throttle == 0'\n"
                  "xdotool keydown z; holds 'brake == 65535 && throttle == 0'\n"
                  "xdotool keyup z; holds 'brake == 0'\n"
                  "echo '-2048 -2048 4096 0 0 0' > tracker.pose\n"
                  "holds 'heading > 44.5 && heading < 45.5 && pitch > 22 && pitch < 23 && roll > 22 && roll < 23'\n",
                  "", session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
}

// A virtual wheel, found at start-up as a driving controller: its first
// sweep to both ends calibrates the axes, after which the steering axis
// (X) sets the steering word in proportion and the inverted pedal axes (Y
// throttle, Z brake: at their top end released) the pedal words; its Rx
// axis, given to the look heading by the start-up script, turns the
// driver's eye: half right looks a quarter turn right.
TEST_F(DrivingWindowTest, AVirtualWheelDrivesTheCarAndItsLookAxisTurnsTheEye)
{
    folder.WriteFile("data/script/autoexec.qvn", "axis 3 lookh\r\n");
    std::string session;
    ASSERT_EQ(Run(std::string(DriveSettings) + "Control Type 1\r\n",
                  "axes -32768 -32768 -32768 -32768\n"
                  "holds 'steer < 400 && throttle == 65535 && brake == 65535'\n"
                  "axes 32767 32767 32767 32767\n"
                  "holds 'steer > 65000 && throttle == 0 && brake == 0'\n"
                  "axes 0 32767 32767 0\n"
                  "holds 'steer > 32368 && steer < 33168 && heading > -1 && heading < 1'\n"
                  "axes 16384 0 32767 0\n"
                  "holds 'steer > 48750 && steer < 49550 && throttle > 32367 && throttle < 33168 && brake == 0 && "
                  "turn < -1'\n"
                  "axes -16384 32767 -32768 16384\n"
                  "holds 'steer > 15986 && steer < 16786 && throttle == 0 && brake == 65535 && turn > 1 && "
                  "heading < -89 && heading > -91'\n",
                  "wheel", session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
}

} // namespace
