// The music folder: a few short pieces of our own, synthesised and encoded
// as Ogg Vorbis at 44100 Hz stereo, and the playlist that puts them on the
// setup and race channels. Every sample comes from integer steps, the
// 16.16 sine table and plain float arithmetic, and the encoder's stream
// serial number is fixed, so one library version writes the same bytes.
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "builder.h"
#include "core/services.h"
#include "devices/services.h"
#include "platform/files.h"

namespace {

constexpr int Rate = 44100;
constexpr int PieceSeconds = 16;
constexpr float EncodeQuality = 0.1f;

// A piece: its file name, tempo, key and the notes of its bass line and
// melody in semitones above the key (one per beat, -1 a rest).
struct Piece {
    const char* name;
    int beatsPerMinute;
    float keyHz;
    int bass[8];
    int melody[16];
    float brightness;  // 0 soft .. 1 bright lead
};
const Piece Pieces[] = {
    {"qv_paddock", 96, 110.0f, {0, 0, 5, 5, 7, 7, 3, 3}, {12, 15, 19, 15, 17, 14, 19, 22, 12, -1, 15, 17, 19, 17, 15, 14}, 0.2f},
    {"qv_grid", 132, 98.0f, {0, 0, 0, 0, 8, 8, 10, 10}, {12, 12, 15, 17, 19, -1, 17, 15, 20, 19, 17, 15, 12, 10, 12, -1}, 0.8f},
    {"qv_night", 112, 82.4f, {0, 3, 5, 3, 0, 3, 7, 5}, {19, -1, 17, 15, 14, 15, 17, -1, 22, 19, 17, 19, 15, -1, 14, 12}, 0.5f},
};
constexpr int PieceCount = sizeof Pieces / sizeof Pieces[0];

float Sine(float turns)
{
    float units = turns * 65536.0f;
    const auto angle = static_cast<int32_t>(static_cast<int64_t>(units < 0 ? units - 0.5f : units + 0.5f));
    return static_cast<float>(SineOf(angle).raw) * (1.0f / 65536.0f);
}

// 2^(semitones / 12) by repeated semitone steps.
float Semitones(int n)
{
    float f = 1;
    for (int i = 0; i < (n < 0 ? -n : n); i++)
        f = n < 0 ? f / 1.0594631f : f * 1.0594631f;
    return f;
}

// The fractional part of a phase in turns.
float Wrap(float turns) { return turns - static_cast<float>(static_cast<int64_t>(turns)); }

// Synthesises one piece into left and right channels.
void SynthesisePiece(const Piece& piece, std::vector<float>& left, std::vector<float>& right)
{
    const int frames = PieceSeconds * Rate;
    left.assign(static_cast<size_t>(frames), 0);
    right.assign(static_cast<size_t>(frames), 0);
    const int beatFrames = Rate * 60 / piece.beatsPerMinute;
    float bassPhase = 0, leadPhase = 0, padPhase[3] = {};
    uint32_t noise = 0x51564E00u;
    for (int i = 0; i < frames; i++) {
        const int beat = i / beatFrames, inBeat = i % beatFrames;
        const float t = static_cast<float>(inBeat) / static_cast<float>(beatFrames);
        const int bassNote = piece.bass[(beat / 2) % 8];
        const int leadNote = piece.melody[beat % 16];
        // Bass: a soft square-ish tone, plucked each beat.
        bassPhase = Wrap(bassPhase + piece.keyHz * 0.5f * Semitones(bassNote) / Rate);
        const float bass = (Sine(bassPhase) + 0.3f * Sine(3 * bassPhase)) * (1 - 0.6f * t);
        // Pad: the chord of the bass note, slowly swelling.
        float pad = 0;
        const int chord[3] = {bassNote + 12, bassNote + 15, bassNote + 19};
        for (int v = 0; v < 3; v++) {
            padPhase[v] = Wrap(padPhase[v] + piece.keyHz * Semitones(chord[v]) / Rate);
            pad += Sine(padPhase[v]);
        }
        // Lead: a note per beat with a fast attack and a decay.
        float lead = 0;
        if (leadNote >= 0) {
            leadPhase = Wrap(leadPhase + piece.keyHz * Semitones(leadNote) / Rate);
            const float envelope = (inBeat < 200 ? static_cast<float>(inBeat) / 200 : 1) * (1 - 0.8f * t);
            lead = envelope * (Sine(leadPhase) + piece.brightness * 0.5f * Sine(2 * leadPhase) +
                               piece.brightness * 0.25f * Sine(3 * leadPhase));
        }
        // Drums: a thump on each beat, a hiss on the off-beat.
        noise = noise * 1664525u + 1013904223u;
        const float hiss = static_cast<float>(static_cast<int32_t>(noise >> 9) - (1 << 22)) / float(1 << 22);
        const float kick = inBeat < 4000 ? Sine(Wrap(55.0f * static_cast<float>(inBeat) / Rate)) *
                                               (1 - static_cast<float>(inBeat) / 4000)
                                         : 0;
        const int offBeat = inBeat >= beatFrames / 2 && inBeat < beatFrames / 2 + 1500;
        const float hat = offBeat ? hiss * (1 - static_cast<float>(inBeat - beatFrames / 2) / 1500) : 0;
        // Fade in and out over half a second.
        const float edge = static_cast<float>(i < Rate / 2 ? i : frames - i < Rate / 2 ? frames - i : Rate / 2) /
                           static_cast<float>(Rate / 2);
        const float mid = 0.22f * bass + 0.06f * pad + 0.3f * kick;
        left[static_cast<size_t>(i)] = edge * (mid + 0.18f * lead + 0.05f * hat);
        right[static_cast<size_t>(i)] = edge * (mid + 0.14f * lead + 0.08f * hat);
    }
}

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Encodes a stereo piece as Ogg Vorbis; the file's bytes, empty on failure.
std::vector<uint8_t> EncodePiece(const std::vector<float>& left, const std::vector<float>& right, int serial)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, Rate, EncodeQuality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Quorvan");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    constexpr int Slice = 1024;
    const size_t frames = left.size();
    for (size_t at = 0;; at += Slice) {
        const int n = static_cast<int>(at < frames ? std::min<size_t>(Slice, frames - at) : 0);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            std::memcpy(buffer[0], left.data() + at, sizeof(float) * static_cast<size_t>(n));
            std::memcpy(buffer[1], right.data() + at, sizeof(float) * static_cast<size_t>(n));
        }
        vorbis_analysis_wrote(&dsp, n);
        int ended = 0;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    ended = ogg_page_eos(&page);
                }
            }
        }
        if (n == 0 || ended)
            break;
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Decodes a written piece through the game's music decoder; the frames.
int DecodedFrames(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> ring(2 * MusicRingFrames);
    int used = 0, frames = 0, position = 0, ended = 0;
    if (!OpenOggStream(bytes.data(), static_cast<int>(bytes.size()), used))
        return 0;
    while (!ended)
        frames += ReadOggStream(bytes.data(), static_cast<int>(bytes.size()), used, ring.data(), position,
                                MusicRingFrames, ended);
    CloseOggStream();
    return frames;
}

} // namespace

