// The text-command language: a table of lines with the reply each gives and
// what it asks of the subsystems above (good lines, bad parameters, and
// commands refused for the caller's situation), the flood limits, the chat
// packet, and the real programs that "exec" and "wait" start.
#include "race_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

// What the fake subsystems above were asked, one line per call, and how
// they answer.
struct CommandWorld {
    // One entry per hook call, in the order made, so a comparison also checks the order of the
    // requests.
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> chatPackets;
    int rootIdle = 0, raceSetupIdle = 0, fileRequestIdle = 0, garageOpen = 0;
    // What the fake host executor returns. The tests use 0 for a line that is not a host command
    // and 2 for a refusal whose text is in hostReply.
    int hostResult = 0;
    std::string hostReply;
    // One bit per car index, bit 0 for the first car; the default sets the lowest 20 bits.
    uint32_t allowedCars = 0xFFFFF;
};
// The fake hooks capture nothing and share this one object, so assigning an empty record is enough
// to forget earlier calls and answers.
CommandWorld World;

void Call(const std::string& text) { World.calls.push_back(text); }

// Fills every hook the tests need with a fake that writes its request to World.calls as text and
// answers from World. The exact wording and spacing of these texts matter, because the tables
// below compare them whole.
void InstallFakeCommandHooks()
{
    // The position is the control number: "horn" is 13, which is why assigning it gives
    // "assignButton 13". 29 names are given; the remaining places are null and controlName answers
    // "ctrl_f" for them.
    static const char* const Controls[53] = {
        "steer_left", "steer_right", "steer_fast", "steer_slow", "throttle", "brake", "shift_up", "shift_down",
        "clutch", "handbrake", "left_view", "right_view", "rear_view", "horn", "flash", "reset", "pit_speed",
        "tc_disable", "ignition", "zoom_in", "zoom_out", "reverse", "gear_1", "gear_2", "gear_3", "gear_4",
        "gear_5", "gear_6", "gear_7"};
    static const char* const Axes[11] = {"steer", "combined", "throttle", "brake", "lookh", "lookp",
                                         "lookr", "clutch", "handbrake", "shiftx", "shifty"};
    CommandHooks hooks;
    hooks.executeHostCommand = [](const char* line, int connection) {
        Call(std::string("host ") + line + " " + std::to_string(connection));
        return World.hostResult;
    };
    hooks.hostReplyText = [] { return World.hostReply.c_str(); };
    // Copies the bytes, so the record does not depend on the sender's buffer after the call.
    hooks.sendChatPacket = [](const uint8_t* packet, int length) {
        World.chatPackets.emplace_back(packet, packet + length);
    };
    hooks.addOwnChatMessage = [](const uint8_t* packet) {
        // The text starts after four header bytes and must end with a zero byte to be read this
        // way.
        Call(std::string("shown ") + reinterpret_cast<const char*>(packet + 4));
    };
    hooks.controlName = [](int control) { return Controls[control] != nullptr ? Controls[control] : "ctrl_f"; };
    hooks.axisName = [](int function) { return Axes[function]; };
    // Knows a single key name; 0 stands for an unknown one, which makes "/press nokey" an invalid
    // parameter.
    hooks.keyCode = [](const char* name) { return std::strcmp(name, "f1") == 0 ? 112 : 0; };
    hooks.reservedKeyText = [](int key) -> const char* { return key == '1' ? "1 - watch replay" : nullptr; };
    hooks.assignKey = [](int c, int k) { Call("assignKey " + std::to_string(c) + " " + std::to_string(k)); };
    hooks.assignButton = [](int c, int b) { Call("assignButton " + std::to_string(c) + " " + std::to_string(b)); };
    hooks.assignAxis = [](int f, int a) { Call("assignAxis " + std::to_string(f) + " " + std::to_string(a)); };
    hooks.setWheelTurn = [](float degrees) { Call("wheelTurn " + std::to_string(int(degrees))); };
    // The three numbers are written without blanks between them, so control, shift and alt
    // arguments of 1, 0 and 0 with key 112 read "press 100 112".
    hooks.simulateKeyPress = [](int c, int s, int a, int key) {
        Call("press " + std::to_string(c) + std::to_string(s) + std::to_string(a) + " " + std::to_string(key));
    };
    hooks.setShowTexts = [](int show) { Call("showTexts " + std::to_string(show)); };
    hooks.isRootIdle = [] { return World.rootIdle; };
    hooks.openRaceSetupFromRoot = [] { Call("openRaceSetup"); };
    hooks.isRaceSetupIdle = [] { return World.raceSetupIdle; };
    hooks.raceSetupReady = [] { Call("ready"); };
    hooks.raceSetupNotReady = [] { Call("notReady"); };
    hooks.raceSetupJoin = [] { Call("setupJoin"); };
    hooks.raceSetupSelectOwnCar = [] { Call("selectOwnCar"); };
    hooks.requestJoinRace = [] { Call("requestJoin"); return 1; };
    hooks.requestAddAi = [](int index) { Call("addAi " + std::to_string(index)); return 1; };
    hooks.pickFreeAiName = [] { return 4; };
    hooks.isTrackUnsettled = [] { return 0; };
    // Returns the car's bit as 0 or 1. An index must stay below 32, the width of the mask.
    hooks.isCarAllowed = [](int car) { return int((World.allowedCars >> car) & 1); };
    hooks.chooseSetup = [](const char* name) { Call(std::string("setup ") + name); };
    hooks.chooseColour = [](const char* name) { Call(std::string("colour ") + name); };
    // Logs the name only when the garage is open. A non-zero return tells the command that the
    // colour was taken, so chooseColour is not called.
    hooks.selectGarageColour = [](const char* name) {
        if (World.garageOpen)
            Call(std::string("garage ") + name);
        return World.garageOpen;
    };
    hooks.isLocalAddress = [](const char* address) { return int(std::strncmp(address, "192.168.", 8) == 0); };
    hooks.joinHost = [](const char* address, const char* port) { Call(std::string("join ") + address + ":" + port); };
    hooks.isIdleForFileRequest = [] { return World.fileRequestIdle; };
    // The name and the flag are joined without a blank: "race1" with flag 1 is logged as "replay
    // race11".
    hooks.requestReplay = [](const char* name, int mp) { Call(std::string("replay ") + name + std::to_string(mp)); };
    SetCommandHooks(hooks);
}

