// The race setup's drivers: the race block (join, spectate, swap, add an AI
// driver), the start grid list, the ready, GO and cancel buttons, and the
// checks before this computer declares itself ready: every AI driver's
// track knowledge and the fuel plan it starts with. No action changes the
// race here: each sends the game packet that changes it on every computer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "ui/race_setup_local.h"
#include "world/services.h"

namespace {

// Code here runs in two halves that meet through the screen's items: the Add functions build rows
// and buttons from the current race, and the action functions they attach check the state again
// and then queue a packet or make a request. The halves share CurrentRace, CurrentWorld, the AI
// name index and the screen's enterAction, which the Add functions overwrite, so the one called
// last decides what Enter does. Declaring ready is the longest path: it refuses unfinished
// drivers, loads each AI driver's knowledge, sends changed fuel plans and sends the ready packet
// last.
const RaceSetupRoadHooks& Road() { return GetRaceSetupRoadHooks(); }

// Game packets of the drivers' actions.
enum : uint8_t { PacketStartGrid = 11, PacketReady = 14, PacketEnterPits = 18, PacketPitPlan = 56 };
// The second byte of a PacketStartGrid packet: a removal names one driver in the third byte, a
// swap names two in the third and fourth.
enum : uint8_t { GridRemove = 0, GridSwap = 1 };
// The fuel plan AI drivers start with: tyre wear limit 30%, strategy 1.
constexpr uint8_t AiTyreLimit = 30, AiStrategy = 1;
// The selection of a driver lasts this long (ms).
constexpr int SelectionMs = 4000;
// The most drivers a single-player race takes.
constexpr int RaceCarLimit = 20;
// The list keeps the height of this many rows.
constexpr int ListRows = 24;
constexpr float RowHeight = 0.05f;

// The race block's place: below the skill row, in the left column.
constexpr float BlockX1 = -0.95f, BlockXMid = -0.7f, BlockX2 = -0.45f;
// The header covers -0.6 to -0.55 and the two buttons below it -0.55 to -0.5, each one RowHeight
// tall.
constexpr float BlockHeaderY = -0.6f;
// The start grid list's columns.
constexpr float ListX = -0.4f, RemoveWidth = 0.05f, TypeWidth = 0.15f, NameWidth = 0.3f;
constexpr float GridHeadingWidth = 0.3f, GridButtonWidth = 0.1f;
// The ready and GO buttons' left edges; the buttons end at the right edge.
constexpr float ReadyX1 = 0.65f, GoX1 = 0.75f, ButtonY1 = 0.85f, ButtonY2 = 1.0f;

// Queues one four-byte packet and asks for the bundle to go out at once; callers fill the bytes
// they have no use for with 0.
void Send4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t packet[4] = {a, b, c, d};
    Road().queueGamePacket(packet, sizeof packet);
    Road().sendGameBundle(1);
}

// Leaves out the drivers of other computers, so that their unfinished joins do not hold back this
// computer's ready vote.
bool IsOwnDriver(const RacePlayer& slot)
{
    return slot.descriptor.type == PlayerLocal || slot.descriptor.type == PlayerAi;
}

// Gives null, and -1 in index, when there is no race or no local driver in it. The index may be
// left out by passing null, and the result points into CurrentRace.
const RacePlayer* LocalDriver(int* index)
{
    const Race* race = CurrentRace;
    const int at = race ? FindLocalPlayerIndex(*race) : -1;
    if (index)
        *index = at;
    return at >= 0 ? &race->players[at] : nullptr;
}

bool RaceIsFull()
{
    const Race* race = CurrentRace;
    // No race counts as full, so callers need no null check of their own before they ask for a new
    // driver.
    return !race || race->playerCount >= RaceCarLimit;
}

// The autocross's one start position, and a race that runs, refuse drivers.
bool RefuseDriverChange()
{
    // The first driver may still take the single place; from one driver on, adding and swapping
    // are both refused.
    if (HasLayoutStartPosition() && CurrentRace && CurrentRace->playerCount > 0) {
        PrintNotice(GetText(TX_3a_ac_onest));
        return true;
    }
    if (RacePhase != 0) {
        PrintNotice(GetText(TX_3a_araceinp));
        return true;
    }
    return false;
}

