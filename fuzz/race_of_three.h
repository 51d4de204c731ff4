// The session that the packet fuzz targets start every run from: a host
// with two guests (ids 11 and 12), added as every computer adds them, and a
// race of one player with a car for each connection.
#pragma once

#include <cstring>

#include "net/services.h"
#include "session/services.h"
#include "vehicle/services.h"

inline void StartRaceOfThree()
{
    ResetNetTables();
    ResetSession(1, 0);
    for (uint8_t ucid : {11, 12}) {
        uint8_t packet[60] = {GpNewConnection, ucid};
        HandleGamePacket(0, packet, sizeof packet);
    }
    Race& race = CreateCurrentRace();
    for (int i = 0; i < 3; ++i) {
        PlayerDescriptor descriptor;
        descriptor.connection = static_cast<uint8_t>(i);
        descriptor.playerId = static_cast<uint8_t>(i + 1);
        std::memcpy(descriptor.name, ConnectionTable.connections[i].name, PlayerNameSize - 1);
        auto* car = new CarObject;
        ConstructCar(*car);
        car->net.remote = i != 0;
        PlayerSlotGiveCar(race, PlayerSlotAdd(race, descriptor), car);
    }
    race.raceLength = 3;
}
