// The text commands that change views, settings and controls: each clamps
// its number to the setting's range, so that a script cannot store a value
// the rest of the program does not expect.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "session/commands_local.h"

namespace {

// The button command searches all of these names, the key command only the first
// KeyedControlNameCount of the same list. Controls 29 to 52 can thus be given a button but no key.
constexpr int ControlNameCount = 53;
constexpr int KeyedControlNameCount = 29;
// Shared by the axis and invert commands, which look names up in the same list.
constexpr int AxisNameCount = 11;
constexpr int MaxButton = 383;
constexpr int MaxAxis = 63;
constexpr int MessageKeyTextSize = 64;

// A float setting given by the command: needs a parameter, and is clamped.
int SetClampedSetting(const CommandCall& call, float low, float high, float SettingsRecord::*field)
{
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    // std::clamp needs low to be no greater than high, so the callers must pass the range in that
    // order. With the range 0 to 200 of force feedback, 250 is stored as 200.
    const float value = std::clamp(ParseFloat(call.parameter), low, high);
    EditSettings([&](SettingsRecord& settings) { settings.*field = value; });
    return 1;
}

// The index of a name among the first count names of a list, -1 when none.
int FindName(const char* name, const char* (*nameOf)(int), int count)
{
    // Case is ignored and the first match wins. The count must not exceed the list behind nameOf,
    // which is asked for each index below it until a name matches.
    for (int i = 0; i < count; ++i)
        if (EqualsNoCase(name, nameOf(i)))
            return i;
    return -1;
}

// The number and function name of an axis, invert or button command; -1
// with the reply given when the parameter or the name is wrong.
int ParseFunction(const CommandCall& call, int& number, const char* (*nameOf)(int), int count,
                  const char* unknown)
{
    char name[32];
    const int error = ParseNumberAndText(call.parameter, number, name, sizeof name);
    if (error != 0) {
        ReplyMessage(error, call.quiet);
        return -1;
    }
    // The position in the list is also the function number the assigning hooks expect, so the
    // order of the names matters.
    const int function = FindName(name, nameOf, count);
    if (function < 0)
        CommandReply(unknown, call.quiet);
    return function;
}

// Plain functions, so that FindName can take them as pointers while the hooks are fetched at each
// call.
const char* ControlName(int control) { return GetCommandHooks().controlName(control); }
const char* AxisName(int function) { return GetCommandHooks().axisName(function); }

// A message key text of the Ctrl or Alt row: "n text" with n from 1 to 12.
int SetMessageKey(const CommandCall& call, int firstEntry)
{
    int number = 0;
    char text[MessageKeyTextSize];
    const int error = ParseNumberAndText(call.parameter, number, text, sizeof text);
    if (error != 0) {
        ReplyMessage(error, call.quiet);
        return 1;
    }
    // The number becomes a table index below, so it must be checked before the write.
    if (number < 1 || number > 12) {
        ReplyMessage(MsgNotValid, call.quiet);
        return 1;
    }
    // Numbers start at 1, so firstEntry is one less than the row's first entry. Ctrl passes 7 and
    // fills entries 8 to 19, Alt passes 19 and fills 20 to 31; the rows meet without overlapping.
    CopyFixedString(MutableMessageKeyTable[firstEntry + number], text, MessageKeyLength);
    return 1;
}

// Keyboard steering ("Control Type" 0 with "Steer KB" set) has settings of
// its own; wheel and mouse share the others.
bool KeyboardSteering() { return Settings.controlType == 0 && Settings.steerKb != 0; }

// With a parameter the value is clamped and stored; without one nothing changes. Either way the
// current value is printed, so the bare command serves as a query.
int SetSteerReduction(const CommandCall& call, float low, float high, float SettingsRecord::*keyboard,
                      float SettingsRecord::*wheelMouse, const char* format)
{
    // Chosen once, so that the field written and the field printed are the same.
    float SettingsRecord::*field = KeyboardSteering() ? keyboard : wheelMouse;
    if (call.parameter[0] != 0) {
        const float value = std::clamp(ParseFloat(call.parameter), low, high);
        EditSettings([&](SettingsRecord& settings) { settings.*field = value; });
    }
    char line[64];
    // Read back from the settings after the edit, so the line shows the clamped value: a speed
    // reduction of 1.5 is reported as "speedreduce=1.00".
    std::snprintf(line, sizeof line, format, static_cast<double>(Settings.*field));
    GetRaceHooks().printMessage(line, ValueColour);
    return 1;
}

// Sends the local player's flags when a race has one.
void SendLocalPlayerFlags()
{
    // The race pointer is tested first because HasLocalPlayer takes the race by reference.
    if (CurrentRace != nullptr && HasLocalPlayer(*CurrentRace))
        GetCommandHooks().sendPlayerFlags();
}

} // namespace

