// What the front-end screens ask of the multiplayer layer above them: the
// session's state (a guest connecting, a track change, whether this
// computer is a guest online), the host's allowed cars, the track request
// and the layout sent on the packet road, the track code that names layout
// files, and the session reset of the entry screen. Each is a function
// pointer whose default is the least body of a program without a network:
// nothing connects or changes, every car is allowed, a request or layout is
// not sent (and says so), no track code (so no layout is listed). The
// network installs its own at start-up; tests install fakes.
#pragma once

#include <cstdint>

struct Screen;
struct TrackSelection;
struct LayoutObjectRecord;

struct FrontEndHooks {
    int (*guestConnecting)() = [] { return 0; };
    int (*trackChanging)() = [] { return 0; };
    // 1 on a guest of an online game.
    int (*onlineGuest)() = [] { return 0; };
    uint32_t (*allowedCars)() = [] { return uint32_t(0xFFFFF); };
    // The track request to the host (immediate packet type 10).
    void (*sendTrackRequest)(const TrackSelection& selection) = nullptr;
    // Loads and sends the named layout; 1 when the file was read.
    int (*sendLayout)(const char* name) = nullptr;
    int (*layoutTransferRunning)() = [] { return 0; };
    // The layout editor's packets: a layout edit, the race length of a
    // layout's laps, and the bundle sent at once. Without a network
    // nothing is sent (and no edit takes effect).
    void (*queueLayoutEdit)(int action, const LayoutObjectRecord& record) = [](int, const LayoutObjectRecord&) {};
    void (*sendLayoutLaps)(int laps) = [](int) {};
    void (*sendGameBundle)() = [] {};
    // "<two letters><configuration>[R]" into buffer (8 bytes); "" when none.
    void (*formatTrackCode)(char* buffer, const char* letters, int configuration, int reversed) =
        [](char* buffer, const char*, int, int) { buffer[0] = 0; };
    // One connection, this computer's own index 0.
    void (*resetSession)() = [] {};
    // 1 when an InSim port was given on the command line.
    int (*inSimPortGiven)() = [] { return 0; };
    // The local driver's changed name and plate, figure, helmet and side to
    // the race, against what they were (the name and plate as 32 bytes);
    // 0 when refused (a guest connecting, or the name is another driver's),
    // with the notice shown over the dialog screen. Without a network
    // there is no race to tell, and nothing refuses.
    int (*sendNameChange)(Screen* dialog, const char* previousNameAndPlate, int previousFigure, int helmetChanged,
                          int previousSide) = [](Screen*, const char*, int, int, int) { return 1; };
    // The local driver's whole description to the race after its controls
    // changed; 0 while it has to wait (a guest connecting, or no room in
    // the own frame ring unless the program quits), 1 when sent or when
    // there is no local driver in a race (so always without a network).
    int (*sendDriverDescription)() = [] { return 1; };
    // A car stands within reach of the layout's start point, so nobody
    // may take a car now. Without a network no layout start blocks.
    int (*startBlocked)() = [] { return 0; };
    // The layout editor may edit: the race settings are not locked (a race
    // driven online) and this computer is offline or has admin rights on
    // its own connection. Without a network always.
    int (*layoutEditPermitted)() = [] { return 1; };
};

// The installed hooks. Live for the whole run; only the setter writes
// them, ResetUiTables sets them back.
const FrontEndHooks& GetFrontEndHooks();
void SetFrontEndHooks(const FrontEndHooks& hooks);
void ResetFrontEndHooks();