// Gives each test an empty World, fake hooks, a clock that moves only when told to, default driver
// names and VO GT as the chosen car. Tests may change the race pointer and the dedicated mode;
// TearDown puts both back.
class CommandsTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        World = {};
        InstallFakeCommandHooks();
        platform::UseManualClock(100000);
        SetDefaultDriverNames();
        EditSettings([](SettingsRecord& s) { CopyFixedString(s.selectedCar, "VO GT", sizeof s.selectedCar); });
    }
    void TearDown() override
    {
        SetCommandHooks(CommandHooks{});
        // The session would otherwise keep pointing at the race of a test that has ended.
        MutableSession.race = nullptr;
        EditProgramMode([](ProgramModeRecord& mode) { mode.dedicatedMode = 0; });
        RaceTest::TearDown();
    }
    // Runs the line quietly and returns its reply.
    static std::string Quiet(const char* line)
    {
        // A command without a reply leaves the text empty only if it was cleared first; otherwise
        // the reply of an earlier line would be returned.
        ClearCommandReply();
        ExecuteCommand(nullptr, line, CommandQuiet);
        return GetCommandReply();
    }
    // Puts "|" between entries, so "setup fast" and "selectOwnCar" give "setup fast|selectOwnCar".
    // No entries give an empty string, which the tables use for "nothing was asked".
    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines)
            all += (all.empty() ? "" : "|") + line;
        return all;
    }
};

