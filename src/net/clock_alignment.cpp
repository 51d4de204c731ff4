// A guest keeps its session clock level with the host's: from every bundle
// of the host it knows how far the host's frame numbers lie from its own
// clock (its own difference) and how far its frames lie from the host's
// clock (the host's difference, carried in the bundle). It moves its frame
// clock's origin in small steps and nudges the game clock's speed, so that
// each frame's bundles arrive before the frame is due on either side.
#include <algorithm>

#include "net/local.h"

namespace {

ClockAlignmentRecord MutableAlignment;

// A cycle gathers this many bundles with both differences at or above 0,
// then pauses until the counter reaches PauseEnd after a correction.
constexpr int CycleLength = 20;
constexpr int PauseEnd = 24;
constexpr int16_t NoMinimum = 32767;
// A difference counts at most this many frames.
constexpr int MaxSampleFrames = 3000;
constexpr int MsPerFrame = 10;
// The nudge's range, and the corrections that only set the time base.
constexpr int MaxNudge = 50;
constexpr int BaseOnlyCorrections = 4;
// A sample correction's effect on the nudge: ms of correction per ms
// elapsed, times this.
constexpr int64_t NudgeRateScale = 2500;
// An averaged correction moves the origin by at most this many ms.
constexpr int MaxAverageStep = 2;

int ClampNudge(int nudge) { return std::clamp(nudge, -MaxNudge, MaxNudge); }

// Adds a trend value; four equal trends in a row nudge the clock by one and
// start the window again.
void PushTrend(int trend)
{
    auto& window = MutableAlignment.trend;
    std::rotate(window.begin(), window.begin() + 1, window.end());
    const int sum = window[0] + window[1] + window[2] + trend;
    window[3] = static_cast<int8_t>(trend);
    if (sum == -4) {
        SetClockNudge(std::min(GameTime.clockNudge + 1, MaxNudge));
        window[3] = 0;
    } else if (sum == 4) {
        SetClockNudge(std::max(GameTime.clockNudge - 1, -MaxNudge));
        window[3] = 0;
    }
}

// Stores a sample (ms) in a list of five; with five, the largest is dropped
// and the average of the other four returned; -1 while collecting.
int AddSample(std::array<int16_t, 5>& samples, int& count, int sampleMs)
{
    samples[size_t(count++)] = static_cast<int16_t>(sampleMs);
    if (count < 5)
        return -1;
    const auto largest = std::max_element(samples.begin(), samples.end());
    int sum = 0;
    for (auto it = samples.begin(); it != samples.end(); ++it)
        if (it != largest)
            sum += *it;
    count = 0;
    return sum >> 2;
}

// The nudge change of a sample correction of averageMs, once the base-only
// corrections are done; counts the correction either way.
int SampleNudgeRate(int averageMs)
{
    ClockAlignmentRecord& a = MutableAlignment;
    const int64_t elapsed = static_cast<int32_t>(GameTime.clockMs - a.lastCorrectionMs);
    int rate = 0;
    if (elapsed != 0 && a.corrections >= BaseOnlyCorrections) {
        const int64_t scaled = int64_t(averageMs) * NudgeRateScale;
        rate = static_cast<int>(scaled >= 0 ? (scaled + elapsed / 2) / elapsed : (scaled - elapsed / 2) / elapsed);
    }
    ++a.corrections;
    a.lastCorrectionMs = GameTime.clockMs;
    return rate;
}

// The guest runs behind the host: the origin comes earlier.
void CorrectBehind(int difference)
{
    ClockAlignmentRecord& a = MutableAlignment;
    const int average = AddSample(a.behind, a.behindCount, -MsPerFrame * std::max(difference, -MaxSampleFrames));
    if (average < 0)
        return;
    a.cycle = CycleLength;
    const int before = GameTime.clockNudge;
    SetClockNudge(ClampNudge(before + SampleNudgeRate(average)));
    PushTrend(GameTime.clockNudge == before ? -1 : 0);
    const uint32_t step = std::min<uint32_t>(static_cast<uint32_t>(average), FrameClock.initTime);
    MutableFrameClock.initTime -= step;
    ReportNet(ColourLightRed, "TCP ER : InitTime -= %d", average);
}

// The guest runs ahead of the host: the origin comes later.
void CorrectAhead(int peerDifference)
{
    ClockAlignmentRecord& a = MutableAlignment;
    const int average = AddSample(a.ahead, a.aheadCount, -MsPerFrame * std::max(peerDifference, -MaxSampleFrames));
    if (average < 0)
        return;
    a.cycle = CycleLength;
    const int before = GameTime.clockNudge;
    SetClockNudge(ClampNudge(before - SampleNudgeRate(average)));
    PushTrend(GameTime.clockNudge == before ? 1 : 0);
    MutableFrameClock.initTime += static_cast<uint32_t>(average);
    ReportNet(ColourLightGreen, "TCP ES : InitTime += %d", average);
}

// Both differences at or above 0: at the end of a cycle the origin moves
// by half the difference of the two minima, at most 2 ms.
void AverageCycle(int difference, int peerDifference)
{
    ClockAlignmentRecord& a = MutableAlignment;
    a.minimumOwn = static_cast<int16_t>(std::min<int>(a.minimumOwn, difference));
    a.minimumPeer = static_cast<int16_t>(std::min<int>(a.minimumPeer, peerDifference));
    if (++a.cycle != CycleLength)
        return;
    const int half = 5 * (a.minimumOwn - a.minimumPeer);
    if (half >= 4) {
        const int step = std::min(half / 4, MaxAverageStep);
        MutableFrameClock.initTime += static_cast<uint32_t>(step);
        ReportNet(ColourLightYellow, "TCP AV : InitTime += %d", step);
        PushTrend(1);
    } else if (half <= -4) {
        const int step = std::max(half / 4, -MaxAverageStep);
        MutableFrameClock.initTime += static_cast<uint32_t>(step);
        ReportNet(ColourLightYellow, "TCP AV : InitTime -= %d", -step);
        PushTrend(-1);
    } else {
        PushTrend(0);
    }
}

} // namespace

const ClockAlignmentRecord& ClockAlignment = MutableAlignment;

void ResetClockAlignment()
{
    MutableAlignment = {};
    MutableAlignment.minimumOwn = 0;
    MutableAlignment.minimumPeer = 0;
}

void AlignGuestClock(int frameDifference, int peerDifference)
{
    ClockAlignmentRecord& a = MutableAlignment;
    if (a.cycle >= CycleLength) {
        if (++a.cycle == PauseEnd) {
            a.cycle = 0;
            a.minimumOwn = a.minimumPeer = NoMinimum;
            a.behindCount = a.aheadCount = 0;
        }
        return;
    }
    const int nudgeBefore = GameTime.clockNudge;
    if (frameDifference < 0)
        CorrectBehind(frameDifference);
    else if (peerDifference < 0)
        CorrectAhead(peerDifference);
    else
        AverageCycle(frameDifference, peerDifference);
    if (GameTime.clockNudge != nudgeBefore)
        ReportNet(ColourLightBlue, "MP time speed adjust %.1f", GameTime.clockNudge * 0.2);
}
