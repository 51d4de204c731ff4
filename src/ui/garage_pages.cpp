// The tabbed panel below the garage's car: the tab row, the page chosen,
// the pages' shared pieces, and which of the car's parts take the colours.
#include <cctype>
#include <cstring>

#include "ui/garage_pages.h"
#include "ui/local.h"

namespace {

// The tab row across the panel.
constexpr float TabRowX1 = -0.675f, TabRowWidth = 1.625f, TabGap = 0.025f;
constexpr float TabRowY1 = 0.425f, TabRowY2 = 0.475f;
constexpr int DownforceTab = 7, PassengersTab = 8;
// The left and right arrows of the symbol page, and their width.
constexpr const char* LeftArrow = "\x8B";
constexpr const char* RightArrow = "\x9B";
constexpr float ArrowWidth = 0.05f;
// The Downforce page's speed at start (m/s).
void (*const PageDrawers[CarInfoTabCount])(GaragePageState&) = {
    DrawInfoPage,     DrawColoursPage, DrawBrakesPage,    DrawSuspensionPage, DrawSteeringPage,
    DrawFinalDrivePage, DrawTyresPage, DrawDownforcePage, DrawPassengersPage,
};

// Whether a tab is shown for the car: the Downforce page needs wings, the
// Passengers page seats beside or behind the driver.
bool IsTabShown(const CarObject& car, int tab)
{
    if (tab == DownforceTab)
        return !HasNoWings(car);
    if (tab == PassengersTab)
        return (car.data.dataFlags & (CarDataFrontPassengerSeat | CarDataRearSeats)) != 0;
    return true;
}

const char* TabTitle(const CarObject& car, int tab)
{
    static constexpr TextId Titles[CarInfoTabCount] = {
        TX_3a_grginfop, TX_3a_grgcolou, TX_3a_grgbrake, TX_3a_grgsuspe, TX_3a_grgsteer,
        TX_3a_grgfinal, TX_3a_grgtyres, TX_3a_grgdownf, TX_3a_grgpasse,
    };
    if (tab == CarInfoTabBrakes && car.data.tractionControl != 0)
        return GetText(TX_3h_grgbrktc);
    return GetText(Titles[tab]);
}

void OnTabClick(Screen*, int, int value) { SelectCarInfoTab(value); }

void AddTabRow(GaragePageState& state)
{
    const CarObject& car = *state.car;
    int shown = 0;
    for (int tab = 0; tab < CarInfoTabCount; ++tab)
        shown += IsTabShown(car, tab) ? 1 : 0;
    const float width = TabRowWidth / static_cast<float>(shown);
    float x = TabRowX1;
    for (int tab = 0; tab < CarInfoTabCount; ++tab) {
        if (!IsTabShown(car, tab))
            continue;
        AddUiItem(state.owner, x, TabRowY1, x + width - TabGap, TabRowY2, UiWord(tab), UiWord(TabTitle(car, tab)),
                  UiWord(0), UiWord(), UiButton, PageChoiceColour(tab == CarInfoTab), OnTabClick);
        x += width;
    }
}

// A part name "M1" to "M4" (either case): the colour slot 0 to 3, else -1.
int MirrorSlotOfName(const char* name)
{
    if ((name[0] != 'M' && name[0] != 'm') || name[1] < '1' || name[1] > '4')
        return -1;
    return name[1] - '1';
}

// The body model's parts named "M1" to "M4" that the car's body option
// draws, in part order, at most four.
void RecordMirrorParts(const CarObject& car, int8_t (&list)[MirrorPartSlots])
{
    const ObjectModel* model = car.data.bodyModel;
    if (model == nullptr)
        return;
    const int option = car.data.setup != nullptr ? car.data.setup->bodyOption : 0;
    const uint32_t drawn = option < car.data.optionCount ? static_cast<uint32_t>(car.data.options[option].value)
                                                         : AllBodyParts;
    int count = 0;
    for (size_t i = 0; i < model->subModels.size() && count < MirrorPartSlots; ++i) {
        const int slot = MirrorSlotOfName(model->subModels[i].name);
        if (slot < 0 || (i < 32 && !(drawn & (1u << i))))
            continue;
        list[count++] = static_cast<int8_t>(slot);
    }
}

} // namespace

void DrawCarInfoPanel(GaragePageState& state)
{
    if (state.car == nullptr || state.setup == nullptr)
        return;
    if (!IsTabShown(*state.car, CarInfoTab))
        SelectCarInfoTab(CarInfoTabInfo);
    AddTabRow(state);
    PageDrawers[CarInfoTab](state);
}

void FindMirrorParts(CarObject* car)
{
    MutableMirrorParts = {};
    if (car == nullptr)
        return;
    RecordMirrorParts(*car, MutableMirrorParts.body);
}

void AddPageText(const char* text, float x1, float y, float x2, UiColour colour)
{
    AddUiItem(nullptr, x1, y, x2, y + CurrentColumnLayout.rowHeight, UiWord(), UiWord(text), UiWord(0), UiWord(),
              UiPlainLabel, InterfaceColour(colour), nullptr);
}

const ColourRecord* PageChoiceColour(bool selected)
{
    return InterfaceColour(selected ? UiColour::TextSelected : UiColour::TextUnselected);
}

void AddArrowChoice(Screen* owner, float x1, float x2, float y, const char* text, int code, UiAction action)
{
    const float y2 = y + CurrentColumnLayout.rowHeight;
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    AddUiSymbolItem(owner, x1, y, x1 + ArrowWidth, y2, UiWord(code), UiWord(LeftArrow), UiWord(0), UiWord(),
                    UiButton, colour, action);
    AddUiItem(nullptr, x1 + ArrowWidth, y, x2 - ArrowWidth, y2, UiWord(), UiWord(text), UiWord(0), UiWord(),
              UiCentredText, InterfaceColour(UiColour::TextSelected), nullptr);
    AddUiSymbolItem(owner, x2 - ArrowWidth, y, x2, y2, UiWord(code + 1), UiWord(RightArrow), UiWord(0), UiWord(),
                    UiButton, colour, action);
}