// "setup" and "colour" choose a file of the chosen car by name: the file
// must be in the data folder under the car's code, the name a plain file
// name, and the local driver not yet in the race. A colour an open garage
// takes goes no further; any other choice is also written into the
// profile's record of the car, and an idle race setup shows the own car.
TEST_F(CommandsTest, SetupAndColourChooseANamedFileOfTheChosenCar)
{
    TempFolder folder;
    folder.WriteFile("data/setups/VOG_fast.set", "set");
    folder.WriteFile("data/colours/VOG_Red.col", "col");
    // A colour of another car: "/colour Blue" must not find it while VO GT is chosen, which shows
    // that the car's code is part of the search.
    folder.WriteFile("data/colours/WQG_Blue.col", "col");
    struct Case {
        const char* line;
        int raceSetupIdle, garageOpen, driverInRace;
        const char* reply;
        const char* calls;
    };
    // "/setup FAST" finds the file named in lower case but passes the name on as typed. The name
    // that is too long has 16 characters. The rows with a driver in the race have files that do
    // exist, so the refusal comes from the driver alone.
    const Case cases[] = {
        {"/setup fast", 1, 0, 0, "", "setup fast|selectOwnCar"},
        {"/setup fast", 0, 0, 0, "", "setup fast"},
        {"/setup FAST", 0, 0, 0, "", "setup FAST"},
        {"/setup slow", 1, 0, 0, "Setup was not found", ""},
        {"/setup fast", 1, 0, 1, "Driver already in race", ""},
        {"/setup", 1, 0, 0, "This command needs a parameter", ""},
        {"/setup abcdefghijklmnop", 1, 0, 0, "Name is too long", ""},
        {"/setup ../VOG_fast", 1, 0, 0, "Parameter is not valid", ""},
        {"/colour Red", 1, 0, 0, "", "colour Red|selectOwnCar"},
        {"/colour Red", 1, 1, 0, "", "garage Red"},
        {"/colour Blue", 1, 0, 0, "Colour was not found", ""},
        {"/colour Red", 1, 0, 1, "Driver already in race", ""},
    };
    for (const Case& c : cases) {
        World = {};
        InstallFakeCommandHooks();
        World.raceSetupIdle = c.raceSetupIdle;
        World.garageOpen = c.garageOpen;
        // Clears the car's record, so a colour written by an earlier row cannot satisfy or spoil
        // the checks on this one.
        EditPlayerProfile([](PlayerProfileRecord& profile) { profile.cars[FindCarByCode("VOG")] = {}; });
        if (c.driverInRace)
            AddPlayer("Driver");
        MutableSession.race = &race;
        ClearCommandReply();
        ExecuteCommand(nullptr, c.line, CommandQuiet);
        EXPECT_EQ(std::string(GetCommandReply()), c.reply) << c.line;
        EXPECT_EQ(Joined(World.calls), c.calls) << c.line;
        const CarSettings& record = PlayerProfile.cars[FindCarByCode("VOG")];
        // True for the one row where the colour went past the garage and was chosen. That row must
        // store -1 and "Red" in the profile; the setup rows, the refusals and the colour taken by
        // the garage must leave the cleared values.
        const bool coloured = std::string(c.calls) == "colour Red|selectOwnCar";
        EXPECT_EQ(record.colourChoice, coloured ? -1 : 0) << c.line;
        EXPECT_EQ(std::string(record.skinName), coloured ? "Red" : "") << c.line;
        // The player added for this row is the one at index 0. Left in place, it would make the
        // next row fail with "Driver already in race".
        if (c.driverInRace)
            RemovePlayer(race, 0);
    }
}

// The situation a line runs in.
struct Situation {
    // The tables name these fields in their initialisers, and C++ wants such names in declaration
    // order, so moving a field can stop the rows from compiling. A field not named stays 0.
    int rootIdle = 0, raceSetupIdle = 0, dedicated = 0, race = 0, outside = 0, fileIdle = 0;
};

struct CommandCase {
    const char* name;
    const char* line;
    Situation situation;
    const char* reply;   // the quiet reply, "" none
    const char* calls;   // what the subsystems above were asked, joined with "|"
};

