// The two voice primitives of the car-sound mixer: an effect wave played
// looping or ping-pong, and an engine wave played at a varying speed
// through a smoothing filter. Both ramp their gains over the block, so
// that no change of level clicks.
#include <algorithm>
#include <cmath>

#include "devices/car_sound_local.h"
#include "vehicle/services.h"

// Adds voices to an interleaved stereo block, two floats a frame, on top of what is already there.
// Both mixers first count and gate the voice, then ramp from its stored gains to the targets, and
// store position and gains for the next block, so a voice record must live on between blocks. The
// gate rises as loudness falls: at a loudness of 0.5 a voice needs twice VoiceGate to be heard.
int CountAndGateVoice(float level, int voices)
{
    if (level > VoiceGate)
        MutableGameSound.voiceCount += voices;
    return level < VoiceGate / GameSound.loudness ? 1 : 0;
}

void MixSampleVoice(float* accumulator, int frames, SampleVoice& voice, int pingPong, float level,
                    float leftTarget, float rightTarget)
{
    if (voice.wave == nullptr || voice.wave->values.empty())
        return;
    // A gated voice fades to 0 over this block instead of being cut off.
    if (CountAndGateVoice(level, 1))
        leftTarget = rightTarget = 0;
    // A voice that is silent and stays so is skipped, and its position stands still until it is
    // heard again.
    if (leftTarget == 0 && rightTarget == 0 && voice.leftGain == 0 && voice.rightGain == 0)
        return;
    leftTarget = std::min(leftTarget, MaxVoiceGain);
    rightTarget = std::min(rightTarget, MaxVoiceGain);
    const int16_t* values = voice.wave->values.data();
    const int count = static_cast<int>(voice.wave->values.size());
    const float leftStep = (leftTarget - voice.leftGain) / static_cast<float>(frames);
    const float rightStep = (rightTarget - voice.rightGain) / static_cast<float>(frames);
    float left = voice.leftGain, right = voice.rightGain;
    // Keeps a stored position inside the wave, for instance when the voice now has a shorter one.
    int position = std::clamp(voice.position, 0, count - 1);
    for (int f = 0; f < frames; f++) {
        const float value = values[position];
        accumulator[2 * f] += value * left;
        accumulator[2 * f + 1] += value * right;
        left += leftStep;
        right += rightStep;
        // With three values a looping voice plays 0 1 2 0 1, and a ping-pong voice 0 1 2 2 1 0 0
        // 1: both end values sound twice.
        if (!voice.reverse) {
            if (++position == count) {
                // A ping-pong voice plays its last value again on the way back.
                position = pingPong ? count - 1 : 0;
                voice.reverse = pingPong;
            }
        } else if (position == 0) {
            voice.reverse = 0;
        } else {
            position--;
        }
    }
    voice.position = position;
    // The target is stored, not the summed ramp, so rounding does not build up and a faded voice
    // reaches exactly 0 for the silence test.
    voice.leftGain = leftTarget;
    voice.rightGain = rightTarget;
}

// Returns 1 when the voice has nothing to play or a one-shot has finished, else 0.
int MixTableVoice(float* accumulator, int frames, TableVoice& voice, float smoothing, const EngineWave& wave,
                  float step, float level, float leftTarget, float rightTarget, int oneShot)
{
    const int count = wave.count;
    // The negated test also refuses a step that is not a number. A step no longer than the wave
    // lets one subtraction below bring the phase back in range.
    if (wave.samples == nullptr || count <= 0 || !(step <= static_cast<float>(count)))
        return 1;
    if (CountAndGateVoice(level, 1))
        leftTarget = rightTarget = 0;
    if (leftTarget == 0 && rightTarget == 0 && voice.leftGain == 0 && voice.rightGain == 0)
        return 1;
    leftTarget = std::min(leftTarget, MaxVoiceGain);
    rightTarget = std::min(rightTarget, MaxVoiceGain);
    const float* samples = wave.samples;
    const float leftStep = (leftTarget - voice.leftGain) / static_cast<float>(frames);
    const float rightStep = (rightTarget - voice.rightGain) / static_cast<float>(frames);
    float left = voice.leftGain, right = voice.rightGain;
    float phase = voice.phase, filtered = voice.filtered;
    const float end = static_cast<float>(count);
    int finished = 0;
    for (int f = 0; f < frames; f++) {
        // Also catches a phase that is not a number, which would make a bad index.
        if (!(phase >= 0 && phase < end))
            phase = 0;
        const int i = static_cast<int>(phase);
        int next = i + 1;
        // The last sample has no successor to blend with: a one-shot ends here, leaving the rest
        // of the block untouched, and a loop blends towards sample 0.
        if (next == count) {
            if (oneShot) {
                phase = 0;
                finished = 1;
                break;
            }
            next = 0;
        }
        const float u = phase - static_cast<float>(i);
        // A phase of 2.25 gives three quarters of sample 2 and one quarter of sample 3.
        const float value = samples[i] + (samples[next] - samples[i]) * u;
        // Low-pass: a smoothing of 0 passes the value unchanged, and values nearer 1 dull it more.
        // The filter state carries over between blocks.
        filtered = (1 - smoothing) * value + smoothing * filtered;
        accumulator[2 * f] += filtered * left;
        accumulator[2 * f + 1] += filtered * right;
        left += leftStep;
        right += rightStep;
        phase += step;
        if (phase >= end)
            phase -= end;
    }
    voice.phase = phase;
    voice.filtered = filtered;
    voice.leftGain = leftTarget;
    voice.rightGain = rightTarget;
    return finished;
}
