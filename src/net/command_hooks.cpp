// What the text commands ask of the multiplayer layer: the host's words,
// chat packets, the race requests and InSim, installed into the session's
// command hooks at start-up.
#include <cstdio>
#include <cstring>

#include "net/local.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

// A chat packet from the host goes to every guest link, from a guest to its
// host; offline it goes nowhere.
void SendChatPacket(const uint8_t* packet, int length)
{
    if (!MultiplayerMode.online)
        return;
    if (!MultiplayerMode.host) {
        SendImmediatePacket(0, packet, length);
        return;
    }
    for (int link = 0; link < ClientLinkTable.linkCount; ++link)
        SendImmediatePacket(link, packet, length);
}

void OpenInSimOnPort(int port)
{
    HostOptionsRecord options = HostOptions;
    std::snprintf(options.inSimPortText, sizeof options.inSimPortText, "%d", port);
    SetHostOptions(options);
    OpenInSim();
}

int SendDriverNameChange(const char* previousNameAndPlate)
{
    NameChangeRecord change;
    std::memcpy(change.previousName, previousNameAndPlate, sizeof change.previousName);
    return SendNameChange(change);
}

void SendLocalPlayerFlags()
{
    const RacePlayer* own = CurrentRace != nullptr ? FindLocalPlayer(*CurrentRace) : nullptr;
    if (own != nullptr)
        SendPlayerFlags(*own);
}

} // namespace

void InstallNetCommandHooks()
{
    CommandHooks hooks = GetCommandHooks();
    hooks.executeHostCommand = ExecuteHostCommand;
    hooks.hostReplyText = GetHostCommandReply;
    hooks.isMultiplayerReplayPlaying = [] { return MultiplayerReplayPlaying; };
    hooks.sendChatPacket = SendChatPacket;
    hooks.isInSimOpen = IsInSimOpen;
    hooks.openInSim = OpenInSimOnPort;
    hooks.closeInSim = CloseInSim;
    hooks.requestJoinRace = RequestJoinRace;
    hooks.requestAddAi = RequestAddAi;
    hooks.refuseIfBusy = RefuseIfBusy;
    hooks.spectatePlayer = SpectatePlayer;
    hooks.isCarAllowed = [](int car) { return static_cast<int>((RaceOptions.allowedCars >> car) & 1); };
    hooks.sendPlayerFlags = SendLocalPlayerFlags;
    hooks.isLocalAddress = IsLocalAddress;
    hooks.isGuestConnecting = [] { return SessionFlags.guestConnecting; };
    hooks.sendNameChange = SendDriverNameChange;
    hooks.addOwnChatMessage = [](const uint8_t* packet) { AddPacketMessage(packet, ConnectionTable.ownIndex); };
    hooks.isTrackUnsettled = [] { return IsTrackChanging() || CurrentWorld == nullptr ? 1 : 0; };
    SetCommandHooks(hooks);
}