TEST_F(CommandsTest, EachLineGivesItsReplyAndItsRequests)
{
    // Numbers above the range are clamped, not refused: axis 70 becomes 63, and "throttle" is axis
    // function 2, hence "assignAxis 2 63". A key is stored as its upper-case code, so "k" gives
    // 75. Driver numbers count from 0, so "AI 3" asks for 2. Choosing a car passes on an empty
    // setup and colour name, which is why its log has a blank after each word.
    const CommandCase cases[] = {
        // Controls: numbers clamped to the ranges, names checked.
        {"wheel turn held to 900", "/wheel_turn 1000", {}, "", "wheelTurn 900"},
        {"button held to 383", "/button 400 horn", {}, "", "assignButton 13 383"},
        {"axis needs two words", "/axis 3", {}, "This command needs 2 parameters", ""},
        {"unknown axis", "/axis 3 wobble", {}, "Unknown axis function", ""},
        {"axis assigned", "/axis 70 throttle", {}, "", "assignAxis 2 63"},
        {"reserved key refused", "/key 1 shift_up", {}, "1 - watch replay", ""},
        {"key of two characters", "/key 12 shift_up", {}, "Parameter is not valid", ""},
        {"key only for the keyed controls", "/key k ctrl_f", {}, "Unknown key function", ""},
        {"key assigned upper-cased", "/key k horn", {}, "", "assignKey 13 75"},
        {"press of a key name", "/ctrl f1", {}, "", "press 100 112"},
        {"press of an unknown name", "/press nokey", {}, "Parameter is not valid", ""},
        {"hidetext yes hides", "/hidetext yes", {}, "", "showTexts 0"},
        {"hidetext of another word", "/hidetext maybe", {}, "Parameter is not valid", ""},
        {"ff needs a number", "/ff", {}, "This command needs a parameter", ""},
        {"ctrlf outside 1..12", "/ctrlf 13 hello", {}, "Parameter is not valid", ""},
        // The entry screen, the race setup and the race.
        {"sp at the entry screen", "/sp", {.rootIdle = 1}, "", "openRaceSetup"},
        {"sp elsewhere", "/sp", {}, "Command is for entry screen only", ""},
        {"mp outside the local network", "/mp 8.8.8.8 29999", {.rootIdle = 1}, "Parameter is not valid", ""},
        {"mp without a port", "/mp 192.168.1.2", {.rootIdle = 1}, "Not enough parameters", ""},
        {"mp with a long port", "/mp 192.168.1.2 123456", {.rootIdle = 1}, "Parameter is not valid", ""},
        {"mp joins", "/mp 192.168.1.2 29999", {.rootIdle = 1}, "", "join 192.168.1.2:29999"},
        {"ready outside the setup", "/ready", {}, "Command is for game setup screen", ""},
        {"ready on a dedicated host", "/ready", {.raceSetupIdle = 1, .dedicated = 1},
         "Command is not for dedicated host", ""},
        {"ready in the setup", "/ready", {.raceSetupIdle = 1}, "", "ready"},
        {"cancel in the setup", "/cancel", {.raceSetupIdle = 1}, "", "notReady"},
        {"join in the setup", "/join", {.raceSetupIdle = 1, .race = 1}, "", "setupJoin"},
        {"join in a race", "/join", {.race = 1}, "", "requestJoin"},
        {"join without a race", "/join", {}, "Race is full", ""},
        {"join on a dedicated host", "/join", {.dedicated = 1, .race = 1}, "Command is not for dedicated host", ""},
        {"ai by name", "/ai AI 3", {.race = 1}, "", "addAi 2"},
        {"ai next free name", "/ai", {.race = 1}, "", "addAi 4"},
        {"ai of an unknown name", "/ai Nobody", {.race = 1}, "Unknown AI driver", ""},
        {"ai on a dedicated host", "/ai", {.dedicated = 1, .race = 1}, "Command is not for dedicated host", ""},
        {"car of an unknown code", "/car ZZZ", {}, "Unknown car parameter", ""},
        {"car chosen", "/car WQG", {.raceSetupIdle = 1}, "", "setup |colour |selectOwnCar"},
        {"setup of a car without the file", "/setup fast", {}, "Setup was not found", ""},
        {"spr while busy", "/spr race1", {}, "Command is for entry screen only", ""},
        {"spr of a path", "/spr ../race1", {.fileIdle = 1}, "Parameter is not valid", ""},
        {"mpr when idle", "/mpr race1", {.fileIdle = 1}, "", "replay race11"},
        // Lines from outside never start programs or name files.
        {"exec from outside", "/exec /bin/true", {.outside = 1}, "Not allowed : exec", ""},
        {"run from outside", "/run autoexec", {.outside = 1}, "Not allowed : run", ""},
        {"log from outside", "/log x.log", {.outside = 1}, "Not allowed : log", ""},
        {"run of a path", "/run ../../etc/passwd", {}, "Parameter is not valid", ""},
        {"run of a long name", "/run abcdefghijabcdefghijabcdefghij12", {}, "Name is too long", ""},
        {"say runs its text", "/say /hidetext no", {}, "", "showTexts 1"},
        {"out is ignored", "/out 1 2 3", {}, "", ""},
    };
    for (const CommandCase& c : cases) {
        World = {};
        InstallFakeCommandHooks();
        World.rootIdle = c.situation.rootIdle;
        World.raceSetupIdle = c.situation.raceSetupIdle;
        World.fileRequestIdle = c.situation.fileIdle;
        // Mode 2 is used for a dedicated host and 0 for a normal program. It is written for every
        // row, so a dedicated row does not affect the next.
        EditProgramMode([&](ProgramModeRecord& mode) { mode.dedicatedMode = c.situation.dedicated ? 2 : 0; });
        // The row that chooses WQG changes this setting, and the later setup row expects the usual
        // car again.
        EditSettings([](SettingsRecord& s) { CopyFixedString(s.selectedCar, "VO GT", sizeof s.selectedCar); });
        MutableSession.race = c.situation.race ? &race : nullptr;
        ClearCommandReply();
        // The outside flag is added to the quiet one, so a refused line still leaves its reply
        // where it can be read.
        ExecuteCommand(nullptr, c.line, CommandQuiet | (c.situation.outside ? CommandFromOutside : 0));
        EXPECT_EQ(std::string(GetCommandReply()), c.reply) << c.name;
        EXPECT_EQ(Joined(World.calls), c.calls) << c.name;
    }
}

