// The car-sound mixer held to the laws of sound: the exhaust's fundamental
// is the engine's firing rate, a source approaching at v is raised by
// 330 / (330 - v), the level falls with the inverse of distance, an echo
// returns after the round trip to its reflector at 330 m/s; the soft
// clipper's curve; and the pump's schedule in the mix buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "devices/services.h"
#include "devices/sound_local.h"
#include "platform/sound.h"
#include "session/services.h"
#include "support/frequency_lines.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr double Rate = 44100;
constexpr float RpmToRadS = 2 * std::numbers::pi_v<float> / 60;

// The lowest spectral line (Hz) above 20 Hz that stands at least a tenth
// as high as the strongest line: the fundamental of a periodic sound.
double Fundamental(const std::vector<float>& samples)
{
    const std::vector<double> m =
        SpectrumMagnitudes(std::vector<std::complex<double>>(samples.begin(), samples.end()));
    return LowestStrongLine(m, Rate, samples.size(), 20, Rate / 2, 0.1);
}

class CarSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        SetCarSoundVolume(20);
        EditSettings([](SettingsRecord& s) {
            s.soundDelay = 0.1f;
            s.echoB = 0;
            s.windB = 0;
            s.skidB = 0;
        });
        InitEngineData(engine);
        SetDefaultEngine(engine);
        // A half-sine exhaust pulse at 16-bit scale; even firing.
        pulse.assign(256, 0);
        for (int i = 0; i < 256; i++)
            pulse[static_cast<size_t>(i)] = 20000 * std::sin(std::numbers::pi_v<float> * static_cast<float>(i) / 256);
        engine.waves[0].count = 256;
        engine.waves[0].samples = pulse.data();
        engine.soundParams.values[3] = 0;  // no unevenness: every firing alike
        for (int i = 0; i < 12; i++)
            engine.firingOrder[i] = static_cast<uint8_t>(i);
        InitEchoLines();
        SoundListenerRecord listener;
        listener.valid = 1;
        SetSoundListener(listener);
    }
    void TearDown() override
    {
        engine.waves[0] = EngineWave{};
        ResetDevicesTables();
        ResetCoreTables();
    }
    // A car straight ahead of the listener (who faces +y) at `distance`,
    // side-on, its engine at rpm with half load.
    CarSoundSource EngineCar(float distance, float rpm, int cylinders, int twoStroke)
    {
        engine.cylinders = cylinders;
        CarSoundSource car;
        car.engine = &engine;
        car.position = {0, distance, 0};
        car.forward = {1, 0, 0};
        car.twoStroke = twoStroke;
        car.engineSpeed = rpm * RpmToRadS;
        car.maxTorque = 200;
        car.maxPowerSpeed = 6000 * RpmToRadS;
        car.powerOutput = 0.5f * car.maxTorque * car.engineSpeed;
        return car;
    }
    // The left channel of `blocks` blocks of one car, after `skip` blocks
    // that let the gains and resonators settle.
    std::vector<float> Render(const CarSoundSource& car, int blocks, int skip = 10)
    {
        CarSoundState state;
        InitEngineSound(state, car.engine);
        std::vector<float> left;
        int16_t out[2 * GameSoundBlockFrames];
        for (int b = 0; b < skip + blocks; b++) {
            MixCarSoundBlock(&car, &state, 1, out);
            if (b >= skip)
                for (int f = 0; f < GameSoundBlockFrames; f++)
                    left.push_back(out[2 * f]);
        }
        return left;
    }
    static double Rms(const std::vector<float>& v)
    {
        double sum = 0;
        for (float x : v)
            sum += double(x) * x;
        return std::sqrt(sum / static_cast<double>(v.size()));
    }

    EngineRecord engine;
    std::vector<float> pulse;
};

// 65536 frames: 149 blocks and a little.
constexpr int SpectrumFrames = 65536;
std::vector<float> FirstFrames(std::vector<float> v, size_t n)
{
    v.resize(n);
    return v;
}

