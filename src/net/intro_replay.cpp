// The entry screen's intro replay: a replay's header read for its track,
// and the replay opened with its race built, through the same reader and
// player that every replay goes through.
#include "net/intro_replay.h"

#include <cstdio>
#include <cstring>

#include "net/replays.h"
#include "net/services.h"
#include "net/spr_replay.h"
#include "ui/services.h"

namespace {

int ReadIntroReplayTrack(const char* name, IntroReplayTrack& track)
{
    char path[96];
    std::snprintf(path, sizeof path, "data\\spr\\%s.spr", name);
    DataFile reader;
    int version = 0;
    if (OpenDataFile(reader, nullptr, path, SprMagic, version, SprVersion))
        return 0;
    SprHeader header;
    const char* problem = ReadSprHeader(reader, version, header);
    CloseDataFile(reader);
    if (problem || header.format > SprFormatWritten || header.format < OldestSprFormat ||
        version < OldestSprVersion)
        return 0;
    std::snprintf(track.trackName, sizeof track.trackName, "%s", header.trackName);
    track.configuration = header.configuration;
    track.reversed = header.reversed;
    track.lightScheme = header.lightScheme;
    return 1;
}

int OpenIntroReplay(Screen* screen, const char* name)
{
    return OpenSprForPlayback(screen, name, 1) && SetUpRaceFromSpr(screen) ? 1 : 0;
}

} // namespace

void InstallNetIntroReplayHooks()
{
    IntroReplayHooks hooks;
    hooks.readReplayTrack = ReadIntroReplayTrack;
    hooks.openReplay = OpenIntroReplay;
    SetIntroReplayHooks(hooks);
}
