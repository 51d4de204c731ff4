// The playlist "radio.rad" and the track chooser: which channel plays here
// (the setup channel in the front end, the chosen one in races and
// replays), a weighted draw among the tracks not played lately, and the
// edits the radio screen makes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/sound_local.h"
#include "platform/files.h"
#include "session/services.h"

namespace {

// The one writable playlist record; code elsewhere reads it through RadioList. LoadRadio and
// ResetMusic replace it whole, so any index into its tables holds only until then.
RadioListRecord MutableRadioList;
// The chooser's own random value, so that music never moves the race's.
uint16_t MusicRandom = 0;

constexpr int ErrorColour = 9, PlayColour = 2;

std::string RadioPath() { return std::string(Settings.musicDir) + "\\radio.rad"; }

// The fixed-size field's text, always ended by a zero.
void ReadName(DataFile& reader, char* name, int fieldBytes, int size)
{
    // Zeroed first, so the bytes after a shorter field stay zero. fieldBytes must not exceed
    // RadioTrackNameSize.
    char field[RadioTrackNameSize] = {};
    ReadBlock(reader, field, fieldBytes);
    std::memset(name, 0, static_cast<size_t>(size));
    std::memcpy(name, field, static_cast<size_t>(std::min(fieldBytes, size - 1)));
}

// Track names carry no folder or extension; both are added here.
int TrackFileExists(const char* name)
{
    return platform::FileExists(std::string(Settings.musicDir) + "\\" + name + ".ogg") ? 1 : 0;
}

void SaveMusicChannel(int channel)
{
    EditSettings([channel](SettingsRecord& s) { s.musicChannel = channel; });
}

// The oldest entry sits at index 0 and the rest move down one. Needs at least one entry, which
// both callers make sure of.
void ForgetOldestTrack()
{
    RadioListRecord& r = MutableRadioList;
    std::copy(r.history + 1, r.history + r.historyCount, r.history);
    r.historyCount--;
}

void RememberTrack(int track)
{
    RadioListRecord& r = MutableRadioList;
    // The history is held to the number of tracks: with 3 tracks and 3 entries, the oldest goes
    // before the new one is added. The minimum of 1 keeps ForgetOldestTrack off an empty history.
    if (r.historyCount >= std::max(r.trackCount, 1))
        ForgetOldestTrack();
    r.history[r.historyCount++] = track;
}

// Every track not played lately whose file exists and that belongs to the
// channel, entered as many times as its weight. The count entered.
int BuildCandidates(int channel, int* entries)
{
    const RadioListRecord& r = RadioList;
    int count = 0;
    for (int t = 0; t < r.trackCount; t++) {
        if (std::find(r.history, r.history + r.historyCount, t) != r.history + r.historyCount)
            continue;
        // The cap also bounds the output: the caller's array has room for MaxRadioWeight entries
        // per track. Weights 3 and 1 give 0, 0, 0, 1, so track 0 is drawn three times in four.
        const int weight = std::min<int>(r.tracks[t].weights[channel], MaxRadioWeight);
        if (weight == 0 || !TrackFileExists(r.tracks[t].name))
            continue;
        for (int w = 0; w < weight; w++)
            entries[count++] = t;
    }
    return count;
}

// The channel that plays here, or -1 for none (then nothing is chosen).
int ChannelHere()
{
    // More than a query: it may also request a stop or save a corrected channel.
    RadioListRecord& r = MutableRadioList;
    const int fileOpen = MusicStream.fileOpen;
    if (r.context == 1) {
        const int allowed = (Settings.musicGame && SessionCars.running && !SessionCars.replay) ||
                            (Settings.musicReplay && SessionCars.replay);
        if (!allowed) {
            // The stop is only requested here; the next ChooseMusicTrack pass carries it out. With
            // no file open, the request is cleared.
            r.stopPending = fileOpen;
            return -1;
        }
        int channel = Settings.musicChannel;
        // A saved channel past the end moves to the last one: channel 5 of 3 becomes 2.
        if (channel > r.channelCount - 1 && r.channelCount > 0) {
            channel = r.channelCount - 1;
            SaveMusicChannel(channel);
        }
        // Channel -1, or a playlist without channels: nothing plays.
        return channel >= 0 && channel < r.channelCount ? channel : -1;
    }
    if (!Settings.musicSetup) {
        // Only a track drawn from the playlist has an index here, so other music plays on.
        if (fileOpen && MusicStream.currentTrack >= 0)
            r.stopPending = 1;
        return -1;
    }
    return r.channelCount > 0 ? 0 : -1;
}

// Draws and starts a track of the channel.
void DrawTrack(int channel)
{
    RadioListRecord& r = MutableRadioList;
    int entries[MaxRadioTracks * MaxRadioWeight];
    int count = BuildCandidates(channel, entries);
    // When all tracks of the channel were played lately, the oldest are forgotten one by one until
    // a candidate appears. With three playable tracks and history 2, 0, 1, track 2 is freed and
    // drawn, so the order of the first round repeats.
    while (count == 0) {
        if (r.historyCount == 0) {
            // Even with an empty history nothing is playable. Saving -1 makes ChannelHere answer
            // none in context 1, so the files are not looked up again each pass.
            SaveMusicChannel(-1);
            return;
        }
        ForgetOldestTrack();
        count = BuildCandidates(channel, entries);
    }
    int left = count;
    while (left > 0) {
        int pick = -1;
        while (pick < 0) {
            // This step runs through all 65536 values before repeating, so entries not yet struck
            // out are reached. From 0 it gives 1, 6, 31, 156; with count 4 these pick indices 1,
            // 2, 3, 0.
            MusicRandom = static_cast<uint16_t>(MusicRandom * 5 + 1);
            pick = entries[MusicRandom % count];
        }
        const int track = pick;
        const int started = PlayMusicFile(r.tracks[track].name);
        // Cleared whether or not the file started, because ChooseMusicTrack leaves the playlist
        // alone while it is set.
        MutableMusicStream.startedDirectly = 0;
        char line[96];
        if (started) {
            if (r.context == 1) {
                std::snprintf(line, sizeof line, "Play : %s", r.tracks[track].name);
                GetInterfaceHooks().printMessage(line, PlayColour);
            }
            RememberTrack(track);
            MutableMusicStream.currentTrack = track;
            return;
        }
        std::snprintf(line, sizeof line, "Failed : %s", r.tracks[track].name);
        GetInterfaceHooks().printMessage(line, ErrorColour);
        // Strikes out every copy of the failed track. In 0, 0, 0, 1 a failure of track 0 leaves
        // one entry, and the draw repeats until it hits index 3.
        for (int i = 0; i < count; i++)
            if (entries[i] == track) {
                entries[i] = -1;
                left--;
            }
    }
    SaveMusicChannel(-1);
}

} // namespace

