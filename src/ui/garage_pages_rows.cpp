// The garage pages' setting rows: a label that prints the value in its
// unit, then a minus button, a slider and a plus button over the value the
// row edits in the garage's setup.
#include <cmath>

#include "ui/garage_pages.h"
#include "ui/local.h"

namespace {

// The largest stored 16-bit value of a mapped row (0xFFFF is a marker).
constexpr int MappedRawMax = 65534;
// The minus and plus buttons at the ends of a row's controls.
constexpr float StepButtonWidth = 0.03f;

const ColourRecord* LabelColour(int dimmed)
{
    return InterfaceColour(dimmed ? UiColour::TextUnavailable : UiColour::TextUnselected);
}

// The label from x1 to the controls, showing one or two numbers.
void AddSettingLabel(const char* format, float x1, float x2, float y, int labelKind, float first, float second,
                     int count, int dimmed)
{
    // No owner and no hook: the label only displays. It ends where the controls begin, which every
    // row places SettingControlsWidth left of x2.
    AddUiItem(nullptr, x1, y, x2 - SettingControlsWidth, y + CurrentColumnLayout.rowHeight, UiWord(first),
              UiWord(format), UiWord(second), UiWord(count), labelKind, LabelColour(dimmed), nullptr);
}

// Minus button, slider, plus button between cx1 and cx2.
struct StepKinds {
    // Item kinds of the two buttons; they must suit the type the value pointer refers to.
    int down, up;
};
// Adds the two end buttons only; the caller fills the gap between them with its slider. Each
// button gets just the limit it moves towards. What param means depends on the kind: 0 for bytes,
// the mapped flag for 16-bit values, the step for floats.
void AddStepButtons(Screen* owner, float cx1, float cx2, float y, UiWord value, UiWord param, UiWord downLimit,
                    UiWord upLimit, StepKinds kinds, UiAction hook)
{
    const float y2 = y + CurrentColumnLayout.rowHeight;
    AddUiItem(owner, cx1, y, cx1 + StepButtonWidth, y2, value, UiWord(), param, downLimit, kinds.down, nullptr, hook);
    AddUiItem(owner, cx2 - StepButtonWidth, y, cx2, y2, value, UiWord(), param, upLimit, kinds.up, nullptr, hook);
}

// The buttons work on raw limits alone, while the slider also gets the shown range so that it can
// print the value in its unit.
void AddByteControls(Screen* owner, const char* format, float cx1, float cx2, float y, uint8_t* value,
                     float shownMin, float shownMax, int rawMin, int rawMax, UiAction hook)
{
    AddStepButtons(owner, cx1, cx2, y, UiWord(value), UiWord(0), UiWord(rawMin), UiWord(rawMax),
                   {UiByteDown, UiByteUp}, hook);
    AddUiRangeItem(owner, cx1 + StepButtonWidth, y, cx2 - StepButtonWidth, y + CurrentColumnLayout.rowHeight, value,
                   shownMin, shownMax, format, rawMin, rawMax, InterfaceColour(UiColour::BigText), hook);
}

void AddShortControls(Screen* owner, const char* format, float cx1, float cx2, float y, uint16_t* value,
                      float shownMin, float shownMax, int mapped, UiAction hook)
{
    // Unmapped values are stored as shown, so the limits are the shown ones rounded to whole
    // numbers. Mapped ones run over 0..65534 whatever range is shown.
    const int rawMin = mapped ? 0 : RoundToInt32(shownMin);
    const int rawMax = mapped ? MappedRawMax : RoundToInt32(shownMax);
    AddStepButtons(owner, cx1, cx2, y, UiWord(value), UiWord(mapped ? 1 : 0), UiWord(rawMin), UiWord(rawMax),
                   {UiWideDown, UiWideUp}, hook);
    AddUiWideItem(owner, cx1 + StepButtonWidth, y, cx2 - StepButtonWidth, y + CurrentColumnLayout.rowHeight, value,
                  shownMin, shownMax, format, mapped, InterfaceColour(UiColour::BigText), hook);
}

} // namespace

// Straight-line mapping from raw to shown range: with raw 40..240 shown as 4..24, raw 100 gives 4
// + 60 * 20 / 200 = 10. Nothing is clamped, so a raw value outside its range reads outside the
// shown one.
float ShownByteValue(int raw, float shownMin, float shownMax, int rawMin, int rawMax)
{
    // Avoids dividing by zero when the range is a single value, as for the steering lock when no
    // built-in setup exceeds LockMin.
    if (rawMax == rawMin)
        return shownMin;
    return shownMin + static_cast<float>(raw - rawMin) * (shownMax - shownMin) / static_cast<float>(rawMax - rawMin);
}

