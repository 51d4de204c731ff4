// What the car's race logic (the state check, resets, pit stops and the
// race's messages) asks of the multiplayer layer, which installs it.
#pragma once

#include <cstdint>

// Bits of the host's rules word that the car's race logic reads.
constexpr uint32_t ResetsAllowed = 0x80;     // a driver may reset a car
constexpr uint32_t WrongWayAllowed = 0x200;  // driving the wrong way is not sanctioned

// What the car's race logic asks of the multiplayer layer, which installs
// it (InstallNetSessionHooks). The defaults are a computer offline: no
// rules, no hold, nothing sent, nobody sanctioned.
struct CarRaceNetHooks {
    // The host's rules (ResetsAllowed, WrongWayAllowed); the network holds
    // the race.
    uint32_t (*hostRules)() = [] { return uint32_t(0); };
    int (*isNetworkHold)() = [] { return 0; };
    // A game packet for the current frame's bundle, kept in the replay
    // being recorded as well.
    void (*queueRecordedGamePacket)(const uint8_t* bytes, int length) = [](const uint8_t*, int) {};
    // An immediate packet to every guest; to the connection of a player
    // (the host itself for its own players).
    void (*sendToAllGuests)(const uint8_t* bytes, int length) = [](const uint8_t*, int) {};
    void (*sendToPlayer)(int playerId, const uint8_t* bytes, int length) = [](int, const uint8_t*, int) {};
    // Removes a human player's connection for driving the wrong way: action
    // 1 kicks, 2 kicks and bans the user for 12 hours. A protected or
    // missing connection is left alone.
    void (*sanctionPlayer)(int playerId, int action) = [](int, int) {};

    bool operator==(const CarRaceNetHooks&) const = default;
};

// The multiplayer layer's answers in use. Lives for the whole run; only
// SetCarRaceNetHooks writes it and ResetSessionTables puts the defaults
// back.
const CarRaceNetHooks& GetCarRaceNetHooks();
void SetCarRaceNetHooks(const CarRaceNetHooks& hooks);