TEST_F(CommandsTest, SettingsAreHeldToTheirRanges)
{
    struct Case {
        const char* line;
        // A pointer to a member lets one loop check different settings; it fits float fields only.
        float SettingsRecord::*field;
        float expected;
    } cases[] = {
        {"/fov 10", &SettingsRecord::userFov, 30},       {"/fov 500", &SettingsRecord::userFov, 160},
        {"/ff 500", &SettingsRecord::ffStrength, 200},   {"/ff -3", &SettingsRecord::ffStrength, 0},
        {"/head_tilt 7", &SettingsRecord::tiltDpg, 2},   {"/lateral_shift 0.05", &SettingsRecord::lspg, 0.05f},
        {"/vertical_shift 1", &SettingsRecord::vspg, 0.1f},
    };
    for (const Case& c : cases) {
        // A value outside the range is no error: the reply stays empty and the nearest limit is
        // stored, as with "/fov 10", which stores 30. The lateral shift of 0.05 is within its
        // range and must come through unchanged.
        EXPECT_EQ(Quiet(c.line), "") << c.line;
        EXPECT_FLOAT_EQ(Settings.*(c.field), c.expected) << c.line;
    }
}

TEST_F(CommandsTest, SpeedReduceWithoutANumberOnlyShowsTheValue)
{
    EditSettings([](SettingsRecord& s) { s.speedSteerReductionWm = 0.25f; });
    // Run without the quiet flag, because the value is shown as a message and that is what the
    // test reads.
    ExecuteCommand(nullptr, "/speedreduce", 0);
    EXPECT_FLOAT_EQ(Settings.speedSteerReductionWm, 0.25f);
    // Stops the test here if nothing was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(HookLog().messages.empty());
    EXPECT_EQ(HookLog().messages.back().text, "speedreduce=0.25");
    ExecuteCommand(nullptr, "/speedreduce 3", 0);
    // The 3 is held to the upper limit of 1 before it is shown, with two decimals.
    EXPECT_EQ(HookLog().messages.back().text, "speedreduce=1.00");
}

TEST_F(CommandsTest, MessageKeysTakeTheirText)
{
    EXPECT_EQ(Quiet("/ctrlf 2 see you"), "");
    // Both results fit twelve places for the ctrl keys from index 8 and twelve for the alt keys
    // from 20: 8 + 2 - 1 is 9, and 20 + 12 - 1 is 31. The "/exit" below is stored as text and not
    // run.
    EXPECT_STREQ(MessageKeyTable[9], "see you");
    EXPECT_EQ(Quiet("/altf 12 /exit"), "");
    EXPECT_STREQ(MessageKeyTable[31], "/exit");
}