// The range matters only for mapped values; others are returned unchanged.
float ShownShortValue(int raw, float shownMin, float shownMax, int mapped)
{
    if (!mapped)
        return static_cast<float>(raw);
    return ScaledWideValue(raw, shownMin, shownMax);
}

// The label prints both numbers whenever there is a second value, in any mode. The mode decides
// the controls: joined gives one set, which edits the first value only, and other modes give each
// value its own. Dimming affects the label's colour, not the controls.
void AddByteSetting(Screen* owner, const char* format, float x1, float x2, float y, uint8_t* value, uint8_t* second,
                    float shownMin, float shownMax, int rawMin, int rawMax, UiAction hook, int mode)
{
    const float first = ShownByteValue(*value, shownMin, shownMax, rawMin, rawMax);
    const float other = second ? ShownByteValue(*second, shownMin, shownMax, rawMin, rawMax) : 0.0f;
    AddSettingLabel(format, x1, x2, y, UiNumberLeft, first, other, second ? 2 : 1, mode == ByteSettingDimmed);
    const float cx1 = x2 - SettingControlsWidth;
    if (second != nullptr && mode != ByteSettingJoined) {
        // Each value gets half the width, with its own buttons and slider over the same limits.
        const float middle = x2 - SettingControlsWidth / 2;
        AddByteControls(owner, format, cx1, middle, y, value, shownMin, shownMax, rawMin, rawMax, hook);
        AddByteControls(owner, format, middle, x2, y, second, shownMin, shownMax, rawMin, rawMax, hook);
        return;
    }
    AddByteControls(owner, format, cx1, x2, y, value, shownMin, shownMax, rawMin, rawMax, hook);
}

// Same layout as AddByteSetting, but a plain split flag replaces the mode and the label is never
// dimmed. Without split, a second value is printed but has no controls.
void AddShortSetting(Screen* owner, const char* format, float x1, float x2, float y, uint16_t* value,
                     uint16_t* second, float shownMin, float shownMax, UiAction hook, int mapped, int split)
{
    const float first = ShownShortValue(*value, shownMin, shownMax, mapped);
    const float other = second ? ShownShortValue(*second, shownMin, shownMax, mapped) : 0.0f;
    AddSettingLabel(format, x1, x2, y, UiNumberLeft, first, other, second ? 2 : 1, 0);
    const float cx1 = x2 - SettingControlsWidth;
    if (second != nullptr && split) {
        const float middle = x2 - SettingControlsWidth / 2;
        AddShortControls(owner, format, cx1, middle, y, value, shownMin, shownMax, mapped, hook);
        AddShortControls(owner, format, middle, x2, y, second, shownMin, shownMax, mapped, hook);
        return;
    }
    AddShortControls(owner, format, cx1, x2, y, value, shownMin, shownMax, mapped, hook);
}

void AddFloatSetting(Screen* owner, const char* format, float x1, float x2, float y, float* value, float step,
                     float minimum, float maximum, UiAction hook, int display, int showValue)
{
    // Indexed by display, pairing the label's number format with a matching slider; an unknown
    // display uses the plain pair.
    static constexpr struct {
        uint8_t label, slider;
    } Kinds[] = {{UiNumberLeft, UiFloatSlider}, {UiAngleLabel, UiAngleSlider}, {UiThousandthsLabel, UiMilliSlider}};
    const auto& kinds = Kinds[display >= 0 && display <= 2 ? display : 0];
    // Without a shown value the format is passed to a plain label with no number.
    if (showValue)
        AddSettingLabel(format, x1, x2, y, kinds.label, *value, 0.0f, 1, 0);
    else
        AddUiItem(nullptr, x1, y, x2 - SettingControlsWidth, y + CurrentColumnLayout.rowHeight, UiWord(), UiWord(format),
                  UiWord(0), UiWord(), UiLabel, LabelColour(0), nullptr);
    const float cx1 = x2 - SettingControlsWidth;
    // Step and limits are in the stored unit, whichever display is chosen; that affects only the
    // label and slider.
    AddStepButtons(owner, cx1, x2, y, UiWord(value), UiWord(step), UiWord(minimum), UiWord(maximum),
                   {UiFloatDown, UiFloatUp}, hook);
    AddUiItem(owner, cx1 + StepButtonWidth, y, x2 - StepButtonWidth, y + CurrentColumnLayout.rowHeight, UiWord(value),
              UiWord(minimum), UiWord(maximum), UiWord(format), kinds.slider, InterfaceColour(UiColour::BigText), hook);
}