TEST_F(CarSoundTest, ExhaustFundamentalIsTheFiringRate)
{
    struct Case {
        int cylinders;
        int twoStroke;
        float rpm;
        double hz;  // cylinders x rev/s, halved for a four-stroke
    } cases[] = {
        {4, 0, 3000, 100},
        {4, 1, 3000, 200},
        {6, 0, 6000, 300},
        {3, 0, 2000, 50},
        {1, 1, 9000, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cylinders << " cylinders at " << c.rpm << " rpm");
        const std::vector<float> sound = FirstFrames(Render(EngineCar(3, c.rpm, c.cylinders, c.twoStroke), 150), SpectrumFrames);
        EXPECT_NEAR(Fundamental(sound), c.hz, 1.0);
    }
}

TEST_F(CarSoundTest, ApproachingSourceIsRaisedByTheDopplerFactor)
{
    const double still = Fundamental(FirstFrames(Render(EngineCar(20, 3000, 4, 0), 150), SpectrumFrames));
    ASSERT_NEAR(still, 100, 1.0);
    struct Case {
        float speed;    // m/s towards the listener (negative: away)
        double factor;  // 330 / (330 - v), v at most 200
    } cases[] = {
        {50, 330.0 / 280},
        {150, 330.0 / 180},
        {-100, 330.0 / 430},
        {200, 330.0 / 130},
        {300, 330.0 / 130},  // faster sources are held at 200 m/s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s");
        CarSoundSource car = EngineCar(20, 3000, 4, 0);
        car.velocity = {0, -c.speed, 0};
        const double moving = Fundamental(FirstFrames(Render(car, 150), SpectrumFrames));
        EXPECT_NEAR(moving / still, c.factor, 0.01 * c.factor);
    }
}

TEST_F(CarSoundTest, LevelFallsWithTheInverseOfDistance)
{
    struct Case {
        int kind;
        float near, far;
        double ratio;
    } cases[] = {
        {ListenerInCarOrFollow, 2.2f, 22, 0.1},
        {ListenerInCarOrFollow, 1.0f, 22, 0.1},   // full level within 2.2 m
        {ListenerInCarOrFollow, 5.0f, 20, 0.25},
        {ListenerHelicopter, 12, 22, 12.0 / 22},  // a helicopter hears full level to 12 m
    };
    // Quiet enough that the soft clipper stays straight.
    engine.soundParams.values[22] = 0.2f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.far << " m");
        SoundListenerRecord listener;
        listener.valid = 1;
        listener.kind = c.kind;
        SetSoundListener(listener);
        const double nearLevel = Rms(Render(EngineCar(c.near, 3000, 4, 0), 50));
        const double farLevel = Rms(Render(EngineCar(c.far, 3000, 4, 0), 50));
        ASSERT_GT(nearLevel, 200);
        EXPECT_NEAR(farLevel / nearLevel, c.ratio, 0.02 * c.ratio);
    }
}

