// The per-pass display list: appending items, the stepping buttons and
// scroll buttons that change what their item points at, and the texts the
// items show.
#include <cstdio>

#include "ui/local.h"

// The one writable record; the const reference below is bound to this same object, so readers see
// each append at once without being able to change the list.
DisplayListRecord MutableDisplayList;
const DisplayListRecord& DisplayList = MutableDisplayList;

namespace {

// The symbol page: arrows and the other symbol glyphs.
constexpr int SymbolCodePage = 10;

// A gear ratio's 16-bit value v means 0.5 + 7 v / 65535, as setup files
// store it; v stops at 65534 because 0xFFFF is kept free as a marker. It
// moves in steps of 0.001.
constexpr float RatioLow = 0.5f, RatioHigh = 7.5f;
// One step is about 9.4 units of the 16-bit value (0.001 x 65535 / 7), so stepping a ratio inside
// its range always lands on a different stored value.
constexpr float RatioStep = 0.001f;
constexpr float WideScale = 65535.0f;
constexpr int WideFull = 65534;

// The public Add functions all end here and differ only in the code page. The returned pointer
// goes straight into the list's array, so a caller can fill in further fields, but the slot is
// reused once the list has been cleared.
UiItem* AppendItem(Screen* owner, float x1, float y1, float x2, float y2, UiWord value, UiWord text, UiWord param,
                   UiWord extra, int kind, const ColourRecord* colour, UiAction action, int codePage)
{
    if (MutableDisplayList.count >= MaxUiItems)
        return nullptr;
    UiItem& item = MutableDisplayList.items[MutableDisplayList.count++];
    // The whole slot is overwritten because clearing the list resets only the count. Without this,
    // scaled, the byte range or itemAction of an earlier pass's item would carry over.
    item = UiItem{x1, y1, x2, y2, value, text, param, extra, static_cast<uint8_t>(kind), 0, 0, 0,
                  static_cast<uint8_t>(codePage), colour, owner, action, nullptr};
    return &item;
}

// The first row of a list after scrolling by one; never below 0 nor past
// the last full view (a list shorter than its view stays at 0).
void ScrollList(const UiItem& item, int down)
{
    int* firstRow = item.value.Pointer<int>();
    if (firstRow == nullptr)
        return;
    // The item holds the first row and the row after the last visible one. With text 5, param 15
    // and extra 30, visible is 10 and last is 20, so scrolling down from row 20 stays there.
    const int visible = item.param.Int() - item.text.Int();
    const int last = item.extra.Int() - visible;
    const int row = *firstRow + (down ? 1 : -1);
    *firstRow = Clamp(row, 0, last > 0 ? last : 0);
}

// The item has a single limit, and the sign of amount decides which end it bounds: the top when
// stepping up, the bottom when stepping down. The other end is the type's own, 0 or 255.
// StepWide's plain branch follows the same rule.
void StepByte(const UiItem& item, int amount)
{
    uint8_t* value = item.value.Pointer<uint8_t>();
    const int limit = item.extra.Int();
    // Summed as an int so the clamp sees the true result: 250 + 10 gives 260 and is held at the
    // limit, where a byte would have wrapped to 4.
    const int stepped = *value + amount;
    *value = static_cast<uint8_t>(amount > 0 ? Clamp(stepped, 0, limit) : Clamp(stepped, limit, 255));
}

void StepWide(const UiItem& item, int amount)
{
    uint16_t* value = item.value.Pointer<uint16_t>();
    if (item.param.Int() != 0) {
        // The stored value is first rounded to a whole thousandth, so the error of the 16-bit
        // encoding does not build up over repeated steps. For example, 4681 reads as 0.99999,
        // rounds to 1000 steps, goes up to 1.001 and is stored as 4690.
        const float ratio = static_cast<float>(RoundToInt32(WideValueRatio(*value) / RatioStep) + amount) * RatioStep;
        *value = static_cast<uint16_t>(RatioWideValue(Clamp(ratio, RatioLow, RatioHigh)));
        return;
    }
    const int limit = item.extra.Int();
    const int stepped = *value + amount;
    *value = static_cast<uint16_t>(amount > 0 ? Clamp(stepped, 0, limit) : Clamp(stepped, limit, 65535));
}

void StepFloat(const UiItem& item, int amount)
{
    float* value = item.value.Pointer<float>();
    const float step = item.param.Float();
    const float limit = item.extra.Float();
    // A zero step would divide by zero below, so the value is left as it is.
    if (step == 0)
        return;
    const float stepped = static_cast<float>(RoundToInt32(*value / step) + amount) * step;
    *value = amount > 0 ? (stepped > limit ? limit : stepped) : (stepped < limit ? limit : stepped);
}

// The text reference of a cycle, flag or choice button: what its index,
// bit or own slot selects.
const char* ReferencedText(const UiItem& item)
{
    const int* value = item.value.Pointer<int>();
    // Handled before the null check on value, since a choice button's caption depends only on its
    // own slot.
    if (item.kind == UiChoiceButton) {
        const char* const* slot = item.text.Pointer<const char* const>();
        return slot != nullptr ? *slot : "";
    }
    // Each entry points at a text pointer, not at the text, so the current text is fetched anew on
    // every call.
    const char* const* const* table = item.text.Pointer<const char* const* const>();
    if (table == nullptr || value == nullptr)
        return "";
    int index = 0;
    // Any shared bit selects the second text: value 6 with mask 4 gives index 1, value 3 gives
    // index 0. The table therefore needs two entries, while a cycle button's needs param entries.
    if (item.kind == UiFlagButton)
        index = (*value & item.param.Int()) != 0 ? 1 : 0;
    else if (*value >= 0 && *value < item.param.Int())
        index = *value;
    else
        return "";
    return table[index] != nullptr ? *table[index] : "";
}

// The item's text word is itself the printf format, so its conversions must match what the kind
// passes: floating point in the named cases, an int in the default one.
const char* FormatNumber(const UiItem& item, char* buffer, int size)
{
    const char* format = item.text.Text();
    if (format == nullptr)
        return "";
    switch (item.kind) {
    case UiNumberRight:
    case UiNumberLeft:
        if (item.extra.Int() == 2)
            std::snprintf(buffer, static_cast<size_t>(size), format, item.value.Float(), item.param.Float());
        else
            std::snprintf(buffer, static_cast<size_t>(size), format, item.value.Float());
        break;
    case UiThousandthsLabel:
        std::snprintf(buffer, static_cast<size_t>(size), format, item.value.Float() * 0.001f);
        break;
    // The factor is 180 / pi: 0.5 radians is shown as about 28.65 degrees.
    case UiAngleLabel:
        std::snprintf(buffer, static_cast<size_t>(size), format, item.value.Float() * 57.295776f);
        break;
    case UiFloatNumberButton:
        std::snprintf(buffer, static_cast<size_t>(size), format, item.value.Float());
        break;
    default: std::snprintf(buffer, static_cast<size_t>(size), format, item.value.Int()); break;
    }
    return buffer;
}

} // namespace

