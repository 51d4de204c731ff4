// The sound device and its software mixer: the secondary buffers, their
// play cursors, the mix into the 44100 Hz output stream, and the capture
// back end that mixes when the caller advances its clock.
#include "platform/sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/sound_local.h"

namespace platform {
namespace {

// Play cursors count frames in 16.16 fixed point, so that a buffer at half
// or a quarter of the output rate advances by exactly 0x8000 or 0x4000 per
// output frame and never drifts.
constexpr int CursorShift = 16;

struct SoundBufferSlot {
    bool used = false;
    std::vector<int16_t> values;  // interleaved left and right
    int frames = 0;
    uint32_t step = 0;            // frames per output frame, 16.16
    uint64_t cursor = 0;          // play cursor in frames, 16.16
    bool playing = false;
    bool looping = false;
    // The span handed out by Lock, written back by Unlock.
    bool locked = false;
    std::vector<int16_t> staging;
    int lockOffset = 0, lockBytes = 0;
};

struct SoundDevice {
    bool open = false;
    SoundBackEnd backEnd = SoundBackEnd::Sdl;
    SoundBufferSlot slots[MaxSoundBuffers];
    std::vector<int16_t> capture;
    std::string error;
};

// The device for the whole run. The mutex guards it against the audio
// thread, which mixes while the game writes.
SoundDevice Device;
SoundBackEnd ChosenBackEnd = SoundBackEnd::Sdl;
SoundDeviceDriver Driver;
std::mutex DeviceMutex;

SoundBufferSlot* FindSlot(int buffer)
{
    if (!Device.open || buffer < 1 || buffer > MaxSoundBuffers || !Device.slots[buffer - 1].used)
        return nullptr;
    return &Device.slots[buffer - 1];
}

int BufferBytes(const SoundBufferSlot& slot) { return slot.frames * SoundFrameBytes; }

// Runs an operation on a buffer's slot while holding the device; an
// unknown handle is SoundBadBuffer.
template <class Operation>
int WithSlot(int buffer, Operation operation)
{
    std::lock_guard<std::mutex> hold(DeviceMutex);
    SoundBufferSlot* slot = FindSlot(buffer);
    return slot == nullptr ? SoundBadBuffer : operation(*slot);
}

// Adds one buffer's next frames into the accumulators, moving its cursor;
// a buffer played once stops at its end.
void MixSlot(SoundBufferSlot& slot, int32_t* sums, int frames)
{
    const uint64_t end = static_cast<uint64_t>(slot.frames) << CursorShift;
    for (int i = 0; i < frames; i++) {
        if (slot.cursor >= end) {
            if (!slot.looping) {
                slot.playing = false;
                slot.cursor = end;
                return;
            }
            slot.cursor -= end;
        }
        size_t frame = static_cast<size_t>(slot.cursor >> CursorShift);
        sums[2 * i] += slot.values[2 * frame];
        sums[2 * i + 1] += slot.values[2 * frame + 1];
        slot.cursor += slot.step;
    }
}

} // namespace

void SetSoundBackEnd(SoundBackEnd backEnd) { ChosenBackEnd = backEnd; }
void SetSoundDeviceDriver(const SoundDeviceDriver& driver) { Driver = driver; }

int OpenSoundDevice()
{
    if (Device.open)
        return SoundOk;
    std::string error;
    if (ChosenBackEnd == SoundBackEnd::Sdl && !(Driver.open && Driver.open(error))) {
        std::lock_guard<std::mutex> hold(DeviceMutex);
        Device.error = error.empty() ? "no output device" : error;
        return SoundNoDevice;
    }
    std::lock_guard<std::mutex> hold(DeviceMutex);
    Device = SoundDevice{};
    Device.backEnd = ChosenBackEnd;
    Device.open = true;
    return SoundOk;
}

void CloseSoundDevice()
{
    if (Device.open && Device.backEnd == SoundBackEnd::Sdl && Driver.close)
        Driver.close();
    std::lock_guard<std::mutex> hold(DeviceMutex);
    std::string error = Device.error;
    Device = SoundDevice{};
    Device.error = error;
}

int IsSoundDeviceOpen() { return Device.open ? 1 : 0; }

const char* SoundDeviceError() { return Device.error.c_str(); }

int CreateSoundBuffer(int bytes, int rate, int* buffer)
{
    std::lock_guard<std::mutex> hold(DeviceMutex);
    if (!Device.open)
        return SoundNotOpen;
    if (bytes <= 0 || bytes % SoundFrameBytes != 0 ||
        (rate != SoundOutputRate && rate != SoundOutputRate / 2 && rate != SoundOutputRate / 4))
        return SoundBadArgument;
    for (int i = 0; i < MaxSoundBuffers; i++) {
        SoundBufferSlot& slot = Device.slots[i];
        if (slot.used)
            continue;
        slot = SoundBufferSlot{};
        slot.used = true;
        slot.frames = bytes / SoundFrameBytes;
        slot.values.assign(static_cast<size_t>(slot.frames) * 2, 0);
        slot.step = static_cast<uint32_t>((static_cast<uint64_t>(rate) << CursorShift) / SoundOutputRate);
        *buffer = i + 1;
        return SoundOk;
    }
    return SoundTableFull;
}

int ReleaseSoundBuffer(int buffer)
{
    return WithSlot(buffer, [&](SoundBufferSlot& slot) {
        slot = SoundBufferSlot{};
        return SoundOk;
    });
}

int LockSoundBuffer(int buffer, int offset, int bytes, void** first, int* firstBytes, void** second,
                    int* secondBytes)
{
    return WithSlot(buffer, [&](SoundBufferSlot& slot) {
        const int size = BufferBytes(slot);
        if (slot.locked || offset < 0 || offset >= size || bytes <= 0 || bytes > size ||
            offset % SoundFrameBytes != 0 || bytes % SoundFrameBytes != 0)
            return SoundBadArgument;
        slot.locked = true;
        slot.lockOffset = offset;
        slot.lockBytes = bytes;
        slot.staging.resize(static_cast<size_t>(bytes) / 2);
        const int head = std::min(bytes, size - offset);
        std::memcpy(slot.staging.data(), slot.values.data() + offset / 2, static_cast<size_t>(head));
        std::memcpy(slot.staging.data() + head / 2, slot.values.data(), static_cast<size_t>(bytes - head));
        *first = slot.staging.data();
        *firstBytes = head;
        *second = head < bytes ? slot.staging.data() + head / 2 : nullptr;
        *secondBytes = bytes - head;
        return SoundOk;
    });
}

int UnlockSoundBuffer(int buffer)
{
    return WithSlot(buffer, [&](SoundBufferSlot& slot) {
        if (!slot.locked)
            return SoundNotLocked;
        const int size = BufferBytes(slot);
        const int head = std::min(slot.lockBytes, size - slot.lockOffset);
        std::memcpy(slot.values.data() + slot.lockOffset / 2, slot.staging.data(), static_cast<size_t>(head));
        std::memcpy(slot.values.data(), slot.staging.data() + head / 2,
                    static_cast<size_t>(slot.lockBytes - head));
        slot.locked = false;
        return SoundOk;
    });
}

int PlaySoundBuffer(int buffer, int looping)
{
    return WithSlot(buffer, [&](SoundBufferSlot& slot) {
        // A one-shot buffer that ran to its end plays from its end: nothing,
        // until the cursor is set back.
        slot.playing = true;
        slot.looping = looping != 0;
        return SoundOk;
    });
}

int StopSoundBuffer(int buffer)
{
    return WithSlot(buffer, [&](SoundBufferSlot& slot) {
        slot.playing = false;
        return SoundOk;
    });
}

int SetSoundBufferPosition(int buffer, int offset)
{
    return WithSlot(buffer, [&](SoundBufferSlot& slot) {
        if (offset < 0 || offset >= BufferBytes(slot) || offset % SoundFrameBytes != 0)
            return SoundBadArgument;
        slot.cursor = static_cast<uint64_t>(offset / SoundFrameBytes) << CursorShift;
        return SoundOk;
    });
}

int GetSoundBufferPosition(int buffer, int* offset)
{
    return WithSlot(buffer, [&](SoundBufferSlot& slot) {
        const int frame = static_cast<int>(slot.cursor >> CursorShift);
        *offset = frame >= slot.frames ? 0 : frame * SoundFrameBytes;
        return SoundOk;
    });
}

int IsSoundBufferPlaying(int buffer)
{
    std::lock_guard<std::mutex> hold(DeviceMutex);
    SoundBufferSlot* slot = FindSlot(buffer);
    return slot != nullptr && slot->playing ? 1 : 0;
}

void MixSoundFrames(int16_t* out, int frames)
{
    // The callback's block is small; mix it in pieces of a fixed size so
    // the accumulators live on the stack.
    constexpr int Piece = 512;
    int32_t sums[2 * Piece];
    std::lock_guard<std::mutex> hold(DeviceMutex);
    for (int done = 0; done < frames; done += Piece) {
        const int n = std::min(Piece, frames - done);
        std::fill(sums, sums + 2 * n, 0);
        for (SoundBufferSlot& slot : Device.slots)
            if (slot.used && slot.playing)
                MixSlot(slot, sums, n);
        for (int i = 0; i < 2 * n; i++)
            out[2 * done + i] = static_cast<int16_t>(std::clamp(sums[i], -32768, 32767));
    }
}

void AdvanceSoundCapture(int frames)
{
    if (!Device.open || Device.backEnd != SoundBackEnd::Capture || frames <= 0)
        return;
    std::vector<int16_t> block(static_cast<size_t>(frames) * 2);
    MixSoundFrames(block.data(), frames);
    Device.capture.insert(Device.capture.end(), block.begin(), block.end());
}

const std::vector<int16_t>& SoundCapture() { return Device.capture; }

void ClearSoundCapture() { Device.capture.clear(); }

} // namespace platform
