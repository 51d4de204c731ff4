// The player's controls turned into input words: key ramps, controller
// dead zones, shift debouncing, keyboard steering's limits, mouse and
// controller steering, the H-shifter word, one-step requests and the horn
// and flash packets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "vehicle/local.h"

namespace {

// The game step of the pass, as the main loop leaves it for the car.
void SetFrameStep(int32_t ms)
{
    // The rest of the record is copied from the current GameTime, so only the frame's length
    // changes.
    GameTimeRecord time = GameTime;
    time.frameStepMs = ms;
    SetGameTime(time);
}

// The controls the test holds down: keyboard keys count only when the
// caller lets them, controller buttons always.
std::array<bool, 64> KeysDown, ButtonsDown;
// The control number indexes both 64-entry arrays unchecked, so a control added to the enum must
// stay below 64.
int ScriptedControl(int control, int alsoKey)
{
    return ButtonsDown[control] || (alsoKey && KeysDown[control]) ? 1 : 0;
}

// The controller's axes and the controls file's choices the test sets.
float Axes[5];
// The settings hook returns a copy of this at each call, so a test can change it between steps
// without installing the hooks again.
CarControlSettings ControlFile;

// A multiplayer game the test runs, and the packets the controls queue.
int OnlineGame, ReplayPlaying;
std::vector<std::vector<uint8_t>> Packets;
// Copies the bytes, so the comparison at a test's end does not depend on the caller's buffer still
// holding them.
void WatchPacket(const uint8_t* bytes, int length)
{
    Packets.emplace_back(bytes, bytes + length);
}

// Indexes into KeysDown and ButtonsDown. The forward gears run on from GearFirst: GearFirst + 2 is
// third gear, GearFirst + 6 (28) seventh.
enum : int {
    SteerLeft = 0, SteerRight = 1, SteerFast = 2, Throttle = 4, Brake = 5, ShiftUp = 6, Clutch = 8,
    Handbrake = 9, Horn = 13, Flash = 14, PitSpeed = 16, TcDisable = 17, Ignition = 18, Reverse = 21,
    GearFirst = 22,
};

// Each test gets a car driven only through hooks: ScriptedControl and Axes stand for the devices,
// Packets collects what would be sent. A test sets the fake inputs, calls Step and reads the
// result from the car's input words.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetVehicleTables();
        KeysDown.fill(false);
        ButtonsDown.fill(false);
        for (float& axis : Axes)
            axis = 0;
        ControlFile = {};
        OnlineGame = ReplayPlaying = 0;
        Packets.clear();
        CarControlHooks controlHooks;
        controlHooks.isControlActive = ScriptedControl;
        controlHooks.controllerAxis = [](int axis) { return Axes[axis]; };
        controlHooks.controlSettings = [] { return ControlFile; };
        SetCarControlHooks(controlHooks);
        CarNetHooks net;
        net.isOnline = [] { return OnlineGame; };
        net.isReplayPlaying = [] { return ReplayPlaying; };
        net.queueGamePacket = WatchPacket;
        SetCarNetHooks(net);
        ConstructCar(car);
        setup.maxLock = 30;
        car.data.setup = &setup;
        car.data.setupIndex = -1;
        car.data.carClass = 2;
        car.data.gearboxKind = 1;
        // The count includes reverse and neutral, so the top gear's number is 6.
        car.data.gearCount = 7;  // five forward gears
        controls.playerCar = &car;
        controls.viewedCar = &car;
        // A known baseline for settings that the expected numbers rest on; tests change single
        // fields on top of it.
        EditSettings([&](SettingsRecord& record) {
            record.controlType = 0;
            record.steerKb = 1;
            record.thrBrkRate = 5;
            record.steerSmooth = 0;
            record.mouseNonLinear = 0;
            record.turnCompensation = 0;
            record.debounce = 50;
        });
    }
    void TearDown() override
    {
        // The setup is a member of the fixture and not the car's to keep, so the car lets go of it
        // before it is destroyed.
        car.data.setup = nullptr;
        DestroyCar(car);
        // Frame step, window size, mouse and Shift are global state that outlives the fixture;
        // left set, they would reach the next test.
        SetFrameStep(0);
        SetClientSize(0, 0);
        SetMouseAxis(0, 0, InputState.mousePosition[0]);
        SetMouseAxis(1, 0, InputState.mousePosition[1]);
        SetModifierKeys(0, InputState.ctrlHeld, InputState.altHeld);
        ResetVehicleTables();
        ResetCoreTables();
    }

    // Makes one pass that covers n steps, which is not the same as n calls: the controller pedals
    // average over n. Tests that need separate steps call this in a loop.
    void Step(int n = 1) { ReadCarControls(controls, n); }
    uint16_t Word(int i) const { return car.inputs.words[i]; }
    // The setup's maxLock of 30 degrees in radians, about 0.524; the two must change together.
    float Lock() const { return 30 * 3.14159265f / 180; }
    // The angle the car takes from the steering word (left positive).
    float SteerAngle() const { return -(Word(0) - 32768.0f) / 32768.0f * Lock(); }

    CarObject car;
    CarSetup setup;
    PlayerControlState controls;
};