int BuildMusic()
{
    platform::MakeFolder("data\\ogg");
    std::vector<float> left, right;
    for (int p = 0; p < PieceCount; p++) {
        SynthesisePiece(Pieces[p], left, right);
        const std::vector<uint8_t> bytes = EncodePiece(left, right, 0x51564E00 + p);
        char path[64];
        std::snprintf(path, sizeof path, "data\\ogg\\%s.ogg", Pieces[p].name);
        if (bytes.empty() || !platform::WriteWholeFile(path, bytes.data(), bytes.size()))
            return BuilderFail("Could not write %s", path);
        if (DecodedFrames(bytes) != PieceSeconds * Rate)
            return BuilderFail("The music does not decode to its length : %s", path);
    }
    // The playlist: every piece in the front end, the livelier two in races.
    EditSettings([](SettingsRecord& s) { std::snprintf(s.musicDir, sizeof s.musicDir, "data\\ogg"); });
    ResetMusic();
    AddRadioChannel();
    AddRadioChannel();
    SetRadioChannelName(0, "Setup");
    SetRadioChannelName(1, "Race");
    const uint8_t weights[PieceCount][2] = {{3, 0}, {1, 3}, {2, 2}};
    for (int p = 0; p < PieceCount; p++) {
        AddRadioTrack();
        SetRadioTrackName(p, Pieces[p].name);
        ChangeRadioWeight(p, 0, weights[p][0]);
        ChangeRadioWeight(p, 1, weights[p][1]);
    }
    const RadioListRecord written = RadioList;
    if (!SaveRadio())
        return BuilderFail("Could not write data\\ogg\\radio.rad");
    ResetMusic();
    LoadRadio();
    const RadioListRecord& read = RadioList;
    bool same = read.channelCount == written.channelCount && read.trackCount == written.trackCount;
    for (int t = 0; same && t < read.trackCount; t++)
        same = std::strcmp(read.tracks[t].name, written.tracks[t].name) == 0 &&
               std::memcmp(read.tracks[t].weights, written.tracks[t].weights, MaxRadioChannels) == 0;
    ResetMusic();
    if (!same)
        return BuilderFail("The playlist does not read back : data\\ogg\\radio.rad");
    return 1;
}
