// Layout packets: the edits every participant applies in the same order
// (game packet 45), a layout file sent one packet of objects per game frame
// (46), the lap count of the layout just sent (28) and the end of the
// transfer (23). Every participant, the sender included, applies them when
// the frame that carries them is processed.
#include <algorithm>
#include <cstring>

#include "devices/services.h"
#include "net/local.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

// Packet 45: action, two zero bytes, one record.
constexpr int EditActionAt = 1, EditRecordAt = 4;
constexpr int EditPacketSize = 12;
// Packet 46: object count, last-packet flag, a zero byte, 16 records.
constexpr int ObjectCountAt = 1, LastPacketAt = 2, ObjectRecordsAt = 4;
constexpr int ObjectsPerPacket = 16;
constexpr int ObjectPacketSize = ObjectRecordsAt + ObjectsPerPacket * LayoutRecordBytes;
static_assert(ObjectPacketSize == 132);
// The interface's invalid-key sound.
constexpr int InvalidKeySound = 3;

// The layout file this computer sends. Lives for one transfer; set back by
// ResetLayoutTransfer.
struct LayoutTransferRecord {
    LayoutBody body;       // the file's records at the current scale
    int32_t sent = 0;      // records queued so far
    uint8_t lapCount = 1;  // the file's lap count (at least 1), sent as packet 28
    uint8_t running = 0;   // records remain to be sent

    bool operator==(const LayoutTransferRecord&) const = default;
};
LayoutTransferRecord LayoutTransfer;

bool IsOwnPacket(int c) { return c == ConnectionTable.ownIndex; }

} // namespace

void QueueLayoutEdit(int action, const LayoutObjectRecord& record)
{
    uint8_t packet[EditPacketSize] = {GpLayoutEdit, static_cast<uint8_t>(action)};
    WriteLayoutRecordBytes(packet + EditRecordAt, record);
    QueueGamePacket(packet, sizeof packet);
}

namespace {

void QueueTrackLoaded()
{
    const uint8_t packet[4] = {GpTrackLoaded, 0, 0, 0};
    QueueGamePacket(packet, sizeof packet);
}

// A transfer of this computer's that another participant's layout packet
// cut short: it sends nothing more and its objects are cleared again.
void AbandonTransfer(const char* error)
{
    PlayUiSound(InvalidKeySound);
    PrintError(error);
    LayoutTransfer.running = 0;
    SendLayoutClear();
}

void HandleLayoutEdit(int c, const uint8_t* packet)
{
    World& world = *CurrentWorld;
    const int action = packet[EditActionAt];
    const LayoutObjectRecord record = ReadLayoutRecordBytes(packet + EditRecordAt);
    const bool local = IsOwnPacket(c);
    if (action == LayoutEditClear && LayoutTransfer.running && !local)
        AbandonTransfer("Unexpected clear command");
    // A clear edit ends any layout that was arriving; a transfer's own
    // clear comes before its first object packet.
    if (action == LayoutEditClear)
        MutableSessionFlags.layoutArrivingFrom = -1;
    const int result = ApplyLayoutEdit(world, action, record, local);
    if (action != LayoutEditAdd || !local)
        return;
    if (result == LayoutAddRefused) {
        PlayUiSound(InvalidKeySound);
    } else if (result == LayoutAddedToWithdraw) {
        QueueLayoutEdit(LayoutEditDelete, record);
        SendGameBundle(0);
    }
}

// The sender's answer to its own packet 46 coming back through its frame:
// the next packet while records remain, else the end of the transfer.
void AnswerOwnObjectPacket()
{
    if (LayoutTransfer.running) {
        SendLayoutObjects();
        return;
    }
    if (SessionFlags.layoutState != LayoutSending)
        return;
    MutableSessionFlags.layoutState = LayoutIdle;
    QueueTrackLoaded();
    SendGameBundle(0);
}

} // namespace

void ResetLayoutTransfer() { LayoutTransfer = {}; }

