// The music: files made by oggenc decode through our stream to oggdec's
// samples, one ring lap later; mono is heard on both channels and other
// rates are refused; the music folder is text, never a format; the
// playlist file's counts are held to the tables; the chooser's weights and
// history.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/services.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "session/services.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// A test signal made by sox: a rising tone on the left, pink noise on the
// right (noise makes a file big enough to outgrow the window).
void MakeWave(const std::string& folder, const std::string& name, int seconds, int rate, int channels)
{
    std::vector<std::string> args = {"-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16",
                                     name, "synth", std::to_string(seconds), "sine", "200-2000"};
    if (channels == 2)
        args.insert(args.end(), {"pinknoise"});
    args.insert(args.end(), {"vol", "0.6"});
    ProcessResult made = RunProcess("sox", args, folder);
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

void Encode(const std::string& folder, const std::string& wav, const std::string& ogg)
{
    ProcessResult made = RunProcess("oggenc", {"-Q", "-q", "5", "-o", ogg, wav}, folder);
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// oggdec's 16-bit samples of a file (interleaved as the file's channels).
std::vector<int16_t> Decode(const std::string& folder, const std::string& ogg)
{
    ProcessResult made = RunProcess("oggdec", {"-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", "dec.raw", ogg},
                                    folder);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    std::vector<uint8_t> bytes;
    platform::ReadWholeFile("dec.raw", bytes);
    std::vector<int16_t> values(bytes.size() / 2);
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return values;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        platform::SetSoundBackEnd(platform::SoundBackEnd::Capture);
        EditSettings([](SettingsRecord& s) {
            std::snprintf(s.musicDir, sizeof s.musicDir, "data\\ogg");
            s.musicSetup = 1;
        });
        platform::MakeFolder("data");
        platform::MakeFolder("data\\ogg");
        SetMusicVolume(20);
        ASSERT_EQ(StartSound(), 1);
    }
    void TearDown() override
    {
        ResetDevicesTables();
        platform::ClearSoundCapture();
        platform::SetSoundBackEnd(platform::SoundBackEnd::Sdl);
        ResetCoreTables();
    }
    // Plays the music as the main loop does: the device plays 4096 frames,
    // then a pass refills the ring and tops up the window.
    std::vector<int16_t> Listen(int frames)
    {
        platform::ClearSoundCapture();
        for (int done = 0; done < frames; done += 4096) {
            platform::AdvanceSoundCapture(4096);
            RefillMusicStream();
            ChooseMusicTrack(1);
        }
        return platform::SoundCapture();
    }

    TempFolder folder;
};

TEST_F(MusicTest, OggencFileDecodesToOggdecsSamplesOneLapLater)
{
    struct Case {
        int channels;
        int seconds;  // 8 s at this quality outgrows the 128 KB window
    } cases[] = {{2, 8}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels");
        MakeWave(folder.Path(), "in.wav", c.seconds, 44100, c.channels);
        Encode(folder.Path(), "in.wav", "data/ogg/piece.ogg");
        const std::vector<int16_t> reference = Decode(folder.Path(), "data/ogg/piece.ogg");
        const size_t frames = reference.size() / static_cast<size_t>(c.channels);
        ASSERT_GT(frames, 44100u * static_cast<size_t>(c.seconds - 1));
        if (c.channels == 2) {
            ASSERT_GT(platform::FileSize("data/ogg/piece.ogg"), MusicWindowBytes);
        }
        ASSERT_EQ(PlayMusicFile("piece"), 1);
        const std::vector<int16_t> heard = Listen(MusicRingFrames + static_cast<int>(frames) + 8192);
        // A newly started ring plays one lap of silence first.
        for (int i = 0; i < 2 * MusicRingFrames; i++)
            ASSERT_EQ(heard[static_cast<size_t>(i)], 0) << "frame " << i / 2;
        // Then oggdec's samples at the music level (0.99997 at 20) and
        // 32767 rather than oggdec's 32768 to a unit, within 2 LSB; a mono
        // file on both channels.
        const double scale = Sound.musicLevel * 32767.0 / 32768.0;
        int worst = 0;
        for (size_t f = 0; f < frames; f++)
            for (int ch = 0; ch < 2; ch++) {
                const double expected = reference[f * static_cast<size_t>(c.channels) +
                                                  static_cast<size_t>(ch % c.channels)] * scale;
                const int got = heard[2 * (MusicRingFrames + f) + static_cast<size_t>(ch)];
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(got - expected))));
            }
        EXPECT_LE(worst, 2);
        // After the track, silence: nothing of the last lap plays again.
        for (size_t i = 2 * (MusicRingFrames + frames) + 2 * 4096; i < heard.size(); i++)
            ASSERT_EQ(heard[i], 0) << "frame " << i / 2;
        StopMusic(1);
    }
}

