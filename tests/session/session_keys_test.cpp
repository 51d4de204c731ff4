// The session's keys as one table: for each key in a situation (a race, a
// replay, the replay viewer, the background replay; online or not; with
// Shift or not), what the key did, told by the subsystems the session asks
// (sounds, requests, packets, notices, menus) and by the words and settings
// it changed. Keys are written as the Windows virtual-key codes and the
// window layer's codes, as numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "session/local.h"

namespace {

// What the session asked or told, in order, and what it changed.
std::string Events;

// Events are joined by single spaces in call order, so an expected string fixes the order of the
// calls as well as their number.
void Note(const std::string& event) { Events += (Events.empty() ? "" : " ") + event; }

// Press marks each kind except Race as a replay. Only Viewer also gets replayViewer and the replay
// game kind; Background gets its own flag and stays a racing game.
enum class Kind { Race, Replay, Viewer, Background };

// The defaults describe an offline race with the player in the car and no modifier held, so a case
// changes only what matters to it. Changing a default here shifts the starting point of each table
// below.
struct Situation {
    Kind kind = Kind::Race;
    bool shift = false;
    bool multiplayerReplay = false;
    bool online = false, host = false;
    bool lesson = false, dedicated = false;
    bool playerCar = true;
    int carClass = 1;            // 4, 10 and 11 are formula classes
    int viewMode = 2;
    int hudMode = 1, overlayMode = 0, names = 0;
    bool forcedCockpit = false, hotLapping = false;
    int controlType = 0, steerKb = 1;
    int throttleKey = 1;         // the default: mouse left
    bool spaceResets = true;     // the default: space is the reset key
    bool recording = false;
    int stepCount = 0;
    int listOffset = 0;
    float ffStrength = 50;
    bool requestPending = false, seeking = false;
};

// The words and settings a key may change, as text.
std::string Words()
{
    // Each value is printed as a number under name=value. Keep it so when adding a word:
    // WordChanges splits at spaces and at the equals sign, and a value holding either would break
    // the comparison.
    const SessionDisplayWordsRecord& w = SessionDisplayWords;
    char text[256];
    // The race may be absent and then shows as list=-1, but CurrentSession is read without a
    // check. Words can therefore be called only after Press has installed a session, and that
    // session must outlive the key, even one that sets running to 0.
    std::snprintf(text, sizeof text,
                  "view=%d hud=%d overlay=%d force=%d messages=%d line=%d request=%d block=%d horn=%d names=%d mirror=%d "
                  "ff=%g gears=%d auto=%d list=%d keep=%d running=%d",
                  ViewMode, w.hudMode, w.overlayMode, w.forceDisplay, w.messageDisplay, w.racingLine, w.keyRequest,
                  w.messageBlockMode, w.hornType, Settings.showNames, Settings.mirrorInternal,
                  double(Settings.ffStrength), PlayerProfile.gearShiftMode, PlayerProfile.autoGearShift,
                  CurrentRace ? CurrentRace->listOffset : -1, CurrentSession->keepControls, CurrentSession->running);
    return text;
}

// The words that differ, as "name:before>after".
std::string WordChanges(const std::string& before, const std::string& after)
{
    // Both texts come from Words, so they hold the same names in the same order and can be walked
    // in step. "view=2 hud=1" against "view=3 hud=1" gives "view:2>3"; equal words add nothing.
    std::string changes;
    size_t a = 0, b = 0;
    while (a < before.size() && b < after.size()) {
        // The last word has no space after it, so find gives npos; the minimum with the size turns
        // that into the end of the text. The two ends are found separately because a value may
        // change its length, as in 8 to 16.
        const size_t aEnd = std::min(before.find(' ', a), before.size());
        const size_t bEnd = std::min(after.find(' ', b), after.size());
        const std::string x = before.substr(a, aEnd - a), y = after.substr(b, bEnd - b);
        if (x != y) {
            // The position of the equals sign in x serves for y too, since the names are the same.
            // For "list=16" and "list=20" it is 4, which gives "list:16>20".
            const size_t eq = x.find('=');
            changes += (changes.empty() ? "" : " ") + x.substr(0, eq) + ":" + x.substr(eq + 1) + ">" + y.substr(eq + 1);
        }
        // This steps over the space. After the last word it lands one past the size, which ends
        // the loop.
        a = aEnd + 1;
        b = bEnd + 1;
    }
    return changes;
}

// The hooks capture nothing, so they read the situation from here at the moment they are called.
// Press must set it before the key is handled.
Situation Current;

// Routes what the session asks of other subsystems into Note, and answers its questions from
// Current. The race and net hooks are fetched, changed in part and set again, so members not named
// here keep their earlier values.
void InstallRecordingHooks()
{
    RaceHooks race = GetRaceHooks();
    // Sound 3 is what the tables expect when a key is turned down or means nothing in a race; an
    // empty result means the key was taken or ignored silently.
    race.playInterfaceSound = [](int effect) { Note("sound" + std::to_string(effect)); };
    race.raceRequest = [](int request) { Note("request" + std::to_string(request)); };
    // Notices and HUD notices come through different hooks and get different prefixes, "notice:"
    // here and "shown:" below, so a table also pins which of the two ways a text was put up.
    race.printNotice = [](const char* text) { Note(std::string("notice:") + text); };
    race.printMessage = [](const char* text, int) { Note(std::string("message:") + text); };
    race.isOnline = [] { return Current.online ? 1 : 0; };
    race.isHost = [] { return Current.host ? 1 : 0; };
    race.sendGameBundle = [](int now) { Note("send" + std::to_string(now)); };
    race.sendAssistFlags = [] { Note("assists"); };
    SetRaceHooks(race);

    CarNetHooks net = GetCarNetHooks();
    net.isReplayPlaying = [] { return Current.multiplayerReplay ? 1 : 0; };
    // The bytes are written in decimal with commas and no spaces: 17, 5, 0, 0 becomes
    // "packet17,5,0,0". The length is thus checked along with the content.
    net.queueGamePacket = [](const uint8_t* bytes, int length) {
        std::string packet = "packet";
        for (int i = 0; i < length; ++i)
            packet += (i ? "," : "") + std::to_string(bytes[i]);
        Note(packet);
    };
    SetCarNetHooks(net);
    CarRaceNetHooks raceNet = GetCarRaceNetHooks();
    // The host's race flag that forces the cockpit view.
    raceNet.hostRules = [] { return Current.forcedCockpit ? uint32_t(0x100) : uint32_t(0); };
    SetCarRaceNetHooks(raceNet);

    // Unlike the race and net hooks this set starts from a fresh object, so input hooks not
    // assigned here have their default state.
    SessionInputHooks keys;
    keys.openRaceOptions = [](Screen*, int style) { Note("options" + std::to_string(style)); };
    keys.openOptionsScreen = [](Screen*) { Note("optionsScreen"); };
    // The prefix may be null, and building a std::string from a null pointer is undefined. Without
    // a prefix the event is plain "entry"; the slash keys give "entry/".
    keys.openEntryLine = [](Screen*, const char* prefix) { Note(std::string("entry") + (prefix ? prefix : "")); };
    keys.askReplayName = [](Screen*, int multiplayer) { Note("saveName" + std::to_string(multiplayer)); };
    keys.retireAllMessages = [] { Note("retire"); };
    keys.showHudNotice = [](const char* text) { Note(std::string("shown:") + text); };
    keys.handKeyToCarDisplay = [](int key) { Note("display" + std::to_string(key)); };
    keys.toggleSound = [] { Note("toggleSound"); };
    keys.reloadSounds = [] { Note("reloadSounds"); };
    keys.requestControllerReinit = [] { Note("reinit"); };
    keys.stopMusic = [] { Note("stopMusic"); };
    keys.clearLocalButtons = [] { Note("clearLocal"); };
    keys.clearHostButtons = [] { Note("clearHost"); };
    keys.isRecording = [](int) { return Current.recording ? 1 : 0; };
    // Answers with the key bound to a control, or -1 for none; no key in the tables has that code.
    // Letters are given as capitals because Windows virtual-key codes for letters equal the
    // capital's ASCII code: 'J' is 0x4A.
    keys.controlKey = [](int control) {
        // The default keys: J K steer, the throttle as the case says,
        // space resets, W E R look.
        switch (control) {
        case 0: return int('J');
        case 1: return int('K');
        // Taken from the situation so that a case can put the throttle on a letter that is also a
        // session key, such as 'G'.
        case 4: return Current.throttleKey;
        case 10: return int('W');
        // 32 is the 0x20 the tables press for space. With -1 the same key is no longer a driving
        // key and falls through to the session keys.
        case 15: return Current.spaceResets ? 32 : -1;
        default: return -1;
        }
    };
    SetSessionInputHooks(keys);
}

// A key pressed in a situation, and what it did.
struct Case {
    // Printed when the case fails, as the only thing that tells which row of a table it was.
    const char* name;
    Situation situation;
    int key;
    // The whole expected text: first the hook calls in order, then the changed words in the order
    // Words prints them. An empty string demands that nothing was called and no listed word
    // changed.
    const char* events;
};

// One car serves all presses of a test, while the tables around it are reset for each press, so
// rows do not depend on one another.
class SessionKeysTest : public ::testing::Test {
protected:
    void SetUp() override { ConstructCar(car); }
    void TearDown() override
    {
        // The tables are reset while the car still exists, because Press leaves its address in
        // them as player's car and viewed car.
        ResetSessionTables();
        ResetCoreTables();
        DestroyCar(car);
    }