int IsLayoutTransferRunning() { return LayoutTransfer.running; }

void SendLayoutClear() { QueueLayoutEdit(LayoutEditClear, {}); }

int OpenLayoutFile(const char* name)
{
    if (!CurrentWorld)
        return 0;
    // Read into a record of its own first: a file that cannot be read
    // leaves a running transfer as it was.
    LayoutTransferRecord opened;
    if (!LoadLayoutFile(*CurrentWorld, name, opened.body))
        return 0;
    char unnamed[16];
    FormatTrackCode(unnamed);
    std::strncat(unnamed, "_", sizeof unnamed - std::strlen(unnamed) - 1);
    SetLayoutName(std::strcmp(name, unnamed) == 0 ? "" : name, 1);
    SendLayoutClear();
    opened.lapCount = std::max<uint8_t>(opened.body.lapCount, 1);
    opened.running = opened.body.count > 0 ? 1 : 0;
    LayoutTransfer = opened;
    return 1;
}

int SendLayout(const char* name)
{
    if (!CurrentWorld)
        return 0;
    ClearTrackLoadedFlags();
    const int opened = OpenLayoutFile(name);
    if (opened && LayoutTransfer.running) {
        MutableSessionFlags.layoutState = LayoutSending;
        SendLayoutObjects();
    } else {
        MutableSessionFlags.layoutState = LayoutIdle;
        QueueTrackLoaded();
        SendGameBundle(0);
    }
    return opened;
}

void SendLayoutObjects()
{
    uint8_t packet[ObjectPacketSize] = {GpLayoutObjects};
    const int count = std::min(LayoutTransfer.body.count - LayoutTransfer.sent, ObjectsPerPacket);
    for (int i = 0; i < count; ++i)
        WriteLayoutRecordBytes(packet + ObjectRecordsAt + i * LayoutRecordBytes,
                               LayoutTransfer.body.records[size_t(LayoutTransfer.sent + i)]);
    LayoutTransfer.sent += count;
    packet[ObjectCountAt] = static_cast<uint8_t>(count);
    if (LayoutTransfer.sent >= LayoutTransfer.body.count) {
        packet[LastPacketAt] = 1;
        LayoutTransfer.running = 0;
    }
    QueueGamePacket(packet, sizeof packet);
    SendGameBundle(0);
}

void ReceiveLayoutObjects(const uint8_t* packet, int c)
{
    World& world = *CurrentWorld;
    const bool own = IsOwnPacket(c);
    // A packet claims at most 16 objects; a larger count is read as 16.
    const int count = std::min<int>(packet[ObjectCountAt], ObjectsPerPacket);
    int kindFlag = 0, startAdded = 0;
    for (int i = 0; i < count; ++i)
        AddLayoutObject(world, ReadLayoutRecordBytes(packet + ObjectRecordsAt + i * LayoutRecordBytes), 0, 0,
                        kindFlag, startAdded);
    if (startAdded && own) {
        const uint8_t laps[4] = {GpRaceLength, 0, LayoutTransfer.lapCount, 0};
        QueueGamePacket(laps, sizeof laps);
    }
    if (kindFlag && world.ready)
        RebuildObjectCells(world);
    if (!packet[LastPacketAt]) {
        MutableSessionFlags.layoutArrivingFrom = ConnectionTable.connections[c].ucid;
        return;
    }
    MutableSessionFlags.layoutArrivingFrom = -1;
    if (LayoutTransfer.running)
        AbandonTransfer("Unexpected end of file");
    UpdateLayoutRoute(world, own);
    if (!own)
        SetLayoutName("", 0);
}

void HandleLayoutPacket(int c, const uint8_t* packet, int)
{
    if (!CurrentWorld)
        return;
    PostponeStateCheck();
    if (packet[0] == GpLayoutEdit) {
        HandleLayoutEdit(c, packet);
        return;
    }
    ReceiveLayoutObjects(packet, c);
    if (IsOwnPacket(c))
        AnswerOwnObjectPacket();
}