const RadioListRecord& RadioList = MutableRadioList;

// One pass: tend the open file, carry out a stop requested earlier, then check the open track
// against the channel or draw a new one.
void ChooseMusicTrack(int manual)
{
    if (Sound.state == 0)
        return;
    RadioListRecord& r = MutableRadioList;
    if (MusicStream.fileOpen) {
        if (!MusicStream.ready)
            StopMusic(0);
        else
            RefillMusicWindow();
    }
    // Directly started music and manual passes are only kept supplied; a waiting stop request is
    // dropped.
    if (manual || MusicStream.startedDirectly) {
        r.stopPending = 0;
        return;
    }
    // Done before the channel is chosen, so that a new track can be drawn in this same pass.
    if (r.stopPending) {
        StopMusic(0);
        r.stopPending = 0;
    }
    const int channel = ChannelHere();
    if (channel < 0)
        return;
    if (MusicStream.fileOpen) {
        const int track = MusicStream.currentTrack;
        // A track without an index may play on outside context 1. A listed one must still exist
        // and have weight in this channel, otherwise the next pass stops it.
        if (track < 0 ? r.context == 1 : (track >= r.trackCount || r.tracks[track].weights[channel] == 0))
            r.stopPending = 1;
        return;
    }
    DrawTrack(channel);
}