TEST_F(MusicTest, OtherRatesAreRefused)
{
    MakeWave(folder.Path(), "in.wav", 1, 22050, 2);
    Encode(folder.Path(), "in.wav", "data/ogg/slow.ogg");
    EXPECT_EQ(PlayMusicFile("slow"), 0);
    EXPECT_EQ(MusicStream.fileOpen, 0);
    EXPECT_EQ(IsMusicPlaying(), 0);
    EXPECT_NE(folder.ReadFile("deb.log").find("Error initialising : data\\ogg\\slow.ogg"), std::string::npos);
}

TEST_F(MusicTest, MusicFolderIsTextNotAFormat)
{
    platform::MakeFolder("data\\100%s");
    MakeWave(folder.Path(), "in.wav", 1, 44100, 2);
    Encode(folder.Path(), "in.wav", "data/100%s/tune.ogg");
    EditSettings([](SettingsRecord& s) { std::snprintf(s.musicDir, sizeof s.musicDir, "data\\100%%s"); });
    EXPECT_EQ(PlayMusicFile("tune"), 1);
}

// A playlist file written by hand: its header, then the channel and track
// tables as the counts say.
void WriteRadioFile(int version, int channels, int tracks, int nameBytes)
{
    DataFile writer;
    CreateDataFile(writer, nullptr, "data\\ogg\\radio.rad", RadioFileMagic, version);
    WriteInt(writer, channels);
    for (int c = 0; c < channels; c++)
        WriteFixedString(writer, ("ch" + std::to_string(c)).c_str(), RadioChannelNameSize);
    WriteInt(writer, tracks);
    for (int t = 0; t < tracks; t++) {
        WriteFixedString(writer, ("track" + std::to_string(t)).c_str(), nameBytes);
        for (int c = 0; c < MaxRadioChannels; c++)
            WriteByte(writer, (t + c) % 4);
    }
    ASSERT_EQ(CloseDataFile(writer), 1);
}

TEST_F(MusicTest, PlaylistCountsAreHeldToTheTables)
{
    struct Case {
        int version, channels, tracks, nameBytes;
        int keptChannels, keptTracks;
    } cases[] = {
        {246, 3, 5, 40, 3, 5},
        {246, 11, 70, 40, 8, 64},  // the rest is skipped
        {231, 2, 4, 24, 2, 4},     // older files have 24-byte names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.channels << " channels, "
                                        << c.tracks << " tracks");
        ResetMusic();
        WriteRadioFile(c.version, c.channels, c.tracks, c.nameBytes);
        LoadRadio();
        ASSERT_EQ(RadioList.channelCount, c.keptChannels);
        ASSERT_EQ(RadioList.trackCount, c.keptTracks);
        EXPECT_STREQ(RadioList.channels[c.keptChannels - 1], ("ch" + std::to_string(c.keptChannels - 1)).c_str());
        const int last = c.keptTracks - 1;
        EXPECT_STREQ(RadioList.tracks[last].name, ("track" + std::to_string(last)).c_str());
        EXPECT_EQ(RadioList.tracks[last].weights[1], (last + 1) % 4);
    }
    // A file whose count runs past its end is refused whole.
    ResetMusic();
    WriteRadioFile(246, 2, 3, 40);
    std::vector<uint8_t> bytes;
    platform::ReadWholeFile("data\\ogg\\radio.rad", bytes);
    bytes.resize(bytes.size() - 10);
    platform::WriteWholeFile("data\\ogg\\radio.rad", bytes.data(), bytes.size());
    LoadRadio();
    EXPECT_EQ(RadioList.trackCount, 0);
}

TEST_F(MusicTest, ChooserDrawsByWeightAndReturnsTheLeastRecentlyPlayed)
{
    MakeWave(folder.Path(), "in.wav", 1, 44100, 2);
    for (const char* name : {"a", "b", "c"})
        Encode(folder.Path(), "in.wav", std::string("data/ogg/") + name + ".ogg");
    AddRadioChannel();
    for (int t = 0; t < 3; t++) {
        AddRadioTrack();
        SetRadioTrackName(t, t == 0 ? "a" : t == 1 ? "b" : "c");
    }
    ChangeRadioWeight(0, 0, 3);
    ChangeRadioWeight(1, 0, 1);  // c stays at 0: never chosen
    std::vector<int> played;
    for (int i = 0; i < 6; i++) {
        ChooseMusicTrack(0);
        ASSERT_EQ(MusicStream.fileOpen, 1);
        played.push_back(MusicStream.currentTrack);
        StopMusic(0);
    }
    for (size_t i = 0; i < played.size(); i++) {
        EXPECT_NE(played[i], 2);
        // Each track returns only once the other has played since.
        if (i > 0) {
            EXPECT_NE(played[i], played[i - 1]);
        }
    }
}

