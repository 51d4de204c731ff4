// The music decoder: Ogg pages and Vorbis packets from the bytes of the
// music file window, turned into 16-bit stereo frames at the music level
// in the music ring. Only 44100 Hz music is played; a mono track is heard
// on both channels.
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "devices/services.h"

namespace {

// Bytes handed to the page layer at a time.
constexpr int SyncBytes = 4096;
// Samples converted per decoder call, over all channels.
constexpr int ConversionSamples = 4096;

// The decoder's states: taking a page, taking packets of a page, taking
// the decoded samples of a packet.
enum : int { TakePage = 0, TakePacket = 1, TakeSamples = 2 };

// One decoder for the one music stream. Lives from OpenOggStream to
// CloseOggStream.
struct OggDecoder {
    int open = 0;
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    int synthesis = 0;  // dsp and block are initialised
    int lastPage = 0;   // the page taken last ends the stream
    int state = TakePage;
    int channels = 2;
    int conversion = ConversionSamples / 2;  // frames per call
};
OggDecoder Decoder;

void ShowOggError(const char* text)
{
    GetInterfaceHooks().printError(text);
    PlayUiSound(4);
}

// Hands the next bytes of the window to the page layer; the count handed.
int FeedSync(const uint8_t* bytes, int size, int& used)
{
    const int n = std::clamp(size - used, 0, SyncBytes);
    if (n > 0) {
        char* buffer = ogg_sync_buffer(&Decoder.sync, n);
        std::memcpy(buffer, bytes + used, static_cast<size_t>(n));
        ogg_sync_wrote(&Decoder.sync, n);
        used += n;
    }
    return n;
}

// Reads the two further header packets; nullptr, or the error text.
const char* ReadSecondaryHeaders(const uint8_t* bytes, int size, int& used)
{
    int headers = 0;
    while (headers < 2) {
        while (headers < 2) {
            int result = ogg_sync_pageout(&Decoder.sync, &Decoder.page);
            if (result == 0)
                break;
            if (result < 0)
                continue;  // a gap in the data: the next page
            ogg_stream_pagein(&Decoder.stream, &Decoder.page);
            while (headers < 2) {
                result = ogg_stream_packetout(&Decoder.stream, &Decoder.packet);
                if (result == 0)
                    break;
                if (result < 0 || vorbis_synthesis_headerin(&Decoder.info, &Decoder.comment, &Decoder.packet) < 0)
                    return "OGG: Corrupt secondary header";
                headers++;
            }
        }
        if (headers < 2 && FeedSync(bytes, size, used) == 0)
            return "OGG: End of file before finding all Vorbis headers";
    }
    return nullptr;
}

const char* OpenHeaders(const uint8_t* bytes, int size, int& used)
{
    const int fed = FeedSync(bytes, size, used);
    if (ogg_sync_pageout(&Decoder.sync, &Decoder.page) != 1)
        return fed < SyncBytes ? "OGG: Run out of data" : "OGG: Input does not appear to be an Ogg bitstream";
    ogg_stream_init(&Decoder.stream, ogg_page_serialno(&Decoder.page));
    vorbis_info_init(&Decoder.info);
    vorbis_comment_init(&Decoder.comment);
    Decoder.open = 1;
    if (ogg_stream_pagein(&Decoder.stream, &Decoder.page) < 0)
        return "OGG: Error reading first page of Ogg bitstream data";
    if (ogg_stream_packetout(&Decoder.stream, &Decoder.packet) != 1)
        return "OGG: Error reading initial header packet";
    if (vorbis_synthesis_headerin(&Decoder.info, &Decoder.comment, &Decoder.packet) < 0)
        return "OGG: This Ogg bitstream does not contain Vorbis audio data";
    return ReadSecondaryHeaders(bytes, size, used);
}

// Writes n decoded frames into the ring at the music level.
void WriteFrames(float** pcm, int n, int16_t* ring, int& position)
{
    const float scale = Sound.musicLevel * 32767;
    const int last = Decoder.channels - 1;
    for (int f = 0; f < n; f++) {
        for (int c = 0; c < 2; c++) {
            // A mono track sounds on both channels.
            const float value = std::nearbyint(pcm[std::min(c, last)][f] * scale);
            ring[2 * position + c] = static_cast<int16_t>(std::clamp(value, -32767.0f, 32767.0f));
        }
        position = (position + 1) % MusicRingFrames;
    }
}

} // namespace