// Without a chosen car the player goes to the garage to choose one.
bool HasAllowedCar()
{
    if (Road().isChosenCarAllowed() && Settings.selectedCar[0])
        return true;
    // The check has a side effect: a failed one sends the player to the garage. Callers therefore
    // test RefuseDriverChange first, so that a change which is refused anyway does not lead there.
    Send4(PacketEnterPits, 0, 0, 0);
    return false;
}

// AddReadyButtons asks this after it has found the local connection not ready, so a hit there
// means that somebody else waits, and the button flashes.
bool AnyConnectionReady()
{
    for (int c = 0; c < Road().connectionCount(); ++c)
        if (Road().isConnectionReady(c))
            return true;
    return false;
}

const char* SlotTypeText(uint8_t type)
{
    switch (type) {
    case PlayerLocal: return GetText(TX_3a_ptp_locl);
    case PlayerRemote: return GetText(TX_3a_ptp_remt);
    case PlayerAi: return GetText(TX_3a_ptp_lcai);
    // Any type but the three above ends up here, so a new player type needs its own case to get
    // its own text.
    default: return GetText(TX_3a_ptp_rmai);
    }
}

void AddBottomButton(Screen* owner, float x1, const char* text, const ColourRecord* colour, UiAction action)
{
    AddUiItem(owner, x1, ButtonY1, 1.0f, ButtonY2, UiWord(), UiWord(text), UiWord(), UiWord(), UiBottomButton,
              colour, action);
}

// The report of an AI driver that may race: its car, the knowledge's set-up
// key and figures, and the fuel plan.
void ReportAiDriver(const char* carCode, const AiKnowledge& knowledge, const FuelPlan& plan)
{
    // The share of the tank one lap takes: 2 litres a lap from a 50 litre tank gives 4.0%. A tank
    // of 0 gives 0 instead of a division by zero.
    const float lapFuel = knowledge.tankCapacity > 0 ? knowledge.fuelPerLap * 100.0f / knowledge.tankCapacity : 0;
    const char* plural = plan.stints == 1 ? "" : "s";
    char line[192];
    // With this setting CheckAiDriver skips the match between knowledge and set-up, so the
    // knowledge's wings and final drive may not be those of the car and are left out.
    if (Settings.aiUsePlySetup) {
        std::snprintf(line, sizeof line, "%s : lap fuel %.1f%% - total %d%% (%d stint%s)", carCode, double(lapFuel),
                      plan.totalPercent, plan.stints, plural);
    } else {
        char lap[32];
        FormatRaceTime(lap, sizeof lap, "", 0, int(std::lround(knowledge.lapTime * 100.0f)), 0);
        // Maps the code's range 0 to 65535 evenly onto 0.5 to 7.5: code 13107, a fifth of the
        // range, gives 1.9.
        const double finalDrive = 0.5 + 7.0 * knowledge.finalDriveCode / 65535.0;
        // The space after each \xB0 ends the hex escape; a hex digit directly behind it would be
        // read as part of the character.
        std::snprintf(line, sizeof line,
                      "^L%s : R %d\xB0 - F %d\xB0 - fdr %.3f - max %.1f m/s - lap %s - lap fuel %.1f%% - total %d%% "
                      "(%d stint%s)",
                      carCode, knowledge.rearWing, knowledge.frontWing, finalDrive, double(knowledge.maxSpeed), lap,
                      double(lapFuel), plan.totalPercent, plan.stints, plural);
    }
    PrintMessage(line, 0);
}