    // Sets the situation up, presses the key and answers what happened.
    std::string Press(const Situation& s, int key)
    {
        // The resets come first so that words changed by the previous row do not carry over. The
        // starting values that Press does not set itself, such as the force display, the horn and
        // the racing line, are the ones left by these resets, and the expected "before" values
        // rely on them.
        ResetSessionTables();
        ResetCoreTables();
        // The situation and the empty event text must be in place before the hooks are installed
        // and the key pressed, since the hooks read the one and append to the other.
        Current = s;
        Events.clear();
        InstallRecordingHooks();
        Race& race = CreateCurrentRace();
        race.listOffset = uint8_t(s.listOffset);
        auto* session = new InRaceSession{};
        // Starts at 1 so that a key that leaves the session shows up as "running:1>0".
        session->running = 1;
        session->replayViewer = s.kind == Kind::Viewer;
        session->backgroundReplay = s.kind == Kind::Background;
        MutableSession.session = session;
        // Only the viewer counts as a replay game. A replay shown within a race and the background
        // replay stay racing games and differ by the flags set around this line.
        SetGameKind(s.kind == Kind::Viewer ? GameKindReplay : GameKindRacing);
        car.data.carClass = s.carClass;
        SessionCarState& cars = MutableSessionCars;
        // Without a player's car there is still a viewed car, which is the state of someone
        // watching. Joining with Shift+J needs this state.
        cars.playerCar = s.playerCar ? &car : nullptr;
        cars.viewedCar = &car;
        cars.viewMode = s.viewMode;
        cars.replay = s.kind == Kind::Replay || s.kind == Kind::Viewer || s.kind == Kind::Background;
        cars.lessonRunning = s.lesson;
        cars.hotLapping = s.hotLapping;
        cars.stepCount = s.stepCount;
        cars.seeking = s.seeking;
        MutableSessionFrame.pendingRaceRequest = s.requestPending ? 2 : 0;
        // Only the HUD and overlay modes vary by case; the other display words keep their values
        // from the reset.
        SessionDisplayWordsRecord& words = MutableSessionDisplayWords();
        words.hudMode = s.hudMode;
        words.overlayMode = s.overlayMode;
        // The mirror setting is fixed at 0 rather than taken from the situation, so the mirror
        // case can expect "mirror:0>1".
        EditSettings([&s](SettingsRecord& settings) {
            settings.showNames = s.names;
            settings.controlType = s.controlType;
            settings.steerKb = s.steerKb;
            settings.ffStrength = s.ffStrength;
            settings.mirrorInternal = 0;
        });
        EditProgramMode([&s](ProgramModeRecord& mode) { mode.dedicatedMode = s.dedicated ? 1 : 0; });
        // Shift is handed over as separate modifier state, not as part of the key code, so the
        // same code serves a key with and without it. The other two modifiers stay up in all
        // cases.
        SetModifierKeys(s.shift ? 1 : 0, 0, 0);
        // Taken after all the setup and right before the key, so that only what the key changes
        // counts as a difference.
        const std::string before = Words();
        HandleSessionKey(session, key);
        const std::string changes = WordChanges(before, Words());
        // Word changes go after all hook events, whatever the real order of calls and changes was.
        // An empty text is not noted, since Note would then leave a trailing space behind earlier
        // events and the comparison would fail.
        if (!changes.empty())
            Note(changes);
        return Events;
    }

