// Test driver: the program as it starts in a window, with a race of AI
// drivers and one local driver started on the autocross site over its
// root screen once the root is idle (through the session functions the
// race setup calls), so that a window test can open the layout editor with
// the session's key and edit a layout with the keyboard and the mouse. Run
// in a game folder as
//   layout_editor_window_driver
// it writes "editor.state" (replaced whole) whenever the layout changes,
// as one line "editor=E objects=N status=S route=R start=P name=NAME
// drives=D panel=I hud=M eye X Y Z view V" (E 1 while the free camera runs,
// N the layout objects, S the layout's status, R the route's count, P 1
// with a start position, D the drives started, I the session's information
// panel and M its HUD mode, X Y Z the free camera's eye in metres, V the
// heading up the view in degrees), followed by
// one line per layout object "object I kind K x X y Y heading H" (its
// packed record). Whenever the texts of the
// display list change it writes them, one a line, to "display.list". The
// program ends as it always does (a close request).
//   layout_editor_window_driver course
// races the local driver alone, and a drive started while the layout has a
// start position and a route is a course drive: a robot drives the car
// through the layout's gates, its words passed through the controller as
// a player's are (before that the car is held on its grid place). The
// state then has one line more, "course drive=C laps=L finished=F
// state=T lap=TIME car X Y eye X Y" (the car's place and
// the camera's eye, in metres), and one line "pass G step N along
// A across X half W" for every gate the car's timing counted in a course
// drive (G the timing state it left, N the steps since the lights went
// out, A and X where the car stood to that gate in metres, W its
// half-width), followed by "timed T": the split (or the lap's time at the
// finish line) the car's timing gave it.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/services.h"
#include "platform/window.h"
#include "core/services.h"
#include "graphics/services.h"
#include "net/services.h"
#include "session/services.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"
#include "headless_race/headless_race.h"
#include "window_race.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int Site = 3, Configuration = 1;

using window_race::DriveCount;
using window_race::WriteWhole;

// A course drive as the robot drives it and the timing counts it.
struct CourseWatch {
    bool begun = false;      // a drive has been seen
    bool onCourse = false;   // the drive is a course drive
    int drives = 0;          // course drives begun
    uint32_t lastStep = 0;
    uint32_t lightsOut = 0;  // the drive's step when the lights went out; 0 not yet
    int lastState = 0;
    std::string passes;
};
CourseWatch Course;

// Where the car stands to a gate of the route: metres along its direction
// and across it.
void PlaceToGate(const CarObject& car, int gate, double& along, double& across)
{
    const LayoutGate& g = LayoutState.route.gates[size_t(gate)];
    const double px = (car.position.x.raw - g.point.x.raw) / 65536.0, py = (car.position.y.raw - g.point.y.raw) / 65536.0;
    along = (px * g.directionX.raw + py * g.directionY.raw) / 65536.0;
    across = (px * g.sideX.raw + py * g.sideY.raw) / 65536.0;
}

// Notes each gate the car's timing counts: the gate a timing state waits
// for is the finish line once every checkpoint is passed.
void WatchGates(const Race& race, const CarObject& car)
{
    if (Course.lightsOut == 0 && CurrentWorld->startLightState == 4)
        Course.lightsOut = race.stepCounter;
    const int state = car.race.timingState, count = LayoutState.route.count;
    if (Course.lastState >= 2 && state != Course.lastState && count > 0) {
        const int gate = Course.lastState == count + 1 || Course.lastState > count ? 0 : Course.lastState - 1;
        double along = 0, across = 0;
        PlaceToGate(car, gate, along, across);
        // The time the car's timing gave the gate just counted: the
        // checkpoint's split, or the lap's time at the finish line.
        const int32_t timed = gate == 0 ? car.lap.lastTime : car.lap.splits[gate - 1];
        char line[160];
        std::snprintf(line, sizeof line, "pass %d step %u along %.2f across %.2f half %d timed %d\n",
                      Course.lastState, unsigned(race.stepCounter - Course.lightsOut), along, across,
                      LayoutState.route.gates[size_t(gate)].halfWidth.raw >> 16, int(timed));
        Course.passes += line;
    }
    Course.lastState = state;
}

