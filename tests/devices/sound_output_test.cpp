// Sound output through the capture device: interface effects after their
// lead of silence at the effects level, the mix buffer's rate by time
// scale, the queue of mixed effects, the failure reports and a machine
// without a sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/services.h"
#include "devices/sound_local.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "support/temp_folder.h"

namespace {

constexpr int Click = 0, Message = 1, SysMessage = 2, WinRace = 5, Road = 7;

// A wave of distinct values that fills the 16-bit range without clipping.
std::vector<int16_t> Ramp(int count, int start = -30000, int step = 37)
{
    std::vector<int16_t> values(count);
    for (int i = 0; i < count; i++)
        values[i] = static_cast<int16_t>(start + (i * step) % 60000);
    return values;
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        platform::SetSoundBackEnd(platform::SoundBackEnd::Capture);
        platform::MakeFolder("data");
        platform::MakeFolder("data\\sound");
    }
    void TearDown() override
    {
        ResetDevicesTables();
        platform::ClearSoundCapture();
        platform::SetSoundBackEnd(platform::SoundBackEnd::Sdl);
        ResetCoreTables();
    }
    void WriteEffect(int n, const std::vector<int16_t>& values, int channels)
    {
        std::string path = std::string("data\\sound\\") + EffectNames[n] + ".wav";
        ASSERT_EQ(WriteWavFile(nullptr, path, static_cast<int>(values.size()) / channels, channels,
                               values.data()),
                  1);
    }
    // The frames the device plays over the next `frames` frames.
    std::vector<int16_t> Listen(int frames)
    {
        platform::ClearSoundCapture();
        platform::AdvanceSoundCapture(frames);
        return platform::SoundCapture();
    }
    std::string Log() { return folder.ReadFile("deb.log"); }

    TempFolder folder;
};

TEST_F(SoundOutputTest, InterfaceEffectSoundsAfterItsSilenceAtTheEffectsLevel)
{
    struct Case {
        int effect;
        int channels;
        float setting;
        float level;  // 1.15^setting x 0.06109855
    } cases[] = {
        {Message, 1, 20, 0.99997f},
        {Message, 1, 0, 0.06109855f},
        {Click, 2, 20, 0.99997f},
        {Click, 2, 10, 0.247178f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " setting " << c.setting);
        ResetDevicesTables();
        const std::vector<int16_t> wave = Ramp(3000);
        WriteEffect(c.effect, wave, c.channels);
        SetEffectsVolume(c.setting);
        EXPECT_NEAR(Sound.effectsLevel, c.level, 1e-5);
        InitSounds();
        ASSERT_EQ(IsSoundRunning(), 1);
        EXPECT_TRUE(Listen(100) == std::vector<int16_t>(200, 0)) << "silent before it is played";

        PlayUiSound(c.effect);
        const int frames = 3000 / c.channels;
        const std::vector<int16_t> heard = Listen(EffectLeadFrames + frames + 10);
        for (int f = 0; f < EffectLeadFrames; f++)
            ASSERT_TRUE(heard[2 * f] == 0 && heard[2 * f + 1] == 0) << "frame " << f;
        for (int f = 0; f < frames; f++) {
            const int16_t* at = &heard[2 * (EffectLeadFrames + f)];
            const int left = wave[f * c.channels], right = wave[f * c.channels + c.channels - 1];
            ASSERT_EQ(at[0], std::lround(left * Sound.effectsLevel)) << "frame " << f;
            ASSERT_EQ(at[1], std::lround(right * Sound.effectsLevel)) << "frame " << f;
        }
        for (int f = EffectLeadFrames + frames; f < EffectLeadFrames + frames + 10; f++)
            EXPECT_TRUE(heard[2 * f] == 0 && heard[2 * f + 1] == 0) << "it plays once";

        // Played again, it starts again from its silence.
        PlayUiSound(c.effect);
        EXPECT_EQ(Listen(EffectLeadFrames + 1)[2 * EffectLeadFrames], std::lround(wave[0] * Sound.effectsLevel));
    }
}

