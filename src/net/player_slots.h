// The local player's option flags, the players a connection owns, the
// handicap listing and the list of skins in use: the skins a race shows,
// gathered so that the missing ones can be fetched.
#pragma once

#include <array>
#include <cstdint>

struct RacePlayer;

// The player option bits that travel in the player flags packet.
constexpr uint16_t PlayerOptionBits = 0x22D8;

// Queues the player flags packet when the local driver's option bits (from
// the slot's car, or without one from the driver's settings) differ from
// those in the slot's descriptor.
void SendPlayerFlags(const RacePlayer& slot);
// Writes the same bits into the slot's descriptor directly, keeping its
// other bits.
void UpdatePlayerFlags(const RacePlayer& slot);
// Number of race player slots owned by connection c.
int CountPlayersOfConnection(int c);
// Prints "Handicaps :" and a line for each car with a mass or intake
// handicap.
void ShowHandicaps();

// The skins in use: names of at most 19 characters, each a plain file name.
constexpr int MaxSkinsInUse = 64;
constexpr int SkinInUseNameSize = 20;
struct SkinsInUseRecord {
    std::array<std::array<char, SkinInUseNameSize>, MaxSkinsInUse> names{};
    int count = 0;

    bool operator==(const SkinsInUseRecord&) const = default;
};
// Read-only outside the multiplayer layer; lives for the whole run,
// emptied by ResetNetTables and by ClearSkinsInUse.
extern const SkinsInUseRecord& SkinsInUse;
void ClearSkinsInUse();
// Adds the name (printf format and arguments, the result cut to 19
// characters); nothing when the list is full, the name is already there
// (case ignored) or it is not a plain file name. Returns the count.
int AddSkinInUse(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Ends each name inside its field.
void TerminateSkinNames();
// Takes off the list every skin whose file is here ("data\skins\%s.jpg",
// "data\skins_dds\%s.dds", or the lower-resolution "data\skins_x\%s.dds"
// and "data\skins_y\%s.dds"): the cars load them when drawn. The names left
// are the skins to fetch; returns their count.
int LoadSkinsInUse();
