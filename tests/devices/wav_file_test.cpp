// WAV files: what the reader makes of rates, channels and extra chunks,
// the files it refuses and why, files made by sox as read, and what the
// writer writes as independent readers (sox, Python's wave module) see it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/services.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// Appends the low `size` bytes of `value`, least significant first, as RIFF stores its numbers:
// PutLe(body, 16, 4) adds 10 00 00 00. The shift is by 8 x i bits on a 32-bit value, so `size`
// must not exceed 4. Negative arguments arrive as their two's complement bits.
void PutLe(std::string& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; i++)
        bytes += static_cast<char>(value >> (8 * i));
}

// A RIFF file built by hand: the format chunk, any chunks given before the
// data chunk, then the data chunk. Sizes can be told to lie.
struct WavFixture {
    int channels = 1;
    int rate = 44100;
    int format = 1;
    int bits = 16;
    int blockAlign = -1;              // -1: channels x 2
    std::vector<int16_t> values;
    std::string chunksBefore;         // whole chunks, headers included
    // Held in 64 bits so that a 32-bit size such as 0xFFFFFFF0 stays positive; in a 32-bit int it
    // would turn negative and be taken for the "true size" mark.
    int64_t dataSizeField = -1;       // -1: the true size
    int64_t riffSizeAdjust = 0;       // added to the true RIFF size

    // The body is put together first because the RIFF size counts what follows the size field
    // itself, from "WAVE" to the end. With 100 values and no extra chunks the body is 36 + 200 =
    // 236 bytes and the file 244.
    std::string Bytes() const
    {
        std::string body = "WAVEfmt ";
        PutLe(body, 16, 4);
        PutLe(body, format, 2);
        PutLe(body, channels, 2);
        PutLe(body, rate, 4);
        // The byte rate follows `channels` and `rate` but not `bits` or `blockAlign`, so a test
        // that alters either of those two damages that one field alone.
        PutLe(body, rate * channels * 2, 4);
        PutLe(body, blockAlign < 0 ? channels * 2 : blockAlign, 2);
        PutLe(body, bits, 2);
        body += chunksBefore;
        body += "data";
        const uint32_t dataBytes = static_cast<uint32_t>(values.size() * 2);
        PutLe(body, dataSizeField < 0 ? dataBytes : static_cast<uint32_t>(dataSizeField), 4);
        for (int16_t v : values)
            PutLe(body, static_cast<uint16_t>(v), 2);
        std::string file = "RIFF";
        PutLe(file, static_cast<uint32_t>(body.size() + riffSizeAdjust), 4);
        return file + body;
    }
};

// The size field counts the content without its pad byte: "abc" gives a size of 3 but takes 12
// bytes with header and pad. Even content gets no pad whatever `pad` says.
std::string Chunk(const std::string& id, const std::string& content, bool pad)
{
    std::string chunk = id;
    PutLe(chunk, static_cast<uint32_t>(content.size()), 4);
    chunk += content;
    if (pad && content.size() % 2)
        chunk += '\0';
    return chunk;
}

// An even slope, so that a value out of place shows up: Values(1000, -5000, 9) runs from -5000 to
// 3991. Callers keep the last value within 16 bits, or the cast would wrap it.
std::vector<int16_t> Values(int count, int start, int step)
{
    std::vector<int16_t> values(count);
    for (int i = 0; i < count; i++)
        values[i] = static_cast<int16_t>(start + i * step);
    return values;
}

class WavFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCoreTables(); }
    void TearDown() override { ResetCoreTables(); }

    struct Read {
        int ok = 0;
        std::vector<int16_t> values;
        // -1 is neither of the reader's answers (0 mono, 1 stereo), so a test can tell that a
        // refused file left the argument untouched.
        int stereo = -1;
    };
    // Each call overwrites test.wav and starts from a fresh Read, so nothing carries over from the
    // call before except the log. The default limit of 2^20 values is far above what the tests
    // write, so only calls that pass their own limit meet it.
    Read ReadBytes(const std::string& bytes, int mixToMono = 1, int maxValues = 1 << 20, int loop = 0)
    {
        folder.WriteFile("test.wav", bytes);
        Read read;
        read.ok = ReadWavFile(nullptr, "test.wav", mixToMono, maxValues, loop, read.values, read.stereo);
        return read;
    }
    // Read from disk at each call, so a copy taken before an action can be compared with one taken
    // after it.
    std::string Log() { return folder.ReadFile("deb.log"); }

    TempFolder folder;
};

