// The local player's option flags, the players of a connection, the
// handicap listing and the list of skins in use.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/local.h"
#include "platform/files.h"
#include "session/services.h"
#include "ui/services.h"
#include "vehicle/services.h"

namespace {

SkinsInUseRecord MutableSkinsInUse;

// The folders a skin file may be in, the picture first.
constexpr const char* SkinFilePatterns[] = {
    "data\\skins\\%s.jpg",
    "data\\skins_dds\\%s.dds",
    "data\\skins_x\\%s.dds",
    "data\\skins_y\\%s.dds",
};

// True as soon as one of the four folders holds the skin, so a low-resolution copy alone counts as
// present.
bool SkinFileExists(const char* name)
{
    for (const char* pattern : SkinFilePatterns) {
        // Room to spare for listed names: the longest pattern with a 19-character name takes 38
        // characters and the ending zero.
        char path[64];
        std::snprintf(path, sizeof path, pattern, name);
        if (platform::FileExists(path))
            return true;
    }
    return false;
}

// The option bits the local driver's player should carry now.
uint16_t LocalOptionBits(const RacePlayer& slot)
{
    PlayerDescriptor descriptor;
    FillLocalDriverInfo(descriptor, slot.car);
    // The mask drops descriptor flags that travel by other packets, such as the driving side in
    // bit 0.
    return descriptor.flags & PlayerOptionBits;
}

} // namespace

const SkinsInUseRecord& SkinsInUse = MutableSkinsInUse;

void SendPlayerFlags(const RacePlayer& slot)
{
    const uint16_t bits = LocalOptionBits(slot);
    if (bits == (slot.descriptor.flags & PlayerOptionBits))
        return;
    // The bits go low byte first: 0x0208 is sent as 08 02. The slot's descriptor is not touched
    // here; HandlePlayerFlags writes it when the packet is applied.
    const uint8_t packet[4] = {GpPlayerFlags, slot.descriptor.playerId, static_cast<uint8_t>(bits),
                               static_cast<uint8_t>(bits >> 8)};
    QueueGamePacketRecorded(packet, sizeof packet);
}

void UpdatePlayerFlags(const RacePlayer& slot)
{
    const int index = PacketSlotIndex(&slot);
    if (index >= 0)
        PlayerSlotSetFlags(*CurrentRace, index, PlayerOptionBits, LocalOptionBits(slot));
}

int CountPlayersOfConnection(int c)
{
    if (!CurrentRace)
        return 0;
    int count = 0;
    for (int i = 0; i < RaceSlotsInUse(*CurrentRace); ++i)
        count += CurrentRace->players[i].descriptor.connection == c;
    return count;
}

void ShowHandicaps()
{
    PrintMessage("Handicaps :", ColourWhite);
    for (int car = 0; car < CarCount; ++car) {
        const CarHandicap& handicap = CarHandicapTable[size_t(car)];
        // One handicap is enough for a line, and the other then shows as 0.
        if (handicap.mass == 0 && handicap.restriction == 0)
            continue;
        char line[64];
        std::snprintf(line, sizeof line, "%s : mass %d kg / tres %d%%", CarNameTable[car].code, handicap.mass,
                      handicap.restriction);
        PrintMessage(line, ColourLightGrey);
    }
}

void ClearSkinsInUse() { MutableSkinsInUse = {}; }

int AddSkinInUse(const char* format, ...)
{
    char name[SkinInUseNameSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(name, sizeof name, format, args);
    va_end(args);
    char safe[SkinInUseNameSize];
    // The sanitiser edits in place, so it works on a copy; any difference from the original means
    // the name is refused, not stored in altered form.
    std::memcpy(safe, name, sizeof safe);
    SanitiseSkinName(safe, sizeof safe);
    SkinsInUseRecord& list = MutableSkinsInUse;
    // Refusals return the unchanged count, so a caller can tell an addition only by comparing with
    // the count before.
    if (std::strcmp(safe, name) != 0 || name[0] == 0 || list.count >= MaxSkinsInUse)
        return list.count;
    for (int i = 0; i < list.count; ++i)
        if (EqualsNoCase(list.names[size_t(i)].data(), name))
            return list.count;
    std::memcpy(list.names[size_t(list.count)].data(), name, sizeof name);
    return ++list.count;
}

void TerminateSkinNames()
{
    for (auto& name : MutableSkinsInUse.names)
        name[SkinInUseNameSize - 1] = 0;
}

int LoadSkinsInUse()
{
    SkinsInUseRecord& list = MutableSkinsInUse;
    int kept = 0;
    for (int i = 0; i < list.count; ++i) {
        if (SkinFileExists(list.names[size_t(i)].data()))
            continue;
        // Closes the gaps in order: with A, B and C listed and only B's file present, A stays at
        // 0, C moves to 1 and the count becomes 2. As kept never passes i, no unchecked name is
        // overwritten.
        list.names[size_t(kept++)] = list.names[size_t(i)];
    }
    // The record's comparison covers all the name fields, so leftovers beyond the count would make
    // equal lists differ.
    for (int i = kept; i < list.count; ++i)
        list.names[size_t(i)] = {};
    list.count = kept;
    return kept;
}