// One AI driver's check: 1 when it may race (its fuel plan sent when it
// changed), else 0 with the reason shown.
int CheckAiDriver(const RacePlayer& slot, int laps)
{
    // Racing is passed as 1 so that wind counts too. This test also has to come before the
    // knowledge is loaded, as that reads the world's racing path without a null check.
    if (const char* warning = AiStartWarning(CurrentWorld, 1)) {
        PrintNotice(warning);
        return 0;
    }
    const char* code = GetCarCode(slot.carBlock.carName);
    if (!code) {
        PrintMessageAndName(GetText(TX_3a_cnocolon), slot.carBlock.carName, ColourErrorLine);
        return 0;
    }
    char fileName[KnowledgeFileNameSize];
    KnowledgeFileName(fileName, code);
    AiKnowledge knowledge;
    // From here on the knowledge is held until FreeKnowledge, so every return added below must
    // free it first, as the mismatch and the success paths do.
    if (!LoadKnowledge(knowledge, fileName, CurrentWorld->racingPath->nodeCount)) {
        PrintMessageAndName(GetText(TX_3a_cnocolon), fileName, ColourErrorLine);
        return 0;
    }
    if (!Settings.aiUsePlySetup && !KnowledgeMatchesSetup(knowledge, slot.carBlock.setup)) {
        PrintMessageAndName("ERROR : AI driver settings do not match -", slot.descriptor.name, ColourErrorLine);
        FreeKnowledge(knowledge);
        return 0;
    }
    const FuelPlan plan = EstimateFuelPlan(knowledge.fuelPerLap, knowledge.tankCapacity, laps);
    // The cast loses nothing, because EstimateFuelPlan caps the percentage at 100.
    const uint8_t total = static_cast<uint8_t>(plan.totalPercent);
    const uint8_t wanted[4] = {total, total, AiTyreLimit, AiStrategy};
    // A driver that already carries these four bytes gets no packet, so pressing ready again does
    // not resend an unchanged plan. The last four bytes of the packet must keep the order of the
    // wanted array.
    if (std::memcmp(slot.descriptor.pitStrategy, wanted, sizeof wanted) != 0) {
        const uint8_t packet[8] = {PacketPitPlan, slot.descriptor.playerId, 0, 0, total, total, AiTyreLimit,
                                   AiStrategy};
        Road().queueGamePacket(packet, sizeof packet);
        Road().sendGameBundle(1);
    }
    ReportAiDriver(code, knowledge, plan);
    FreeKnowledge(knowledge);
    return 1;
}

} // namespace

int AiNameIndex() { return MutableUi.aiNameIndex; }
void SetAiNameIndex(int index)
{
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: -1 becomes the last name, and the count itself becomes 0. This keeps
    // the index valid for PickFreeAiName, which reads the table with it unchecked.
    MutableUi.aiNameIndex = ((index % DriverNameCount) + DriverNameCount) % DriverNameCount;
}

int IsLocalReady() { return Road().isConnectionReady(Road().ownConnection()); }

int HasIncompleteDriver()
{
    const Race* race = CurrentRace;
    if (!race)
        return 0;
    for (int i = 0; i < RaceSlotsInUse(*race); ++i) {
        const RacePlayer& slot = race->players[i];
        // Both tests are needed: a driver may still have no set-up, or have one while a join is
        // under way. SendReady and AddReadyButtons both rely on this answer.
        if (IsOwnDriver(slot) && (slot.joinSent || IsSetupEmpty(slot.carBlock.setup)))
            return 1;
    }
    return 0;
}

int PickFreeAiName()
{
    const Race* race = CurrentRace;
    // A reference, so the search moves the shared index itself. Starting at the current name means
    // that a second call gives the same name until a driver carries it.
    int& nameIndex = MutableUi.aiNameIndex;
    const int start = nameIndex;
    do {
        const char* name = DriverNameTable[nameIndex].name;
        // The player's own name is taken even while the player only watches, so that joining later
        // does not clash with an AI driver.
        bool used = EqualsNoCase(name, Settings.plyName) != 0;
        for (int i = 0; race && !used && i < RaceSlotsInUse(*race); ++i)
            used = EqualsNoCase(name, race->players[i].descriptor.name) != 0;
        if (!used)
            return 1;
        nameIndex = (nameIndex + 1) % DriverNameCount;
    } while (nameIndex != start);
    return 0;
}

const char* AiStartWarning(const World* world, int racing)
{
    if (!world || !world->racingPath)
        return GetText(TX_3h_ainodriv);
    // With racing 0 the wind is ignored and just the missing racing path counts.
    if (!racing)
        return nullptr;
    if (CurrentRace && CurrentRace->wind != 0)
        return "AI drivers can't yet drive in windy conditions";
    return nullptr;
}

FuelPlan EstimateFuelPlan(float fuelPerLap, float tankLitres, int laps)
{
    FuelPlan plan;
    // Written as negated comparisons so that a NaN lands here as well. Without usable figures the
    // plan is a full tank and one stint.
    if (!(tankLitres > 0) || !(fuelPerLap > 0) || laps <= 0) {
        plan.totalPercent = 100;
        return plan;
    }
    // One lap spare, so that a car that loses time in traffic still finishes.
    const double total = std::ceil(double(fuelPerLap) * (laps + 1) * 100.0 / double(tankLitres));
    // At 3 litres a lap and a 50 litre tank, 10 laps need 3 x 11 x 2 = 66%, one stint; 20 laps
    // need 126%, which makes two stints, with the percentage capped at 100 below.
    plan.stints = std::max(1, int(std::ceil(total / 100.0)));
    plan.totalPercent = int(std::min(total, 100.0));
    return plan;
}

