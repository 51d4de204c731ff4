// The sound device: the software mixer's play cursors at each buffer rate,
// once and looping, sums clamped to 16 bits, Lock spans that wrap, the
// errors of misuse, and SDL's disk audio driver receiving the mix.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "support/temp_folder.h"

namespace {

using namespace platform;

// Drives the sound device's buffer calls and checks the samples the mixer puts out. The fixture
// opens the device on the capture back end, so a test pulls output frames itself through Listen
// instead of waiting for playback. Fill writes 16-bit stereo frames through a lock, and
// EightFrames supplies a wave in which each sample tells its frame and side. A test creates a
// buffer, fills it, plays it, listens, and then reads the cursor or the playing flag. The disk
// driver test stands outside the fixture, because it opens the device on SDL and reads the result
// back from a file.
class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The back end has to be chosen before the open, which is what puts it to use.
        SetSoundBackEnd(SoundBackEnd::Capture);
        ASSERT_EQ(OpenSoundDevice(), SoundOk);
    }
    void TearDown() override
    {
        CloseSoundDevice();
        SetSoundBackEnd(SoundBackEnd::Sdl);
    }
};

// Writes frames through Lock and Unlock from byte 0.
void Fill(int buffer, const std::vector<int16_t>& values)
{
    void* first = nullptr;
    void* second = nullptr;
    int firstBytes = 0, secondBytes = 0;
    // values counts samples, not frames: the sixteen values of eight frames make 32 bytes.
    const int bytes = static_cast<int>(values.size()) * 2;
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(LockSoundBuffer(buffer, 0, bytes, &first, &firstBytes, &second, &secondBytes), SoundOk);
    // The copy below writes through first alone, so the span must come back in one piece.
    ASSERT_EQ(firstBytes, bytes);
    std::copy(values.begin(), values.end(), static_cast<int16_t*>(first));
    ASSERT_EQ(UnlockSoundBuffer(buffer), SoundOk);
}

// Eight frames: left (i + 1) x 100, right the negative.
std::vector<int16_t> EightFrames()
{
    std::vector<int16_t> values;
    for (int i = 0; i < 8; i++) {
        // No sample is zero, so silence differs from every frame, and the opposite signs would
        // show swapped sides.
        values.push_back(static_cast<int16_t>((i + 1) * 100));
        values.push_back(static_cast<int16_t>(-(i + 1) * 100));
    }
    return values;
}

// Returns only the output of this call, two interleaved samples a frame: the earlier capture is
// cleared first, then the mixer runs on. Cursors are not rewound, so a second call continues where
// the first ended.
std::vector<int16_t> Listen(int frames)
{
    ClearSoundCapture();
    AdvanceSoundCapture(frames);
    return SoundCapture();
}

TEST_F(SoundDeviceTest, LoopingBuffersAdvanceByTheirRate)
{
    for (int rate : {44100, 22050, 11025}) {
        SCOPED_TRACE(rate);
        int buffer = 0;
        ASSERT_EQ(CreateSoundBuffer(8 * SoundFrameBytes, rate, &buffer), SoundOk);
        Fill(buffer, EightFrames());
        ASSERT_EQ(PlaySoundBuffer(buffer, 1), SoundOk);
        // A slower buffer has each frame repeated, not interpolated. At 22050 repeat is 2, so
        // output frame 5 carries buffer frame 5 / 2 = 2, whose left sample is 300.
        const int repeat = SoundOutputRate / rate;
        const std::vector<int16_t> heard = Listen(40);
        for (int k = 0; k < 40; k++) {
            const int frame = (k / repeat) % 8;
            ASSERT_EQ(heard[2 * k], (frame + 1) * 100) << "output frame " << k;
            ASSERT_EQ(heard[2 * k + 1], -(frame + 1) * 100) << "output frame " << k;
        }
        // Starts at -1 because 0 is a right answer at 44100, and an unwritten cursor must not pass
        // for it.
        int cursor = -1;
        ASSERT_EQ(GetSoundBufferPosition(buffer, &cursor), SoundOk);
        // After 40 output frames the cursor is at frame 0 for 44100 (40 % 8), frame 4 for 22050
        // (20 % 8) and frame 2 for 11025 (10 % 8).
        EXPECT_EQ(cursor, (40 / repeat) % 8 * SoundFrameBytes);
        EXPECT_EQ(IsSoundBufferPlaying(buffer), 1);
        ASSERT_EQ(ReleaseSoundBuffer(buffer), SoundOk);
    }
}

