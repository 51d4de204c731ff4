// The host's ban list and its file.
#include "net/ban_list.h"

#include <cstring>

#include "net/local.h"
#include "platform/clock.h"

namespace {

// Keeps the host's bans in one in-memory list that the functions below change and other code reads
// through the const reference BanList. Loading parses the file into a separate list and replaces
// this one only when the parse succeeds, then drops bans that have run out. Adding and unbanning
// write the list back themselves, while ChangeBanHours and RemoveBanAt leave saving to the caller.
// Entries 0 to count - 1 are in use and stay packed in order, so an index is valid only until the
// next removal or load.
BanListRecord MutableBanList;

// 100 ns units from 1601-01-01 to 1970-01-01, and in a second and an hour.
constexpr uint64_t FileTimeAtUnixEpoch = 116444736000000000ull;
constexpr uint64_t FileTimePerSecond = 10000000ull;
constexpr int64_t FileTimePerHour = 36000000000ll;
constexpr int HoursPerDay = 24;

void ReportCorruptBanFile()
{
    ReportLine(ColourLightRed, "%s %s", GetText(TX_3g_filecorr), BanFileName);
    LogPrintf("LoadBans : File is corrupted : %s", BanFileName);
}

int FindBan(const BanListRecord& list, const char* userName)
{
    for (int i = 0; i < list.count; i++)
        if (EqualsNoCase(list.entries[size_t(i)].userName, userName))
            return i;
    return -1;
}

// Closes the gap by moving later entries down one place, which keeps their order. The index must
// lie within the list, so the count is at least 1 here.
void RemoveFrom(BanListRecord& list, int index)
{
    for (int i = index; i + 1 < list.count; i++)
        list.entries[size_t(i)] = list.entries[size_t(i + 1)];
    list.entries[size_t(list.count - 1)] = {};
    list.count--;
}

// Reads the list after the header into list; false when the file is
// corrupted.
bool ReadBanRecords(DataFile& reader, BanListRecord& list)
{
    const int legacy = ReadInt(reader);
    // The count is checked before it is used, so a damaged number can't drive the skipping loop.
    if (legacy < 0 || legacy > MaxLegacyBans || !DataFileHolds(reader, legacy, LegacyBanSize))
        return false;
    for (int i = 0; i < legacy * LegacyBanSize; i++)
        ReadByte(reader);
    const int stored = ReadInt(reader);
    const int count = stored > MaxBans ? MaxBans : stored;
    if (reader.Overran() || count < 0 || !DataFileHolds(reader, count, BanEntrySize))
        return false;
    for (int i = 0; i < count; i++) {
        BanEntry& entry = list.entries[size_t(i)];
        ReadBytes(reader, entry.userName, BanNameSize);
        // The file may fill all 24 bytes, and the name comparisons need a terminator.
        entry.userName[BanNameSize - 1] = 0;
        // Going through uint32_t keeps a low half with its top bit set from being sign-extended
        // over the high half.
        const uint32_t low = uint32_t(ReadInt(reader));
        const uint32_t high = uint32_t(ReadInt(reader));
        entry.bannedAt = uint64_t(high) << 32 | low;
        entry.hours = ReadInt(reader);
        entry.unused = ReadInt(reader);
    }
    list.count = count;
    return !reader.Overran();
}

} // namespace

const BanListRecord& BanList = MutableBanList;

void ResetBanList() { MutableBanList = {}; }

uint64_t GetSystemFileTime()
{
    return FileTimeAtUnixEpoch + uint64_t(platform::NowUnixSeconds()) * FileTimePerSecond;
}

void LoadBans()
{
    if (!FileExists(BanFileName))
        return;
    DataFile reader;
    int version = 0;
    BanListRecord list;
    if (OpenDataFile(reader, nullptr, BanFileName, BanFileMagic, version, BanFileVersion) ||
        !ReadBanRecords(reader, list)) {
        CloseDataFile(reader);
        MutableBanList = {};
        ReportCorruptBanFile();
        return;
    }
    CloseDataFile(reader);
    MutableBanList = list;
    ExpireBans();
}