TEST_F(CommandsTest, CarNotAllowedByTheHostIsRefused)
{
    // Clears the bit of car 0 and leaves the others set. The reply gives the car's full name
    // although its code was typed, and the chosen car must stay as it was.
    World.allowedCars = ~(1u << 0);
    EXPECT_EQ(Quiet("/car WQG"), "Not allowed : WQ SPORT");
    EXPECT_STREQ(Settings.selectedCar, "VO GT");
}

TEST_F(CommandsTest, UnknownWordsGoToTheHostExecutorOrOnAsChat)
{
    // Offline this computer decides: a refusal is replied.
    World.hostResult = 2;
    World.hostReply = "Unknown command";
    EXPECT_EQ(Quiet("/bogus 1"), "Unknown command");
    // The executor gets the line with its slash, followed here by connection 0. at() throws if no
    // call was made, so the test fails cleanly.
    EXPECT_EQ(World.calls.at(0), "host /bogus 1 0");
    // Not a host word: the line goes on as chat.
    World = {};
    // With World emptied the host result is 0, so the executor does not claim the line and it is
    // sent as chat.
    InstallFakeCommandHooks();
    EXPECT_EQ(Quiet("/me waves"), "");
    ASSERT_EQ(World.chatPackets.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(World.chatPackets[0].data() + 4), "/me waves");
    // An online guest sends every unknown word to its host as chat.
    World = {};
    InstallFakeCommandHooks();
    // Online without being host makes this computer a guest. The log then holds the shown message
    // and no "host" entry, so the local executor was not asked.
    HookLog().online = 1;
    Quiet("/laps 5");
    EXPECT_EQ(Joined(World.calls), "shown /laps 5");
    EXPECT_EQ(World.chatPackets.size(), 1u);
}

TEST_F(CommandsTest, AChatPacketNeverOverflowsItsSizeByte)
{
    // Lengths around a multiple of four test the rounding, and the long ones test the cut at
    // ChatTextMax.
    for (int length : {1, 3, 4, 100, 126, 127, 300}) {
        World.chatPackets.clear();
        // Moves past the half-second chat limit, or the next line would be refused and no packet
        // recorded.
        platform::AdvanceManualClock(1000);
        const std::string line(static_cast<size_t>(length), 'x');
        ExecuteCommand(nullptr, line.c_str(), 0);
        ASSERT_EQ(World.chatPackets.size(), 1u) << length;
        const std::vector<uint8_t>& packet = World.chatPackets[0];
        const int text = std::min(length, ChatTextMax);
        EXPECT_EQ(packet[0], 1) << length;
        // Four header bytes, the text and its closing zero make text + 5, rounded up to a multiple
        // of four. Three characters fill exactly 8 bytes and four need 12. The size byte must also
        // equal the number of bytes really sent.
        EXPECT_EQ(packet[1], (text + 5 + 3) / 4 * 4) << length;
        EXPECT_EQ(packet.size(), packet[1]) << length;
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(packet.data() + 4)), size_t(text)) << length;
    }
}

TEST_F(CommandsTest, ChatAndMessageCommandsAreLimitedToTwoAHalfSecond)
{
    struct Case {
        const char* name;
        int host;
        // The two limits are checked by functions of the same shape, so one table covers both.
        // Chat on the host is not held back, while message commands are limited there too.
        int (*check)();
        uint32_t gapMs;
        int secondPasses;
    } cases[] = {
        {"chat on a guest, 400 ms", 0, CheckChatRate, 400, 0},
        {"chat on a guest, 501 ms", 0, CheckChatRate, 501, 1},
        {"chat on the host, 400 ms", 1, CheckChatRate, 400, 1},
        {"message command on the host, 400 ms", 1, CheckMessageCommandRate, 400, 0},
        {"message command on a guest, 500 ms", 0, CheckMessageCommandRate, 500, 0},
    };
    for (const Case& c : cases) {
        // Forgets the time of the last message from the row before. The hooks are installed and
        // the host flag set afterwards, so the row starts from a known state.
        ResetSessionTables();
        InstallRecordingRaceHooks();
        HookLog().sounds.clear();
        HookLog().host = c.host;
        platform::AdvanceManualClock(10000);
        EXPECT_EQ(c.check(), 1) << c.name;
        platform::AdvanceManualClock(c.gapMs);
        EXPECT_EQ(c.check(), c.secondPasses) << c.name;
        // A refused message plays sound 3, and one that passes plays none. The gap must be longer
        // than 500 ms: exactly 500 is still refused.
        EXPECT_EQ(HookLog().sounds, c.secondPasses ? std::vector<int>{} : std::vector<int>{3}) << c.name;
    }
}