int CommandView(const CommandCall& call)
{
    // The index found is passed on as the view mode, so these words must stay in the order of the
    // mode numbers. An unknown word changes nothing and gets no reply from here.
    static const char* const Views[ViewModeCount] = {"fol", "heli", "cam", "driver", "custom"};
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    const int view = FindInList(call.parameter, Views, ViewModeCount);
    if (view >= 0)
        SelectView(view);
    return 1;
}

int CommandFf(const CommandCall& call) { return SetClampedSetting(call, 0, 200, &SettingsRecord::ffStrength); }

int CommandFov(const CommandCall& call)
{
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    const float fov = std::clamp(ParseFloat(call.parameter), 30.0f, 160.0f);
    // Wide screen keeps a field of view of its own, so the command changes just the one in use and
    // leaves the other as it was.
    const bool wide = DerivedSettings.wideScreen != 0;
    EditSettings([&](SettingsRecord& settings) { (wide ? settings.wideFov : settings.userFov) = fov; });
    // The new angle has to be stored before the tangent is updated and before a custom view is
    // saved.
    UpdateFovTangent();
    if (ViewMode == ViewCustom)
        GetCommandHooks().saveCustomView();
    return 1;
}

// The four commands from here on differ only in field and range. The tilt may reach 2, the three
// shifts 0.1, so a shift of 0.5 is stored as 0.1.
int CommandHeadTilt(const CommandCall& call) { return SetClampedSetting(call, 0, 2, &SettingsRecord::tiltDpg); }
int CommandLateralShift(const CommandCall& call) { return SetClampedSetting(call, 0, 0.1f, &SettingsRecord::lspg); }
int CommandForwardShift(const CommandCall& call) { return SetClampedSetting(call, 0, 0.1f, &SettingsRecord::fspg); }
int CommandVerticalShift(const CommandCall& call) { return SetClampedSetting(call, 0, 0.1f, &SettingsRecord::vspg); }

int CommandWheelTurn(const CommandCall& call)
{
    // The angle goes to the hook and is not written to the settings here. A wheel turn of 1080 is
    // cut to 900.
    if (NeedParameter(call.parameter, call.quiet))
        GetCommandHooks().setWheelTurn(std::clamp(ParseFloat(call.parameter), 90.0f, 900.0f));
    return 1;
}

// Serves several command words. The word itself tells which modifier is held; one that is none of
// the three gives a plain key press.
int CommandPress(const CommandCall& call)
{
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    const CommandHooks& hooks = GetCommandHooks();
    int key = 0;
    // More than one character is taken as the name of a key, for which code 0 means unknown. A
    // single character is its own code in upper case, so "a" presses 65.
    if (std::strlen(call.parameter) > 1) {
        key = hooks.keyCode(call.parameter);
        if (key == 0) {
            ReplyMessage(MsgNotValid, call.quiet);
            return 1;
        }
    } else {
        key = AsciiToUpper(call.parameter[0]);
    }
    hooks.simulateKeyPress(EqualsNoCase(call.word, "ctrl"), EqualsNoCase(call.word, "shift"),
                           EqualsNoCase(call.word, "alt"), key);
    return 1;
}

int CommandAxis(const CommandCall& call)
{
    int number = 0;
    const int function = ParseFunction(call, number, AxisName, AxisNameCount, GetText(TX_3g_un_axs_f));
    // The lowest number accepted is -1, not 0. An axis number of 70 becomes 63, and -5 becomes -1.
    if (function >= 0)
        GetCommandHooks().assignAxis(function, std::clamp(number, -1, MaxAxis));
    return 1;
}

int CommandInvert(const CommandCall& call)
{
    int number = 0;
    const int function = ParseFunction(call, number, AxisName, AxisNameCount, GetText(TX_3g_un_axs_f));
    // Only the two states 0 and 1 reach the hook: 5 is taken as 1, and -1 as 0.
    if (function >= 0)
        GetCommandHooks().setAxisInvert(function, std::clamp(number, 0, 1));
    return 1;
}

int CommandButton(const CommandCall& call)
{
    int number = 0;
    const int control = ParseFunction(call, number, ControlName, ControlNameCount, GetText(TX_3g_un_btn_f));
    // As with an axis, -1 is let through; a number above the limit, such as 400, becomes 383.
    if (control >= 0)
        GetCommandHooks().assignButton(control, std::clamp(number, -1, MaxButton));
    return 1;
}