// At rate 5 a step moves the word by a twentieth of 65535, about 3277. Ten steps give 32767.5,
// hence the tolerance of 1, and the nineteenth is still short of the end at about 62258.
TEST_F(ControlsTest, KeyRampsTakeTwentyStepsAtRateFive)
{
    struct Case {
        int control, word;
    } cases[] = {{Throttle, 1}, {Brake, 2}, {Handbrake, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        KeysDown[c.control] = true;
        for (int i = 1; i <= 20; i++) {
            Step();
            if (i == 10) {
                EXPECT_NEAR(Word(c.word), 32768, 1);
            }
            if (i == 19) {
                EXPECT_LT(Word(c.word), 65535);
            }
        }
        EXPECT_EQ(Word(c.word), 65535);
        KeysDown[c.control] = false;
        // The release mirrors the press, and ends at exactly 0 so that nothing is left over.
        for (int i = 1; i <= 20; i++) {
            Step();
            if (i == 19) {
                EXPECT_GT(Word(c.word), 0);
            }
        }
        EXPECT_EQ(Word(c.word), 0);
    }

    // The clutch key presses fully at once and releases by the ramp.
    KeysDown[Clutch] = true;
    Step();
    EXPECT_EQ(Word(11), 65535);
    KeysDown[Clutch] = false;
    Step();
    EXPECT_NEAR(Word(11), 0.95 * 65535, 1);
}

// The expected values imply a dead zone of 5 % at the bottom and full travel at 95 %, or at 65 %
// for the clutch. Throttle at 0.5 gives (0.5 - 0.05) / 0.9 = 0.5 of 65535; clutch at 0.35 gives
// (0.35 - 0.05) / 0.6, also a half.
TEST_F(ControlsTest, ControllerPedalsHaveDeadZones)
{
    struct Case {
        const char* name;
        int word;
        float axis;
        int pedalMode;
        int n;
        uint16_t old;
        double expected;
    } cases[] = {
        {"throttle at 4 % gives nothing", 1, 0.04f, 1, 1, 0, 0},
        {"throttle at 95 % is full", 1, 0.95f, 1, 1, 0, 65535},
        {"throttle half way", 1, 0.5f, 1, 1, 0, 0.45 / 0.9 * 65535},
        {"brake at 4 %", 2, 0.04f, 1, 1, 0, 0},
        {"brake at 96 %", 2, 0.96f, 1, 1, 0, 65535},
        {"clutch full at 65 %", 11, 0.65f, 1, 1, 0, 65535},
        {"clutch at 35 %", 11, 0.35f, 1, 1, 0, 0.3 / 0.6 * 65535},
        {"clutch at 4 %", 11, 0.04f, 1, 1, 0, 0},
        {"handbrake at 95 %", 12, 0.95f, 1, 1, 0, 65535},
        {"averaged over two steps", 1, 1.0f, 1, 2, 0, 32767},
        {"one shared axis leaves the pedals to their keys", 1, 1.0f, 2, 1, 0, 0},
    };
    EditSettings([&](SettingsRecord& record) { record.controlType = 1; });
    ControlFile.clutchOnButton = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFile.pedalMode = c.pedalMode;
        for (float& axis : Axes)
            axis = 0;
        // The cases share one fixture, so the pedal values carried from the case before are
        // cleared along with the axes.
        controls.throttle = controls.brake = controls.clutch = controls.handbrake = 0;
        // Any word other than 1, 2 and 11 falls through to the handbrake's axis, so a case for a
        // further word needs its own branch here.
        Axes[c.word == 1 ? ThrottleAxis : c.word == 2 ? BrakeAxis : c.word == 11 ? ClutchAxis : HandbrakeAxis] = c.axis;
        // The word before the pass is the starting point of the averaging: from 0 towards 65535
        // over two steps gives 32767.
        car.inputs.words[c.word] = c.old;
        Step(c.n);
        EXPECT_NEAR(Word(c.word), c.expected, 1);
    }
}