TEST_F(CommandsTest, MaySendTextAppliesTheMessageLimitByKindOfLine)
{
    struct Case {
        const char* line;
        // With passChat set, ordinary text and "/me" skip the limit. "/view" passes twice even
        // without it, while "/w" is limited as a message command.
        int passChat;
        int second;  // the same line again at once
    } cases[] = {
        {"/w hello", 0, 0}, {"/view cam", 0, 1}, {"/me waves", 0, 0}, {"/me waves", 1, 1}, {"hello", 0, 0},
        {"hello", 1, 1},
    };
    for (const Case& c : cases) {
        ResetSessionTables();
        InstallRecordingRaceHooks();
        platform::AdvanceManualClock(10000);
        EXPECT_EQ(MaySendText(c.line, c.passChat), 1) << c.line;
        // The clock has not moved since the first call, so a line under a limit is refused here
        // and a line under none passes again.
        EXPECT_EQ(MaySendText(c.line, c.passChat), c.second) << c.line << " " << c.passChat;
    }
}

// Also checks that extra blanks before the parameter are skipped while those inside it stay, that
// a missing parameter is an empty string, and that a word too long for the buffer is cut to 15
// characters without its rest leaking into the parameter.
TEST_F(CommandsTest, CommandWordEndsAtABlankOrEquals)
{
    struct Case {
        const char* line;
        const char* word;
        const char* parameter;
    } cases[] = {
        {"/laps 5", "laps", "5"},          {"/laps=5", "laps", "5"},   {"/laps   5 6", "laps", "5 6"},
        {"/exit", "exit", ""},             {"/a_very_long_command_word x", "a_very_long_com", "x"},
        {"/", "", ""},
    };
    for (const Case& c : cases) {
        char word[CommandWordSize];
        const char* parameter = GetCommandWord(sizeof word, word, c.line);
        EXPECT_STREQ(word, c.word) << c.line;
        EXPECT_STREQ(parameter, c.parameter) << c.line;
    }
    // Letter case does not matter in either lookup, and 0 is the answer for a word that is not in
    // the list: "lap" is not a keyword for the race length.
    EXPECT_EQ(GetChatCommandKind("WS"), 4);
    EXPECT_EQ(GetChatCommandKind("me"), 0);
    EXPECT_EQ(GetRaceLengthKeyword("Hours"), 3);
    EXPECT_EQ(GetRaceLengthKeyword("lap"), 0);
}

// "exec" and "wait" start real programs: waiting means the program's work
// is done when the command returns, a program that fails still started,
// and a missing program is refused.
TEST_F(CommandsTest, ExecAndWaitStartRealPrograms)
{
    TempFolder folder;
    const std::string made = folder.Path() + "/made_by_wait";
    const std::string wait = "/wait touch " + made;
    EXPECT_EQ(Quiet(wait.c_str()), "");
    // Looked for directly after the command returns, without a delay, so it holds only if "wait"
    // really waited for the program to end.
    EXPECT_TRUE(platform::FileExists(made));
    EXPECT_EQ(Quiet("/exec /bin/false"), "");
    // This program ends with a failure code. The empty reply shows that the code is not reported,
    // unlike a program that cannot be started.
    EXPECT_EQ(Quiet("/wait /bin/false"), "");
    EXPECT_EQ(Quiet("/exec /no/such/program"), "Parameter is not valid");
    EXPECT_EQ(Quiet("/wait no_such_program_on_the_path x"), "Parameter is not valid");
    // The name is also that of no program, yet the reply is about its length, so the length is
    // checked before a start is tried.
    const std::string longLine = "/exec " + std::string(80, 'a');
    EXPECT_EQ(Quiet(longLine.c_str()), "Parameter is too long");
}

} // namespace
