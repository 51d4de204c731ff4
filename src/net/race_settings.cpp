// The race-settings block: every computer folds its session, connections,
// players, options, wind, layout and cars into 20 bytes of CRC values in
// the frame that processes a state check, and the host compares the
// guests' blocks with its own.
#include <cstring>

#include "devices/services.h"
#include "net/local.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

// Reduces the state that all computers must share to a short block, so that a difference can be
// found and named. BuildRaceSettings first copies the live state into a plain record, then folds
// that record into the block; the host keeps the result, and a guest queues it as a game packet.
// ListRaceSettingsMismatches turns two differing blocks into words. The folding order is part of
// the result, so a changed order or an added value makes computers disagree unless all of them
// have it.
StateCheckRecord MutableStateCheck;
const StateCheckRecord& StateCheck = MutableStateCheck;

namespace {

// A state check follows this many quiet frames after a change.
constexpr uint32_t QuietFramesBeforeCheck = 200;

// Takes the exact bit pattern, so even the smallest difference between two computers changes the
// checksum. The copy through memcpy avoids reading a float through an integer pointer.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Returns the place behind the value, so that calls can be chained.
uint8_t* PutFloat(uint8_t* at, float value)
{
    WritePacketLong(at, FloatBits(value));
    return at + 4;
}

// A tyre curve pair as bytes: for each curve its knee, end, stiffness and
// step, then its 64 values, every float little-endian.
void PutCurvePair(uint8_t* at, const TyreCurve (&curves)[2])
{
    for (const TyreCurve& curve : curves) {
        at = PutFloat(at, curve.knee);
        at = PutFloat(at, curve.end);
        at = PutFloat(at, curve.stiffness);
        at = PutFloat(at, curve.step);
        for (float value : curve.values)
            at = PutFloat(at, value);
    }
}
// PutCurvePair writes without a bounds check, so its buffer must match exactly: with 64 values, 2
// * 68 * 4 = 544 bytes.
static_assert(2 * (4 + TyreCurveSamples) * 4 == TyreCurvePairBytes);

void PutSurfaceTable(uint8_t* at)
{
    for (const SurfaceKindRecord& kind : SurfaceKindTable) {
        at = PutFloat(at, kind.firstFactor);
        at = PutFloat(at, kind.secondFactor);
        *at++ = kind.loose;
        *at++ = kind.level;
        *at++ = kind.road;
        *at++ = kind.depth;
    }
}
// Each kind takes two floats and four single bytes, 12 in all.
static_assert(SurfaceKindCount * 12 == SurfaceTableBytes);

void GatherSystemBytes(RaceSettingsFields& fields, const Race* race)
{
    uint8_t* b = fields.systemBytes;
    b[0] = static_cast<uint8_t>(GameKind);
    b[1] = static_cast<uint8_t>(SessionFlags.trackChanging);
    b[2] = static_cast<uint8_t>(RacePhase);
    // Without a race, bytes 3 to 8 keep the zeros that GatherRaceSettingsFields put there.
    if (race) {
        b[3] = static_cast<uint8_t>(race->configuration);
        b[4] = static_cast<uint8_t>(race->reversed);
        b[5] = static_cast<uint8_t>(race->lighting);
        b[6] = race->qualifyMinutes;
        b[7] = race->raceLength;
        b[8] = race->wind;
    }
    b[9] = static_cast<uint8_t>(ConnectionTable.count);
}

void GatherPlayers(RaceSettingsFields& fields, const Race* race)
{
    if (!race)
        return;
    fields.playerCount = static_cast<uint32_t>(race->playerCount);
    // One set of four values is handed on from car to car. It stays zero when the game is not
    // racing or no slot has a car.
    uint32_t cars[4] = {};
    for (int i = 0; i < RaceSlotsInUse(*race); ++i) {
        const RacePlayer& slot = race->players[i];
        ChecksumPlayerSlot(slot, fields.playersValue, fields.coloursValue, fields.setupsValue);
        if (fields.racing && slot.car)
            GetCarChecksum(*slot.car, cars);
    }
    fields.carsValue = cars[0];
    fields.wheelsValue = cars[1];
    fields.enginesValue = cars[2];
    fields.raceStateValue = cars[3];
}

} // namespace

