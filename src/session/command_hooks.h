// What the text commands need of the subsystems above the session: the
// multiplayer layer (host commands, chat, race requests, InSim), the
// interface (the message list, the race setup, the car choice), the
// controls, the custom view and the program shell. Each is a function
// pointer whose default is the least body of a program without that part:
// nothing is sent, shown or assigned, and no screen is idle, so that the
// commands that need it refuse. The program shell installs the real ones at
// start-up (InstallCommandHooks) and tests install fakes.
#pragma once

#include <cstdint>

struct CommandHooks {
    // The multiplayer layer.
    // The host's executor of host and administration words: 0 not a host
    // command, 1 done, 2 refused with a reply in hostReplyText.
    int (*executeHostCommand)(const char* line, int connection) = [](const char*, int) { return 0; };
    const char* (*hostReplyText)() = [] { return ""; };
    int (*isMultiplayerReplayPlaying)() = [] { return 0; };
    // A chat packet goes out: from the host to every guest, from a guest to
    // its host, and into a replay being recorded.
    void (*sendChatPacket)(const uint8_t* packet, int length) = [](const uint8_t*, int) {};
    // The first character of a line for a connected InSim program only.
    int (*isInSimPrefix)(char first) = [](char) { return 0; };
    // InSim: its state shown, opened on a port, closed, and a text sent to
    // its programs from this computer (user type 3).
    // Answered by a part not yet built: InSim.
    int (*isInSimOpen)() = [] { return 0; };
    void (*showInSimStatus)() = [] {};
    void (*openInSim)(int port) = [](int) {};
    void (*closeInSim)() = [] {};
    void (*sendInSimMessageOut)(const char* text, int playerId) = [](const char*, int) {};
    // The race requests and refusals of the multiplayer layer.
    int (*requestJoinRace)() = [] { return 0; };
    int (*requestAddAi)(int nameIndex) = [](int) { return 0; };
    int (*refuseIfBusy)(const char* action) = [](const char*) { return 0; };
    void (*spectatePlayer)(int playerId, int flag) = [](int, int) {};
    // The host allows the car (the session's allowed cars).
    int (*isCarAllowed)(int carIndex) = [](int) { return 1; };
    // The local player's flags (gears, clutch) go to every computer.
    void (*sendPlayerFlags)() = [] {};
    // An address of the local network (127.0.0.1 and the private ranges).
    int (*isLocalAddress)(const char* address) = [](const char*) { return 0; };
    // A guest is connecting to this host.
    int (*isGuestConnecting)() = [] { return 0; };
    // The driver's new name and plate go to the others; the previous name
    // (24 bytes) and plate (8) given. 0 when another driver has the name.
    int (*sendNameChange)(const char* previousNameAndPlate) = [](const char*) { return 1; };

    // The interface.
    // A line logged into the message list but never drawn.
    void (*addHiddenMessage)(const char* text) = [](const char*) {};
    // The own chat packet shown as a message of this computer's connection.
    void (*addOwnChatMessage)(const uint8_t* packet) = [](const uint8_t*) {};
    // The race setup screen: idle (open, nothing over it), the ready
    // switch, the join button, and its own car's entry selected.
    // Answered by a part not yet built: the race setup screen.
    int (*isRaceSetupIdle)() = [] { return 0; };
    void (*raceSetupReady)() = [] {};
    void (*raceSetupNotReady)() = [] {};
    void (*raceSetupJoin)() = [] {};
    void (*raceSetupSelectOwnCar)() = [] {};
    // The next AI name no player has (index in the AI name table), -1 none;
    // a warning why AI drivers cannot start here, null when they can; 1
    // while a track change runs or no world is loaded.
    int (*pickFreeAiName)() = [] { return -1; };
    const char* (*aiStartWarning)() = []() -> const char* { return nullptr; };
    int (*isTrackUnsettled)() = [] { return 1; };
    // The in-race display's on-screen texts shown (1) or hidden (0).
    void (*setShowTexts)(int show) = [](int) {};
    // The car choice: a set-up or colour chosen by name; an open garage
    // taking the colour answers 1.
    // Answered by a part not yet built: the car choice.
    void (*chooseSetup)(const char* name) = [](const char*) {};
    void (*chooseColour)(const char* name) = [](const char*) {};
    int (*selectGarageColour)(const char* name) = [](const char*) { return 0; };

    // The controls.
    const char* (*controlName)(int control) = [](int) -> const char* { return ""; };
    const char* (*axisName)(int function) = [](int) -> const char* { return ""; };
    int (*keyCode)(const char* name) = [](const char*) { return 0; };
    const char* (*reservedKeyText)(int key) = [](int) -> const char* { return nullptr; };
    void (*assignKey)(int control, int key) = [](int, int) {};
    void (*assignButton)(int control, int button) = [](int, int) {};
    void (*assignAxis)(int function, int axis) = [](int, int) {};
    void (*setAxisInvert)(int function, int invert) = [](int, int) {};
    void (*setWheelTurn)(float degrees) = [](float) {};
    int (*loadKeyboardSteering)(const char* name) = [](const char*) { return 0; };
    int (*saveKeyboardSteering)(const char* name) = [](const char*) { return 0; };

    // Graphics: the custom view saved.
    void (*saveCustomView)() = [] {};

    // The program shell.
    int (*isRootIdle)() = [] { return 0; };
    void (*openRaceSetupFromRoot)() = [] {};
    void (*simulateKeyPress)(int ctrl, int shift, int alt, int key) = [](int, int, int, int) {};
    int (*isIdleForFileRequest)() = [] { return 0; };
    void (*requestReplay)(const char* name, int multiplayer) = [](const char*, int) {};
    void (*joinHost)(const char* address, const char* port) = [](const char*, const char*) {};
};

// The installed hooks. Live for the whole run; only SetCommandHooks writes
// them.
const CommandHooks& GetCommandHooks();
void SetCommandHooks(const CommandHooks& hooks);