    void Check(std::initializer_list<Case> cases);

    CarObject car;
};

// Takes a plain function pointer, so the lambdas passed in cannot capture; each value must be
// written out inside them. The result is a changed copy of the defaults.
Situation With(void (*change)(Situation&))
{
    Situation s;
    change(s);
    return s;
}

// Situations used by several rows. Each differs from the default in one field at most;
// combinations are built in place with With.
const Situation InRace;
const Situation Shifted = With([](Situation& s) { s.shift = true; });
// The host flag stays false, so this is a guest in an online race.
const Situation Online = With([](Situation& s) { s.online = true; });
const Situation InReplay = With([](Situation& s) { s.kind = Kind::Replay; });
const Situation InViewer = With([](Situation& s) { s.kind = Kind::Viewer; });
const Situation InBackground = With([](Situation& s) { s.kind = Kind::Background; });
const Situation InLesson = With([](Situation& s) { s.lesson = true; });

void SessionKeysTest::Check(std::initializer_list<Case> cases)
{
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, which is sound
    // because Press rebuilds the state each time.
    for (const Case& c : cases)
        EXPECT_EQ(Press(c.situation, c.key), c.events) << c.name;
}

// Views: cycled forwards and backwards, the default in-car view, and the
// views a forced cockpit view bars for the player's own car.
TEST_F(SessionKeysTest, Views)
{
    // View modes run from 0 to 4: V goes up and wraps from 4 to 0, Shift+V goes down and wraps
    // from 0 to 4. A forced cockpit passes over 4 and 0, so going up from 3 lands on 1 and going
    // down from 1 lands on 3.
    Check({
        {"V from the track cameras", InRace, 0x56, "view:2>3"},
        {"V from custom wraps to follow", With([](Situation& s) { s.viewMode = 4; }), 0x56, "view:4>0"},
        {"Shift+V from follow wraps to custom", With([](Situation& s) { s.shift = true; s.viewMode = 0; }), 0x56,
         "view:0>4"},
        {"V from the driver's view under a forced cockpit",
         With([](Situation& s) { s.forcedCockpit = true; s.viewMode = 3; }), 0x56, "view:3>1"},
        {"Shift+V from heli under a forced cockpit",
         With([](Situation& s) { s.forcedCockpit = true; s.shift = true; s.viewMode = 1; }), 0x56, "view:1>3"},
        {"F1 of the window layer gives the in-car view", InRace, 267, "view:2>3"},
        {"V in the viewer", InViewer, 0x56, "view:2>3"},
    });
}

// Names, HUD, force display and the message list.
TEST_F(SessionKeysTest, NamesHudForcesAndMessages)
{
    // Names cycle through 0, 1 and 2, but only 0 and 1 on a dedicated host. N also closes an
    // overlay and brings a hidden HUD back, so several words change at once. Hiding the HUD turns
    // the messages off too; bringing it back gives mode 1 in a race, but mode 2 in a replay, after
    // the messages are retired.
    Check({
        {"N advances the names", InRace, 0x4E, "shown:Connection list names:0>1"},
        {"N from names over cars", With([](Situation& s) { s.names = 2; }), 0x4E, "shown:Names off names:2>0"},
        {"N on a dedicated host alternates",
         With([](Situation& s) { s.dedicated = true; s.names = 1; }), 0x4E, "shown:Names off names:1>0"},
        {"N closes an overlay", With([](Situation& s) { s.overlayMode = 2; }), 0x4E,
         "shown:Connection list overlay:2>0 names:0>1"},
        {"N shows a hidden HUD", With([](Situation& s) { s.hudMode = 0; }), 0x4E,
         "shown:Connection list hud:0>1 names:0>1"},
        {"Shift+N switches the sound", Shifted, 0x4E, "toggleSound"},
        {"Shift+F from the HUD shown hides it", Shifted, 0x46, "hud:1>0 messages:1>0"},
        {"Shift+F from hidden in a race shows it",
         With([](Situation& s) { s.shift = true; s.hudMode = 0; }), 0x46, "hud:0>1"},
        {"Shift+F from hidden in a replay gives the replay view",
         With([](Situation& s) { s.shift = true; s.hudMode = 0; s.kind = Kind::Replay; }), 0x46, "retire hud:0>2"},
        {"F shows the forces", InRace, 0x46, "force:0>1"},
        {"F under a forced cockpit view keeps them off", With([](Situation& s) { s.forcedCockpit = true; }), 0x46, ""},
        {"H hides the messages", InRace, 0x48, "messages:1>0"},
        {"Shift+H changes the horn", Shifted, 0x48, "shown:Horn type 2 horn:0>1"},
    });
}

// Overlays.
TEST_F(SessionKeysTest, OverlaysAndEscape)
{
    // An open overlay takes Escape before the options do, so that row expects no "options" event.
    // Otherwise the style number tells the place: 0 for a race, 1 for a replay within it, 2 for
    // the viewer and 3 for a multiplayer replay in the viewer. The background replay has no
    // options and simply ends.
    Check({
        {"Shift+A opens the engine-sound editor", Shifted, 0x41, "overlay:0>2"},
        {"Shift+A closes it again", With([](Situation& s) { s.shift = true; s.overlayMode = 2; }), 0x41,
         "overlay:2>0"},
        {"Shift+L over a hidden HUD", With([](Situation& s) { s.shift = true; s.hudMode = 0; }), 0x4C,
         "hud:0>1 overlay:0>1"},
        {"Shift+A on a dedicated host is no session key",
         With([](Situation& s) { s.shift = true; s.dedicated = true; }), 0x41, "sound3"},
        {"Escape closes an overlay", With([](Situation& s) { s.overlayMode = 1; }), 0x1B, "overlay:1>0"},
        {"Escape in a race opens the race options", InRace, 0x1B, "options0"},
        {"Escape in a replay shown in a race", InReplay, 0x1B, "options1"},
        {"Escape in the viewer", InViewer, 0x1B, "options2"},
        {"Escape in a multiplayer replay's viewer",
         With([](Situation& s) { s.kind = Kind::Viewer; s.multiplayerReplay = true; }), 0x1B, "options3"},
        {"Escape leaves the background replay", InBackground, 0x1B, "running:1>0"},
    });
}

// The racing line.
TEST_F(SessionKeysTest, RacingLine)
{
    // The two refusals expect a notice and no "line" change, so the racing line must stay off as
    // well as being explained.
    Check({
        {"4 shows the racing line", InRace, 0x34, "line:0>1"},
        {"4 under a forced cockpit view", With([](Situation& s) { s.forcedCockpit = true; }), 0x34,
         "notice:Force cockpit view : racing line display is not available"},
        {"4 while hot lapping", With([](Situation& s) { s.hotLapping = true; }), 0x34,
         "notice:Hot lapping racing line display is not available"},
    });
}

// Replay speed and the results list.
TEST_F(SessionKeysTest, ReplaySpeedAndResultsList)
{
    // Online, F2 and F3 only send a packet, differing in the second byte, and no listed word
    // changes locally. The list moves by 4 and stops at 0 and 20: from 16 it reaches 20, and there
    // Page Down is ignored without a sound.
    Check({
        {"F2 online asks the host to slow the replay", Online, 268, "packet17,5,0,0"},
        {"F3 online", Online, 269, "packet17,6,0,0"},
        {"F2 offline is no key of a race", InRace, 268, "sound3"},
        {"F2 in a single-player replay's viewer does nothing", InViewer, 268, ""},
        {"Page Down", With([](Situation& s) { s.listOffset = 16; }), 261, "list:16>20"},
        {"Page Down at the end", With([](Situation& s) { s.listOffset = 20; }), 261, ""},
        {"Page Up at the start", InRace, 260, ""},
        {"Page Up", With([](Situation& s) { s.listOffset = 8; }), 260, "list:8>4"},
    });
}

// Requests.
TEST_F(SessionKeysTest, RequestsAndVotes)
{
    // Joining needs the player to be without a car. The guest's refused vote still has a player's
    // car set; Press adds no drivers to the race it creates. For Shift+C the order matters: the
    // controllers are asked for first and the notice follows.
    Check({
        {"Shift+J with a car in the race", Shifted, 0x4A, "sound3"},
        {"Shift+J without one joins", With([](Situation& s) { s.shift = true; s.playerCar = false; }), 0x4A,
         "request1"},
        {"Shift+P asks for the pit lane", Shifted, 0x50, "request2"},
        {"Shift+P in a replay", With([](Situation& s) { s.shift = true; s.kind = Kind::Replay; }), 0x50, "sound3"},
        {"P online", Online, 0x50, "sound3"},
        {"Shift+S spectates", Shifted, 0x53, "request3"},
        {"Shift+S in a lesson", With([](Situation& s) { s.shift = true; s.lesson = true; }), 0x53, "sound3"},
        {"Shift+R votes to restart", Shifted, 0x52, "request4"},
        {"Shift+Q votes to qualify", Shifted, 0x51, "request5"},
        {"Shift+X votes to end", Shifted, 0x58, "request6"},
        {"Shift+R of a guest without a local driver",
         With([](Situation& s) { s.shift = true; s.online = true; }), 0x52,
         "notice:No vote - no local drivers in race"},
        {"Shift+C reinitialises the controllers", Shifted, 0x43, "reinit notice:Reinitialised Controllers"},
        {"Shift+B and Shift+I clear the buttons", Shifted, 0x42, "clearLocal"},
        {"Shift+I", Shifted, 0x49, "clearHost"},
        {"Shift+W reloads the sounds", Shifted, 0x57, "reloadSounds"},
        {"Shift+K stops the music", Shifted, 0x4B, "stopMusic"},
    });
}

// Mirrors.
TEST_F(SessionKeysTest, MirrorMode)
{
    // The second row keeps the default view 2, the track cameras, so the key is turned down and
    // the setting stays as it was.
    Check({
        {"Shift+M in the driver's view", With([](Situation& s) { s.shift = true; s.viewMode = 3; }), 0x4D,
         "shown:Mirror : real mirror:0>1"},
        {"Shift+M outside the in-car views", Shifted, 0x4D, "sound3"},
    });
}

// Race keys.
TEST_F(SessionKeysTest, RaceKeys)
{
    // The blocking mode is also the packet's second byte, and the keypad codes act like the main
    // ones. A local replay needs more than 500 steps, so 501 saves and 500 does not; online there
    // is no such limit, as that row has 0 steps. The force moves by 5 within 0 to 200, and at a
    // limit the notice is still shown though nothing changes. Shift+G toggles automatic gears with
    // control type 0 but steps the shift mode with type 1.
    Check({
        {"- blocks chat", InRace, 0xBD, "packet64,1,0,0 send1 block:0>1"},
        {"Shift+- blocks everything", Shifted, 0x6D, "packet64,2,0,0 send1 block:0>2"},
        {"7 asks the car for request 2", InRace, 0x37, "request:0>2"},
        {"keypad 0 asks for request 1", InRace, 0x60, "request:0>1"},
        {"9 in a formula car", With([](Situation& s) { s.carClass = 4; }), 0x39, "sound3"},
        {"2 saves a long replay", With([](Situation& s) { s.recording = true; s.stepCount = 501; }), 0x32,
         "saveName0"},
        {"2 after a short drive", With([](Situation& s) { s.recording = true; s.stepCount = 500; }), 0x32, ""},
        {"2 without recording", InRace, 0x32, "notice:Replay was not being recorded"},
        {"2 online saves the multiplayer replay", With([](Situation& s) { s.recording = true; s.online = true; }),
         0x62, "saveName1"},
        {"comma lowers the force", InRace, 0xBC, "shown:Force 45% ff:50>45"},
        {"comma at 0", With([](Situation& s) { s.ffStrength = 0; }), 0xBC, "shown:Force 0%"},
        {"full stop at 200", With([](Situation& s) { s.ffStrength = 200; }), 0xBE, "shown:Force 200%"},
        {"T opens the message line", InRace, 0x54, "entry keep:0>1"},
        {"T in a lesson", InLesson, 0x54, "sound3"},
        {"/ opens the command line", InRace, 0xBF, "entry/ keep:0>1"},
        {"keypad / in the viewer", InViewer, 0x6F, "entry/ keep:0>1"},
        {"Shift+O opens the options", Shifted, 0x4F, "optionsScreen"},
        {"Shift+G toggles the automatic gears", Shifted, 0x47,
         "notice:SHIFT + G : Auto gear shift - Off assists auto:1>0"},
        {"Shift+G with a wheel", With([](Situation& s) { s.shift = true; s.controlType = 1; }), 0x47,
         "notice:SHIFT + G : Gear shift mode - shifter assists gears:1>2"},
        {"Enter goes to the car's display", InRace, 0x0D, "display13"},
        {"an arrow while watching another car",
         With([](Situation& s) { s.playerCar = false; }), 256, "sound3"},
    });
}

// Keys that drive the car.
TEST_F(SessionKeysTest, KeysThatDriveTheCarDoNothingElse)
{
    // A key that drives the car is swallowed: no sound and no session action. Steering keys count
    // as driving keys only with keyboard steering, so 0x4A is silent with steerKb 1 and gives
    // sound 3 with 0. Shift lifts the swallowing, so a throttle on 'G' still reaches Shift+G.
    Check({
        {"space resets the car: nothing else", InRace, 0x20, ""},
        {"space unbound in a race", With([](Situation& s) { s.spaceResets = false; }), 0x20, "sound3"},
        {"space in a replay pauses", InReplay, 0x20, ""},
        {"space leaves the background replay", InBackground, 0x20, "running:1>0"},
        {"the throttle key with mouse steering",
         With([](Situation& s) { s.steerKb = 0; s.throttleKey = 'G'; }), 0x47, ""},
        {"the throttle key with Shift reaches the session keys",
         With([](Situation& s) { s.steerKb = 0; s.throttleKey = 'G'; s.shift = true; }), 0x47,
         "notice:SHIFT + G : Auto gear shift - Off assists auto:1>0"},
        {"a steering key with mouse steering is no driving key",
         With([](Situation& s) { s.steerKb = 0; }), 0x4A, "sound3"},
        {"a steering key with keyboard steering", InRace, 0x4A, ""},
    });
}

// The viewer and the background replay.
TEST_F(SessionKeysTest, ViewerAndBackgroundReplay)
{
    // Shift+X ends the viewer here, while in a race it is a vote. Unknown keys stay silent in both
    // kinds instead of giving the sound a race gives.
    Check({
        {"Shift+X leaves the viewer", With([](Situation& s) { s.shift = true; s.kind = Kind::Viewer; }), 0x58,
         "running:1>0"},
        {"the viewer ignores other keys", InViewer, 0x5A, ""},
        {"the background replay ignores other keys", InBackground, 0x5A, ""},
    });
}

// While a request is pending or a seek runs.
TEST_F(SessionKeysTest, PendingRequestAndSeek)
{
    // N is pressed because in a plain race it visibly changes the names, so an empty result proves
    // it was held back. During a seek Shift+X ends the session even though the kind is a race,
    // where it would otherwise send request 6.
    Check({
        {"a pending request ignores every key", With([](Situation& s) { s.requestPending = true; }), 0x4E, ""},
        {"a seek takes Shift+X", With([](Situation& s) { s.seeking = true; s.shift = true; }), 0x58,
         "running:1>0"},
        {"a seek ignores the others", With([](Situation& s) { s.seeking = true; }), 0x4E, ""},
    });
}

} // namespace
