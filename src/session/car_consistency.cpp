// What keeps every computer's copy of a car the same: its four values of
// the state check, the race parameters record, the wrong-way sanction and
// the guest's distance and fuel report to the host.
#include <cstring>

#include "session/local.h"

namespace {

// Wrong-way counts that warn, warn again and sanction.
constexpr int32_t WrongWayLevels[3] = {15, 45, 60};
// Throttle words above which a wrong-way step counts 3 and 6.
constexpr uint16_t SomeThrottle = 2048, MuchThrottle = 16384;
constexpr int Neutral = 1;
// "Auto Kick" actions: warn only, kick, ban, spectate.
constexpr int KickWarn = 0, KickSpectate = 3;
// The auto-kick packet's fourth byte.
constexpr uint8_t AutoKickTag = 2;
// A distance report above this many metres is sent as the marker.
constexpr int LongDistance = 2048, LongDistanceMarker = -2;
constexpr int ShortDistance = 3;

// Copies the bit pattern rather than rounding to an integer, so the smallest difference between
// two computers' floats changes the checksum; even 0.0 and -0.0 count as different.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t AddFloat(uint32_t crc, float value) { return CrcAddInt(crc, FloatBits(value)); }

// Drag and lift enter as totals over the aero points. Float sums depend on their order, so every
// computer must add the points in the same sequence.
uint32_t BodyChecksum(const CarObject& car, uint32_t crc)
{
    float drag = 0, lift = 0;
    for (const AeroPoint& point : car.aero) {
        drag += point.drag;
        lift += point.lift;
    }
    crc = AddFloat(crc, car.mass);
    crc = AddFloat(crc, float(car.tuning.driveAxles));
    crc = AddFloat(crc, car.tuning.driveEfficiency);
    crc = AddFloat(crc, drag);
    crc = AddFloat(crc, lift);
    return CrcAddInt(crc, uint32_t(car.data.tractionControl));
}

uint32_t AxleChecksum(const CarObject& car, uint32_t crc)
{
    for (int a = 0; a < 2; a++) {
        const Axle& axle = car.axles[a];
        crc = AddFloat(crc, car.tuning.torqueShare[a]);
        crc = AddFloat(crc, axle.tyreWidth);
        crc = AddFloat(crc, axle.sidewallRatio);
        crc = AddFloat(crc, axle.rimRadius);
        crc = AddFloat(crc, axle.tyreDamping);
        // Keeps an out-of-range tyre type inside GripTable. The grips of the axle's compound are
        // then summed in for each surface kind, so a differing table shows up as well as a
        // differing car.
        const int compound = Clamp(int(axle.tyreType), 0, TyreCompoundCount - 1);
        for (int kind = 0; kind < SurfaceKindCount; kind++)
            crc = AddFloat(crc, GripTable[compound][kind]);
    }
    return crc;
}

uint32_t EngineChecksum(const CarObject& car, uint32_t crc)
{
    const EngineRecord& engine = car.engine;
    crc = AddFloat(crc, engine.peakTorque);
    crc = AddFloat(crc, engine.peakTorqueSpeed);
    crc = AddFloat(crc, engine.torqueCurveWidth);
    crc = AddFloat(crc, engine.frictionCoeff);
    crc = AddFloat(crc, engine.inertia);
    // Boost counts only with the turbo flag set, so a value left in an engine without one cannot
    // cause a mismatch.
    if (engine.flags & EngineTurbo)
        crc = AddFloat(crc, engine.boost);
    return crc;
}

// Works on the GetCarRaceParams record, so the check covers the same fields that are sent. The CRC
// depends on order: the two ints, the lap count, then the single bytes as listed must stay in this
// sequence on every computer.
uint32_t RaceStateChecksum(const CarObject& car, uint32_t crc)
{
    CarRaceParams params;
    GetCarRaceParams(car, params);
    const uint8_t* b = params.bytes;
    crc = CrcAddInt(crc, uint32_t(GetInt(b + 8)));
    crc = CrcAddInt(crc, uint32_t(GetInt(b + 12)));
    crc = CrcAddShort(crc, uint16_t(GetShort(b + 4)));
    for (int offset : {3, 1, 2, 6, 7, 0})
        crc = CrcAddByte(crc, b[offset]);
    return crc;
}

// The auto-kick packet [68][player id][action][2].
void MakeAutoKickPacket(uint8_t* packet, int playerId, int action)
{
    packet[0] = CarPacketAutoKick;
    packet[1] = uint8_t(playerId);
    packet[2] = uint8_t(action);
    packet[3] = AutoKickTag;
}

// An AI driver has no player to kick or ban, so its car is made to spectate whatever the setting
// says.
int KickAction(const CarSlotOrders& orders)
{
    return orders.aiDriver ? KickSpectate : Settings.autoKick;
}

// Neutral counts 1 whatever the throttle. In gear the limits are exclusive: 2048 still counts 1,
// 16384 still counts 3 and 16385 counts 6.
int WrongWayWeight(const CarObject& car)
{
    if (car.step.gear == Neutral)
        return 1;
    const uint16_t throttle = car.inputs.words[InputThrottle];
    if (throttle > MuchThrottle)
        return 6;
    return throttle > SomeThrottle ? 3 : 1;
}

}  // namespace