int CheckAiDrivers(RaceSetupScreen* screen)
{
    const Race* race = CurrentRace;
    if (!race)
        return 1;
    screen->checkingAi = 1;
    const int laps = GetLapCount(*race);
    int passed = 1;
    // Stops at the first driver that fails, but leaves through the end of the function, so that
    // checkingAi is always cleared again. A return inside the loop would leave keys and mouse
    // waiting.
    for (int i = 0; passed && i < RaceSlotsInUse(*race); ++i) {
        const RacePlayer& slot = race->players[i];
        if (slot.descriptor.type != PlayerAi)
            continue;
        passed = CurrentWorld && CurrentWorld->racingPath ? CheckAiDriver(slot, laps) : 0;
    }
    screen->checkingAi = 0;
    return passed;
}

// The chosen slot is the one JoinOrSwap swaps with; choosing the local driver's own row turns the
// swap button into the spectate button.
void SelectDriverSlot(Screen*, int, int slot)
{
    if (CurrentRace)
        SetRaceSelection(*CurrentRace, slot, SelectionMs);
}

void RemoveDriverAction(Screen*, int, int slot)
{
    const Race* race = CurrentRace;
    if (!race || slot < 0 || slot >= RaceSlotsInUse(*race))
        return;
    if (RacePhase != 0) {
        PrintNotice(GetText(TX_3a_araceinp));
        return;
    }
    if (Road().isGuestConnecting()) {
        Road().refuseIfBusy(GetText(TX_3a_remvplyr));
        return;
    }
    // The driver is named by player id and not by slot, since the slot is just its place in the
    // list.
    Send4(PacketStartGrid, GridRemove, race->players[slot].descriptor.playerId, 0);
}

void JoinOrSwap(Screen*, int, int value)
{
    const Race* race = CurrentRace;
    if (!race || RefuseDriverChange())
        return;
    if (value == 1) {
        int local = -1;
        LocalDriver(&local);
        // The local driver and the selection must both exist; a selection that has run out ends
        // the swap without a packet.
        if (Road().refuseIfBusy(GetText(TX_3a_swap_pos)) || local < 0 || race->selectedSlot < 0 ||
            race->selectedSlot >= RaceSlotsInUse(*race))
            return;
        Send4(PacketStartGrid, GridSwap, race->players[local].descriptor.playerId,
              race->players[race->selectedSlot].descriptor.playerId);
        return;
    }
    if (!HasAllowedCar() || Road().refuseIfBusy(GetText(TX_3a_joinrace)))
        return;
    if (!RaceIsFull())
        Road().sendJoinRequest();
}

void SpectateAction(Screen* owner, int press, int)
{
    const Race* race = CurrentRace;
    // Going from the last slot down, a removal that moves later slots up cannot make the loop skip
    // one. AI drivers stay in the race.
    for (int i = race ? RaceSlotsInUse(*race) - 1 : -1; i >= 0; --i)
        if (race->players[i].descriptor.type == PlayerLocal)
            RemoveDriverAction(owner, press, i);
}

void AddAiDriverAction(Screen*, int, int)
{
    if (!CurrentRace || RefuseDriverChange() || !HasAllowedCar() || Road().refuseIfBusy(GetText(TX_3a_addaidrv)))
        return;
    // The full race is tested first, so that a request with no place left does not move the name
    // index.
    if (RaceIsFull() || !PickFreeAiName())
        return;
    Road().requestAddAi(MutableUi.aiNameIndex);
}

void SendReady(Screen* owner, int, int)
{
    if (Road().isTrackChanging()) {
        Road().refuseIfBusy(GetText(TX_3a_setready));
        return;
    }
    // Alone, a ready vote without a world would leave the lobby saying that
    // a race runs while none can: it is refused.
    if (!Road().isOnline() && !CurrentWorld) {
        PrintNotice(GetText(TX_3a_no_track));
        return;
    }
    // Drivers whose join requests are still on their way (a script's lines
    // run in one pass) are not in the race yet, and a vote sent now would be
    // counted right after their joins, before any of them has a car: with
    // no driver in the race the vote is refused, as the screen's status
    // line says.
    if (!CurrentRace || CurrentRace->playerCount == 0) {
        PrintNotice(GetText(TX_3a_nodriver));
        return;
    }
    // No notice is needed here, as AddReadyButtons already shows the button greyed out in this
    // state.
    if (HasIncompleteDriver())
        return;
    // The owner must be a RaceSetupScreen, as the check writes its checkingAi. Fuel plans that
    // changed are queued during this call and so go ahead of the ready packet.
    if (!CheckAiDrivers(static_cast<RaceSetupScreen*>(owner)))
        return;
    Send4(PacketReady, 1, 0, 0);
}