const char* RaceSettingsFieldWord(int offset)
{
    // Indexed by the block's offsets, so the order must follow the Rs constants. Offset 0, the
    // packet type, has no word.
    static const char* const Words[] = {"",      " COUNT", " MPSYS", " CONNS", " VOTE", " READY",
                                        " RACE", " PLY",   " COL",   " SET",   " WIND", " OBJS",
                                        " CAR",  " WHL",   " ENG",   " RES"};
    if (offset >= RsMain && offset < RaceSettingsBlockSize)
        return " MAIN";
    return offset > 0 && offset < RsMain ? Words[offset] : "";
}

int ListRaceSettingsMismatches(const uint8_t* ours, const uint8_t* theirs, char* list, int size)
{
    list[0] = 0;
    int words = 0;
    for (int i = RsFrame; i < RsMain; ++i) {
        if (ours[i] != theirs[i]) {
            // The size left is what remains after the text and its terminator: with size 10 and 6
            // characters in the list, 3 more fit. A word may be cut short, but it is still
            // counted.
            std::strncat(list, RaceSettingsFieldWord(i), static_cast<size_t>(size) - std::strlen(list) - 1);
            ++words;
        }
    }
    // The main value folds in all the others, so it would differ along with any of them; it is
    // named only when the single bytes agree.
    if (words == 0 && std::memcmp(ours + RsMain, theirs + RsMain, RaceSettingsBlockSize - RsMain) != 0) {
        std::strncat(list, RaceSettingsFieldWord(RsMain), static_cast<size_t>(size) - std::strlen(list) - 1);
        ++words;
    }
    return words;
}

void GatherRaceSettingsFields(RaceSettingsFields& fields)
{
    // Starts from zeros, since the parts that need a race or a racing game are skipped without one
    // and must still be equal everywhere.
    fields = RaceSettingsFields{};
    const Race* race = CurrentRace;
    fields.processedFrame = FrameClock.processedFrame;
    fields.replayBaseFrame = MprBaseFrame();
    fields.decidedVote = SessionVotes.decidedVote;
    fields.raceStartDelay = race ? race->startCountdown : 0;
    fields.voteCountdown = static_cast<uint32_t>(SessionVotes.countdown);
    GatherSystemBytes(fields, race);
    fields.connectionCount = ConnectionTable.count;
    for (int i = 0; i < ConnectionTable.count; ++i) {
        const Connection& c = ConnectionTable.connections[i];
        RaceSettingsFields::ConnectionFields& out = fields.connections[i];
        out.ucid = c.ucid;
        out.admin = c.admin;
        out.gameVote = c.gameVote;
        out.entryVote = c.entryVote;
        CopyFixedString(out.name, c.name, ConnectionNameSize);
    }
    fields.gravity = GetBodySurroundings().Gravity();
    fields.timeScale = GameTime.timeScale;
    PutSurfaceTable(fields.surfaceTable);
    PutCurvePair(fields.lateralCurves, LateralTyreCurves);
    PutCurvePair(fields.longitudinalCurves, LongitudinalTyreCurves);
    // Must be set before GatherPlayers, which reads it to decide whether cars are included.
    fields.racing = GameKind == GameKindRacing;
    if (fields.racing) {
        fields.windStrength = GetWorldWindStrength();
        fields.windDirection = GetWorldWindDirection();
    }
    fields.layoutObjects = static_cast<uint32_t>(GetLayoutObjectCount());
    GatherPlayers(fields, race);
}