void UpdateMusic(int manual)
{
    const int wasOpen = MusicStream.fileOpen;
    ChooseMusicTrack(manual);
    // Compares before and after the pass: if one track gave way to another, a file is open again
    // and this stop is skipped.
    if (wasOpen && !MusicStream.fileOpen)
        StopMusic(1);
}

void SetMusicContext(int context) { MutableRadioList.context = context; }

// The number is not checked here; ChannelHere lowers one that is too high, and -1 means no music.
void SetMusicChannel(int channel) { SaveMusicChannel(channel); }

void LoadRadio()
{
    const std::string path = RadioPath();
    if (!platform::FileExists(path))
        return;
    DataFile reader;
    int version = 0;
    if (LoadDataFile(reader, nullptr, path, RadioFileMagic, version, RadioFileVersion, false) != nullptr)
        return;
    // Filled apart from the live list, which changes only once the whole file has been read; any
    // earlier return keeps the old playlist.
    RadioListRecord list;
    // The context is not in the file, so it is carried over.
    list.context = RadioList.context;
    // Counts beyond the tables are read up to the tables and the rest skipped.
    const int channels = ReadInt(reader);
    if (!DataFileHolds(reader, channels, RadioChannelNameSize))
        return;
    list.channelCount = std::min(channels, MaxRadioChannels);
    // Large enough for the longest record skipped, a track's name and weights.
    char skipped[RadioTrackNameSize + MaxRadioChannels];
    for (int c = 0; c < channels; c++)
        if (c < MaxRadioChannels)
            ReadName(reader, list.channels[c], RadioChannelNameSize, RadioChannelNameSize);
        else
            ReadBlock(reader, skipped, RadioChannelNameSize);
    // Older files hold shorter names, so both the reading and the skipping of tracks must use this
    // width.
    const int nameBytes = version < LongTrackNamesVersion ? OldRadioTrackNameSize : RadioTrackNameSize;
    const int tracks = ReadInt(reader);
    if (!DataFileHolds(reader, tracks, nameBytes + MaxRadioChannels))
        return;
    list.trackCount = std::min(tracks, MaxRadioTracks);
    for (int t = 0; t < tracks; t++) {
        if (t >= MaxRadioTracks) {
            ReadBlock(reader, skipped, nameBytes + MaxRadioChannels);
            continue;
        }
        RadioTrack& track = list.tracks[t];
        ReadName(reader, track.name, nameBytes, RadioTrackNameSize);
        ReadBlock(reader, track.weights, MaxRadioChannels);
        for (uint8_t& w : track.weights)
            w = std::min<uint8_t>(w, MaxRadioWeight);
    }
    if (reader.Overran())
        return;
    MutableRadioList = list;
}

int SaveRadio()
{
    DataFile writer;
    CreateDataFile(writer, nullptr, RadioPath(), RadioFileMagic, RadioFileVersion);
    if (!writer.IsOpen())
        return 0;
    const RadioListRecord& r = RadioList;
    // The order must match LoadRadio: channel count and names, then track count and, for each
    // track, name and weights.
    WriteInt(writer, r.channelCount);
    for (int c = 0; c < r.channelCount; c++)
        WriteFixedString(writer, r.channels[c], RadioChannelNameSize);
    WriteInt(writer, r.trackCount);
    for (int t = 0; t < r.trackCount; t++) {
        WriteFixedString(writer, r.tracks[t].name, RadioTrackNameSize);
        WriteBlock(writer, r.tracks[t].weights, MaxRadioChannels);
    }
    return CloseDataFile(writer);
}