TEST_F(SoundDeviceTest, BufferPlayedOnceStopsAtItsEnd)
{
    int buffer = 0;
    ASSERT_EQ(CreateSoundBuffer(8 * SoundFrameBytes, 44100, &buffer), SoundOk);
    Fill(buffer, EightFrames());
    ASSERT_EQ(PlaySoundBuffer(buffer, 0), SoundOk);
    std::vector<int16_t> heard = Listen(12);
    // Index 2 * k is the left sample of output frame k; frame 7 is the buffer's last and frame 8
    // the first silence.
    EXPECT_EQ(heard[2 * 7], 800);
    EXPECT_EQ(heard[2 * 8], 0);
    EXPECT_EQ(IsSoundBufferPlaying(buffer), 0);

    // Played again from its end it sounds no more until rewound.
    ASSERT_EQ(PlaySoundBuffer(buffer, 0), SoundOk);
    EXPECT_EQ(Listen(4), std::vector<int16_t>(8, 0));
    ASSERT_EQ(SetSoundBufferPosition(buffer, 6 * SoundFrameBytes), SoundOk);
    ASSERT_EQ(PlaySoundBuffer(buffer, 0), SoundOk);
    heard = Listen(3);
    // From frame 6 two frames are left, and the third one heard is already silence.
    EXPECT_EQ(heard, (std::vector<int16_t>{700, -700, 800, -800, 0, 0}));

    // A stopped buffer keeps its cursor.
    ASSERT_EQ(SetSoundBufferPosition(buffer, 0), SoundOk);
    ASSERT_EQ(PlaySoundBuffer(buffer, 1), SoundOk);
    Listen(3);
    ASSERT_EQ(StopSoundBuffer(buffer), SoundOk);
    EXPECT_EQ(Listen(2), std::vector<int16_t>(4, 0));
    int cursor = 0;
    ASSERT_EQ(GetSoundBufferPosition(buffer, &cursor), SoundOk);
    // Three frames were heard before the stop; the two silent ones after it must not move the
    // cursor.
    EXPECT_EQ(cursor, 3 * SoundFrameBytes);
}

TEST_F(SoundDeviceTest, BuffersAddUpAndClampTo16Bits)
{
    int a = 0, b = 0;
    ASSERT_EQ(CreateSoundBuffer(2 * SoundFrameBytes, 44100, &a), SoundOk);
    ASSERT_EQ(CreateSoundBuffer(2 * SoundFrameBytes, 44100, &b), SoundOk);
    Fill(a, {30000, -30000, 1000, -1000});
    Fill(b, {30000, -30000, 2000, 5});
    PlaySoundBuffer(a, 1);
    PlaySoundBuffer(b, 1);
    // 30000 + 30000 is held at 32767 and its negative at -32768 instead of wrapping round; 1000 +
    // 2000 and -1000 + 5 pass unchanged.
    EXPECT_EQ(Listen(2), (std::vector<int16_t>{32767, -32768, 3000, -995}));
}

TEST_F(SoundDeviceTest, LockSpanWrapsToTheStart)
{
    int buffer = 0;
    ASSERT_EQ(CreateSoundBuffer(8 * SoundFrameBytes, 44100, &buffer), SoundOk);
    Fill(buffer, EightFrames());
    void* first = nullptr;
    void* second = nullptr;
    int firstBytes = 0, secondBytes = 0;
    // Four frames from frame 6: frames 6 and 7, then 0 and 1.
    ASSERT_EQ(LockSoundBuffer(buffer, 6 * SoundFrameBytes, 4 * SoundFrameBytes, &first, &firstBytes,
                              &second, &secondBytes),
              SoundOk);
    ASSERT_EQ(firstBytes, 2 * SoundFrameBytes);
    ASSERT_EQ(secondBytes, 2 * SoundFrameBytes);
    auto* head = static_cast<int16_t*>(first);
    auto* tail = static_cast<int16_t*>(second);
    EXPECT_EQ(head[0], 700) << "the span shows what the buffer holds";
    EXPECT_EQ(tail[0], 100);
    head[0] = 7;
    // Index 2 is the left sample of the tail's second frame, which is buffer frame 1.
    tail[2] = 2;
    ASSERT_EQ(UnlockSoundBuffer(buffer), SoundOk);
    PlaySoundBuffer(buffer, 1);
    const std::vector<int16_t> heard = Listen(8);
    EXPECT_EQ(heard[2 * 6], 7);
    EXPECT_EQ(heard[2 * 1], 2);
    // Frame 0 lay inside the locked span but was not written, so it keeps its old value.
    EXPECT_EQ(heard[2 * 0], 100);
}