TEST_F(MusicTest, InGameChannelIsHeldToThePlaylist)
{
    // In a race the settings' channel plays: -1 is none, and a channel
    // beyond the playlist's is lowered to its last and saved so; a playlist
    // without channels plays nothing.
    struct Case {
        int setting, channels;
        int saved, plays;
    } cases[] = {{-1, 3, -1, 0}, {9, 3, 2, 1}, {1, 0, 1, 0}, {-1, 0, -1, 0}};
    MakeWave(folder.Path(), "in.wav", 1, 44100, 2);
    Encode(folder.Path(), "in.wav", "data/ogg/Track 0.ogg");
    BeginSessionCars();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.setting << " of " << c.channels);
        ResetMusic();
        EditSettings([&](SettingsRecord& s) {
            s.musicGame = 1;
            s.musicChannel = c.setting;
        });
        SetMusicContext(1);
        for (int i = 0; i < c.channels; i++)
            AddRadioChannel();
        AddRadioTrack();
        ChangeRadioWeight(0, 2, 1);
        ChooseMusicTrack(0);
        EXPECT_EQ(MusicStream.fileOpen, c.plays);
        EXPECT_EQ(Settings.musicChannel, c.saved);
        StopMusic(1);
    }
    ResetSessionCars();
}

TEST_F(MusicTest, SoundStartLoadsThePlaylistAndDrivesChooseTheRaceChannel)
{
    WriteRadioFile(246, 2, 3, 40);
    InitSounds();
    EXPECT_EQ(RadioList.trackCount, 3);
    EXPECT_EQ(RadioList.context, 0);
    StartDriveSound();
    EXPECT_EQ(RadioList.context, 1);
    EXPECT_EQ(GameSound.enabled, 1);
    EndSessionSound();
    EXPECT_EQ(RadioList.context, 0);
    EXPECT_EQ(GameSound.enabled, 0);
}

TEST_F(MusicTest, RadioEditsKeepTheirLimits)
{
    for (int i = 0; i < MaxRadioChannels; i++)
        EXPECT_EQ(AddRadioChannel(), 1);
    EXPECT_EQ(AddRadioChannel(), 0);
    ResetMusic();
    for (int i = 0; i < 4; i++)
        AddRadioChannel();
    AddRadioTrack();
    ChangeRadioWeight(0, 3, 2);
    SetRadioChannelName(3, "three");
    // Deleting channel 2 of 4 moves channel 3 into its place with its weights.
    EXPECT_EQ(DeleteRadioChannel(2), 1);
    EXPECT_EQ(RadioList.channelCount, 3);
    EXPECT_STREQ(RadioList.channels[2], "three");
    EXPECT_EQ(RadioList.tracks[0].weights[2], 2);
    EXPECT_EQ(RadioList.tracks[0].weights[3], 0);
    EXPECT_EQ(DeleteRadioChannel(0), 0);  // the setup channel stays
    // Weights stay within 0..3.
    ChangeRadioWeight(0, 2, 5);
    EXPECT_EQ(RadioList.tracks[0].weights[2], 3);
    ChangeRadioWeight(0, 1, -1);
    EXPECT_EQ(RadioList.tracks[0].weights[1], 0);
}

} // namespace

namespace {

// The root mean square of the frames heard after the ring's first lap of
// silence, over the length of the track.
double HeardRms(const std::vector<int16_t>& heard, size_t frames)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = 2 * MusicRingFrames; i < 2 * (MusicRingFrames + frames) && i < heard.size(); i++, count++)
        sum += double(heard[i]) * heard[i];
    return count == 0 ? 0 : std::sqrt(sum / double(count));
}

} // namespace

TEST_F(MusicTest, MusicVolumeScalesTheOutputByItsCurveAndZeroIsSilent)
{
    // A 440 Hz sine of two seconds, encoded by oggenc.
    ProcessResult made = RunProcess("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", "sine.wav", "synth", "2",
                                            "sine", "440", "vol", "0.5"},
                                    folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.output;
    Encode(folder.Path(), "sine.wav", "data/ogg/sine.ogg");
    const size_t frames = 44100;  // the first second, well inside the track
    auto rmsAt = [&](float volume) {
        SetMusicVolume(volume);
        EXPECT_EQ(PlayMusicFile("sine"), 1);
        const double rms = HeardRms(Listen(MusicRingFrames + 2 * static_cast<int>(frames)), frames);
        StopMusic(1);
        return rms;
    };
    const double loud = rmsAt(20), half = rmsAt(10), none = rmsAt(0);
    ASSERT_GT(loud, 1000.0) << "the sine was not heard";
    // Ten steps of the volume are 1.15^-10 of the level, -12.1 dB.
    const double expectedDb = 20 * std::log10(std::pow(1.15, -10.0));
    EXPECT_NEAR(20 * std::log10(half / loud), expectedDb, 0.2);
    // A player who sets the music to 0 hears none, not the curve's -24 dB.
    EXPECT_EQ(none, 0.0);
}
