// Speed of the car step: generated cars driving round on flat tarmac, each
// 10 ms step of the active set running every car's twenty sub-steps with
// its contact pass, engine, drivetrain, tyres and forces. Reported as car
// steps per second and seconds per car step: 1 and 32 cars far apart, and
// 20 and 32 cars driving in a pack, close enough that every car tests its
// neighbours' boxes for contact each step.
//
// Instructions per car step (a count that does not depend on the machine's
// load): bench/car_step_callgrind.sh runs this program under callgrind,
// which counts only the stepping loop (the counters are zeroed before it
// and dumped after it, labelled with the number of car steps) and divides.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_game_folder.h"
#include "support/test_ground.h"
#include "world/services.h"

namespace {


bool EnterGameFolder()
{
    static BenchGameFolder folder("car_step_bench");
    return !folder.path.empty();
}

// Steps of the counted runs: 2 s of driving.
constexpr int CountedSteps = 200;

// How the fleet stands: far apart, or in a pack of four abreast.
enum class Formation { Apart = 0, Pack = 1 };

// Where car i of the fleet starts, in metres. Apart: 200 m between cars, so
// that no two are ever near. Pack: rows of four, 3.5 m between centres
// across and 7 m along, so that neighbours' bounding spheres overlap (the
// box tests run every step) while their bodies stay clear of each other.
Vec3 StartPlace(int i, Formation formation)
{
    if (formation == Formation::Apart)
        return {200.0f * static_cast<float>(i % 8), 200.0f * static_cast<float>(i / 8), 0.0f};
    return {3.5f * static_cast<float>(i % 4), 7.0f * static_cast<float>(i / 4), 0.0f};
}

// n copies of one road car, each circling at about 15 m/s in third gear
// with the steering held: all turn the same circle, so a pack keeps its
// shape.
struct Fleet {
    std::vector<std::unique_ptr<CarObject>> cars;
    ObjectSet set;
    TestGround ground;

    bool Build(int n, Formation formation)
    {
        ground.MakeCurrent();
        const int index = FindCarByCode("JB4");
        for (int i = 0; i < n; ++i) {
            cars.push_back(std::make_unique<CarObject>());
            CarObject& car = *cars.back();
            ConstructCar(car);
            if (LoadCarData(car, CarNameTable[index].code, 0, 0, nullptr, 0, nullptr) != 1)
                return false;
            const Vec3 place = StartPlace(i, formation);
            car.position = {FixedFromMetres(place.x), FixedFromMetres(place.y), FixedFromMetres(place.z)};
            ResetCar(car, 0, 0, 1);
            car.awake = 1;
            SetFuelPercent(car, 50);
            StartEngineAtIdle(car.engine);
            AddToObjectSet(set, car);
        }
        for (int s = 0; s < 50; ++s)  // settle on the springs
            UpdatePhysicsObjects(set, 0);
        for (auto& owned : cars) {
            CarObject& car = *owned;
            const Vec3 forward = {car.rotation.m[1], car.rotation.m[4], car.rotation.m[7]};
            car.velocity = {15.0f * forward.x, 15.0f * forward.y, 15.0f * forward.z};
            for (int k = 0; k < car.wheelCount; ++k)
                car.wheels[k].spinRate = 15.0f / car.axles[car.wheels[k].axleIndex].tyreRadius;
            car.step.gear = car.step.gearTarget = 4;
            car.engine.speed = 15.0f * car.tuning.gearRatios[4] * car.tuning.finalDrive / car.axles[0].tyreRadius;
            car.engine.clutchAngle = car.engine.crankAngle;
            car.inputs.words[0] = 32768 - 2500;  // a gentle left turn
            car.inputs.words[1] = 16000;         // about a quarter throttle holds the speed
        }
        for (int s = 0; s < 100; ++s)
            UpdatePhysicsObjects(set, 0);
        return true;
    }
    // Pairs of cars whose bounding spheres overlap: those are the pairs the
    // contact pass tests box against box.
    int NearPairs() const
    {
        int pairs = 0;
        for (size_t i = 0; i < cars.size(); ++i)
            for (size_t j = i + 1; j < cars.size(); ++j) {
                const FixedVector offset = cars[j]->position - cars[i]->position;
                const Vec3 d = {FixedToMetres(offset.x), FixedToMetres(offset.y), FixedToMetres(offset.z)};
                const float reach = cars[i]->radius + cars[j]->radius;
                pairs += reach * reach > d.x * d.x + d.y * d.y + d.z * d.z ? 1 : 0;
            }
        return pairs;
    }

    ~Fleet()
    {
        for (auto& car : cars)
            DestroyCar(*car);
        SetBodySurroundings(nullptr);
    }
};

void BM_CarStep(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto formation = static_cast<Formation>(state.range(1));
    if (!EnterGameFolder()) {
        state.SkipWithError("the data builder failed");
        return;
    }
    ResetVehicleTables();
    InstallWorldVehicleHooks();  // the world's answers to the cars, as in a race
    Fleet fleet;
    if (!fleet.Build(n, formation)) {
        state.SkipWithError("a car did not load");
        return;
    }
    CALLGRIND_ZERO_STATS;
    for (auto _ : state)
        UpdatePhysicsObjects(fleet.set, 0);
    if (fleet.set.count != n)
        state.SkipWithError("a car left the active set");
    const int nearPairs = fleet.NearPairs();
    if (formation == Formation::Pack && nearPairs == 0)
        state.SkipWithError("the pack spread out");
    char label[64];
    std::snprintf(label, sizeof label, "car_steps=%lld", static_cast<long long>(state.iterations()) * n);
    CALLGRIND_DUMP_STATS_AT(label);
    const double carSteps = static_cast<double>(state.iterations()) * n;
    state.counters["car_steps_per_s"] = benchmark::Counter(carSteps, benchmark::Counter::kIsRate);
    state.counters["near_pairs"] = nearPairs;
    state.counters["time_per_car_step"] =
        benchmark::Counter(carSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CarStep)
    ->ArgNames({"cars", "pack"})
    ->Args({1, 0})
    ->Args({32, 0})
    ->Args({20, 1})
    ->Args({32, 1})
    ->Unit(benchmark::kMicrosecond);
// The same steps a fixed number of times, for the instruction count
// (bench/car_step_callgrind.sh): the cars drive the same paths in every
// run, so that two builds' counts differ only by their code, where a
// timed run's step count, and with it the share of the laps the count
// covers, follows the machine's load.
BENCHMARK(BM_CarStep)
    ->Name("BM_CarStepCounted")
    ->ArgNames({"cars", "pack"})
    ->Args({1, 0})
    ->Args({20, 1})
    ->Args({32, 0})
    ->Iterations(CountedSteps)
    ->Unit(benchmark::kMicrosecond);

} // namespace