TEST_F(SoundDeviceTest, MisuseIsRefusedWithItsCode)
{
    int buffer = 0, other = 0;
    void* first = nullptr;
    void* second = nullptr;
    int firstBytes = 0, secondBytes = 0;
    ASSERT_EQ(CreateSoundBuffer(8 * SoundFrameBytes, 44100, &buffer), SoundOk);
    EXPECT_EQ(CreateSoundBuffer(8 * SoundFrameBytes, 48000, &other), SoundBadArgument);
    // Six bytes are not a whole number of four-byte frames.
    EXPECT_EQ(CreateSoundBuffer(6, 44100, &other), SoundBadArgument);
    EXPECT_EQ(UnlockSoundBuffer(buffer), SoundNotLocked);
    // The buffer is 32 bytes long, so offset 32 is already past its end; the next two calls ask
    // for more than the buffer holds and for an offset inside a frame.
    EXPECT_EQ(LockSoundBuffer(buffer, 32, 4, &first, &firstBytes, &second, &secondBytes), SoundBadArgument);
    EXPECT_EQ(LockSoundBuffer(buffer, 0, 36, &first, &firstBytes, &second, &secondBytes), SoundBadArgument);
    EXPECT_EQ(LockSoundBuffer(buffer, 2, 4, &first, &firstBytes, &second, &secondBytes), SoundBadArgument);
    ASSERT_EQ(LockSoundBuffer(buffer, 0, 4, &first, &firstBytes, &second, &secondBytes), SoundOk);
    // The lock taken just above is still held, and a second one is refused.
    EXPECT_EQ(LockSoundBuffer(buffer, 0, 4, &first, &firstBytes, &second, &secondBytes), SoundBadArgument);
    EXPECT_EQ(SetSoundBufferPosition(buffer, 32), SoundBadArgument);

    // The table holds a fixed number of buffers; a released handle is gone.
    std::vector<int> handles;
    while (CreateSoundBuffer(4, 44100, &other) == SoundOk)
        handles.push_back(other);
    // One less than the table's size, because buffer still holds its place; the refused creations
    // above took none.
    EXPECT_EQ(handles.size(), static_cast<size_t>(MaxSoundBuffers - 1));
    EXPECT_EQ(CreateSoundBuffer(4, 44100, &other), SoundTableFull);
    ASSERT_EQ(ReleaseSoundBuffer(buffer), SoundOk);
    // All six calls run before the first comparison. Handle 0 is also what the handle variables
    // here start with, so it must never name a buffer.
    for (int code : {PlaySoundBuffer(buffer, 0), StopSoundBuffer(buffer), ReleaseSoundBuffer(buffer),
                     UnlockSoundBuffer(buffer), PlaySoundBuffer(0, 0), PlaySoundBuffer(99, 0)})
        EXPECT_EQ(code, SoundBadBuffer);

    // TearDown closes again after this, so closing a closed device has to be accepted.
    CloseSoundDevice();
    EXPECT_EQ(IsSoundDeviceOpen(), 0);
    EXPECT_EQ(CreateSoundBuffer(4, 44100, &other), SoundNotOpen);
    // This handle was never released; closing the device alone ends it.
    EXPECT_EQ(PlaySoundBuffer(handles[0], 0), SoundBadBuffer);
}

// SDL's disk driver writes what would be played to a file, at the pace of
// real playback.
TEST(SoundSdlTest, DiskDriverReceivesTheMixedFrames)
{
    TempFolder folder;
    const std::string output = folder.Path() + "/played.raw";
    // SDL reads these variables when audio starts, so they are set before the device opens.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    UseSdlSoundDevice();
    SetSoundBackEnd(SoundBackEnd::Sdl);
    ASSERT_EQ(OpenSoundDevice(), SoundOk) << SoundDeviceError();

    constexpr int Frames = 4410;
    std::vector<int16_t> wave;
    for (int i = 0; i < Frames; i++) {
        // The samples start at 1 and never reach 0, so the silence before the wave can be skipped
        // by value.
        wave.push_back(static_cast<int16_t>(i + 1));
        wave.push_back(static_cast<int16_t>(-(i + 1)));
    }
    int buffer = 0;
    ASSERT_EQ(CreateSoundBuffer(Frames * SoundFrameBytes, 22050, &buffer), SoundOk);
    Fill(buffer, wave);
    ASSERT_EQ(PlaySoundBuffer(buffer, 0), SoundOk);

    // Wait, up to a generous limit, for the file to hold the whole wave at
    // twice its length and a callback of silence after it.
    const off_t needed = (2 * Frames + 4096) * SoundFrameBytes;
    struct stat info {};
    // stat comes first, so the size is looked at only once the file exists. A thousand pauses of
    // 10 ms make about ten seconds; after that the size check below fails.
    for (int tries = 0; tries < 1000 && (stat(output.c_str(), &info) != 0 || info.st_size < needed); tries++) {
        timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    // The file is read only after the device has closed, and the variables are removed before the
    // size check can end the test.
    CloseSoundDevice();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_GE(info.st_size, needed);

    std::ifstream file(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> played(bytes.size() / 2);
    std::memcpy(played.data(), bytes.data(), played.size() * 2);
    size_t start = 0;
    while (start < played.size() && played[start] == 0)
        start++;
    // Each frame is heard twice with two samples, so the wave takes 4 * Frames = 17640 samples.
    // The comparison is strict because the sample after them is read too.
    ASSERT_LT(start + 4 * Frames, played.size());
    ASSERT_EQ(start % 2, 0u) << "frames stay whole";
    for (int k = 0; k < 2 * Frames; k++) {
        // At 22050 each frame fills two output frames: k = 4 and k = 5 both give 3.
        ASSERT_EQ(played[start + 2 * k], k / 2 + 1) << "output frame " << k;
        ASSERT_EQ(played[start + 2 * k + 1], -(k / 2 + 1)) << "output frame " << k;
    }
    EXPECT_EQ(played[start + 4 * Frames], 0) << "played once";
}

} // namespace