void SendNotReady(Screen*, int, int)
{
    if (Road().isTrackChanging()) {
        Road().refuseIfBusy(GetText(TX_3a_setready));
        return;
    }
    Send4(PacketReady, 0, 0, 0);
}

void AddRaceBlock(RaceSetupScreen* screen)
{
    if (ProgramMode.dedicatedMode || Road().isTrackChanging() || RacePhase != 0 || !CurrentRace)
        return;
    const ColourRecord* header = InterfaceColour(UiColour::TitleGrey);
    const ColourRecord* text = InterfaceColour(UiColour::TextUnselected);
    AddUiItem(screen, BlockX1, BlockHeaderY, BlockX2, BlockHeaderY + RowHeight, UiWord(),
              UiWord(GetText(TX_3a_race_hdr)), UiWord(), UiWord(), UiPlainLabel, header, nullptr);
    const float y1 = BlockHeaderY + RowHeight, y2 = y1 + RowHeight;
    // The button needs a racing path, but wind does not hide it: that is tested when the player
    // declares ready.
    if (CurrentWorld && CurrentWorld->racingPath)
        AddUiItem(screen, BlockX1, y1, BlockXMid, y2, UiWord(), UiWord(GetText(TX_3a_addaidrv)), UiWord(), UiWord(1),
                  UiTextButtonCentre, text, AddAiDriverAction);
    int local = -1;
    LocalDriver(&local);
    const Race& race = *CurrentRace;
    // Spectating takes two steps: the player first selects the own row, then the swap button gives
    // way to this one.
    if (local >= 0 && race.selectedSlot == local)
        AddUiItem(screen, BlockXMid, y1, BlockX2, y2, UiWord(), UiWord(GetText(TX_3g_spec_btn)), UiWord(), UiWord(1),
                  UiTextButtonCentre, text, SpectateAction);
    else if (local >= 0)
        AddUiItem(screen, BlockXMid, y1, BlockX2, y2, UiWord(1), UiWord(GetText(TX_3a_swap_pos)), UiWord(),
                  UiWord(1), UiTextButtonCentre, text, JoinOrSwap);
    else {
        // The item's value tells JoinOrSwap what to do: 0 joins, 1 swaps.
        AddUiItem(screen, BlockXMid, y1, BlockX2, y2, UiWord(0), UiWord(GetText(TX_3a_joinrace)), UiWord(), UiWord(1),
                  UiTextButtonCentre, FlashingHighlight(), JoinOrSwap);
        screen->enterAction = EnterJoinRace;
    }
}

