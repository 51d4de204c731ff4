// Test driver: the program as it starts in a window, with a race of the
// local driver alone started over its root screen once the root is idle,
// which counts the passes of the program's main loop over a stretch of the
// real monotonic clock. Run in a game folder as
//   frame_pacing_window_driver [SECONDS]
// (10 when not given) it lets the race settle for a hundred passes once it shows the car, then
// counts passes for SECONDS of CLOCK_MONOTONIC and writes "pacing.txt"
// (replaced whole), one line:
//   passes=N seconds=S shortest=F busy=B late=L lateness=W
// N the passes counted, S the seconds they took, F the shortest pass on
// the program's own clock in ms, B the passes whose work alone (drawing
// and stepping, before the next sleep) left no room to sleep to the
// minimum frame time, L the passes longer than the minimum frame time
// plus a millisecond, and W the mean lateness in ms of a helper thread
// waking from sleeps of its own meanwhile (how late the machine wakes a
// sleeper). The program ends as it always does (a close request).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "net/services.h"
#include "platform/clock.h"
#include "window_race.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int Site = 0, Configuration = 1;
constexpr int SettlingPasses = 100;
constexpr long ProbeSleepNs = 5000000;  // the helper's sleeps: 5 ms

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Sleeps again and again while running is set and measures how much later
// than asked each sleep ends.
class WakeProbe {
public:
    void Start()
    {
        thread = std::thread([this] {
            while (running) {
                const double before = MonotonicSeconds();
                timespec request{0, ProbeSleepNs};
                clock_nanosleep(CLOCK_MONOTONIC, 0, &request, nullptr);
                total += MonotonicSeconds() - before - double(ProbeSleepNs) * 1e-9;
                ++count;
            }
        });
    }
    // Mean lateness in ms.
    double Stop()
    {
        running = false;
        thread.join();
        return count > 0 ? total / double(count) * 1000.0 : 0.0;
    }

private:
    std::thread thread;
    std::atomic<bool> running{true};
    double total = 0;
    long count = 0;
};

// The pass counting: after each pass of the main loop.
struct PassCounter {
    double seconds = 0;
    int settled = 0, passes = 0, busy = 0, late = 0;
    uint32_t lastRealMs = 0, shortest = UINT32_MAX;
    double startSeconds = 0;
    bool done = false;
    WakeProbe probe;

    void AfterPass()
    {
        if (done || CurrentSession == nullptr || SessionShowsNoCar(*CurrentSession))
            return;
        const int minimumFrame = Settings.minFrameTime;
        if (settled < SettlingPasses) {
            if (++settled == SettlingPasses) {
                startSeconds = MonotonicSeconds();
                lastRealMs = GameTime.realMs;
                probe.Start();
            }
            return;
        }
        // The pass's frame on the program's clock: from the end of the last
        // pass's sleep to the end of this one's.
        const uint32_t frame = GameTime.realMs - lastRealMs;
        lastRealMs = GameTime.realMs;
        ++passes;
        shortest = std::min(shortest, frame);
        late += int(frame) > minimumFrame + 1;
        // What the pass did after its sleep runs until the next pass sleeps.
        busy += int(platform::NowMs() - GameTime.realMs) + Settings.minSleep >= minimumFrame;
        const double elapsed = MonotonicSeconds() - startSeconds;
        if (elapsed < seconds)
            return;
        done = true;
        const double lateness = probe.Stop();
        char line[200];
        std::snprintf(line, sizeof line, "passes=%d seconds=%.4f shortest=%u busy=%d late=%d lateness=%.3f\n", passes,
                      elapsed, shortest, busy, late, lateness);
        window_race::WriteWhole("pacing.txt", line);
        LogLine("Frame pacing driver : passes counted");
    }
};

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc == 2 ? std::atof(argv[1]) : 10;
    if (argc > 2 || seconds <= 0) {
        std::fprintf(stderr, "usage: frame_pacing_window_driver [SECONDS] (in a game folder)\n");
        return 1;
    }
    PassCounter counter;
    counter.seconds = seconds;
    const int exitCode = window_race::RunWindowRace(Site, Configuration, 1, [&] { counter.AfterPass(); });
    if (!counter.done && counter.settled >= SettlingPasses)
        counter.probe.Stop();
    return exitCode;
}
