// A race of AI cars drawn through the program's session in a window, from
// one of the session's views, timed: frames per second, and per frame the
// simulation, the drawing and the wait for the picture to be shown, each
// apart. The race is the headless race's (the same set-up gives the same
// trace check value, printed last); the view follows a car in the middle
// of the grid.
//
//   race_view <game folder> <width> <height> <view 0..4> [frame ms] [seconds] [cars] [shadow mode 0..2]
//             [site] [configuration]
// The site and configuration default to the headless race's (6 and 4).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/services.h"
#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "platform/gfx.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

// No leak check at exit in a sanitised build: the software renderer's and
// the desktop bus's threads still hold memory then.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using Clock = std::chrono::steady_clock;

struct FrameTimes {
    int width = 1024, height = 768;
    int view = ViewDriver;
    int shadowMode = 0;
    int frames = 0;
    double simulationMs = 0, drawingMs = 0, hudMs = 0, dashboardMs = 0, layerMs = 0, waitingMs = 0;
    Clock::time_point lastFrameEnd;
    Clock::time_point start;
};
FrameTimes Times;

double MillisecondsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void InstallDrawing()
{
    InstallGraphicsWorldHooks();
    InstallGraphicsVehicleHooks();
    InstallGraphicsSessionHooks();
    // The in-race display draws through the interface: its display list,
    // text and the font.
    InstallUiGraphicsHooks();
    LoadCharacterMap("data\\abc\\qvn.abc");
    CreateBuiltinTextures();
    EditSettings([](SettingsRecord& settings) { settings.shadowMode = Times.shadowMode; });
    SetClientSize(Times.width, Times.height);
    SetScreenScale(0, Settings.screenCx, Settings.screenCy, Settings.screenXmul, Settings.screenYmul);
    BeginDisplayPass();
    SetTextScale(DisplayPass.aspectFactor);
    ClearDisplayList();
    Times.lastFrameEnd = Clock::now();
    Times.start = Times.lastFrameEnd;
}

// After every frame of the session: the first chooses the view; each is
// ended and shown, and its parts are timed.
void AfterFrame(Race& race)
{
    const Clock::time_point sessionEnd = Clock::now();
    if (Times.frames == 0) {
        SetViewCar(GetRaceSlotCar(race, RaceSlotsInUse(race) / 2));
        SelectView(Times.view);
    }
    const double drawing = SessionDrawTimes.cameraMs + SessionDrawTimes.sceneMs;
    Times.drawingMs += drawing;
    Times.hudMs += SessionDrawTimes.hudMs;
    // The dashboards' share: the clock texture (within the drawing) and the
    // virtual dashboard (within the display).
    Times.dashboardMs += SessionDrawTimes.dashboardMs;
    Times.simulationMs += MillisecondsBetween(Times.lastFrameEnd, sessionEnd) - drawing - SessionDrawTimes.hudMs;
    // The interface's 2D layer draws the display's texts and rows.
    Draw2DLayer();
    const Clock::time_point layerEnd = Clock::now();
    Times.layerMs += MillisecondsBetween(sessionEnd, layerEnd);
    EndDeviceScene();
    PresentBackBuffer();
    BeginDisplayPass();
    Times.lastFrameEnd = Clock::now();
    Times.waitingMs += MillisecondsBetween(layerEnd, Times.lastFrameEnd);
    ClearDisplayList();
    ++Times.frames;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: race_view <game folder> <width> <height> <view 0..4> [frame ms] [seconds] [cars] "
                             "[shadow mode] [site] [configuration]\n");
        return 2;
    }
    Times.width = std::atoi(argv[2]);
    Times.height = std::atoi(argv[3]);
    Times.view = std::atoi(argv[4]);
    HeadlessRaceOptions options;
    options.frameMs = argc > 5 ? std::atoi(argv[5]) : 20;
    options.maxSeconds = argc > 6 ? std::atoi(argv[6]) : 40;
    options.cars = argc > 7 ? std::atoi(argv[7]) : 20;
    Times.shadowMode = argc > 8 ? std::atoi(argv[8]) : 0;
    options.site = argc > 9 ? std::atoi(argv[9]) : 6;
    options.configuration = argc > 10 ? std::atoi(argv[10]) : 4;
    options.laps = 1;
    options.aiDrivers = 1;
    options.traceEvery = 0;
    options.installDrawing = InstallDrawing;
    options.frame = AfterFrame;
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error || Times.width < 64 || Times.height < 64 || Times.view < 0 || Times.view >= ViewModeCount ||
        options.frameMs < 1 || options.maxSeconds < 1 || options.cars < 1 || options.cars > 32 ||
        Times.shadowMode < 0 || Times.shadowMode > 2) {
        std::fprintf(stderr, "race_view : bad folder, size, view, frame length, time, car count or shadow mode\n");
        return 2;
    }
    ResetGraphicsTables();
    SetGraphicsBackEnd(platform::CreateGlGfxSystem);
    if (PreInitDirect3D(1, -1, 0, 0, 0) != 0) {
        std::fprintf(stderr, "race_view : no graphics\n");
        return 1;
    }
    SetDisplaySettings(Times.width, Times.height, 1, 0);
    if (CreateRenderDevice(nullptr, 0, -1) != 0) {
        std::fprintf(stderr, "race_view : no device\n");
        return 1;
    }
    const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
    const double seconds = MillisecondsBetween(Times.start, Times.lastFrameEnd) / 1000.0;
    ShutdownDirect3D();
    if (!outcome.loaded || Times.frames == 0) {
        std::fprintf(stderr, "race_view : the race could not be set up\n");
        return 1;
    }
    const double n = Times.frames;
    std::printf("view %d %dx%d cars %d shadows %d frames %d of %d ms: %.1f fps; per frame simulation %.2f ms, "
                "drawing %.2f ms, in-race display %.3f ms (dashboards %.3f ms of drawing and display), 2D layer %.2f ms, waiting %.2f ms\n",
                Times.view, Times.width, Times.height, options.cars, Times.shadowMode, Times.frames, options.frameMs,
                n / seconds,
                Times.simulationMs / n, Times.drawingMs / n, Times.hudMs / n, Times.dashboardMs / n, Times.layerMs / n,
                Times.waitingMs / n);
    std::printf("trace crc %08x\n", unsigned(outcome.traceCrc));
    return 0;
}
