// What the multiplayer layer gives the interface: the name of the
// participant on each connection, for the chat lines they send, the
// start countdown that the in-race options show on the join row, and
// the session's state and packets for the front-end screens.
#include <cstring>

#include "net/intro_replay.h"
#include "net/layout_transfer.h"
#include "net/race_settings.h"
#include "net/services.h"
#include "ui/services.h"

// Fills the hook tables through which chat messages, the race menu and the front-end screens reach
// the network session. Each table is fetched, changed and set again, so entries not assigned here
// keep what they held. The small lambdas read the session's globals when they are called, not when
// they are installed, and the others build packets or pass calls on.
void InstallNetUiHooks()
{
    MessageHooks hooks = GetMessageHooks();
    hooks.connectionName = [](int connection) -> const char* {
        if (connection < 0 || connection >= MaxConnections)
            return nullptr;
        return ConnectionTable.connections[connection].name;
    };
    SetMessageHooks(hooks);

    RaceMenuHooks menu = GetRaceMenuHooks();
    menu.formatStartCountdown = FormatStartCountdown;
    SetRaceMenuHooks(menu);

    FrontEndHooks frontEnd = GetFrontEndHooks();
    frontEnd.guestConnecting = [] { return SessionFlags.guestConnecting; };
    frontEnd.trackChanging = [] { return IsTrackChanging(); };
    frontEnd.onlineGuest = [] { return Online && !MultiplayerMode.host ? 1 : 0; };
    frontEnd.allowedCars = [] { return RaceOptions.allowedCars; };
    frontEnd.sendTrackRequest = [](const TrackSelection& selection) {
        // The bytes of the selection are the packet itself, so changing the layout of
        // TrackSelection changes what the host receives.
        SendToHost(reinterpret_cast<const uint8_t*>(&selection), static_cast<int>(sizeof selection));
    };
    frontEnd.sendLayout = SendLayout;
    frontEnd.layoutTransferRunning = IsLayoutTransferRunning;
    frontEnd.queueLayoutEdit = QueueLayoutEdit;
    frontEnd.sendLayoutLaps = [](int laps) {
        // The lap count travels in one byte: 255 is the largest that survives, and 256 would
        // arrive as 0.
        const uint8_t packet[4] = {GpResultsCleared, static_cast<uint8_t>(laps), 0, 0};
        QueueGamePacket(packet, sizeof packet);
    };
    frontEnd.sendGameBundle = [] { SendGameBundle(1); };
    frontEnd.formatTrackCode = FormatTrackCodeTo;
    frontEnd.resetSession = [] { ResetSession(1, 0); };
    frontEnd.inSimPortGiven = [] {
        return HostOptions.inSimPortText[0] != 0 && std::strcmp(HostOptions.inSimPortText, "0") != 0 ? 1 : 0;
    };
    frontEnd.sendNameChange = [](Screen* dialog, const char* previous, int figure, int helmet, int side) {
        NameChangeRecord change;
        change.dialog = dialog;
        change.previousFigure = figure;
        change.skinChanged = helmet;
        change.previousSide = side;
        // Copies the full size of the field whatever the length of the name, so the caller's
        // buffer must be at least that large.
        std::memcpy(change.previousName, previous, sizeof change.previousName);
        return SendNameChange(change);
    };
    frontEnd.sendDriverDescription = [] {
        const RacePlayer* own = CurrentRace != nullptr ? FindLocalPlayer(*CurrentRace) : nullptr;
        // With no driver of its own there is nothing to send, which counts as done; 0 is kept for
        // a description that cannot go out now.
        if (own == nullptr)
            return 1;
        constexpr int Length = 4 + int(sizeof(PlayerDescriptor));
        // The room in the ring is checked before anything is built, and only while quitState is 0.
        if (SessionFlags.guestConnecting || (ProgramMode.quitState == 0 && RingNearlyFull(Length)))
            return 0;
        PlayerDescriptor descriptor;
        FillLocalDriverInfo(descriptor, own->car);
        descriptor.playerId = own->descriptor.playerId;
        uint8_t packet[Length] = {GpPlayerJoins};
        std::memcpy(packet + 4, &descriptor, sizeof descriptor);
        QueueGamePacket(packet, Length);
        SendGameBundle(1);
        return 1;
    };
    frontEnd.startBlocked = IsStartBlocked;
    // Offline, unlocked race settings are enough; online, the player's own admin flag is needed
    // too.
    frontEnd.layoutEditPermitted = [] { return !IsRaceSettingsLocked() && (!Online || GetOwnAdminFlag()) ? 1 : 0; };
    SetFrontEndHooks(frontEnd);
    InstallNetRaceSetupHooks();
    InstallNetIntroReplayHooks();
}
