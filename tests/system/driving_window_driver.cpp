// Test driver: the program as it starts in a window, with a race of AI
// drivers and the local driver's car started over its root screen once the
// root is idle, so that a window test can drive the local car with the
// keyboard, a controller and a head tracker. Run in a game folder as
//   driving_window_driver [wheel]
// With "wheel" a virtual steering wheel ("Test Wheel": axes X, Y, Z and Rx,
// 12 buttons, a hat) is attached before the program starts, so that the
// program finds it as it finds a real one; whenever the file "wheel.axes"
// holds new values (four numbers, -32768..32767) they are set on its axes.
// Whenever the file "tracker.pose" holds a pose (roll, pitch and yaw in
// -16383..16383 for half a turn, then x, y and z) the head tracker's client
// library named by "headtracker.txt" serves it, as a new frame every pass.
// After every pass in which they changed, it writes "drive.state" (replaced
// whole) as one line of what the local car's last step used and what the
// frame showed:
//   STEP STEER THROTTLE BRAKE TURN HEADING PITCH ROLL
// STEP the race's step count, STEER, THROTTLE and BRAKE the car's input
// words, TURN its front wheels' turn (degrees, left positive) and HEADING,
// PITCH and ROLL the turn of the view's matrix against the car's axes
// (degrees: left, up, right side down positive).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "devices/services.h"
#include "graphics/services.h"
#include "net/services.h"
#include "platform/input.h"
#include "platform/tracker.h"
#include "window_race.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int Site = 0, Configuration = 1, Cars = 4;
constexpr int WheelAxes = 4;
constexpr float Degrees = 180.0f / std::numbers::pi_v<float>;

std::string ReadFile(const char* name)
{
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The virtual wheel and the axis values last set on it.
struct VirtualWheel {
    int handle = -1;
    std::string axes;

    bool Attach()
    {
        platform::VirtualControllerDescription description;
        description.name = "Test Wheel";
        description.kind = platform::InputKindDriving;
        description.axes = WheelAxes;
        description.buttons = 12;
        description.hats = 1;
        handle = platform::VirtualControllerAttach(description);
        return handle >= 0;
    }
    void Follow()
    {
        if (handle < 0)
            return;
        const std::string text = ReadFile("wheel.axes");
        if (text.empty() || text == axes)
            return;
        axes = text;
        std::istringstream values(text);
        int value = 0;
        for (int axis = 0; axis < WheelAxes && values >> value; ++axis)
            platform::VirtualControllerSetAxis(handle, axis, value);
    }
};

// The head tracker's client library as the program loaded it (the same
// library, so the frames set here are the ones the program reads).
struct Tracker {
    platform::TrackerLibrary* library = nullptr;
    void (*setFrame)(const TrackerData*, int) = nullptr;
    uint16_t frame = 0;

    void Serve()
    {
        const std::string pose = ReadFile("tracker.pose");
        if (pose.empty())
            return;
        if (!library) {
            std::string folder = ReadFile("headtracker.txt");
            folder = folder.substr(0, folder.find_first_of("\r\n"));
            library = platform::TrackerLibraryLoad((folder + "NPClient.so").c_str());
            if (library)
                setFrame = reinterpret_cast<void (*)(const TrackerData*, int)>(
                    platform::TrackerLibraryEntry(library, "FakeTrackerSetFrame"));
        }
        if (!setFrame)
            return;
        TrackerData data;
        std::istringstream values(pose);
        values >> data.roll >> data.pitch >> data.yaw >> data.x >> data.y >> data.z;
        data.frameSignature = ++frame;
        setFrame(&data, 0);
    }
};

Vec3 CarAxis(const CarObject& car, int column)
{
    const float* m = car.rotation.m;
    return {m[column], m[3 + column], m[6 + column]};
}

// The line of the local car's inputs and the view's turn.
std::string DriveState()
{
    const CarObject* car = SessionCars.playerCar;
    if (!CurrentSession || !CurrentRace || !car)
        return std::string();
    const Matrix44& view = CurrentViewMatrix();
    const Vec3 right{view.m[0][0], view.m[1][0], view.m[2][0]}, up{view.m[0][1], view.m[1][1], view.m[2][1]};
    const Vec3 forward{view.m[0][2], view.m[1][2], view.m[2][2]};
    const Vec3 carRight = CarAxis(*car, 0), carForward = CarAxis(*car, 1), carUp = CarAxis(*car, 2);
    const float heading = std::atan2(-Dot(forward, carRight), Dot(forward, carForward));
    const float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, Dot(forward, carUp))));
    const float roll = std::atan2(-Dot(right, carUp), Dot(up, carUp));
    const uint16_t* w = car->inputs.words;
    char line[200];
    std::snprintf(line, sizeof line, "%u %u %u %u %.2f %.1f %.1f %.1f\n", unsigned(CurrentRace->stepCounter),
                  unsigned(w[InputSteer]), unsigned(w[InputThrottle]), unsigned(w[InputBrake]),
                  double(car->step.turnAngle * Degrees), double(heading * Degrees), double(pitch * Degrees),
                  double(roll * Degrees));
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    const bool withWheel = argc == 2 && std::strcmp(argv[1], "wheel") == 0;
    if (argc > 2 || (argc == 2 && !withWheel)) {
        std::fprintf(stderr, "usage: driving_window_driver [wheel] (in a game folder)\n");
        return 1;
    }
    VirtualWheel wheel;
    if (withWheel && !wheel.Attach()) {
        std::fprintf(stderr, "the virtual wheel could not be attached\n");
        return 1;
    }
    Tracker tracker;
    std::string last;
    const int code = window_race::RunWindowRace(Site, Configuration, Cars, [&] {
        wheel.Follow();
        tracker.Serve();
        const std::string state = DriveState();
        if (state.empty() || state == last)
            return;
        last = state;
        window_race::WriteWhole("drive.state", state);
    });
    if (tracker.library)
        platform::TrackerLibraryRelease(tracker.library);
    return code;
}