TEST_F(SoundOutputTest, EffectsOutsideTheInterfaceOnesAndMissingWavesPlayNothing)
{
    WriteEffect(WinRace, Ramp(500), 1);
    InitSounds();
    ASSERT_EQ(IsSoundRunning(), 1);
    for (int effect : {-1, WinRace, InterfaceEffectCount, Message /* no file */})
        PlayUiSound(effect);
    const std::vector<int16_t> heard = Listen(EffectLeadFrames + 1000);
    EXPECT_TRUE(heard == std::vector<int16_t>(heard.size(), 0));
    EXPECT_EQ(Sound.waves[WinRace].values.size(), 500u) << "loaded, for the mix queue";
}

TEST_F(SoundOutputTest, MixBufferRateFollowsTheTimeScale)
{
    struct Case {
        float timeScale;
        int rate;  // 0: no mix buffer
    } cases[] = {
        {0.2f, 0}, {0.24f, 11025}, {0.25f, 11025}, {0.26f, 22050}, {0.5f, 22050},
        {0.51f, 44100}, {1.0f, 44100}, {1.01f, 44100}, {1.5f, 0},
    };
    WriteEffect(Message, Ramp(100), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale);
        ResetDevicesTables();
        GameTimeRecord time = GameTime;
        time.timeScale = c.timeScale;
        SetGameTime(time);
        InitSounds();
        ASSERT_EQ(IsSoundRunning(), 1);
        EXPECT_EQ(Sound.mixRate, c.rate);
        EXPECT_EQ(Sound.mixBuffer != 0, c.rate != 0);
        EXPECT_EQ(StartMixBuffer(), c.rate != 0 ? 1 : 0);
        // Without a mix buffer the interface effects play on their own.
        PlayUiSound(Message);
        EXPECT_EQ(Sound.queued, c.rate != 0 ? 1 : 0);
    }
}

// Runs the queue over blocks until it empties; the frames each block
// carried (the last non-zero frame + 1) and the summed left output.
struct QueueRun {
    std::vector<int> blockFrames;
    std::vector<float> left, right;
};
QueueRun RunQueue(int maxBlocks)
{
    QueueRun run;
    for (int b = 0; b < maxBlocks && Sound.queued > 0; b++) {
        float left[MixBlockFrames] = {}, right[MixBlockFrames] = {};
        MixQueuedEffects(left, right);
        int last = 0;
        for (int f = 0; f < MixBlockFrames; f++)
            if (left[f] != 0 || right[f] != 0)
                last = f + 1;
        run.blockFrames.push_back(last);
        run.left.insert(run.left.end(), left, left + MixBlockFrames);
        run.right.insert(run.right.end(), right, right + MixBlockFrames);
    }
    return run;
}

