// The engine-sound editor's actions on real files: waves exported and
// imported through the engine folder (as sox reads them), engine files
// saved and loaded back with the edited values, packs, the recording
// speeds' rounding, mute and solo, and names that would leave the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/services.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "vehicle/services.h"

namespace {

class EngineSoundEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        std::filesystem::create_directories("data/engine");
        InitEngineData(engine);
        SetDefaultEngine(engine);
    }
    void TearDown() override
    {
        ReleaseEngineSounds(engine);
        ResetDevicesTables();
        ResetCoreTables();
    }
    // A wave of count samples, a slow ramp with a sign change, beyond the
    // 16-bit range at both ends so that the export must hold it.
    void FillWave(int channel, int count)
    {
        EngineWave& wave = engine.waves[channel];
        FreeWave(wave, 1);
        wave.samples = new float[count];
        wave.count = count;
        for (int i = 0; i < count; i++)
            wave.samples[i] = -33000.4f + 66000.0f * static_cast<float>(i) / static_cast<float>(count - 1);
    }
    static int16_t Exported(float sample)
    {
        return static_cast<int16_t>(std::clamp(std::lround(sample), -32768L, 32767L));
    }

    TempFolder folder;
    EngineRecord engine;
};

TEST_F(EngineSoundEditorTest, WaveExportedIsReadBySoxAndImportedBack)
{
    FillWave(GearWhineChannel, 1000);
    ASSERT_EQ(SaveEngineSoundWave(engine, GearWhineChannel, "whine"), 1);
    const std::string file = folder.Path() + "/data/engine";
    ProcessResult soxi = RunProcess("soxi", {"-V1", "whine.wav"}, file);
    ASSERT_EQ(soxi.exitCode, 0) << soxi.output;
    for (const char* line : {"Channels       : 1", "Sample Rate    : 44100", "Precision      : 16-bit"})
        EXPECT_NE(soxi.output.find(line), std::string::npos) << soxi.output;
    ProcessResult sox = RunProcess("sox", {"whine.wav", "-t", "raw", "-e", "signed", "-b", "16", "-L", "raw.bin"}, file);
    ASSERT_EQ(sox.exitCode, 0) << sox.output;
    std::ifstream in(file + "/raw.bin", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(raw.size(), 2000u);
    for (int i = 0; i < 1000; i++) {
        int16_t value = 0;
        std::memcpy(&value, raw.data() + 2 * i, 2);
        ASSERT_EQ(value, Exported(engine.waves[GearWhineChannel].samples[i])) << "sample " << i;
    }

    // Imported into another channel: the same values, and the sound counts
    // as changed.
    ASSERT_EQ(LoadEngineSoundWave(engine, AirIntakeChannel, "whine"), 1);
    EXPECT_EQ(EngineSoundEditor.modified, 1);
    ASSERT_EQ(engine.waves[AirIntakeChannel].count, 1000);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(engine.waves[AirIntakeChannel].samples[i], Exported(engine.waves[GearWhineChannel].samples[i]));
}

TEST_F(EngineSoundEditorTest, ImportsKeepToTheChannelsLimitsAndLoops)
{
    // sox makes the files: a 22050 Hz mono ramp of 1000 values, and one of
    // 5000 values at 44100 Hz.
    const std::string file = folder.Path() + "/data/engine";
    ASSERT_EQ(RunProcess("sox", {"-r", "22050", "-n", "-c", "1", "-b", "16", "slow.wav", "synth", "1000s", "sine",
                                 "300", "vol", "0.5"},
                         file)
                  .exitCode,
              0);
    ASSERT_EQ(RunProcess("sox", {"-r", "44100", "-n", "-c", "1", "-b", "16", "long.wav", "synth", "5000s", "sine",
                                 "300"},
                         file)
                  .exitCode,
              0);
    struct Case {
        int channel;
        const char* name;
        int loaded;
        int count;  // what the channel's wave holds afterwards
    } cases[] = {
        {TurboChannel, "slow", 1, 2000},      // looping: the last value leads back to the first
        {StarterChannel, "slow", 1, 1999},    // one-shot: no value after the last
        {GearShiftChannel, "long", 1, 5000},  // within 8192
        {ExhaustChannel, "long", 0, 16},      // "Wave is too long :": the old pulse stays
        {ExhaustChannel, "missing", 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " into channel " << c.channel);
        FillWave(c.channel, 16);
        EXPECT_EQ(LoadEngineSoundWave(engine, c.channel, c.name), c.loaded);
        EXPECT_EQ(engine.waves[c.channel].count, c.count);
    }
    const EngineWave& loop = engine.waves[TurboChannel];
    EXPECT_EQ(loop.samples[1999], std::floor((loop.samples[1998] + loop.samples[0]) / 2));
    EXPECT_NE(std::string(EngineSoundEditor.status).find("missing.wav"), std::string::npos);
}

TEST_F(EngineSoundEditorTest, EngineFileSavedWithTheEditsLoadsBack)
{
    ASSERT_STREQ(CarNameTable[0].code, "WQG");
    BeginEngineSoundEdit(engine);
    *EngineSoundEditorValue(0) = 33;         // exhaust pipe tone
    *EngineSoundEditorValue(8) = 72600;      // turbo recorded at
    ApplyEngineSoundEdit(engine);
    FillWave(ExhaustChannel, 300);
    ASSERT_EQ(SaveEngineSoundFile(engine, "WQG", "WQG_mine"), 1);
    EXPECT_EQ(EngineSoundEditor.modified, 0);
    EXPECT_STREQ(GetCarSettings("WQG")->engineName, "WQG_mine");

    // A fresh engine loads the file by name: the values, the rounded speed
    // and the wave come back.
    EngineRecord other;
    InitEngineData(other);
    SetDefaultEngine(other);
    ASSERT_EQ(LoadEngineSoundFile(other, "WQG", "WQG_mine"), 1);
    EXPECT_EQ(other.soundParams.values[0], 33);
    EXPECT_EQ(other.soundParams.values[8], 75000);
    EXPECT_STREQ(other.soundParams.name, "WQG_mine");
    ASSERT_EQ(other.waves[ExhaustChannel].count, 300);
    for (int i = 0; i < 300; i++)
        ASSERT_EQ(other.waves[ExhaustChannel].samples[i], engine.waves[ExhaustChannel].samples[i]);
    EXPECT_EQ(std::memcmp(EngineSoundEditor.buffer.values, other.soundParams.values, sizeof other.soundParams.values),
              0);

    // Saved under the car's own name it is the car's own again; the player
    // keeps no name for it.
    ASSERT_EQ(SaveEngineSoundFile(engine, "WQG", "wqg_default"), 1);
    EXPECT_STREQ(GetCarSettings("WQG")->engineName, "");
    EXPECT_STREQ(engine.soundParams.name, "");

    // A broken file leaves the sound as it was.
    folder.WriteFile("data/engine/broken.eng", "QVNENG");
    EXPECT_EQ(LoadEngineSoundFile(other, "WQG", "broken"), 0);
    EXPECT_EQ(other.soundParams.values[0], 33);
    EXPECT_EQ(other.waves[ExhaustChannel].count, 300);
    ReleaseEngineSounds(other);
}

TEST_F(EngineSoundEditorTest, RecordingSpeedsSnapToTheirSteps)
{
    struct Case {
        float turbo, whine, turboRounded, whineRounded;
    } cases[] = {
        {72600, 7240, 75000, 7000},
        {72400, 7260, 70000, 7500},
        {50000, 500, 50000, 500},
        {150000, 10000, 150000, 10000},
    };
    BeginEngineSoundEdit(engine);
    for (const Case& c : cases) {
        *EngineSoundEditorValue(8) = c.turbo;
        *EngineSoundEditorValue(13) = c.whine;
        ApplyEngineSoundEdit(engine);
        EXPECT_EQ(engine.soundParams.values[8], c.turboRounded);
        EXPECT_EQ(engine.soundParams.values[13], c.whineRounded);
    }
    EXPECT_EQ(EngineSoundEditor.modified, 1);
}

TEST_F(EngineSoundEditorTest, MuteAndSoloSetTheChannelMask)
{
    ASSERT_EQ(engine.soundChannelMask, -1);
    SoloEngineSoundChannel(engine, ExhaustChannel);
    EXPECT_EQ(engine.soundChannelMask, 1);
    SoloEngineSoundChannel(engine, ExhaustChannel);
    EXPECT_EQ(engine.soundChannelMask, -1);
    MuteEngineSoundChannel(engine, SkidChannel);
    EXPECT_EQ(EngineSoundChannelOn(engine, SkidChannel), 0);
    EXPECT_EQ(EngineSoundChannelOn(engine, WindChannel), 1);
    // Solo of another channel while one is alone moves the solo.
    SoloEngineSoundChannel(engine, WindChannel);
    SoloEngineSoundChannel(engine, TurboChannel);
    EXPECT_EQ(engine.soundChannelMask, 1 << TurboChannel);
    MuteEngineSoundChannel(engine, SkidChannel);
    EXPECT_EQ(engine.soundChannelMask, (1 << TurboChannel) | (1 << SkidChannel));
}

TEST_F(EngineSoundEditorTest, PackSetsEveryCarThatHasItsFile)
{
    ASSERT_EQ(SaveEngineSoundFile(engine, "WQG", "WQG_loud"), 1);
    EXPECT_EQ(LoadEngineSoundPack(engine, "WQG", "quiet"), 0);
    EXPECT_STREQ(EngineSoundEditor.status, "No files in pack");
    EXPECT_EQ(LoadEngineSoundPack(engine, "WQG", "loud"), 1);
    EXPECT_STREQ(EngineSoundEditor.status, (std::string("New engine sound for ") + CarNameTable[0].name + " only").c_str());
    ASSERT_EQ(SaveEngineSoundFile(engine, "VOG", "VOG_loud"), 1);
    EXPECT_EQ(LoadEngineSoundPack(engine, "WQG", "loud"), 2);
    EXPECT_STREQ(EngineSoundEditor.status, "New engine sound for 2 cars");
    EXPECT_STREQ(GetCarSettings("VOG")->engineName, "VOG_loud");
    EXPECT_STREQ(GetCarSettings("WQG")->engineName, "WQG_loud");
    // The edited car took its pack file.
    EXPECT_STREQ(engine.soundParams.name, "WQG_loud");
    EXPECT_EQ(EngineSoundEditor.modified, 0);
}

TEST_F(EngineSoundEditorTest, NamesThatLeaveTheEngineFolderAreRefused)
{
    FillWave(TurboChannel, 10);
    for (const char* name : {"../whine", "a/b", "", "..\\x"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveEngineSoundWave(engine, TurboChannel, name), 0);
        EXPECT_EQ(LoadEngineSoundWave(engine, TurboChannel, name), 0);
        EXPECT_EQ(SaveEngineSoundFile(engine, "WQG", name), 0);
        EXPECT_EQ(LoadEngineSoundPack(engine, "WQG", name[0] ? name : "../x"), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/data/whine.wav"));
    EXPECT_EQ(engine.waves[TurboChannel].count, 10);
}

} // namespace
