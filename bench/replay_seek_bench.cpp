// Single-player replays of a race of 20 of the program's AI drivers: the
// size of the replay file per car and minute of the race, and the speed of
// a seek through the whole replay as the viewer runs it (simulated seconds
// of the race per CPU second), forwards from the first step to the end and
// backwards from the end to the middle (a restart and a run forward). The
// race is recorded once through the session's own road, as the headless
// race's --record does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "headless_race/headless_race.h"
#include "headless_race/headless_replay_viewer.h"
#include "net/services.h"
#include "session/services.h"
#include "support/built_game.h"

namespace {

constexpr int RaceCars = 20;
constexpr int RaceSeconds = 90;
constexpr const char* ReplayName = "seek_bench";
constexpr int FrameMs = 16;

// The recorded replay's size in bytes and length in steps; 0 when it could
// not be recorded.
struct Recording {
    uintmax_t bytes = 0;
    int32_t steps = 0;
};

const Recording& RecordOnce()
{
    static Recording recording = [] {
        Recording made;
        static BuiltGame game(std::filesystem::temp_directory_path().string() + "/replay_seek_bench_");
        if (game.path.empty())
            return made;
        std::filesystem::current_path(game.path);
        HeadlessRaceOptions options;
        options.cars = RaceCars;
        options.laps = 50;
        options.maxSeconds = RaceSeconds;
        options.traceEvery = 0;
        options.aiDrivers = 1;
        options.carCodes = "WQG,VOG,VOT,JB4,HLO,SN4,SN6,DY1,ZEB,QP5";
        options.recordName = ReplayName;
        const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
        std::error_code error;
        const uintmax_t bytes = std::filesystem::file_size("data/spr/" + std::string(ReplayName) + ".spr", error);
        if (outcome.recorded && !error) {
            made.bytes = bytes;
            made.steps = int32_t(outcome.steps);
        }
        return made;
    }();
    return recording;
}

// Seeks the opened replay from where it stands to the step once per
// iteration (the opening and the seek to the start step not timed).
void RunSeeks(benchmark::State& state, int32_t fromStep, int32_t toStep)
{
    const Recording& recording = RecordOnce();
    if (recording.bytes == 0) {
        state.SkipWithError("the race could not be recorded");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool opened = OpenHeadlessReplayViewer(ReplayName) != 0;
        if (opened && fromStep > 0) {
            SeekReplay(fromStep, 0);
            RunHeadlessReplayUntilSeekEnds(FrameMs, 1 << 20);
        }
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the replay could not be opened");
            return;
        }
        SeekReplay(toStep, 0);
        RunHeadlessReplayUntilSeekEnds(FrameMs, 1 << 20);
        // A seek backwards runs the replay again from its first step.
        seconds += 0.01 * double(CurrentRace ? CurrentRace->stepCounter : 0);
        state.PauseTiming();
        CloseHeadlessReplayViewer();
        state.ResumeTiming();
    }
    state.counters["simulated_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["replay_bytes_per_car_minute"] =
        double(recording.bytes) / (RaceCars * double(recording.steps) * 0.01 / 60.0);
    state.counters["replay_steps"] = recording.steps;
}

void BM_ReplaySeekForwards(benchmark::State& state)
{
    const int32_t end = RecordOnce().steps;
    RunSeeks(state, 0, end);
}
BENCHMARK(BM_ReplaySeekForwards)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplaySeekBackwards(benchmark::State& state)
{
    const int32_t end = RecordOnce().steps;
    RunSeeks(state, end, end / 2);
}
BENCHMARK(BM_ReplaySeekBackwards)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