int CommandKey(const CommandCall& call)
{
    int key = 0;
    char name[32];
    const int error = ParseKeyAndText(call.parameter, key, name, sizeof name);
    if (error != 0) {
        ReplyMessage(error, call.quiet);
        return 1;
    }
    // The shorter count limits the search to controls that can have a key; a later name is
    // answered as unknown even though the button command accepts it.
    const int control = FindName(name, ControlName, KeyedControlNameCount);
    if (control < 0) {
        CommandReply(GetText(TX_3g_un_key_f), call.quiet);
        return 1;
    }
    const CommandHooks& hooks = GetCommandHooks();
    // Must come before the assignment: a text returned for the key is both the sign that it is
    // reserved and the reply given. A null pointer means the key may be assigned.
    if (const char* reserved = hooks.reservedKeyText(key)) {
        CommandReply(reserved, call.quiet);
        return 1;
    }
    hooks.assignKey(control, key);
    return 1;
}

int CommandHideText(const CommandCall& call)
{
    static const char* const Answers[] = {"no", "yes"};
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    const int answer = FindInList(call.parameter, Answers, 2);
    if (answer < 0)
        ReplyMessage(MsgNotValid, call.quiet);
    else
        GetCommandHooks().setShowTexts(answer == 0);
    return 1;
}

int CommandShifter(const CommandCall& call)
{
    // The index is stored as the gear shift mode: 0 auto, 1 sequential, 2 shifter.
    // CommandAutoClutch tests for 2, so the order must not change.
    static const char* const Modes[] = {"auto", "sequential", "shifter"};
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    const int mode = FindInList(call.parameter, Modes, 3);
    if (mode < 0) {
        ReplyMessage(MsgNotValid, call.quiet);
        return 1;
    }
    // With a wheel all three modes are kept. Other control types keep only whether shifting is
    // automatic, so "sequential" and "shifter" both store 0 there.
    const bool wheel = Settings.controlType == 1;
    EditPlayerProfile([&](PlayerProfileRecord& profile) {
        if (wheel)
            profile.gearShiftMode = mode;
        else
            profile.autoGearShift = mode == 0;
    });
    // Sent after the profile is edited, so that the new choice is in place when the flags go out.
    SendLocalPlayerFlags();
    return 1;
}

int CommandAutoClutch(const CommandCall& call)
{
    if (!NeedParameter(call.parameter, call.quiet))
        return 1;
    // Any number other than 0 switches the clutch aid on.
    const int on = ParseInt(call.parameter) != 0;
    // The clutch aid belongs to the way the chosen car's gears are driven:
    // sequential gearboxes, or an H-pattern box driven sequentially or with
    // a shifter.
    const int car = ChosenCarIndex();
    // Without a chosen car, kind 1 stands in and leads to the H-pattern settings, as kinds 2 to 4
    // are the sequential ones tested below.
    const int gearbox = car >= 0 ? CarNameTable[car].gearboxKind : 1;
    const bool shifter = Settings.controlType == 1 && PlayerProfile.gearShiftMode == 2;
    EditPlayerProfile([&](PlayerProfileRecord& profile) {
        // The gearbox is tested before the shifter: a car of kind 3 uses the sequential setting
        // even with a shifter selected, while kind 1 uses the shifter's own.
        if (gearbox >= 2 && gearbox <= 4)
            profile.autoClutchSequential = on;
        else if (shifter)
            profile.autoClutchHPatternShifter = on;
        else
            profile.autoClutchHPatternSequential = on;
    });
    SendLocalPlayerFlags();
    return 1;
}

// The number passed is the entry just before the row, since SetMessageKey adds a key number that
// starts at 1.
int CommandCtrlF(const CommandCall& call) { return SetMessageKey(call, 7); }
int CommandAltF(const CommandCall& call) { return SetMessageKey(call, 19); }

// A share from 0 to 1, kept apart for keyboard steering and for wheel and mouse.
int CommandSpeedReduce(const CommandCall& call)
{
    return SetSteerReduction(call, 0, 1, &SettingsRecord::speedSteerReductionKb,
                             &SettingsRecord::speedSteerReductionWm, "speedreduce=%.2f");
}

// The lower limit is 10, so a speed of 0 is never stored by this command.
int CommandReduceHalf(const CommandCall& call)
{
    return SetSteerReduction(call, 10, 200, &SettingsRecord::halfReduceSpeedKb, &SettingsRecord::halfReduceSpeedWm,
                             "reducehalf=%.2f");
}