TEST_F(ControlsTest, ShiftWordsAreDebounced)
{
    // A tap of one step holds the word until the debounce time has run, in
    // steps of game time however long the frames are.
    SetFrameStep(100);
    KeysDown[ShiftUp] = true;
    Step();
    KeysDown[ShiftUp] = false;
    // No step has run since the release, so this first entry is still the word of the tap itself.
    // The tap's step and three more read 1.
    std::vector<int> words{Word(3)};
    for (int i = 0; i < 5; i++) {
        Step();
        words.push_back(Word(3));
    }
    EXPECT_EQ(words, (std::vector<int>{1, 1, 1, 1, 0, 0}));

    // A long press holds it as long as the control is active, no longer.
    KeysDown[ShiftUp] = true;
    // Twelve steps outlast the debounce time, so the release below shows on the very next step.
    for (int i = 0; i < 12; i++) {
        Step();
        EXPECT_EQ(Word(3), 1);
    }
    KeysDown[ShiftUp] = false;
    Step();
    EXPECT_EQ(Word(3), 0);

    // The key counts only while the key flag lets it.
    controls.keyFlag = 0;
    KeysDown[ShiftUp] = true;
    Step();
    EXPECT_EQ(Word(3), 0);
    // The key is still down and still ignored, so the button alone raises the word.
    ButtonsDown[ShiftUp] = true;
    Step();
    EXPECT_EQ(Word(3), 1);
}

// Whatever the rates ask for, the angle may move by 0.016 rad a step at most. The fast key is held
// throughout to press against that bound, in both keyboard steering modes.
TEST_F(ControlsTest, KeyboardSteeringMovesAtMostALittleEachStep)
{
    EditSettings([&](SettingsRecord& record) {
        record.kbSteerRate = 1;
        record.kbReturnRate = 1;
        record.kbFastMul = 3;
    });
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        EditSettings([&](SettingsRecord& record) { record.steerKb = mode; });
        // The word and the angle behind it are centred together; otherwise the first step of the
        // second mode could show a jump.
        car.inputs.words[InputSteer] = SteeringCentre;
        controls.keyboardSteer = 0;
        KeysDown[SteerFast] = true;
        // -1 matches neither key, so the last round lets the steering return to the centre.
        for (int key : {int(SteerLeft), int(SteerRight), -1}) {
            KeysDown[SteerLeft] = key == SteerLeft;
            KeysDown[SteerRight] = key == SteerRight;
            // From full left to full right is 1.047 rad, or 66 steps at the bound, so 100 steps
            // are enough to arrive.
            for (int i = 0; i < 100; i++) {
                const float before = SteerAngle();
                Step();
                // The second term is one unit of the steering word, about 0.000016 rad, for the
                // rounding of the angle into the word.
                EXPECT_LE(std::fabs(SteerAngle() - before), 0.016f + Lock() / 32767) << "step " << i;
            }
            // The car at rest: the whole lock either way, or straight ahead.
            EXPECT_EQ(Word(0), key == SteerLeft ? 1 : key == SteerRight ? 65535 : 32768);
        }
    }
}

TEST_F(ControlsTest, BothSteerKeysHoldTheAngle)
{
    EditSettings([&](SettingsRecord& record) { record.kbSteerRate = 0.4f; });
    KeysDown[SteerLeft] = true;
    for (int i = 0; i < 30; i++)
        Step();
    const float angle = controls.keyboardSteer;
    const uint16_t word = Word(0);
    // A rate of 0.4 moves 0.004 rad a step: 0.12 rad after 30 steps, well short of the lock, so
    // the hold below is not just the end stop.
    EXPECT_NEAR(angle, 30 * 0.004f, 1e-5f);
    KeysDown[SteerRight] = true;
    for (int i = 0; i < 10; i++) {
        Step();
        // Compared exactly, since a held angle must not drift even by rounding.
        EXPECT_EQ(controls.keyboardSteer, angle);
        EXPECT_EQ(Word(0), word);
    }
    // Released, the steering returns to the centre.
    KeysDown[SteerLeft] = KeysDown[SteerRight] = false;
    for (int i = 0; i < 200; i++)
        Step();
    EXPECT_EQ(Word(0), SteeringCentre);
}