TEST_F(WavFileTest, HalfRateFilesAreDoubledAndLoopBackToTheirFirstValue)
{
    WavFixture mono;
    mono.rate = 22050;
    mono.values = Values(1000, -5000, 9);
    for (int loop : {1, 0}) {
        SCOPED_TRACE(loop ? "looping" : "one-shot");
        Read read = ReadBytes(mono.Bytes(), 1, 1 << 20, loop);
        ASSERT_EQ(read.ok, 1);
        // Doubling puts a midpoint after each value. The last value has a successor only in a
        // loop, where it is the first value, hence 2000 values looping and 1999 once through.
        ASSERT_EQ(read.values.size(), loop ? 2000u : 1999u);
        EXPECT_EQ(read.stereo, 0);
        for (int i = 0; i < 999; i++) {
            ASSERT_EQ(read.values[2 * i], mono.values[i]);
            // The shift rounds down, also below zero: -5000 and -4991 add up to -9991 and give
            // -4996, where a division by 2 would give -4995.
            ASSERT_EQ(read.values[2 * i + 1], (mono.values[i] + mono.values[i + 1]) >> 1);
        }
        EXPECT_EQ(read.values[1998], mono.values[999]);
        if (loop) {
            // The seam of the loop: 3991 and -5000 add up to -1009, which gives -505.
            EXPECT_EQ(read.values[1999], (mono.values[999] + mono.values[0]) >> 1);
        }
    }

    // Stereo frames double channel by channel.
    WavFixture stereo;
    stereo.rate = 22050;
    stereo.channels = 2;
    stereo.values = {100, -100, 300, -300};
    Read read = ReadBytes(stereo.Bytes(), 0, 1 << 20, 1);
    ASSERT_EQ(read.ok, 1);
    // The midpoint of frames (100, -100) and (300, -300) is (200, -200), and the loop back to the
    // first frame gives the same again. Averaging neighbours in the interleaved list would mix
    // left with right and give 0 after the first value.
    EXPECT_EQ(read.values, (std::vector<int16_t>{100, -100, 200, -200, 300, -300, 200, -200}));
}

TEST_F(WavFileTest, StereoIsMixedDownForTheEngineAndKeptForInterfaceEffects)
{
    WavFixture stereo;
    stereo.channels = 2;
    // Each pair tests one point of the averaging: a plain mean; -15 >> 1 = -8, rounded down; 65534
    // >> 1 = 32767, which needs a sum wider than 16 bits; and -1 >> 1 = -1, where a division would
    // give 0.
    stereo.values = {1000, 3000, -7, -8, 32767, 32767, -32768, 32767};
    Read mixed = ReadBytes(stereo.Bytes(), 1);
    ASSERT_EQ(mixed.ok, 1);
    EXPECT_EQ(mixed.stereo, 0);
    EXPECT_EQ(mixed.values, (std::vector<int16_t>{2000, -8, 32767, -1}));
    Read kept = ReadBytes(stereo.Bytes(), 0);
    ASSERT_EQ(kept.ok, 1);
    EXPECT_EQ(kept.stereo, 1);
    EXPECT_EQ(kept.values, stereo.values);
}

TEST_F(WavFileTest, ChunksBeforeTheDataAreSkippedWithTheirPadByte)
{
    // A chunk of odd size is followed by a pad byte that its size does not
    // count: read without it, the data chunk would be missed.
    WavFixture file;
    file.values = Values(10, 1, 1);
    // One odd and one even chunk: "abc" carries a pad byte and "wxyz" does not, so a reader that
    // skipped a pad after every chunk would fail here too.
    file.chunksBefore = Chunk("LIST", "abc", true) + Chunk("fact", "wxyz", true);
    Read read = ReadBytes(file.Bytes());
    ASSERT_EQ(read.ok, 1) << Log();
    EXPECT_EQ(read.values, file.values);
}

