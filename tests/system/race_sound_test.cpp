// The race heard: a race of 20 AI drivers run through the program's
// session, its game sound played into the sound layer's capture device
// while the listener rides in the first car. Over the race the pitch of
// what is heard follows that car's engine: the fundamental of each tenth
// of a second of sound against the firing rate its engine speed gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/services.h"
#include "devices/services.h"
#include "game_folder_fixture.h"
#include "headless_race/headless_race.h"
#include "platform/sound.h"
#include "support/frequency_lines.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

constexpr int StepFrames = GameSoundBlockFrames;
constexpr int WindowFrames = 8192;

// What the race gave: the left channel heard, and per step the firing
// rate of the listener's car (0 while its engine stands).
struct HeardRace {
    std::vector<float> left;
    std::vector<float> firingHz;
    bool started = false;
};
HeardRace Heard;

// The listener sits in the first car, looking ahead.
void PublishListener(const CarObject& car)
{
    SoundListenerRecord listener;
    listener.valid = 1;
    listener.inCar = 1;
    listener.kind = ListenerInCarOrFollow;
    listener.view = 2;
    listener.car = &car;
    listener.position = car.position;
    listener.velocity = car.velocity;
    for (int i = 0; i < 9; i++)
        listener.rotation.m[i] = FixedFromMetres(car.rotation.m[i]);
    SetSoundListener(listener);
}

bool StartSoundForRace(Race&)
{
    platform::SetSoundBackEnd(platform::SoundBackEnd::Capture);
    InstallDevicesVehicleHooks();
    LoadEffectWaves();
    SetCarSoundVolume(15);
    EditSettings([](SettingsRecord& s) { s.soundDelay = 0.1f; });
    if (StartSound() != 1)
        return false;
    InitEchoLines();
    Heard = HeardRace{};
    return true;
}

void ListenToStep(Race& race)
{
    const CarObject* car = GetRaceSlotCar(race, 0);
    if (car == nullptr)
        return;
    PublishListener(*car);
    platform::AdvanceSoundCapture(StepFrames);
    const std::vector<int16_t>& capture = platform::SoundCapture();
    for (size_t i = 0; i < capture.size(); i += 2)
        Heard.left.push_back(capture[i]);
    platform::ClearSoundCapture();
    const int carClass = std::clamp(car->data.carClass, 0, CarClassCount - 1);
    const float perRevolution = static_cast<float>(car->engine.cylinders) *
                                (CarClassTable[carClass].altEngineSound ? 1.0f : 0.5f);
    Heard.firingHz.push_back(car->engine.running ? perRevolution * car->engine.speed / (2 * std::numbers::pi_v<float>)
                                                 : 0.0f);
}

// The fundamental of a window: the lowest line above 20 Hz that stands a
// quarter as high as the strongest below 2 kHz.
double Fundamental(const float* samples)
{
    std::vector<std::complex<double>> a(WindowFrames);
    for (int i = 0; i < WindowFrames; i++) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / WindowFrames);
        a[static_cast<size_t>(i)] = samples[i] * hann;
    }
    return LowestStrongLine(SpectrumMagnitudes(a), 44100, WindowFrames, 20, 2000, 0.25);
}

double Correlation(const std::vector<double>& x, const std::vector<double>& y)
{
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); i++) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); i++) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

class RaceSoundTest : public InGameFolderTest {
protected:
    void TearDown() override
    {
        platform::SetSoundBackEnd(platform::SoundBackEnd::Sdl);
        InGameFolderTest::TearDown();
    }
};

TEST_F(RaceSoundTest, EnginePitchFollowsTheViewedCarsEngineSpeed)
{
    HeadlessRaceOptions options;
    options.cars = 20;
    options.laps = 1;
    options.aiDrivers = 1;
    options.traceEvery = 0;
    options.maxSeconds = 300;
    options.prepare = StartSoundForRace;
    options.watch = ListenToStep;
    const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
    ASSERT_EQ(outcome.loaded, 1);
    ASSERT_GT(Heard.firingHz.size(), 3000u);

    // A block is written one latency (11 blocks) before it is heard.
    const int latencySteps = 11;
    std::vector<double> expected, measured;
    for (size_t start = 0; start + WindowFrames <= Heard.left.size(); start += WindowFrames) {
        const size_t firstStep = start / StepFrames, lastStep = (start + WindowFrames) / StepFrames;
        if (firstStep < static_cast<size_t>(latencySteps) || lastStep >= Heard.firingHz.size())
            continue;
        double rate = 0;
        for (size_t s = firstStep; s < lastStep; s++)
            rate += Heard.firingHz[s - static_cast<size_t>(latencySteps)] / static_cast<double>(lastStep - firstStep);
        if (rate < 25)
            continue;
        expected.push_back(rate);
        measured.push_back(Fundamental(&Heard.left[start]));
    }
    ASSERT_GT(expected.size(), 100u);
    const double r = Correlation(expected, measured);
    RecordProperty("pitch_correlation", std::to_string(r));
    EXPECT_GT(r, 0.9);
}

} // namespace
