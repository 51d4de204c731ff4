// What the interface gives the in-race display: its display list for the
// rows of the race's lists and the replay bar's buttons, its text drawing
// and captions, the small map's colours and the message list.
#include "devices/services.h"
#include "graphics/services.h"
#include "ui/local.h"
#include "ui/services.h"
#include "ui/pit_panels.h"

namespace {

// The mouse button that pressed an item, in the key table.
constexpr int RightButton = 2;

const ColourRecord* ItemColour(int colour, int inert)
{
    if (inert)
        return InterfaceColour(UiColour::TextUnavailable);
    if (colour == HudTextHighlighted)
        return InterfaceColour(UiColour::TextSelected);
    if (colour >= 0 && colour < StandardColourCount)
        return &StandardColours[colour];
    return InterfaceColour(UiColour::TextUnselected);
}

// A replay bar button: its action number travels as the item's param.
void ReplayButtonPressed(Screen*, int action, int)
{
    ReplayBarAction(action, InputState.keyState[RightButton] ? 1 : 0);
}

int ItemKind(const HudItem& item)
{
    switch (item.kind) {
    case HudItemNumber: return UiIntLabel;
    case HudItemTime: return UiTimeLabel;
    case HudItemButton: return UiParamButton;
    default: return UiLabel;
    }
}

// The in-race display's texts are hidden while "hidetext" says so; the
// replay bar's buttons stay, so that a replay can still be steered.
bool HudTextsHidden() { return !MutableUi.showTexts; }

void AddHudItem(const HudItem& hud, void* owner)
{
    if (HudTextsHidden() && hud.kind != HudItemButton)
        return;
    Screen* screen = hud.inert ? nullptr : static_cast<Screen*>(owner);
    const ColourRecord* colour = ItemColour(hud.colour, hud.inert);
    const int kind = ItemKind(hud);
    const UiAction action = hud.kind == HudItemButton ? ReplayButtonPressed : nullptr;
    const UiWord param = hud.kind == HudItemButton ? UiWord(hud.action) : UiWord();
    auto add = hud.page == HudPageSymbol ? AddUiSymbolItem
               : hud.page == HudPageNames ? AddUiItemUntranslated
                                          : AddUiItem;
    const UiWord value = hud.kind == HudItemButton ? UiWord(0) : UiWord(hud.value);
    add(screen, hud.x1, hud.y1, hud.x2, hud.y2, value, UiWord(hud.text), param, UiWord(), kind, colour, action);
}

float DrawHudText(const char* text, float x, float y, float width, float height, uint32_t colour, int codePage,
                  int rightAligned)
{
    const float left = rightAligned ? x - GetTextWidth(text, width, codePage) : x;
    if (HudTextsHidden())
        return left;
    DrawPlainText(text, left, y, width, height, colour, CaretNone, codePage);
    return left;
}

void DrawHudCaption(const char* text, uint32_t colour, int small)
{
    if (HudTextsHidden())
        return;
    if (small)
        DrawSmallCaptionCentred(text, colour);
    else
        DrawCaptionCentred(text, colour);
}

} // namespace

void InstallUiHudHooks()
{
    HudInterfaceHooks hooks;
    hooks.addItem = AddHudItem;
    hooks.drawText = DrawHudText;
    hooks.textWidth = GetTextWidth;
    hooks.drawEngineSoundEditor = DrawEngineSoundEditor;
    hooks.drawCaption = DrawHudCaption;
    hooks.textCodePage = [] { return TextCodePage; };
    hooks.mapColour = [](int which) { return which ? InterfaceColours.smallMapDark : InterfaceColours.smallMapLight; };
    hooks.messageTop = [] { return MessageAreaTop; };
    hooks.setMessageTop = SetMessageAreaTop;
    hooks.printMessage = PrintMessage;
    hooks.drawCarPanel = DrawInRacePanel;
    hooks.shownOptionsTab = [] { return ShownOptionsTab; };
    hooks.drawPedalBars = DrawPedalBars;
    hooks.drawSteeringArc = [](float valueA, float valueB, float range, float y) {
        DrawSteeringArc({valueA, valueB, range}, y);
    };
    SetHudInterfaceHooks(hooks);
}