int AddRadioChannel()
{
    RadioListRecord& r = MutableRadioList;
    if (r.channelCount >= MaxRadioChannels)
        return 0;
    std::snprintf(r.channels[r.channelCount], RadioChannelNameSize, "Channel %d", r.channelCount);
    // Clears the whole table, unused slots included, so the new channel has no tracks until
    // weights are raised.
    for (RadioTrack& t : r.tracks)
        t.weights[r.channelCount] = 0;
    r.channelCount++;
    return 1;
}

int DeleteRadioChannel(int channel)
{
    RadioListRecord& r = MutableRadioList;
    // The setup channel stays.
    if (channel <= 0 || channel >= r.channelCount)
        return 0;
    // The last channel fills the gap, so its number changes: deleting 1 of 4 turns channel 3 into
    // 1. The weights must move with the name.
    const int last = --r.channelCount;
    std::memcpy(r.channels[channel], r.channels[last], RadioChannelNameSize);
    std::memset(r.channels[last], 0, RadioChannelNameSize);
    for (RadioTrack& t : r.tracks) {
        t.weights[channel] = t.weights[last];
        t.weights[last] = 0;
    }
    return 1;
}

int AddRadioTrack()
{
    RadioListRecord& r = MutableRadioList;
    if (r.trackCount >= MaxRadioTracks)
        return 0;
    r.tracks[r.trackCount] = RadioTrack{};
    std::snprintf(r.tracks[r.trackCount].name, RadioTrackNameSize, "Track %d", r.trackCount);
    r.trackCount++;
    return 1;
}

int DeleteRadioTrack(int track)
{
    RadioListRecord& r = MutableRadioList;
    if (track < 0 || track >= r.trackCount)
        return 0;
    // The last track takes the freed index, so the order is not kept.
    const int last = --r.trackCount;
    r.tracks[track] = r.tracks[last];
    r.tracks[last] = RadioTrack{};
    // The history and the current track name tracks by index.
    int kept = 0;
    // Deleting track 1 of 5 turns history 4, 1, 2 into 1, 2: entry 1 is dropped and 4 is
    // renumbered. Writing in place works because kept does not pass i.
    for (int i = 0; i < r.historyCount; i++)
        if (r.history[i] != track)
            r.history[kept++] = r.history[i] == last ? track : r.history[i];
    r.historyCount = kept;
    // Tested before last, since both may be the same index. A playing track that was deleted loses
    // its index, and in context 1 the next pass requests its stop.
    if (MusicStream.currentTrack == track)
        MutableMusicStream.currentTrack = -1;
    else if (MusicStream.currentTrack == last)
        MutableMusicStream.currentTrack = track;
    return 1;
}

int ChangeRadioWeight(int track, int channel, int change)
{
    RadioListRecord& r = MutableRadioList;
    if (track < 0 || track >= r.trackCount || channel < 0 || channel >= r.channelCount)
        return 0;
    uint8_t& w = r.tracks[track].weights[channel];
    // The sum is clamped as an int before narrowing, so lowering 0 gives 0 and not 255.
    w = static_cast<uint8_t>(std::clamp(w + change, 0, MaxRadioWeight));
    return 1;
}

int SetRadioChannelName(int channel, const char* name)
{
    RadioListRecord& r = MutableRadioList;
    if (channel < 0 || channel >= r.channelCount)
        return 0;
    std::snprintf(r.channels[channel], RadioChannelNameSize, "%s", name);
    return 1;
}

// The name is also the file name, so renaming a track points it at another .ogg file. Longer names
// are cut to fit.
int SetRadioTrackName(int track, const char* name)
{
    RadioListRecord& r = MutableRadioList;
    if (track < 0 || track >= r.trackCount)
        return 0;
    std::snprintf(r.tracks[track].name, RadioTrackNameSize, "%s", name);
    return 1;
}

void ResetMusic()
{
    ResetMusicStream();
    MutableRadioList = RadioListRecord{};
    // The draws start again from the same sequence.
    MusicRandom = 0;
}
