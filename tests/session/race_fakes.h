// A race world of fakes for the car's race logic: one pit-lane speed zone,
// one pit box, one player slot with its orders, and a network that keeps
// every packet the car sends so that a test can read them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/local.h"

// A packet as a car sent it, and where it went.
struct SentPacket {
    std::string road;  // "game", "recorded", "host", "guests", "player"
    std::vector<uint8_t> bytes;
    int playerId = -1;  // for "player"
};

// What the fakes answer and what they saw. One per test process; Install
// starts it afresh.
struct FakeRace {
    // The speed zone: x from zoneStart to zoneEnd (m), any y, limit byte.
    double zoneStart = 0, zoneEnd = 200;
    int zoneLimitByte = 79;
    FixedVector pitBox{FixedFromMetres(100.0f), Fixed{}, Fixed{}};
    CarSlotOrders orders;
    int laps = 0;
    int online = 1;
    uint32_t hostRules = 0;
    int racing = 1;
    CarObject* slotCars[2] = {};
    CarViewState view;
    std::vector<SentPacket> sent;
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> sanctions;
    int bundlesSent = 0;

    // Every packet of a type, in order.
    std::vector<std::vector<uint8_t>> OfType(uint8_t type) const
    {
        std::vector<std::vector<uint8_t>> found;
        for (const SentPacket& packet : sent)
            if (!packet.bytes.empty() && packet.bytes[0] == type)
                found.push_back(packet.bytes);
        return found;
    }
};

inline FakeRace& TheFakeRace()
{
    static FakeRace race;
    return race;
}

inline void KeepSentPacket(const char* road, const uint8_t* bytes, int length, int playerId = -1)
{
    TheFakeRace().sent.push_back({road, std::vector<uint8_t>(bytes, bytes + length), playerId});
}

// Installs the fakes over the least bodies and starts them afresh.
inline void InstallFakeRace()
{
    TheFakeRace() = FakeRace{};
    TheFakeRace().orders.playerId = 7;
    TheFakeRace().orders.tyreWearLimit = 30;
    CarPathHooks path = GetCarPathHooks();
    path.lowestSpeedLimit = [] { return TheFakeRace().zoneLimitByte + 1; };
    SetCarPathHooks(path);
    CarRaceLogicHooks logic;  // the race's own answers, then the fakes
    logic.speedZoneAt = [](Fixed x, Fixed, int& limitByte) {
        const FakeRace& race = TheFakeRace();
        const double metres = x.raw / 65536.0;
        if (metres < race.zoneStart || metres > race.zoneEnd)
            return -1;
        limitByte = race.zoneLimitByte;
        return 0;
    };
    logic.pitBoxes = [](FixedVector* boxes, int capacity) {
        if (capacity < 1)
            return 0;
        boxes[0] = TheFakeRace().pitBox;
        return 1;
    };
    logic.pitBoxCount = [] { return 1; };
    logic.slotOrders = [](int slot, CarSlotOrders& orders) {
        if (slot != 0)
            return false;
        orders = TheFakeRace().orders;
        return true;
    };
    logic.raceLapCount = [] { return TheFakeRace().laps; };
    logic.isPlayerCar = [](const CarObject&) { return true; };
    SetCarRaceLogicHooks(logic);
    CarRaceHooks race = GetCarRaceHooks();
    race.raceRunning = [] { return TheFakeRace().racing != 0; };
    race.raceSlotCars = [](CarObject** slots, int capacity) {
        int count = capacity < 2 ? capacity : 2;
        for (int i = 0; i < count; i++)
            slots[i] = TheFakeRace().slotCars[i];
        return count;
    };
    race.raceSlotOfCar = [](const CarObject& car) {
        for (int i = 0; i < 2; i++)
            if (TheFakeRace().slotCars[i] == &car)
                return i;
        return -1;
    };
    race.viewState = [] { return TheFakeRace().view; };
    SetCarRaceHooks(race);
    CarNetHooks net = GetCarNetHooks();
    net.isOnline = [] { return TheFakeRace().online; };
    net.queueGamePacket = [](const uint8_t* bytes, int length) { KeepSentPacket("game", bytes, length); };
    net.sendToHost = [](const uint8_t* bytes, int length) { KeepSentPacket("host", bytes, length); };
    SetCarNetHooks(net);
    CarRaceNetHooks raceNet = GetCarRaceNetHooks();
    raceNet.hostRules = [] { return TheFakeRace().hostRules; };
    raceNet.queueRecordedGamePacket = [](const uint8_t* bytes, int length) { KeepSentPacket("recorded", bytes, length); };
    raceNet.sendToAllGuests = [](const uint8_t* bytes, int length) { KeepSentPacket("guests", bytes, length); };
    raceNet.sendToPlayer = [](int playerId, const uint8_t* bytes, int length) {
        KeepSentPacket("player", bytes, length, playerId);
    };
    raceNet.sanctionPlayer = [](int playerId, int action) { TheFakeRace().sanctions.push_back({playerId, action}); };
    SetCarRaceNetHooks(raceNet);
    RaceHooks raceHooks = GetRaceHooks();
    raceHooks.sendGameBundle = [](int now) {
        if (now)
            TheFakeRace().bundlesSent++;
    };
    SetRaceHooks(raceHooks);
    CarMessageHooks messages = GetCarMessageHooks();
    messages.printMessage = [](const char* text, int) { TheFakeRace().messages.push_back(text); };
    SetCarMessageHooks(messages);
}