TEST_F(CarSoundTest, ImpulseReturnsFromTheWallAfterTheRoundTrip)
{
    // A horn whose wave is one click in the second block, heard from a car
    // on a road whose reflection bytes sound one echo line only.
    constexpr int ClickAt = GameSoundBlockFrames + 100;
    std::vector<int16_t> click(44100, 0);
    click[ClickAt] = 30000;
    MutableSound.waves[18].values = click;
    for (int k : {0, 3, 7}) {
        SCOPED_TRACE(testing::Message() << "echo line " << k);
        InitEchoLines();
        PathNode node;
        node.direction = {0, 1, 0};
        node.leftEdge = -5;
        node.rightEdge = 5;
        for (int row = 0; row < 8; row++)
            node.lightSamples[16 * row + k] = node.lightSamples[16 * row + 8 + k] = 50;
        CarSoundSource car = EngineCar(3, 0, 4, 0);
        car.horn = 1;
        car.node = &node;
        const double distance = std::pow(120.0, (k + 1) / 8.0);
        const int roundTrip = static_cast<int>(std::lround(distance * 2 * Rate / 330));
        const std::vector<float> sound = Render(car, (ClickAt + roundTrip) / GameSoundBlockFrames + 2, 0);
        auto loudest = [&](int from, int to) {
            return static_cast<int>(std::max_element(sound.begin() + from, sound.begin() + to,
                                                     [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                                    sound.begin());
        };
        const int direct = loudest(0, ClickAt + 50);
        ASSERT_EQ(direct, ClickAt);
        EXPECT_EQ(loudest(ClickAt + 50, static_cast<int>(sound.size())) - direct, roundTrip);
    }
}

TEST_F(CarSoundTest, SoftClipperCurve)
{
    // h = sum / 32767 clamped to -1..1, then h (1.5 A - 0.5 A h^2), A =
    // level x 32767: straight for small sums, full scale at h = 1.
    struct Case {
        float sum, level;
        int expected;
        int clipped;
    } cases[] = {
        {0, 1, 0, 0},
        {100, 1, 150, 0},            // 1.5 x 100, less 0.5 x 100^3 / 32767^2
        {16383.5f, 1, 22527, 0},     // h = 0.5: 0.6875 A
        {-16383.5f, 1, -22527, 0},
        {32767, 1, 32767, 0},        // exactly full scale, not clipped
        {40000, 1, 32767, 1},
        {-1e9f, 1, -32767, 1},
        {32767, 0.5f, 16384, 0},     // A = 16383.5, rounded to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sum << " at level " << c.level);
        int clipped = 0;
        EXPECT_EQ(ClipGameSoundValue(c.sum, c.level, clipped), c.expected);
        EXPECT_EQ(clipped, c.clipped);
    }
}

TEST_F(CarSoundTest, PingPongVoicePlaysEachEndTwice)
{
    // Distinct values far enough apart that no two round to one output.
    std::vector<int16_t> values(1000);
    for (int i = 0; i < 1000; i++)
        values[static_cast<size_t>(i)] = static_cast<int16_t>(30 * i);
    MutableSound.waves[17].values = values;  // the wind
    CarSoundSource car = EngineCar(3, 0, 4, 0);
    car.speed = 40;
    CarSoundState state;
    InitEngineSound(state, &engine);
    // Blocks at a steady gain: the wind's values are the output over the gain.
    std::vector<float> heard;
    int16_t out[2 * GameSoundBlockFrames];
    for (int b = 0; b < 8; b++) {
        MixCarSoundBlock(&car, &state, 1, out);
        for (int f = 0; b > 0 && f < GameSoundBlockFrames; f++)
            heard.push_back(out[2 * f]);
    }
    // Positions 441.. of the sequence 0..999, 999..0, 0..: the outputs
    // rise, turn with a repeated value at the top and at 0.
    std::vector<int> turns;
    for (size_t i = 1; i + 1 < heard.size(); i++)
        if (heard[i] == heard[i + 1] && heard[i] != 0)
            turns.push_back(static_cast<int>(i));
    // Value 999 twice at frames 999 and 1000, and again a cycle of 2000
    // frames later; value 0 twice at frames 1999 and 2000.
    const std::vector<int> expected = {999 - GameSoundBlockFrames, 2999 - GameSoundBlockFrames};
    EXPECT_EQ(turns, expected);
    EXPECT_EQ(heard[1999 - GameSoundBlockFrames], 0);
    EXPECT_EQ(heard[2000 - GameSoundBlockFrames], 0);
    EXPECT_GT(heard[2001 - GameSoundBlockFrames], 0);
}

class GameSoundPumpTest : public CarSoundTest {
protected:
    void SetUp() override
    {
        CarSoundTest::SetUp();
        platform::SetSoundBackEnd(platform::SoundBackEnd::Capture);
        ASSERT_EQ(StartSound(), 1);
        InitEchoLines();
        SoundListenerRecord listener;
        listener.valid = 1;
        SetSoundListener(listener);
    }
    void TearDown() override
    {
        platform::ClearSoundCapture();
        platform::SetSoundBackEnd(platform::SoundBackEnd::Sdl);
        CarSoundTest::TearDown();
    }
};

TEST_F(GameSoundPumpTest, FirstBlockEndsOneLatencyAheadAndAStallRealigns)
{
    FeedGameSoundStep(2);
    ASSERT_EQ(Sound.mixRunning, 1);
    EXPECT_EQ(GameSound.writePosition, 4851);  // 0.1 s = 4410 frames, up to a whole block beyond
    // Nothing played yet: the target is the write position, nothing to do.
    FeedGameSoundStep(2);
    EXPECT_EQ(GameSound.writePosition, 4851);
    // The last of several steps writes one block ahead.
    FeedGameSoundStep(1);
    EXPECT_EQ(GameSound.writePosition, 4851 + 441);
    // Each 441 frames played moves the target by a block.
    platform::AdvanceSoundCapture(3 * 441);
    FeedGameSoundStep(2);
    EXPECT_EQ(GameSound.writePosition, 4851 + 3 * 441);
    // One block ahead of the target is kept, and no more is written.
    FeedGameSoundStep(1);
    EXPECT_EQ(GameSound.writePosition, 4851 + 4 * 441);
    FeedGameSoundStep(1);
    EXPECT_EQ(GameSound.writePosition, 4851 + 4 * 441);
    // A shorter latency leaves the stream three blocks ahead, as after a
    // stall: it jumps back to the target without writing.
    EditSettings([](SettingsRecord& s) { s.soundDelay = 0.08f; });
    FeedGameSoundStep(2);
    EXPECT_EQ(GameSound.writePosition, 4851 + 441);
}

TEST_F(GameSoundPumpTest, NothingIsFedWithoutAListenerOrOutsideTheTimeScales)
{
    SetSoundListener(SoundListenerRecord{});
    FeedGameSoundStep(2);
    EXPECT_EQ(Sound.mixRunning, 0);
    SoundListenerRecord listener;
    listener.valid = 1;
    SetSoundListener(listener);
    ResetSoundListener();
    FeedGameSoundStep(2);
    EXPECT_EQ(Sound.mixRunning, 0);
}

// The decided vote the pump reads.
GameVoteWords PumpVotes;

TEST_F(GameSoundPumpTest, CarsFadeOutOverTheLastSecondOfADecidedVote)
{
    RaceHooks hooks;
    hooks.readVoteWords = [](GameVoteWords& words) { words = PumpVotes; };
    SetRaceHooks(hooks);
    // A steady race effect stands for the cars: it goes through the same
    // sum and the same car-sound level.
    SetEffectsVolume(20);
    MutableSound.waves[5].stereo = 0;
    MutableSound.waves[5].values.assign(20000, 6000);
    FeedGameSoundStep(2);
    ASSERT_EQ(Sound.mixRunning, 1);
    QueueMixedEffect(5);
    // One block per step: the countdown of game frames left when it was
    // written, and the share of the level it must be heard at.
    struct Case {
        int vote, countdown;
        float share;
    } const cases[] = {
        {0, 0, 1},    {1, 120, 1},   {1, 100, 1}, {2, 99, 0.98f}, {2, 75, 0.5f},
        {2, 51, 0.02f}, {2, 50, 0},  {1, 1, 0},   {0, 0, 1},
    };
    for (const Case& c : cases) {
        PumpVotes.decidedVote = static_cast<uint8_t>(c.vote);
        PumpVotes.countdown = c.countdown;
        platform::AdvanceSoundCapture(GameSoundBlockFrames);
        FeedGameSoundStep(2);
    }
    SetRaceHooks(RaceHooks{});
    PumpVotes = {};
    // Play everything written: block k begins one latency in.
    platform::AdvanceSoundCapture(4851 + 2 * GameSoundBlockFrames);
    const std::vector<int16_t>& heard = platform::SoundCapture();
    auto blockLevel = [&](int k) {
        const size_t at = 2 * static_cast<size_t>(4851 + GameSoundBlockFrames * k + GameSoundBlockFrames / 2);
        EXPECT_EQ(heard[at], heard[at + 1]);
        return static_cast<double>(heard[at]);
    };
    const double full = blockLevel(0);
    ASSERT_GT(full, 3000);
    for (int k = 0; k < static_cast<int>(std::size(cases)); k++) {
        SCOPED_TRACE(testing::Message() << "countdown " << cases[k].countdown);
        EXPECT_NEAR(blockLevel(k) / full, cases[k].share, 1.0 / full);
    }
}

} // namespace
