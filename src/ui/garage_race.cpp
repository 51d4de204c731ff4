// The garage during a race: the ways back to the race (the local driver
// takes the car again with what was changed, joins the running race, or
// watches), the buttons that offer them, and the wait while a guest
// connects or the rejoin is processed.
#include "session/services.h"
#include "ui/garage_screen_local.h"
#include "ui/race_options.h"

namespace {

// The status button that stands alone while a way back waits.
constexpr float StatusX1 = -1.0f, StatusX2 = -0.7f, StatusY1 = 0.85f, StatusY2 = 1.0f;
// The pit-strategy game packet: [56][driver id][0][0] and the four start
// options, sent when they changed in the garage before the rejoin.
constexpr uint8_t StrategyPacketType = 56;
constexpr int StrategyPacketSize = 8;

int GuestConnecting() { return GetFrontEndHooks().guestConnecting(); }

int RaceRuns() { return GameKind == GameKindRacing && CurrentRace != nullptr; }

// The start options edited in the garage go to the race before the driver
// takes the car again.
void SendChangedStartOptions(GarageScreen& garage, const RacePlayer& driver)
{
    if (!garage.fuelChanged)
        return;
    const uint8_t packet[StrategyPacketSize] = {StrategyPacketType, driver.descriptor.playerId, 0, 0,
                                                Settings.fuelStart, Settings.fuelPit, Settings.tyreLimit,
                                                Settings.strategy};
    GetRaceHooks().queueGamePacket(packet, StrategyPacketSize);
    garage.fuelChanged = 0;
}

// The seconds left of a timed start, as the text with them ("%s (%d)");
// 0 when no start counts down. Nobody takes a car again meanwhile.
int FormatGarageStartCountdown(char* output, int size, const char* text)
{
    return GetRaceMenuHooks().formatStartCountdown(output, size, text);
}

// The local driver takes the car again with the chosen setup and colours;
// the garage waits until that has been processed. Not while a timed start
// counts down; a false start, a car blocking the layout's start and a
// frame ring without room for the driver's car record refuse with a
// notice.
void RejoinFromGarage(GarageScreen& garage)
{
    const int slot = GarageLocalDriverSlot();
    char countdown[64];
    if (slot < 0 || FormatGarageStartCountdown(countdown, sizeof countdown, GetText(TX_3a_capitlok)))
        return;
    if (IsFalseStartState()) {
        PrintNotice(GetText(TX_3h_falsesta));
        return;
    }
    SendChangedStartOptions(garage, CurrentRace->players[slot]);
    if (GetFrontEndHooks().startBlocked()) {
        PrintNotice(GetText(TX_3a_autojblk));
        return;
    }
    if (GetRaceHooks().frameRingNearlyFull(JoinRecordSize)) {
        PrintNotice(GetText(TX_3h_waitbuff));
        return;
    }
    if (garage.joining)
        return;
    if (!RejoinLocalDriver(Settings.selectedCar)) {
        CloseScreen(&garage);
        return;
    }
    garage.joining = 1;
    GetCommandHooks().sendPlayerFlags();
}

const char* JoinStatusText(int pending)
{
    switch (pending) {
    case GarageJoinRace: return GetText(TX_3g_join_btn);
    case GarageSpectate: return GetText(TX_3g_spec_btn);
    default: return GetText(TX_3a_capitlok);
    }
}

} // namespace

int GarageLocalDriverSlot()
{
    const Race* race = CurrentRace;
    for (int i = 0; race && i < RaceSlotsInUse(*race); ++i) {
        const PlayerDescriptor& d = race->players[i].descriptor;
        if (d.type == PlayerLocal && !(d.flags & PlayerLeftRace))
            return i;
    }
    return -1;
}

void JoinFromGarage(Screen* owner, int, int type)
{
    auto& garage = *static_cast<GarageScreen*>(owner);
    if (!SaveSetupIfChanged(garage) || !SaveColoursIfChanged(garage))
        return;
    if (GuestConnecting()) {
        garage.pendingJoin = type;
        return;
    }
    garage.pendingJoin = 0;
    switch (type) {
    case GarageRejoin: RejoinFromGarage(garage); return;
    case GarageJoinRace:
        if (RaceRuns() && Settings.selectedCar[0]) {
            PerformRaceRequest(RaceRequestJoin, 0);
            CloseScreen(&garage);
        }
        return;
    case GarageSpectate:
        PerformRaceRequest(RaceRequestSpectate, 0);
        CloseScreen(&garage);
        return;
    default: return;
    }
}

void RetryPendingJoin(GarageScreen& garage)
{
    if (garage.pendingJoin && !GuestConnecting())
        JoinFromGarage(&garage, 0, garage.pendingJoin);
}

int ShowGarageJoinStatus(GarageScreen& garage)
{
    if (!garage.pendingJoin && !garage.joining)
        return 0;
    AddUiItem(nullptr, StatusX1, StatusY1, StatusX2, StatusY2, UiWord(), UiWord(JoinStatusText(garage.pendingJoin)),
              UiWord(), UiWord(), UiBottomButton, InterfaceColour(UiColour::ButtonAlt), nullptr);
    if (garage.joining) {
        const int slot = GarageLocalDriverSlot();
        if (slot < 0 || !CurrentRace->players[slot].joinSent)
            CloseScreen(&garage);
    }
    return 1;
}

void AddGarageLeaveButtons(GarageScreen& garage)
{
    if (garage.firstRun)
        return;
    AddUiItem(&garage, 0.75f, 0.275f, 0.95f, 0.375f, UiWord(GarageChooseCar), UiWord(GetText(TX_3a_car_caps)),
              UiWord(), UiWord(1), UiTextButtonCentre, InterfaceColour(UiColour::BigText), GarageButton);
    const bool inRace = GarageLocalDriverSlot() >= 0;
    if (RaceRuns() && GarageCar) {
        const ColourRecord* alt = InterfaceColour(UiColour::ButtonAlt);
        // While a timed start counts down the first button shows the
        // seconds left and does nothing.
        const char* first = GetText(inRace ? TX_3a_capitlok : TX_3g_join_btn);
        const int counting = FormatGarageStartCountdown(garage.countdown, sizeof garage.countdown, first);
        Screen* firstOwner = counting ? nullptr : &garage;
        if (counting)
            first = garage.countdown;
        if (inRace) {
            AddBackButtonStyled(firstOwner, GarageRejoin, counting ? nullptr : JoinFromGarage, first,
                                InterfaceColour(UiColour::ButtonRed));
            AddUiItem(&garage, StatusX1, StatusY1 - (StatusY2 - StatusY1), StatusX2, StatusY1, UiWord(GarageSpectate),
                      UiWord(GetText(TX_3g_spec_btn)), UiWord(GarageSpectate), UiWord(), UiBottomButton, alt,
                      JoinFromGarage);
        } else {
            AddBackButtonStyled(firstOwner, GarageJoinRace, counting ? nullptr : JoinFromGarage, first,
                                InterfaceColour(UiColour::ButtonGreen));
            AddUiItem(&garage, StatusX1, StatusY1 - (StatusY2 - StatusY1), StatusX2, StatusY1, UiWord(GarageLeave),
                      UiWord(GetText(TX_3g_spec_btn)), UiWord(GarageLeave), UiWord(), UiBottomButton, alt,
                      GarageButton);
        }
        return;
    }
    if (inRace)
        AddOkButton(&garage, GarageRejoin, JoinFromGarage);
    else
        AddOkButton(&garage, GarageLeave, GarageButton);
}