void AddStartGridList(RaceSetupScreen* screen, float top)
{
    const Race* race = CurrentRace;
    if (!race)
        return;
    const int count = RaceSlotsInUse(*race);
    const int places = std::min(CurrentWorld ? GetStartPositionCount() : 1, RaceCarLimit);
    char heading[48];
    std::snprintf(heading, sizeof heading, "%s (%d/%d)", GetText(TX_3a_starthdr), count, places);
    const ColourRecord* headerColour = InterfaceColour(UiColour::TitleGrey);
    // The item is given the screen's own copy of the text, which outlives this call, and not the
    // local buffer.
    CopyFixedString(screen->gridHeading, heading, sizeof screen->gridHeading);
    // Offline the heading makes room for the buttons that save and load
    // start grids, which wait while the track changes.
    const bool gridButtons = !Road().isOnline();
    const float headingX2 = ListX + (gridButtons ? GridHeadingWidth : 0.5f);
    AddUiItemUntranslated(screen, ListX, top, headingX2, top + RowHeight, UiWord(), UiWord(screen->gridHeading),
                          UiWord(), UiWord(), UiPlainLabel, headerColour, nullptr);
    if (gridButtons && !Road().isTrackChanging()) {
        const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
        AddUiItem(screen, headingX2, top, headingX2 + GridButtonWidth, top + RowHeight, UiWord(1),
                  UiWord(GetText(TX_3a_sml_save)), UiWord(), UiWord(1), UiTextButtonCentre, colour, OpenGridDialog);
        AddUiItem(screen, headingX2 + GridButtonWidth, top, headingX2 + 2 * GridButtonWidth, top + RowHeight,
                  UiWord(0), UiWord(GetText(TX_3a_sml_load)), UiWord(), UiWord(1), UiTextButtonCentre, colour,
                  OpenGridDialog);
    }
    // Up to 24 rows keep their full height; 32 rows shrink to 0.75 of it, 0.0375 each, and still
    // fill 1.2 in all.
    const float scale = count > ListRows ? float(ListRows) / float(count) : 1.0f;
    const float rowHeight = RowHeight * scale;
    float y = top + RowHeight;
    for (int i = 0; i < count; ++i, y += rowHeight) {
        const RacePlayer& slot = race->players[i];
        const bool joined = !IsSetupEmpty(slot.carBlock.setup);
        // The order is the priority: a missing set-up hides the ready colour, and the ready colour
        // hides the selection.
        const ColourRecord* colour =
            !joined ? InterfaceColour(UiColour::TextUnavailable)
            : Road().isConnectionReady(slot.descriptor.connection) ? &StandardColours[ColourReadyDriver]
            : i == race->selectedSlot ? InterfaceColour(UiColour::TextSelected)
                                      : InterfaceColour(UiColour::TextUnselected);
        // A row whose driver has no set-up gets neither owner nor actions, so it can be seen but
        // not removed or selected.
        Screen* owner = joined ? screen : nullptr;
        float x = ListX;
        AddUiItemUntranslated(owner, x, y, x + RemoveWidth, y + rowHeight, UiWord(i), UiWord("-"), UiWord(),
                              UiWord(1), UiTextButtonCentre, colour, joined ? RemoveDriverAction : nullptr);
        x += RemoveWidth;
        AddUiItem(owner, x, y, x + TypeWidth, y + rowHeight, UiWord(i), UiWord(SlotTypeText(slot.descriptor.type)),
                  UiWord(), UiWord(1), UiTextButtonLeft, colour, joined ? SelectDriverSlot : nullptr);
        x += TypeWidth;
        AddUiItemUntranslated(owner, x, y, x + NameWidth, y + rowHeight, UiWord(i), UiWord(slot.descriptor.name),
                              UiWord(), UiWord(1), UiTextButtonLeft, colour, joined ? SelectDriverSlot : nullptr);
    }
    // The block below starts one full row under the last driver, so it moves down as the list
    // grows.
    if (!Road().isOnline())
        AddSinglePlayerRules(screen, y + RowHeight);
    else
        AddSetupConnections(screen, y + RowHeight);
}

void AddReadyButtons(RaceSetupScreen* screen)
{
    const Race* race = CurrentRace;
    const bool hasDrivers = race && race->playerCount > 0;
    // Once ready, the option rows lose their arrows and cancel is the one button, so the options
    // are not changed from here under a given vote.
    if (IsLocalReady()) {
        AddRaceOptionRows(screen, 0);
        AddBottomButton(screen, ReadyX1, GetText(TX_3a_cancelbt), InterfaceColour(UiColour::ButtonRed), SendNotReady);
        screen->enterAction = EnterCancelReady;
        return;
    }
    const bool mayStart = Road().isHost() || (Road().raceFlags() & SetupFlagGuestOptions);
    AddRaceOptionRows(screen, mayStart ? 1 : 0);
    if (!hasDrivers)
        return;
    const float x1 = mayStart ? GoX1 : ReadyX1;
    const char* text = GetText(mayStart ? TX_3a_capitlgo : TX_3a_readybtn);
    // The greyed button leaves enterAction as it was, so Enter does not declare ready while a join
    // is unfinished.
    if (HasIncompleteDriver()) {
        AddBottomButton(nullptr, x1, text, InterfaceColour(UiColour::TextUnavailable), nullptr);
        return;
    }
    AddBottomButton(screen, x1, text,
                    AnyConnectionReady() ? FlashingHighlight() : InterfaceColour(UiColour::ButtonGreen), SendReady);
    // Replaces the join that AddRaceBlock may have set for Enter earlier in the same frame.
    screen->enterAction = EnterReady;
}