TEST_F(SoundOutputTest, MixedEffectQueue)
{
    // Values never 0, so that the frames an effect covers show.
    std::vector<int16_t> mono(3000, 1000), stereo(1001);
    for (int i = 0; i < 1001; i++)
        stereo[i] = static_cast<int16_t>(i % 2 ? -2000 : 3000);
    WriteEffect(WinRace, mono, 1);
    WriteEffect(Click, std::vector<int16_t>(stereo.begin(), stereo.end() - 1), 2);
    SetEffectsVolume(20);
    InitSounds();
    ASSERT_EQ(IsSoundRunning(), 1);
    // A stereo wave of an odd count.
    MutableSound.waves[Click].values = stereo;

    QueueMixedEffect(WinRace);
    EXPECT_EQ(Sound.queued, 0) << "nothing is queued while the mix buffer stops";
    ASSERT_EQ(StartMixBuffer(), 1);

    // A mono effect of 3000 values: six full blocks, then 354 frames.
    QueueMixedEffect(WinRace);
    ASSERT_EQ(Sound.queued, 1);
    const float gain = Sound.effectsLevel * 0.667f;
    EXPECT_FLOAT_EQ(Sound.queue[0].leftGain, gain);
    QueueRun run = RunQueue(10);
    EXPECT_EQ(run.blockFrames, (std::vector<int>{441, 441, 441, 441, 441, 441, 354}));
    EXPECT_FLOAT_EQ(run.left[0], 1000 * gain);
    EXPECT_FLOAT_EQ(run.right[0], 1000 * gain);

    // A stereo effect of 1001 values sounds as 500 whole frames.
    QueueMixedEffect(Click);
    run = RunQueue(10);
    EXPECT_EQ(run.blockFrames, (std::vector<int>{441, 59}));
    EXPECT_FLOAT_EQ(run.left[499], 3000 * gain);
    EXPECT_FLOAT_EQ(run.right[499], -2000 * gain);

    // A ninth effect is dropped; one that ends early hands its place to
    // the last, which still sounds from the block's start.
    for (int i = 0; i < 9; i++)
        QueueMixedEffect(i == 0 ? Click : WinRace);
    EXPECT_EQ(Sound.queued, MaxMixedEffects);
    float left[MixBlockFrames] = {}, right[MixBlockFrames] = {};
    MixQueuedEffects(left, right);
    EXPECT_FLOAT_EQ(left[440], (3000 + 7 * 1000) * gain);
    std::fill(left, left + MixBlockFrames, 0.0f);
    MixQueuedEffects(left, right);
    EXPECT_EQ(Sound.queued, 7) << "the stereo effect ended in the second block";
    EXPECT_FLOAT_EQ(left[58], (3000 + 7 * 1000) * gain);
    EXPECT_FLOAT_EQ(left[59], 7 * 1000 * gain) << "the moved entry sounds from frame 0";

    // An interface effect goes through the queue while the mix runs; an
    // effect whose file is missing leaves the queue at once.
    StopMixBuffer();
    EXPECT_EQ(Sound.queued, 0);
    ASSERT_EQ(StartMixBuffer(), 1);
    PlayUiSound(SysMessage);
    PlayUiSound(Road);
    EXPECT_EQ(Sound.queued, 1);
    run = RunQueue(3);
    EXPECT_EQ(run.blockFrames, std::vector<int>{0});
    EXPECT_EQ(Sound.queued, 0);
}

TEST_F(SoundOutputTest, FailuresReportWithTheirTagAndNoSoundStopsIt)
{
    WriteEffect(Message, Ramp(100), 1);
    InitSounds();
    ASSERT_EQ(IsSoundRunning(), 1);

    // A buffer gone from under the output: playing it is a "Sound error"
    // and sound goes on.
    platform::ReleaseSoundBuffer(Sound.effectBuffers[Message]);
    PlayUiSound(Message);
    EXPECT_EQ(IsSoundRunning(), 1);
    EXPECT_NE(Log().find("Sound error (Play:B -3)"), std::string::npos) << Log();

    // Clearing it is "No sound": everything stops until started again.
    EXPECT_EQ(ClearAndPlayBuffer(Sound.effectBuffers[Message], 10, 1, 1), 0);
    EXPECT_NE(Log().find("No sound (Lock:Z -3)"), std::string::npos) << Log();
    EXPECT_EQ(IsSoundRunning(), 0);
    EXPECT_EQ(platform::IsSoundDeviceOpen(), 0);
    EXPECT_EQ(Sound.musicBuffer, 0);
    EXPECT_EQ(ClearAndPlayBuffer(1, 10, 1, 1), 0) << "nothing runs while sound is off";

    EXPECT_EQ(StartSound(), 1);
    EXPECT_NE(Sound.effectBuffers[Message], 0);
}

TEST_F(SoundOutputTest, WithoutASoundDeviceTheProgramRunsSilentWithOneLogLine)
{
    platform::UseSdlSoundDevice();
    platform::SetSoundBackEnd(platform::SoundBackEnd::Sdl);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    WriteEffect(Message, Ramp(100), 1);
    InitSounds();
    EXPECT_EQ(StartSound(), 0);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(IsSoundRunning(), 0);
    PlayUiSound(Message);
    QueueMixedEffect(WinRace);
    EXPECT_EQ(StartMixBuffer(), 0);
    StopSound();
    CloseSound();

    const std::string log = Log();
    const size_t first = log.find("StartSound : No sound");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("No sound", log.find('\n', first)), std::string::npos) << log;
    EXPECT_EQ(log.find("Sound error"), std::string::npos) << log;
}

} // namespace