void GetCarRaceParams(const CarObject& car, CarRaceParams& record)
{
    record = {};
    uint8_t* b = record.bytes;
    b[0] = car.race.result.classified;
    b[1] = car.race.result.penaltyState;
    b[2] = car.pit.raceParamBytes[0];
    b[3] = car.pit.raceParamBytes[1];
    PutShort(b + 4, car.race.lapCount);
    b[6] = car.race.raceBytes[0];
    b[7] = car.race.raceBytes[1];
    PutInt(b + 8, car.pit.raceValue);
    // The lap start travels relative to the race start offset, turned from seconds into steps:
    // with an offset of 30, a lap start of 3450 is stored as 450.
    PutInt(b + 12, car.race.lapStart - GetCarRaceLogicHooks().raceStartOffset() * 100);
}

// Must mirror the byte offsets of GetCarRaceParams. The receiver adds its own start offset back to
// the lap start.
void SetCarRaceParams(CarObject& car, const CarRaceParams& record)
{
    const uint8_t* b = record.bytes;
    car.race.result.classified = b[0];
    car.race.result.penaltyState = b[1];
    car.pit.raceParamBytes[0] = b[2];
    car.pit.raceParamBytes[1] = b[3];
    car.race.lapCount = GetShort(b + 4);
    car.race.raceBytes[0] = b[6];
    car.race.raceBytes[1] = b[7];
    car.pit.raceValue = GetInt(b + 8);
    car.race.lapStart = GetInt(b + 12) + GetCarRaceLogicHooks().raceStartOffset() * 100;
}

// Each sum continues from the value already in the array, so the caller must set all four to the
// agreed seeds first.
void GetCarChecksum(const CarObject& car, uint32_t values[4])
{
    values[0] = BodyChecksum(car, values[0]);
    values[1] = AxleChecksum(car, values[1]);
    values[2] = EngineChecksum(car, values[2]);
    values[3] = RaceStateChecksum(car, values[3]);
}

void AutoKickWrongWay(CarObject& car)
{
    const CarRaceNetHooks& net = GetCarRaceNetHooks();
    if (net.hostRules() & WrongWayAllowed)
        return;
    car.pit.wrongWayCount += WrongWayWeight(car);
    int level = car.pit.kickLevel;
    // One step can pass several levels. At 6 per call the count reaches 18 on the third call
    // (level 1), 48 on the eighth (level 2) and 60 on the tenth (level 3).
    while (level < 3 && car.pit.wrongWayCount >= WrongWayLevels[level])
        level++;
    // Acts only when the level rises, so each warning goes out once rather than on every wrong-way
    // step.
    if (level == car.pit.kickLevel)
        return;
    car.pit.kickLevel = uint8_t(level);
    if (level == 3) {
        ApplyAutoKick(car);
        return;
    }
    const CarSlotOrders orders = GetSlotOrders(GetPlayerSlotOfCar(car));
    uint8_t packet[4];
    // The first warning carries the plain warn action; the second announces the action that level
    // 3 will apply.
    MakeAutoKickPacket(packet, orders.playerId, level == 1 ? KickWarn : KickAction(orders));
    net.sendToPlayer(orders.playerId, packet, 4);
}

void ApplyAutoKick(CarObject& car)
{
    const CarSlotOrders orders = GetSlotOrders(GetPlayerSlotOfCar(car));
    const int action = KickAction(orders);
    uint8_t packet[4];
    MakeAutoKickPacket(packet, orders.playerId, action);
    GetCarRaceNetHooks().sendToAllGuests(packet, 4);
    if (action == KickSpectate)
        SendCarValue(car, 0);
    else if (!orders.aiDriver && action != KickWarn)
        GetCarRaceNetHooks().sanctionPlayer(orders.playerId, action);
}

// Takes only actions tagged as auto-kick and within the known range. Since a plain warning is
// action 0, wrongWayWarned is what tells it from no announcement.
void NoteCarPlayerAction(CarObject& car, int action, int reason)
{
    if (reason != AutoKickTag || action < KickWarn || action > KickSpectate)
        return;
    car.pit.wrongWayWarned = 1;
    car.pit.announcedAction = uint8_t(action);
}

void SendCarDistanceReport(CarObject& car, int slot)
{
    const CarNetHooks& net = GetCarNetHooks();
    if (!net.isOnline() || net.isReplayPlaying() || slot < 0 || GetSlotOrders(slot).aiDriver)
        return;
    // The counter holds whole metres in its upper 16 bits: 0x000A8000 gives 10.
    int metres = (car.net.distanceCounter >> 16) & 0xFFFF;
    const int fuel = Clamp(car.net.fuelCounter >> 16, 0, 255);
    car.net.distanceCounter = car.net.fuelCounter = 0;
    // A set reportFlag forces a report even from a car that has barely moved and used no fuel.
    if (!car.net.reportFlag && metres <= ShortDistance && fuel == 0)
        return;
    car.net.reportFlag = 0;
    // 2047 goes out as it is and 2048 becomes -2; 0xFFFF is let through and reads as -1 in the
    // packet's 16 bits.
    if (metres >= LongDistance && metres != 0xFFFF)
        metres = LongDistanceMarker;
    uint8_t packet[4] = {CarPacketDistance, uint8_t(fuel)};
    PutShort(packet + 2, metres);
    net.sendToHost(packet, 4);
}