// The mouse steers by its distance from the window's middle: at 799 of 800 that is 399 / 400 =
// 0.9975 of the lock. With turn compensation the axis is scaled by 270 / 60 = 4.5, so 0.1 becomes
// 0.45, while 0.5 becomes 2.25 and is held at full lock.
TEST_F(ControlsTest, MouseAndControllerSteering)
{
    struct Case {
        const char* name;
        int controlType;
        int width, mouseX;
        uint8_t screenOpen;
        float axis, turnCompensation;
        long expected;
    } cases[] = {
        {"mouse in the middle", 0, 800, 400, 0, 0, 0, 32768},
        {"mouse at the left edge", 0, 800, 0, 0, 0, 0, 1},
        {"mouse at the right edge", 0, 800, 799, 0, 0, 0, 32768 + std::lrint(0.9975f * 32767)},
        {"mouse beyond the window is held at its edge", 0, 800, 5000, 0, 0, 0, 32768 + std::lrint(0.9975f * 32767)},
        {"a screen open over the race centres it", 0, 800, 0, 1, 0, 0, 32768},
        {"no drawing area centres it", 0, 0, 100, 0, 0, 0, 32768},
        {"controller half right", 1, 0, 0, 0, 0.5f, 0, 32768 + 16384},
        {"controller full left", 1, 0, 0, 0, -1, 0, 1},
        // Lock 30 degrees is 60 lock to lock against a 270 degree wheel: the
        // car's wheels follow the controller degree for degree.
        {"turn compensation, small turn", 1, 0, 0, 0, 0.1f, 1, 32768 + std::lrint(0.1f * 270 / 60 * 32767)},
        {"turn compensation, beyond the car's lock", 1, 0, 0, 0, 0.5f, 1, 65535},
    };
    // Keyboard steering is switched off, so the rows with controlType 0 steer by the mouse.
    EditSettings([&](SettingsRecord& record) { record.steerKb = 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditSettings([&](SettingsRecord& record) {
            record.controlType = c.controlType;
            record.turnCompensation = c.turnCompensation;
        });
        SetClientSize(c.width, ScreenSize.client.height);
        SetMouseAxis(0, c.mouseX, InputState.mousePosition[0]);
        controls.screenOpen = c.screenOpen;
        Axes[SteerAxis] = c.axis;
        // Starts each case from the centre, not from the angle the case before left.
        controls.smoothedSteer = 0;
        Step();
        EXPECT_NEAR(Word(0), c.expected, 1);
    }
}

// The word is 0 for reverse, 1 for neutral and the gear plus one for forward gears, so third is 4.
// 255 says that no H-shifter is in use. A gear beyond the box is held at gearCount - 1, here 6.
TEST_F(ControlsTest, HShifterWord)
{
    struct Case {
        const char* name;
        int controlType, shiftMode, kind, held, second;
        uint16_t expected;
    } cases[] = {
        {"no gear control: neutral", 1, 2, 1, -1, -1, 1},
        {"reverse", 1, 2, 1, Reverse, -1, 0},
        {"third", 1, 2, 1, GearFirst + 2, -1, 4},
        {"seventh on five gears gives the top gear", 1, 2, 1, GearFirst + 6, -1, 6},
        {"fifth is the top gear", 1, 2, 1, GearFirst + 4, -1, 6},
        {"the first active control wins", 1, 2, 1, GearFirst + 1, Reverse, 0},
        {"sequential gearbox: no shifter", 1, 2, 3, GearFirst, -1, 255},
        {"sequential shifting chosen", 1, 1, 1, GearFirst, -1, 255},
        {"keyboard and mouse", 0, 2, 1, GearFirst, -1, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gear buttons stay down until cleared, and one left from an earlier case could win
        // over this one's.
        ButtonsDown.fill(false);
        EditSettings([&](SettingsRecord& record) { record.controlType = c.controlType; });
        EditPlayerProfile([&](PlayerProfileRecord& record) { record.gearShiftMode = c.shiftMode; });
        car.data.gearboxKind = c.kind;
        if (c.held >= 0)
            ButtonsDown[c.held] = true;
        if (c.second >= 0)
            ButtonsDown[c.second] = true;
        Step();
        EXPECT_EQ(Word(14), c.expected);
    }
}

// A held control asks once: three steps held give 1, 0, 0.
TEST_F(ControlsTest, RequestsFireOnTheStepTheirControlBecomesActive)
{
    const std::pair<int, int> cases[] = {{PitSpeed, 16}, {TcDisable, 17}, {Ignition, 5}};
    for (const auto& [control, word] : cases) {
        SCOPED_TRACE(word);
        KeysDown[control] = true;
        std::vector<int> words;
        for (int i = 0; i < 3; i++) {
            Step();
            words.push_back(Word(word));
        }
        KeysDown[control] = false;
        // This step with the key up is what lets the next press count as a new one; its word is
        // not recorded.
        Step();
        KeysDown[control] = true;
        Step();
        words.push_back(Word(word));
        KeysDown[control] = false;
        EXPECT_EQ(words, (std::vector<int>{1, 0, 0, 1}));
    }

    // The key handler's requests go into their words for one step.
    controls.headlightRequest = 1;
    controls.indicatorRequest = 3;
    Step();
    EXPECT_EQ(Word(7), 1);
    EXPECT_EQ(Word(13), 3);
    // Nothing has cleared the requests here, so the zeros show that the step before used them up.
    Step();
    EXPECT_EQ(Word(7), 0);
    EXPECT_EQ(Word(13), 0);
}

// Three steps held and three released must give just two packets, one at each change. A packet's
// first byte is 30 for the horn or 31 for the flash, its second the new word.
TEST_F(ControlsTest, HornAndFlashPacketsGoOnChangeOnly)
{
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* name;
        int online, replay, carClass, control, shiftHeld;
        int word;
        uint16_t heldWord;
        std::vector<Bytes> packets;
    } cases[] = {
        {"horn online", 1, 0, 2, Horn, 0, 9, 3, {{30, 3, 0, 0}, {30, 0, 0, 0}}},
        {"flash online", 1, 0, 2, Flash, 0, 10, 1, {{31, 1, 0, 0}, {31, 0, 0, 0}}},
        {"offline: the word, no packets", 0, 0, 2, Horn, 0, 9, 3, {}},
        {"multiplayer replay: no packets", 1, 1, 2, Horn, 0, 9, 3, {}},
        {"single-seater: no horn", 1, 0, 10, Horn, 0, 9, 0, {}},
        {"the horn key does not count with Shift held", 1, 0, 2, Horn, 1, 9, 0, {}},
    };
    // Horn 2 of the profile reaches the word as 3; 0 is the word of a silent horn.
    EditPlayerProfile([&](PlayerProfileRecord& record) { record.horn = 2; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packets.clear();
        OnlineGame = c.online;
        ReplayPlaying = c.replay;
        car.data.carClass = c.carClass;
        SetModifierKeys(c.shiftHeld, InputState.ctrlHeld, InputState.altHeld);
        KeysDown[c.control] = true;
        for (int i = 0; i < 3; i++) {
            Step();
            EXPECT_EQ(Word(c.word), c.heldWord);
        }
        KeysDown[c.control] = false;
        for (int i = 0; i < 3; i++) {
            Step();
            EXPECT_EQ(Word(c.word), 0);
        }
        // Compares the whole list, so a repeated, missing or misordered packet fails the case.
        EXPECT_EQ(Packets, c.packets);
    }
}

// The keys stay down throughout, so the zeros come from noControl alone. They must appear within
// one step, without the pedals' release ramp or the shift word's debounce.
TEST_F(ControlsTest, NoControlCentresAndReleasesEverything)
{
    KeysDown[Throttle] = KeysDown[SteerLeft] = KeysDown[ShiftUp] = KeysDown[Clutch] = true;
    for (int i = 0; i < 5; i++)
        Step();
    // Guards the test itself: had the throttle never risen, the zero below would prove nothing.
    ASSERT_GT(Word(1), 0);
    controls.noControl = 1;
    Step();
    EXPECT_EQ(Word(0), SteeringCentre);
    for (int word : {1, 2, 3, 4, 11, 12})
        EXPECT_EQ(Word(word), 0) << word;
}

} // namespace