int SaveBans()
{
    DataFile writer;
    CreateDataFile(writer, nullptr, BanFileName, BanFileMagic, BanFileVersion);
    if (!writer.IsOpen())
        return 0;
    // The count of older-layout records, which ReadBanRecords expects before the real count.
    WriteInt(writer, 0);
    WriteInt(writer, BanList.count);
    for (int i = 0; i < BanList.count; i++) {
        const BanEntry& entry = BanList.entries[size_t(i)];
        WriteBlock(writer, entry.userName, BanNameSize);
        WriteInt(writer, int32_t(uint32_t(entry.bannedAt)));
        WriteInt(writer, int32_t(uint32_t(entry.bannedAt >> 32)));
        WriteInt(writer, entry.hours);
        WriteInt(writer, entry.unused);
    }
    return CloseDataFile(writer);
}

uint64_t GetBanEndTime(const BanEntry& ban)
{
    // Hours and start come from a file: the sum saturates instead of
    // wrapping, so a huge length is a ban that never ends, not one that
    // ended long ago.
    constexpr uint64_t Latest = ~uint64_t(0);
    const uint64_t hours = ban.hours < 0 ? 0 : uint64_t(ban.hours);
    // Dividing first avoids overflow in the product: lengths above 512409557 hours don't fit.
    if (hours > Latest / uint64_t(FileTimePerHour))
        return Latest;
    const uint64_t length = hours * uint64_t(FileTimePerHour);
    return ban.bannedAt > Latest - length ? Latest : ban.bannedAt + length;
}

void ExpireBans()
{
    const uint64_t now = GetSystemFileTime();
    // Runs backwards because a removal shifts later entries down, and a forward loop would skip
    // the next one.
    for (int i = BanList.count - 1; i >= 0; i--)
        if (now > GetBanEndTime(BanList.entries[size_t(i)]))
            RemoveFrom(MutableBanList, i);
}

void AddBan(const char* userName, int days)
{
    // Expired bans go first, so that they free places before a running ban has to give way.
    ExpireBans();
    BanListRecord& list = MutableBanList;
    const int hours = days == 0 ? ShortBanHours : days * HoursPerDay;
    int index = FindBan(list, userName);
    if (index < 0) {
        // With 400 bans, entry 0 is dropped and the new one takes index 399.
        if (list.count == MaxBans)
            RemoveFrom(list, 0);
        index = list.count++;
        list.entries[size_t(index)] = {};
        std::strncpy(list.entries[size_t(index)].userName, userName, BanNameSize - 1);
    }
    // Reached for new and found names alike, so a renewal restarts from now and replaces the old
    // length instead of adding to it.
    list.entries[size_t(index)].bannedAt = GetSystemFileTime();
    list.entries[size_t(index)].hours = hours;
    SaveBans();
}

int ChangeBanHours(int index, int hours)
{
    if (index < 0 || index >= BanList.count)
        return 0;
    int32_t& length = MutableBanList.entries[size_t(index)].hours;
    // Summed in 64 bits so that extreme lengths can't overflow. For example, 10 hours less 24
    // gives -14, stored as 0, and 23960 plus 24 gives 23984, stored as 23976.
    const int64_t wanted = int64_t(length) + hours;
    int32_t changed = length;
    if (hours < 0)
        changed = int32_t(wanted < 0 ? 0 : wanted);
    else if (length < MaxEditedBanHours)  // a longer ban from the file keeps its length
        changed = int32_t(wanted > MaxEditedBanHours ? MaxEditedBanHours : wanted);
    if (changed == length)
        return 0;
    length = changed;
    return 1;
}

void RemoveBanAt(int index)
{
    if (index >= 0 && index < BanList.count)
        RemoveFrom(MutableBanList, index);
}

void Unban(const char* userName)
{
    LoadBans();
    // Carries on after a match, since a file can hold the same name more than once.
    for (int i = BanList.count - 1; i >= 0; i--)
        if (EqualsNoCase(BanList.entries[size_t(i)].userName, userName))
            RemoveFrom(MutableBanList, i);
    SaveBans();
}

int IsBanned(const char* userName)
{
    LoadBans();
    return FindBan(BanList, userName) >= 0 ? 1 : 0;
}
