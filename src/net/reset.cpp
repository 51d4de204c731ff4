// The multiplayer layer's run record, the read-only names it is exported
// under with their setters, and the one reset of this subsystem's tables.
#include "net/local.h"
#include "net/replay_browser.h"
#include "net/spr_replay.h"

// The exported names below are const references into this one record, so readers see each change
// at once while writing goes through MutableNet or a setter.
NetRecord MutableNet;
const int& NetworkHold = MutableNet.networkHold;
const int& MultiplayerReplayPlaying = MutableNet.multiplayerReplayPlaying;
const int& UdpPositions = MutableNet.udpPositions;
const int& CurrentConnectionLimit = MutableNet.currentConnectionLimit;
const int& CurrentCarLimit = MutableNet.currentCarLimit;
const int& InSimTimeStop = MutableNet.inSimTimeStop;
const int& SkinDownloadWaiting = MutableNet.skinDownloadWaiting;
const int& MprMessageBlocking = MutableNet.mprMessageBlocking;

void SetMultiplayerReplayPlaying(int playing) { MutableNet.multiplayerReplayPlaying = playing; }

// Stores both limits as given, with no range check; the caller must pass usable values.
void SetConnectionLimits(int connections, int cars)
{
    MutableNet.currentConnectionLimit = connections;
    MutableNet.currentCarLimit = cars;
}

void ResetNetTables()
{
    ResetHostOptions();
    // Assigning a fresh value keeps the same object, so the references above stay bound and show
    // the defaults from here on. A record added to this subsystem needs its own line in this
    // function, or its state survives the reset.
    MutableNet = {};
    MutableGameBundle = {};
    MutableFrameClock = {};
    MutableConnectionTable = {};
    MutableMultiplayerMode = {};
    MutableSessionFlags = {};
    MutableSessionVotes = {};
    MutableRaceOptions = {};
    MutableStateCheck = {};
    MutableRaceRequests = {};
    ResetLayoutTransfer();
    ClientLinkTable = {};
    ResetBanList();
    ResetImmediateTables();
    ClearSkinsInUse();
    ResetSprRecording();
    ResetSprPlayback();
    ResetReplayBrowser();
}