void ComputeRaceSettingsBlock(const RaceSettingsFields& f, uint32_t seed, uint8_t block[RaceSettingsBlockSize])
{
    // Whatever is not filled in below stays zero and is folded into the main value as zero.
    uint32_t values[RsMain] = {};
    values[RsFrame] = CrcAddInt(f.processedFrame, f.replayBaseFrame);
    uint32_t system = CrcAddInt(CrcAddInt(f.decidedVote, f.raceStartDelay), f.voteCountdown);
    for (uint8_t b : f.systemBytes)
        system = CrcAddByte(system, b);
    values[RsSystem] = system;
    uint32_t ready = 0;
    for (int i = 0; i < f.connectionCount; ++i) {
        const RaceSettingsFields::ConnectionFields& c = f.connections[i];
        values[RsConnections] = CrcAddByte(values[RsConnections], c.ucid);
        values[RsConnections] = CrcAddByte(values[RsConnections], c.admin);
        values[RsConnections] = CrcAddString(values[RsConnections], c.name);
        values[RsVotes] = CrcAddByte(values[RsVotes], c.gameVote);
        // A plain sum, so unlike the checksums it does not depend on the order of the connections.
        ready += c.entryVote;
    }
    values[RsReady] = ready & 0xFF;
    uint32_t race = CrcAddInt(f.playerCount, FloatBits(f.gravity));
    race = CrcAddInt(race, FloatBits(f.timeScale));
    race = CrcAddBuffer(race, f.surfaceTable, SurfaceTableBytes);
    race = CrcAddBuffer(race, f.lateralCurves, TyreCurvePairBytes);
    race = CrcAddBuffer(race, f.longitudinalCurves, TyreCurvePairBytes);
    if (f.racing) {
        // The wind is folded in twice, here and on its own below, so a wind difference shows under
        // both RACE and WIND.
        race = CrcAddInt(CrcAddInt(race, FloatBits(f.windStrength)), FloatBits(f.windDirection));
        values[RsWind] = CrcAddInt(CrcAddInt(0, FloatBits(f.windStrength)), FloatBits(f.windDirection));
        values[RsCars] = f.carsValue;
        values[RsWheels] = f.wheelsValue;
        values[RsEngines] = f.enginesValue;
        values[RsRaceState] = f.raceStateValue;
    }
    values[RsRace] = race;
    values[RsPlayers] = f.playersValue;
    values[RsColours] = f.coloursValue;
    values[RsSetups] = f.setupsValue;
    // The count itself, not a checksum.
    values[RsObjects] = f.layoutObjects;

    block[0] = GpStateReport;
    uint32_t main = seed;
    for (int i = RsFrame; i < RsMain; ++i) {
        // The block gets only the low byte, but the main value takes all 32 bits. Values 0x1234
        // and 0x5634 both give byte 0x34, and the difference shows only in the main value.
        block[i] = static_cast<uint8_t>(values[i]);
        main = CrcAddInt(main, values[i]);
    }
    WritePacketLong(block + RsMain, main);
}

// The seed is where the main value starts, so blocks can be compared only when they were built
// with the same one.
void BuildRaceSettings(uint32_t seed)
{
    RaceSettingsFields fields;
    GatherRaceSettingsFields(fields);
    uint8_t block[RaceSettingsBlockSize];
    ComputeRaceSettingsBlock(fields, seed, block);
    if (MultiplayerMode.host)
        std::memcpy(MutableStateCheck.ownBlock, block, sizeof block);
    else
        QueueGamePacket(block, sizeof block);
}

void PostponeStateCheck()
{
    // Holds the frame number at which the check is due, not a time left. A change at frame 1000
    // sets 1200, and another at 1100 moves it to 1300.
    MutableStateCheck.checkTimer = FrameClock.processedFrame + QuietFramesBeforeCheck;
}

// The track, configuration, direction and lighting come from the local settings; qualifying time,
// race length and wind come from the host options.
void ApplyHostRaceSettings(Race& race)
{
    SetRaceTrack(race, Settings.mapName, Settings.config, Settings.flip, Settings.lighting);
    SetRaceQualifyMinutes(race, HostOptions.qualifyMinutes);
    SetRaceLengthCode(race, HostOptions.raceLengthCode);
    SetRaceWind(race, HostOptions.windLevel);
}