TEST_F(WavFileTest, DamagedFilesAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // The fixture is taken by value and turned into bytes at once, so each case damages its own
    // copy and `good` stays whole for the next.
    auto add = [&](const char* name, WavFixture file, const char* message) {
        cases.push_back({name, file.Bytes(), message});
    };
    WavFixture good;
    good.values = Values(100, 0, 3);
    add("RIFF size one byte short", [&] { WavFixture f = good; f.riffSizeAdjust = -1; return f; }(),
        "File is corrupted :");
    add("RIFF size far past the end", [&] { WavFixture f = good; f.riffSizeAdjust = 1 << 30; return f; }(),
        "File is corrupted :");
    // The 100 values take 200 bytes, so this claims one value more than the file holds.
    add("data size past the end", [&] { WavFixture f = good; f.dataSizeField = 202; return f; }(),
        "Error reading file :");
    // The expected reason is the length limit, not a failed read: the claimed size has to be
    // judged before anything is read or allocated by it.
    add("data size near 4 GB", [&] { WavFixture f = good; f.dataSizeField = 0xFFFFFFF0; return f; }(),
        "Wave is too long :");
    // A bare chunk header whose little-endian size is 0x7FFFFFF0, just below 2^31, so skipping it
    // would lead far beyond the end of the file.
    add("chunk size past the end",
        [&] { WavFixture f = good; f.chunksBefore = "LIST\xF0\xFF\xFF\x7F"; return f; }(),
        "Error reading file :");
    add("not PCM", [&] { WavFixture f = good; f.format = 3; return f; }(), "Wave does not appear to be PCM :");
    add("three channels", [&] { WavFixture f = good; f.channels = 3; return f; }(),
        "Wave is neither mono nor stereo :");
    add("48 kHz", [&] { WavFixture f = good; f.rate = 48000; return f; }(), "Sample rate is not supported :");
    add("8-bit", [&] { WavFixture f = good; f.bits = 8; return f; }(), "Wave is not 16-bit :");
    // A block of 4 bytes contradicts one channel of 16 bits, which needs 2.
    add("block size", [&] { WavFixture f = good; f.blockAlign = 4; return f; }(), "File is corrupted :");
    std::string badMagic = good.Bytes();
    // Offset 8 is where "WAVE" stands, after "RIFF" and the 4-byte size.
    badMagic.replace(8, 4, "WAVX");
    cases.push_back({"no WAVE", badMagic, "File failed header check :"});
    // One byte less than the 44 that the RIFF header, the format chunk and the data chunk's header
    // take together.
    cases.push_back({"43 bytes", good.Bytes().substr(0, 43), "File is too short :"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = ReadBytes(c.bytes);
        EXPECT_EQ(read.ok, 0);
        EXPECT_TRUE(read.values.empty());
        EXPECT_EQ(read.stereo, -1) << "left as it was";
        const std::string log = Log();
        EXPECT_NE(log.rfind(std::string("ReadWavFile : ") + c.message + " test.wav"), std::string::npos)
            << log;
    }
}

TEST_F(WavFileTest, LengthLimitAndEmptyAndMissingFiles)
{
    WavFixture pulse;
    pulse.values = Values(5000, 0, 1);
    EXPECT_EQ(ReadBytes(pulse.Bytes(), 1, 4096).ok, 0);
    EXPECT_NE(Log().find("ReadWavFile : Wave is too long : test.wav"), std::string::npos);
    // The limit is inclusive: 5000 values pass a limit of 5000.
    EXPECT_EQ(ReadBytes(pulse.Bytes(), 1, 5000).ok, 1);

    // A 22050 Hz file counts its doubled values against the limit.
    WavFixture half;
    half.rate = 22050;
    half.values = Values(2048, 0, 1);
    // 2048 values looping become 4096, which just fits; the next line lowers the limit by one and
    // the same file is refused.
    EXPECT_EQ(ReadBytes(half.Bytes(), 1, 4096, 1).ok, 1);
    EXPECT_EQ(ReadBytes(half.Bytes(), 1, 4095, 1).ok, 0);

    const std::string before = Log();
    WavFixture empty;
    EXPECT_EQ(ReadBytes(empty.Bytes()).ok, 0);
    EXPECT_EQ(Log(), before) << "an empty wave fails silently";

    std::vector<int16_t> values;
    int stereo = 0;
    EXPECT_EQ(ReadWavFile(nullptr, "absent.wav", 1, 100, 0, values, stereo), 0);
    EXPECT_NE(Log().find("ReadWavFile : Could not open file : absent.wav"), std::string::npos);
}

TEST_F(WavFileTest, WrittenFilesReadInAnIndependentReader)
{
    const std::vector<int16_t> stereo = {0, -1, 32767, -32768, 1234, -4321};
    ASSERT_EQ(WriteWavFile(nullptr, "out.wav", 3, 2, stereo.data()), 1);
    const std::string bytes = folder.ReadFile("out.wav");
    ASSERT_EQ(bytes.size(), 44u + 12u);

    // Python's wave module reads the header; its frames come back as hex.
    ProcessResult python = RunProcess(
        "python3",
        {"-c", "import wave; w = wave.open('out.wav'); "
               "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes(), "
               "w.getcomptype(), w.readframes(99).hex())"},
        folder.Path());
    ASSERT_EQ(python.exitCode, 0) << python.output;
    // The hex shows the byte order and the sign: -1 is ffff, 32767 is ff7f, -32768 is 0080, and
    // 1234 (0x04D2) is d204. Asking for 99 frames returns just the 3 there are.
    EXPECT_EQ(python.output, "2 44100 2 3 NONE 0000ffffff7f0080d2041fef\n");

    // And our reader gives the values back.
    std::vector<int16_t> values;
    int isStereo = 0;
    ASSERT_EQ(ReadWavFile(nullptr, "out.wav", 0, 100, 0, values, isStereo), 1);
    EXPECT_EQ(values, stereo);
    EXPECT_EQ(isStereo, 1);
}

// The raw 16-bit values sox reads from a file (its own reader).
std::vector<int16_t> SoxValues(const std::string& folder, const std::string& name)
{
    // Raw output has no header, and -L fixes the low byte first, which the loop below relies on.
    // raw.bin is overwritten by each call.
    ProcessResult sox = RunProcess("sox", {name, "-t", "raw", "-e", "signed", "-b", "16", "-L", "raw.bin"}, folder);
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // a vector.
    EXPECT_EQ(sox.exitCode, 0) << sox.output;
    std::ifstream file(folder + "/raw.bin", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> values(bytes.size() / 2);
    // The bytes go through uint8_t because char may be signed: a low byte of 0xFF would otherwise
    // extend to -1 and swamp the high byte.
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return values;
}

TEST_F(WavFileTest, FilesMadeBySoxReadAsSoxReadsThem)
{
    // What the reader makes of sox's values.
    enum Form { Doubled, Kept, Mixed };
    // The "s" in "1000s" makes sox count samples instead of seconds, which is what lets the table
    // give exact value counts.
    const std::vector<std::string> halfRateMono = {"-r", "22050", "-n", "-c", "1", "-b", "16", "a.wav",
                                                   "synth", "1000s", "sine", "440"};
    const std::vector<std::string> stereo = {"-r", "44100", "-n", "-c", "2", "-b", "16", "a.wav",
                                             "synth", "500s", "sine", "300", "sine", "700"};
    struct Case {
        const char* name;
        std::vector<std::string> make;  // sox's arguments
        int mixToMono, loop;
        Form form;
        size_t count;
        int stereo;
    } cases[] = {
        {"22050 mono, looping", halfRateMono, 1, 1, Doubled, 2000, 0},
        {"22050 mono, once", halfRateMono, 1, 0, Doubled, 1999, 0},
        {"44100 stereo kept", stereo, 0, 0, Kept, 1000, 1},
        {"44100 stereo mixed", stereo, 1, 0, Mixed, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult made = RunProcess("sox", c.make, folder.Path());
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const std::vector<int16_t> sox = SoxValues(folder.Path(), "a.wav");
        std::vector<int16_t> values;
        int isStereo = -1;
        ASSERT_EQ(ReadWavFile(nullptr, "a.wav", c.mixToMono, 1 << 20, c.loop, values, isStereo), 1) << Log();
        ASSERT_EQ(values.size(), c.count);
        EXPECT_EQ(isStereo, c.stereo);
        for (size_t i = 0; i < c.count; i++) {
            // This holds as it stands for Kept; the other forms replace it. The remainder keeps
            // the index in range for Doubled, where i runs to twice the length of sox's list.
            int expected = sox[i % sox.size()];
            if (c.form == Doubled && i % 2 == 1)
                expected = (sox[i / 2] + sox[(i / 2 + 1) % sox.size()]) >> 1;
            else if (c.form == Doubled)
                expected = sox[i / 2];
            else if (c.form == Mixed)
                expected = (sox[2 * i] + sox[2 * i + 1]) >> 1;
            ASSERT_EQ(values[i], expected) << "value " << i;
        }
    }
}

TEST_F(WavFileTest, WrittenFilesPassSoxi)
{
    std::vector<int16_t> values(882);
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    // The count is in frames, not values: 441 frames of 2 channels use all 882 values and last
    // 0.01 s at 44100 Hz, as soxi must report below.
    ASSERT_EQ(WriteWavFile(nullptr, "out.wav", 441, 2, values.data()), 1);
    ProcessResult soxi = RunProcess("soxi", {"-V1", "out.wav"}, folder.Path());
    ASSERT_EQ(soxi.exitCode, 0) << soxi.output;
    for (const char* line : {"Channels       : 2", "Sample Rate    : 44100", "Precision      : 16-bit",
                             "Duration       : 00:00:00.01 = 441 samples", "Sample Encoding: 16-bit Signed Integer PCM"})
        EXPECT_NE(soxi.output.find(line), std::string::npos) << soxi.output;
    EXPECT_EQ(SoxValues(folder.Path(), "out.wav"), values);
}

} // namespace