// Old items stay in the array but are out of reach once the count is 0.
void ClearDisplayList()
{
    MutableDisplayList.count = 0;
    MutableDisplayList.backButtonShown = 0;
    MutableDisplayList.clickConsumed = 0;
}

UiItem* AddUiItem(Screen* owner, float x1, float y1, float x2, float y2, UiWord value, UiWord text, UiWord param,
                  UiWord extra, int kind, const ColourRecord* colour, UiAction action)
{
    return AppendItem(owner, x1, y1, x2, y2, value, text, param, extra, kind, colour, action, TextCodePage);
}

UiItem* AddUiItemUntranslated(Screen* owner, float x1, float y1, float x2, float y2, UiWord value, UiWord text,
                              UiWord param, UiWord extra, int kind, const ColourRecord* colour, UiAction action)
{
    return AppendItem(owner, x1, y1, x2, y2, value, text, param, extra, kind, colour, action, 0);
}

UiItem* AddUiSymbolItem(Screen* owner, float x1, float y1, float x2, float y2, UiWord value, UiWord text,
                        UiWord param, UiWord extra, int kind, const ColourRecord* colour, UiAction action)
{
    return AppendItem(owner, x1, y1, x2, y2, value, text, param, extra, kind, colour, action, SymbolCodePage);
}

UiItem* AddUiWideItem(Screen* owner, float x1, float y1, float x2, float y2, uint16_t* value, float minimum,
                      float maximum, const char* format, int scaled, const ColourRecord* colour, UiAction action)
{
    UiItem* item = AddUiItem(owner, x1, y1, x2, y2, UiWord(value), UiWord(minimum), UiWord(maximum),
                             UiWord(format), UiWideSlider, colour, action);
    if (item != nullptr)
        item->scaled = scaled ? 1 : 0;
    return item;
}