// A drive begins (the race's step count starts again): it is a course
// drive when the layout has a start position and a route to time.
void BeginDrive(const CarObject& car)
{
    Course.begun = true;
    Course.onCourse = HasLayoutStartPosition() && HasLayoutFinishLine();
    if (!Course.onCourse)
        return;
    Course.drives++;
    Course.lightsOut = 0;
    Course.lastState = car.race.timingState;
    Course.passes.clear();
}

// The local driver's car in every step: driven through the gates in a
// course drive, else held where it stands.
void DriveCourse(Race& race)
{
    CarObject* car = GetRaceSlotCar(race, 0);
    if (!car || !CurrentWorld)
        return;
    if (!Course.begun || race.stepCounter < Course.lastStep)
        BeginDrive(*car);
    Course.lastStep = race.stepCounter;
    if (!Course.onCourse) {
        uint16_t* words = car->inputs.words;
        words[InputSteer] = SteeringCentre;
        words[InputThrottle] = 0;
        words[InputBrake] = 65535;
        return;
    }
    DriveCarThroughLayoutGates(*car, 0);
    WatchGates(race, *car);
}

// The course drive's line and its gates.
std::string CourseLines()
{
    const CarObject* car = CurrentRace ? GetRaceSlotCar(*CurrentRace, 0) : nullptr;
    if (!car)
        return "";
    char line[200];
    const FixedVector eye = FreeCameraEye();
    std::snprintf(line, sizeof line, "course drive=%d laps=%d finished=%d state=%d lap=%d car %.1f %.1f eye %.1f %.1f\n",
                  Course.onCourse ? Course.drives : 0, car->race.lapCount, car->race.result.finished,
                  car->race.timingState, car->lap.lastTime, FixedToMetres(car->position.x),
                  FixedToMetres(car->position.y), FixedToMetres(eye.x), FixedToMetres(eye.y));
    return line + Course.passes;
}

// Writes the state when it changed.
void ReportState(std::string& last, DriveCount& count, bool course)
{
    count.Update();
    if (count.drives == 0 || !CurrentWorld)
        return;
    char line[240];
    // The heading in degrees a layout object needs to face up the view:
    // the camera's heading word gives the way its back vector points, from
    // the looked-at point to the eye, half a turn from the view's.
    const double view = int16_t(FreeCameraHeading() + 32768) * 360.0 / 65536.0;
    const FixedVector eye = FreeCameraEye();
    std::snprintf(line, sizeof line,
                  "editor=%d objects=%d status=%d route=%d start=%d name=%s drives=%d panel=%d hud=%d "
                  "eye %.2f %.2f %.2f view %.1f\n",
                  IsFreeCameraActive(), LayoutObjectCount(*CurrentWorld), LayoutState.status,
                  LayoutState.route.count, LayoutState.route.startPresent, LayoutState.name, count.drives,
                  HudState.infoPanel, SessionDisplayWords.hudMode, FixedToMetres(eye.x), FixedToMetres(eye.y),
                  FixedToMetres(eye.z), view);
    std::string text = line;
    if (course)
        text += CourseLines();
    World& world = *const_cast<World*>(CurrentWorld);
    for (int i = 0; i < LayoutObjectCount(world); i++) {
        LayoutObjectRecord record;
        PackLayoutObject(record, *LayoutObjectAt(world, i));
        std::snprintf(line, sizeof line, "object %d kind %d flags %d x %d y %d z %d heading %d\n", i, record.kind,
                      record.flags, record.x, record.y, record.z, record.heading);
        text += line;
    }
    if (last == text)
        return;
    last = text;
    WriteWhole("editor.state", text);
}

} // namespace

int main(int argc, char** argv)
{
    const bool course = argc == 2 && std::strcmp(argv[1], "course") == 0;
    if (argc > 1 && !course) {
        std::fprintf(stderr, "usage: layout_editor_window_driver [course] (in a game folder)\n");
        return 1;
    }
    std::string state;
    DriveCount count;
    bool controller = false;
    return window_race::RunWindowRace(Site, Configuration, course ? 1 : 2, [&] {
        // Once the program has set its own hooks and settings up, and
        // after anything that resets the session's.
        if (course && CurrentSession) {
            if (!controller)
                InstallRobotController();
            controller = true;
            SetSessionStepDrivers(DriveCourse);
        }
        ReportState(state, count, course);
    });
}
