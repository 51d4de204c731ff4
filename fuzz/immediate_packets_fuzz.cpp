// Fuzz target for the immediate packets on a host: a host with two guests
// and a race of three players with cars. The input is a run of chunks
// [what][connection][length][bytes]: immediate packets that arrive on a
// connection's link (or from a connection past the table), the host's own
// packets to itself, frames processed (with the guests' bundles for them,
// so that the players and tracks the packets asked for are applied), and
// switches between online and offline play. Whatever the bytes, nothing is
// read or written outside a buffer, the race keeps at most 32 players with
// terminated names, the vote stays within the session and the connection
// table within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "net/services.h"
#include "race_of_three.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

// What a chunk of the input does.
enum : uint8_t { ArriveOnLink = 0, SendToOwnHost = 1, ProcessFrames = 2, SwitchOnline = 3 };
constexpr int MaxFramesPerRun = 8;
// The largest immediate packet a link frame carries: 255 bytes less the
// transport class byte.
constexpr size_t MaxImmediateLength = 254;

// The race of three on a host online; online after the guests came, so
// that the host's status file is written once.
void StartHostRace()
{
    StartRaceOfThree();
    SetMultiplayerMode(1);
}

// Each guest sends an empty bundle for every frame up to the current one,
// so that the host's frames become ready.
void DeliverGuestBundles()
{
    for (int c = 1; c < ConnectionTable.count; ++c) {
        for (int guard = 0; guard < 64 && ConnectionTable.connections[c].ring.framesReceived <= FrameClock.currentFrame;
             ++guard) {
            const uint32_t frame = ConnectionTable.connections[c].ring.framesReceived;
            const uint8_t bundle[5] = {TransportBundle, uint8_t(frame), uint8_t(frame >> 8), 0, 0};
            OnConnectionFrame(c, sizeof bundle, bundle);
        }
    }
}

void CheckState()
{
    if (ConnectionTable.count < 0 || ConnectionTable.count > MaxConnections)
        std::abort();
    const Race* race = CurrentRace;
    if (race) {
        if (race->playerCount < 0 || race->playerCount > MaxRacePlayers)
            std::abort();
        for (int i = 0; i < race->playerCount; ++i) {
            const PlayerDescriptor& d = race->players[i].descriptor;
            if (!std::memchr(d.name, 0, PlayerNameSize) || !std::memchr(d.helmetSkin, 0, HelmetSkinSize))
                std::abort();
        }
    }
    const VoteStatusRecord& vote = VoteState.status;
    if (vote.kind > VoteBan || !std::memchr(vote.targetName, 0, VoteNameSize) ||
        !std::memchr(vote.targetUserName, 0, VoteNameSize))
        std::abort();
    if (vote.kind != NoKickVote && vote.votes > vote.needed)
        std::abort();
}

} // namespace

// Every run builds a race with three cars, whose records are large: the
// address checker neither fills them on allocation nor keeps more than a
// few megabytes of freed memory aside, which makes a run several times
// faster while still catching reads past a buffer and recent frees.
extern "C" const char* __asan_default_options() { return "max_malloc_fill_size=0:quarantine_size_mb=8"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool tablesReset = [] {
        // The host writes its status and ban files into the working
        // folder: a private one, so that nothing lands beside the sources.
        char folder[] = "/tmp/immediate_fuzz_XXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0)
            std::abort();
        ResetCoreTables();
        ResetVehicleTables();
        ResetSessionTables();
        return true;
    }();
    (void)tablesReset;
    StartHostRace();
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t what = data[at] % 4;
        const int c = data[at + 1];
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at)
            length = size - at;
        if (length > MaxImmediateLength)
            length = MaxImmediateLength;
        // A copy of the exact length, so that a read past the packet is
        // caught.
        uint8_t* frame = new uint8_t[length + 1];
        frame[0] = TransportImmediate;
        std::memcpy(frame + 1, data + at, length);
        at += length;
        switch (what) {
        case ArriveOnLink:
            if (length > 0)
                OnConnectionFrame(c % (ConnectionTable.count + 1), static_cast<int>(length + 1), frame);
            break;
        case SendToOwnHost:
            if (length > 0) {
                uint8_t* packet = new uint8_t[length];
                std::memcpy(packet, frame + 1, length);
                SendToHost(packet, static_cast<int>(length));
                delete[] packet;
            }
            break;
        case ProcessFrames: {
            GameTimeRecord time = GameTime;
            time.clockMs += 10;
            SetGameTime(time);
            UpdateGameFrame();
            SendGameBundle(0);
            DeliverGuestBundles();
            for (int i = 0; i < MaxFramesPerRun && ConnectionTable.count > 0 && IsNextFrameReady(); ++i)
                ProcessNextFrame();
            break;
        }
        default:
            SetMultiplayerMode(c & 1);
            break;
        }
        delete[] frame;
        CheckState();
    }
    SetMultiplayerMode(0);
    FreeCurrentRace();
    return 0;
}