void CloseOggStream()
{
    if (Decoder.synthesis) {
        vorbis_block_clear(&Decoder.block);
        vorbis_dsp_clear(&Decoder.dsp);
    }
    if (Decoder.open) {
        ogg_stream_clear(&Decoder.stream);
        vorbis_comment_clear(&Decoder.comment);
        vorbis_info_clear(&Decoder.info);
        ogg_sync_clear(&Decoder.sync);
    }
    Decoder.open = Decoder.synthesis = 0;
    Decoder.state = TakePage;
}

int OpenOggStream(const uint8_t* bytes, int size, int& used)
{
    CloseOggStream();
    ogg_sync_init(&Decoder.sync);
    const char* error = OpenHeaders(bytes, size, used);
    if (!Decoder.open) {
        ogg_sync_clear(&Decoder.sync);
    }
    if (error != nullptr) {
        ShowOggError(error);
        CloseOggStream();
        return 0;
    }
    for (int i = 0; i < Decoder.comment.comments; i++) {
        char line[256];
        std::snprintf(line, sizeof line, "OGG: %.*s", Decoder.comment.comment_lengths[i],
                      Decoder.comment.user_comments[i]);
        GetInterfaceHooks().printMessage(line, 7);
        PlayUiSound(2);
    }
    // The music buffer plays stereo at 44100 Hz: other rates cannot play.
    if (Decoder.info.rate != MusicRate || Decoder.info.channels < 1 || Decoder.info.channels > 2) {
        CloseOggStream();
        return 0;
    }
    Decoder.channels = Decoder.info.channels;
    Decoder.conversion = ConversionSamples / Decoder.channels;
    vorbis_synthesis_init(&Decoder.dsp, &Decoder.info);
    vorbis_block_init(&Decoder.dsp, &Decoder.block);
    Decoder.synthesis = 1;
    Decoder.state = TakePage;
    return 1;
}

int ReadOggStream(const uint8_t* bytes, int size, int& used, int16_t* ring, int& position, int room, int& ended)
{
    ended = 0;
    if (!Decoder.synthesis || room <= 0)
        return 0;
    for (;;) {
        if (Decoder.state == TakePage) {
            const int result = ogg_sync_pageout(&Decoder.sync, &Decoder.page);
            if (result > 0) {
                ogg_stream_pagein(&Decoder.stream, &Decoder.page);
                Decoder.lastPage = ogg_page_eos(&Decoder.page);
                Decoder.state = TakePacket;
            } else if (result == 0 && FeedSync(bytes, size, used) == 0) {
                ended = 1;
                return 0;
            }
        } else if (Decoder.state == TakePacket) {
            const int result = ogg_stream_packetout(&Decoder.stream, &Decoder.packet);
            if (result == 0) {
                if (Decoder.lastPage) {
                    ended = 1;
                    return 0;
                }
                Decoder.state = TakePage;
            } else if (result > 0 && vorbis_synthesis(&Decoder.block, &Decoder.packet) == 0) {
                vorbis_synthesis_blockin(&Decoder.dsp, &Decoder.block);
                Decoder.state = TakeSamples;
            }
        } else {
            float** pcm = nullptr;
            const int available = vorbis_synthesis_pcmout(&Decoder.dsp, &pcm);
            if (available <= 0) {
                Decoder.state = TakePacket;
                continue;
            }
            // Never more than the room the caller locked.
            const int n = std::min({Decoder.conversion, available, room});
            WriteFrames(pcm, n, ring, position);
            vorbis_synthesis_read(&Decoder.dsp, n);
            return n;
        }
    }
}