UiItem* AddUiRangeItem(Screen* owner, float x1, float y1, float x2, float y2, uint8_t* value, float minimum,
                       float maximum, const char* format, int minByte, int maxByte, const ColourRecord* colour,
                       UiAction action)
{
    UiItem* item = AddUiItem(owner, x1, y1, x2, y2, UiWord(value), UiWord(minimum), UiWord(maximum),
                             UiWord(format), UiByteRangeSlider, colour, action);
    // The item is null when the list is full, so the byte range can be set only after this check.
    if (item != nullptr) {
        item->minByte = static_cast<uint8_t>(minByte);
        item->maxByte = static_cast<uint8_t>(maxByte);
    }
    return item;
}

void SetBackButtonShown() { MutableDisplayList.backButtonShown = 1; }

float ScaledWideValue(int value, float minimum, float maximum)
{
    return minimum + (maximum - minimum) * static_cast<float>(value) / WideScale;
}

// The inverse of ScaledWideValue; minimum and maximum must differ, as their difference is the
// divisor. A ratio of 7.5 computes to 65535 and is held at 65534, which reads back as about
// 7.4999.
int WideValueOfScaled(float shown, float minimum, float maximum)
{
    return Clamp(RoundToInt32((shown - minimum) * WideScale / (maximum - minimum)), 0, WideFull);
}

float WideValueRatio(int value) { return ScaledWideValue(value, RatioLow, RatioHigh); }

int RatioWideValue(float ratio) { return WideValueOfScaled(ratio, RatioLow, RatioHigh); }

void StepUiItem(const UiItem& item, int byTen)
{
    const int amount = byTen ? 10 : 1;
    // One check covers each stepping helper, as StepByte, StepWide and StepFloat use the pointer
    // unchecked.
    if (item.value.Pointer<void>() == nullptr)
        return;
    switch (item.kind) {
    case UiByteUp: StepByte(item, amount); break;
    case UiByteDown: StepByte(item, -amount); break;
    case UiWideUp: StepWide(item, amount); break;
    case UiWideDown: StepWide(item, -amount); break;
    case UiFloatUp: StepFloat(item, amount); break;
    case UiFloatDown: StepFloat(item, -amount); break;
    // Scrolling goes by one row whatever byTen says.
    case UiScrollUp: ScrollList(item, 0); break;
    case UiScrollDown: ScrollList(item, 1); break;
    default: break;
    }
}

// The result may be the buffer, a literal or the item's own text, so callers must use the returned
// pointer and not read the buffer. The buffer needs room for at least one character.
const char* UiItemText(const UiItem& item, char* buffer, int size)
{
    buffer[0] = 0;
    switch (item.kind) {
    case UiNumberRight:
    case UiNumberLeft:
    case UiThousandthsLabel:
    case UiAngleLabel:
    case UiIntNumberButton:
    case UiFloatNumberButton:
    case UiIntLabel: return FormatNumber(item, buffer, size);
    case UiTimeLabel:
    case UiTimeButton:
        FormatRaceTime(buffer, size, item.text.Text() != nullptr ? item.text.Text() : "", 0, item.value.Int(), 0);
        return buffer;
    case UiCycleButton:
    case UiFlagButton:
    case UiChoiceButton: return ReferencedText(item);
    case UiHelpButton: return "?";
    case UiByteUp:
    case UiWideUp:
    case UiFloatUp: return "\x9B";
    case UiByteDown:
    case UiWideDown:
    case UiFloatDown: return "\x8B";
    case UiScrollUp: return "\xB9";
    case UiScrollDown: return "\xBA";
    case UiFloatSlider:
    case UiMilliSlider:
    case UiAngleSlider:
    case UiColourSlider:
    case UiByteRangeSlider:
    case UiWideSlider:
    case UiScrollThumb:
    case UiScrollArea:
    case UiFilledRect:
    case UiCarStrip:
    case UiHotArea:
    case UiCharacterKey:
    case UiFlagIcon: return "";  // their text word is a number, or they show no text
    // Here the text word is read as a pointer. A new kind that keeps a number in it must join the
    // list above, or that number would be used as an address.
    default: return item.text.Text() != nullptr ? item.text.Text() : "";
    }
}
