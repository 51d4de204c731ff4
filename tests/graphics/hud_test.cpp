// The in-race display's rules on the null device: the replay bar's drag
// from the pointer to a step of the replay, its refusals, the results
// table's rows (places, laps down, the shrinking of long tables, the
// qualifying columns) as items handed to the interface, and when the
// viewed car's pedal bars and steering arc show and what they show.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "graphics_fixture.h"
#include "session/services.h"
#include "support/plain_car.h"

namespace {

// An item copied as the display hands it over. The text is copied into a string of its own because
// the tests read it after the drawing call has returned, when the pointer inside item need not be
// good any more; read text, not item.text.
struct RecordedItem {
    HudItem item;
    std::string text;
};
// Filled in the order of the calls and emptied in SetUp, so a test that draws twice finds both
// tables here. It is a global because the hook is a plain function without captures.
std::vector<RecordedItem> Items;

class HudTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ResetSessionTables();
        Items.clear();
        // Starts from empty hooks, so nothing installed by an earlier test is left. The tests that
        // need more hooks copy this set with GetHudInterfaceHooks and add to it, which keeps
        // addItem in place.
        HudInterfaceHooks hooks;
        // An item without a text is stored with an empty string, since a std::string must not be
        // made from a null pointer.
        hooks.addItem = [](const HudItem& item, void*) { Items.push_back({item, item.text ? item.text : ""}); };
        SetHudInterfaceHooks(hooks);
    }
    void TearDown() override
    {
        // The race and its phase go before the base fixture resets the graphics tables, the
        // reverse of the order in SetUp.
        FreeCurrentRace();
        SetRacePhase(0);
        ResetSessionTables();
        GraphicsTest::TearDown();
    }
};

// The step is the start plus the pointer's share of the bar times the length: at -0.4 the pointer
// is 0.4 into a bar 1.6 wide, a quarter, so 500 + 250 = 750. Beyond an end the share is held to 0
// or 1.
TEST_F(HudTest, ReplayDragMapsThePointerOntoTheReplayHeldToItsEnds)
{
    // A bar from -0.8 to 0.8 over a replay of 1000 steps from step 500.
    struct Case {
        float x;
        int32_t step;
    };
    const Case cases[] = {
        {-0.8f, 500},  {0.8f, 1500},    // the ends are the first and the last step
        {0.0f, 1000}, {-0.4f, 750}, {0.4f, 1250},
        {-1.0f, 500},  {1.0f, 1500},    // dragged beyond either end
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplayStepAtPointer(c.x, 0.8f, 500, 1000), c.step) << "pointer at " << c.x;
    // With no steps to spread over the bar, a pointer well right of the middle still gives the
    // start step.
    EXPECT_EQ(ReplayStepAtPointer(0.5f, 0.8f, 500, 0), 500) << "a replay of no length";
}

TEST_F(HudTest, APressOnTheBarOfAnEmptyReplayStartsNoDrag)
{
    ReplayRangeHooks range;
    // Static so that the hook, which cannot capture, reads it at each call; changing it below
    // changes the replay without installing the hook again.
    static int32_t length = 0;
    range.replayRange = [](int32_t& start, int32_t& steps, int32_t& current) {
        start = 100;
        steps = length;
        current = 100;
    };
    SetReplayRangeHooks(range);
    // Axis 0 is the pointer's x, here the middle of the bar, and axis 1 its y, which grows
    // downwards: 0.97 is on the bar and 0.9 above it.
    SetMouseAxis(0, 0, 0.0f);
    SetMouseAxis(1, 0, 0.97f);
    length = 0;
    // The result says whether the press hit the bar, not whether a drag began; that is read from
    // ReplayBarState. A hit on an empty replay therefore returns 1 with dragging still 0.
    EXPECT_EQ(HitTestReplayBar(), 1) << "the press was on the bar";
    EXPECT_EQ(ReplayBarState.dragging, 0);
    length = 800;
    EXPECT_EQ(HitTestReplayBar(), 1);
    EXPECT_EQ(ReplayBarState.dragging, 1);
    EXPECT_EQ(ReplayBarState.draggedStep, 100 + 400) << "the middle of the bar";
    // Ends the drag first, so that dragging reads 0 after the next press because that press
    // missed, not because of what the last one left.
    EndReplayDrag();
    SetMouseAxis(1, 0, 0.9f);
    EXPECT_EQ(HitTestReplayBar(), 0) << "above the bar";
    EXPECT_EQ(ReplayBarState.dragging, 0);
}

// A race of the given rows: the leader on laps, the others the given laps
// down, rows confirmed up to a count.
Race& RaceWithRows(int rows, int confirmed, const std::vector<int>& lapsDown)
{
    // The race made here is the current race, which TearDown frees; callers only borrow the
    // reference.
    Race& race = CreateCurrentRace();
    race.raceLength = 5;
    race.resultCount = uint8_t(rows);
    for (int i = 0; i < rows; ++i) {
        RaceResult& row = race.results[i];
        std::snprintf(row.nameAndPlate, sizeof row.nameAndPlate, "Driver %d", i + 1);
        // The remainder keeps the code to three characters however many rows are asked for.
        std::snprintf(row.carCode, sizeof row.carCode, "XR%d", i % 10);
        // Rows past the end of lapsDown are on the leader's lap, so an empty list puts all of them
        // on 5 laps, and {0, 0, 1, 3} gives 5, 5, 4 and 2. Values above 5 would wrap round in the
        // unsigned field.
        row.laps = uint16_t(5 - (size_t(i) < lapsDown.size() ? lapsDown[size_t(i)] : 0));
        // Each row is 150 behind the one before it, so the second row's gap to the leader is 150.
        row.totalTime = uint32_t(30000 + 150 * i);
        row.bestLap = uint32_t(5900 + 10 * i);
        row.flags = i < confirmed ? ResultConfirmed : 0;
    }
    return race;
}

std::vector<const RecordedItem*> ItemsAt(float left)
{
    // Finds a column of the table by the left edge of its items. The pointers lead into Items, so
    // they are good only until Items is changed again.
    std::vector<const RecordedItem*> column;
    for (const RecordedItem& item : Items)
        if (std::fabs(item.item.x1 - left) < 0.0001f)
            column.push_back(&item);
    // Sorted from the top down, as y grows downwards; in a column with a header, index 0 is the
    // header and row i of the race is at i + 1.
    std::sort(column.begin(), column.end(), [](auto* a, auto* b) { return a->item.y1 < b->item.y1; });
    return column;
}

TEST_F(HudTest, ResultsTableShowsPlacesOnceConfirmedAndLapsDown)
{
    SetRacePhase(1);
    // Two rows are confirmed and two are not; the last two are also one and three laps down, for
    // the two wordings of the gap.
    const Race& race = RaceWithRows(4, 2, {0, 0, 1, 3});
    DrawResultsTable(race, nullptr, -0.5f, nullptr);
    // This column has no header item, hence 4 items for 4 rows, while the totals below have 5.
    // Their indices differ by one for the same driver.
    const auto places = ItemsAt(1.0f - 0.6f);
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0]->item.kind, HudItemNumber);
    EXPECT_EQ(places[1]->item.value, 2);
    EXPECT_EQ(places[2]->text, "?") << "a row still to be confirmed";
    const auto totals = ItemsAt(1.0f - 0.2f);
    ASSERT_EQ(totals.size(), 5u);
    EXPECT_EQ(totals[0]->item.kind, HudItemNumber) << "the header counts the leader's laps";
    EXPECT_EQ(totals[0]->item.value, 5);
    EXPECT_EQ(totals[1]->item.kind, HudItemTime);
    EXPECT_EQ(totals[1]->item.value, 30000) << "the leader's own time";
    EXPECT_EQ(totals[2]->item.value, 150) << "behind the leader";
    EXPECT_EQ(totals[2]->text, "+");
    EXPECT_EQ(totals[3]->text, "+1 lap");
    // The text is handed over as a format with the number beside it in value, unlike the single
    // lap, whose text is complete.
    EXPECT_EQ(totals[4]->text, "+%d laps");
    EXPECT_EQ(totals[4]->item.value, 3);
    EXPECT_FLOAT_EQ(places[0]->item.y1, -0.5f + 0.08f) << "under the header, one row below y";
}

// Beyond 24 rows all sizes are multiplied by 24 over the row count: 30 rows give 0.8, so a row is
// 0.04 * 0.8 = 0.032 high and the whole table still fits the height of 24 rows.
TEST_F(HudTest, LongTablesShrinkEveryRowAndQualifyingEndsWithTheBestLap)
{
    SetRacePhase(2);
    const Race& race = RaceWithRows(30, 30, {});
    DrawResultsTable(race, nullptr, -0.9f, nullptr);
    const float s = 24.0f / 30.0f;
    // The table's right end lies off the screen by the 0.2 * s that the missing last columns would
    // take: 1.16 here. The best lap then runs from 1.16 - 0.24 = 0.92 to exactly 1.0.
    const float right = 1.0f + 0.2f * s;
    const auto drivers = ItemsAt(right - 0.55f * s);
    ASSERT_EQ(drivers.size(), 31u) << "the header and every row";
    // Index 0 is the header, so these are the first two drivers.
    EXPECT_NEAR(drivers[2]->item.y1 - drivers[1]->item.y1, 0.04f * s, 1e-5f);
    const auto bests = ItemsAt(right - 0.3f * s);
    ASSERT_EQ(bests.size(), 31u);
    EXPECT_NEAR(bests[0]->item.x2, 1.0f, 1e-5f) << "the best lap ends at the screen's edge";
    EXPECT_TRUE(ItemsAt(right - 0.2f * s).empty()) << "no total, pit or penalty columns";
    EXPECT_TRUE(ItemsAt(right - 0.1f * s).empty());
}

// What the display asked of the controls display in one call.
struct ControlsDrawn {
    // Counted rather than flagged, so that a part drawn twice in one call fails the test as well.
    int bars = 0, arcs = 0;
    float pedals[4] = {};  // handbrake, clutch, brake, throttle
    float barsX = 0, barsY = 0, barsScale = 0;
    float arc[4] = {};  // value A, value B, range, y
};
// Written by the hooks below, which cannot capture; the test sets it back before each case.
ControlsDrawn Drawn;
int ShownTab = 0;

TEST_F(HudTest, ThePedalBarsAndSteeringArcShowByTheTabTheFlagsAndTheView)
{
    // Works on a copy of the installed hooks, so the recorder from SetUp stays.
    HudInterfaceHooks hooks = GetHudInterfaceHooks();
    hooks.shownOptionsTab = [] { return ShownTab; };
    hooks.drawPedalBars = [](float h, float c, float b, float t, float x, float y, float scale) {
        ++Drawn.bars;
        const float values[4] = {h, c, b, t};
        std::copy(values, values + 4, Drawn.pedals);
        Drawn.barsX = x;
        Drawn.barsY = y;
        Drawn.barsScale = scale;
    };
    hooks.drawSteeringArc = [](float a, float b, float range, float y) {
        ++Drawn.arcs;
        const float values[4] = {a, b, range, y};
        std::copy(values, values + 4, Drawn.arc);
    };
    SetHudInterfaceHooks(hooks);
    PlainCar viewed;
    // The set-up holds its lock in degrees and the arc is handed radians: 30 becomes about 0.5236
    // in the check at the end.
    viewed.setup.maxLock = 30;
    // The input words run from 0 to 65535 for a full pedal. 13107 is a fifth of that, so the brake
    // bar must read 0.2, and 32768 comes out just over a half. Four different values show up any
    // two pedals exchanged.
    viewed.car.inputs.words[InputThrottle] = 65535;
    viewed.car.inputs.words[InputBrake] = 13107;
    viewed.car.inputs.words[InputClutch] = 0;
    viewed.car.inputs.words[InputHandbrake] = 32768;
    // The two angles differ in size and sign, so the arc's first two values cannot be swapped
    // unnoticed.
    viewed.car.step.steerTarget = 0.2f;
    viewed.car.step.steerAngle = -0.1f;

    // The steering gauge beside a virtual dashboard wants "Virtual steering
    // gauge", names not in their first mode, and the follow or custom view.
    struct Case {
        const char* name;
        int tab, pedalsFlag, dashKind, gaugeFlag, showNames, view;
        int bars, arcs;
    } cases[] = {
        {"the Controls tab shows both", 5, 0, 0, 0, 1, ViewDriver, 1, 1},
        {"another tab shows neither", 3, 0, 0, 0, 0, ViewDriver, 0, 0},
        {"the pedals flag shows the bars", 0, 1, 0, 0, 0, ViewFollow, 1, 0},
        {"the gauge in the follow view", 0, 0, 1, 1, 0, ViewFollow, 0, 1},
        {"the gauge in the custom view", 0, 0, 2, 1, 2, ViewCustom, 0, 1},
        {"not in the driver's view", 0, 0, 1, 1, 0, ViewDriver, 0, 0},
        {"not with names in mode 1", 0, 0, 1, 1, 1, ViewFollow, 0, 0},
        {"not without a virtual dash", 0, 0, 0, 1, 0, ViewFollow, 0, 0},
        {"not without the gauge option", 0, 0, 1, 0, 0, ViewFollow, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownTab = c.tab;
        EditSettings([&c](SettingsRecord& s) {
            s.screenFlags = c.gaugeFlag ? 0x20000 : 0;
            s.showNames = c.showNames;
        });
        // Drawing the bars moves the right edge in to 0.92 for what is placed after them. Without
        // setting it back, a case without bars would start from the edge the case before left.
        SetHudRightEdge(1.0f);
        Drawn = ControlsDrawn{};
        DrawHudControlsDisplay(viewed.car, c.dashKind, 0.75f, c.pedalsFlag, c.view);
        EXPECT_EQ(Drawn.bars, c.bars);
        EXPECT_EQ(Drawn.arcs, c.arcs);
        EXPECT_FLOAT_EQ(HudState.rightEdge, c.bars ? 0.92f : 1.0f) << "the bars take the right end";
        if (Drawn.bars) {
            // The car's pedal words at the bottom right, at full size.
            const float pedals[4] = {32768 / 65535.0f, 0, 0.2f, 1.0f};
            for (int i = 0; i < 4; ++i)
                EXPECT_FLOAT_EQ(Drawn.pedals[i], pedals[i]) << "pedal " << i;
            EXPECT_FLOAT_EQ(Drawn.barsX, 1.0f);
            EXPECT_FLOAT_EQ(Drawn.barsY, 0.75f);
            EXPECT_FLOAT_EQ(Drawn.barsScale, 1.0f);
        }
        if (Drawn.arcs) {
            // The angle asked and the column's angle over the set-up's lock.
            EXPECT_FLOAT_EQ(Drawn.arc[0], 0.2f);
            EXPECT_FLOAT_EQ(Drawn.arc[1], -0.1f);
            EXPECT_NEAR(Drawn.arc[2], 30 * 3.14159265f / 180, 1e-6);
            EXPECT_FLOAT_EQ(Drawn.arc[3], 0.75f);
        }
    }
}


// A caption the display drew: its text and whether it was the small one.
struct CaptionDrawn {
    std::string text;
    int small = 0;
    uint32_t colour = 0;
};
// SetUp does not empty this list, so a test clears it before the draw whose captions it reads.
std::vector<CaptionDrawn> Captions;

// The state one case of the caption line starts from.
struct CaptionCase {
    // The defaults describe a car driving on with nothing to report, so a case names only what
    // differs. Leaving both big and small empty means that no caption may be drawn.
    const char* name;
    int paused = 0, blinkOn = 1, optionsTab = 0;
    int request = 0;            // a race request kept while connecting
    // Counted in hundredths of a second, like stoppedFor below.
    int vote = 0, votePhase = 1, voteFrames = 0;
    const char* lessonMessage = "";
    uint8_t flagBits = 0;       // the viewed car's flags
    int pitWork = 0, pitState = 0, penalty = 0, stoppedFor = 0;
    int remote = 0;
    int action = -1, reason = 2;  // the host's action packet for the driver (-1 none; reason 2 wrong way)
    int turns = 0;                // steps the car has faced against the path
    std::vector<std::string> big = {}, small = {};
};

// Taken together the cases fix which caption wins: the pause, then the wrong-way warning, a
// lesson's message, the blue flag, the pit stop and last a penalty. A new caption needs its place
// in this order and a case against its neighbours.
TEST_F(HudTest, TheCaptionLineShowsTheSessionsStateThenTheCarsFlagsAndPitStop)
{
    static int tab = 0;
    HudInterfaceHooks hooks = GetHudInterfaceHooks();
    hooks.shownOptionsTab = [] { return tab; };
    hooks.drawCaption = [](const char* text, uint32_t colour, int small) {
        Captions.push_back({text, small, colour});
    };
    SetHudInterfaceHooks(hooks);
    const uint32_t blue = MakeColour(80, 80, 255);
    // A vote's number is the frames over 100, rounded down, plus one: 250 gives 3, and 99 and 0
    // both give 1. A stop's seconds are rounded down without the one: 1234 gives 12. A stop-go
    // with penalty state 4 is served at 1000 steps, so 999 still reads "penalty" and 1000
    // "finished".
    const CaptionCase cases[] = {
        {.name = "paused, the caption's second on", .paused = 1, .blinkOn = 1, .big = {"paused"}},
        {.name = "paused blinks off for the next second", .paused = 1, .blinkOn = 0},
        {.name = "the options screen hides the line", .paused = 1, .blinkOn = 1, .optionsTab = 3},
        {.name = "a request waits for the connection", .request = 2, .big = {"pits"}},
        {.name = "a decided end vote counts whole seconds", .vote = 1, .voteFrames = 250, .big = {"Race ENDS : 3"}},
        {.name = "a restart vote in a race", .vote = 2, .votePhase = 1, .voteFrames = 0, .big = {"Race RESTARTS : 1"}},
        {.name = "a qualify vote outside qualifying", .vote = 3, .votePhase = 1, .voteFrames = 99,
         .big = {"Qualifying STARTS : 1"}},
        {.name = "the pause goes before a lesson's message", .paused = 1, .blinkOn = 1, .lessonMessage = "Brake now", .big = {"paused"}},
        {.name = "a lesson's message goes before a flag", .lessonMessage = "Brake now", .flagBits = 1,
         .big = {"Brake now"}},
        {.name = "being lapped shows the blue flag", .flagBits = 1, .pitWork = 3, .big = {"BLUE FLAG"}},
        {.name = "a flag goes before the pit stop", .flagBits = 1, .pitWork = 17, .big = {"BLUE FLAG"}},
        {.name = "a stop's first item", .pitWork = 1, .pitState = 2, .stoppedFor = 250, .big = {"PIT STOP : 2"},
         .small = {"STOP"}},
        {.name = "a wheel's repair", .pitWork = 6, .pitState = 2, .big = {"PIT STOP : 0"}, .small = {"DAMAGE TO RIGHT FRONT"}},
        {.name = "a wheel's new tyre", .pitWork = 11, .pitState = 2, .big = {"PIT STOP : 0"},
         .small = {"LEFT REAR TYRE CHANGE"}},
        {.name = "body repair", .pitWork = 15, .pitState = 2, .big = {"PIT STOP : 0"}, .small = {"MAJOR DAMAGE"}},
        {.name = "refuelling", .pitWork = 17, .pitState = 2, .stoppedFor = 1234, .big = {"PIT STOP : 12"},
         .small = {"REFUELLING"}},
        {.name = "work done", .pitWork = 17, .pitState = 4, .stoppedFor = 3000, .big = {"PIT STOP [finished] : 30"}},
        {.name = "a drive-through still to serve", .pitWork = 1, .pitState = 4, .penalty = 2, .stoppedFor = 300,
         .big = {"PIT STOP [no work] : 3"}},
        {.name = "a stop-go's stop", .pitWork = 1, .pitState = 4, .penalty = 4, .stoppedFor = 999,
         .big = {"PIT STOP [penalty] : 9"}},
        {.name = "a stop-go served its time", .pitWork = 1, .pitState = 4, .penalty = 4, .stoppedFor = 1000,
         .big = {"PIT STOP [finished] : 10"}},
        {.name = "another computer's car in the pits", .pitWork = 5, .pitState = 2, .remote = 1, .big = {"PIT STOP"}},
        {.name = "a penalty with nothing above it", .penalty = 3, .big = {"STOP-GO PENALTY"}},
        {.name = "the host's warning while facing the wrong way", .action = 0, .turns = 5,
         .big = {"WARNING : WRONG WAY"}},
        {.name = "an announced kick goes before a lesson's message", .lessonMessage = "Brake now", .action = 1,
         .turns = 5, .big = {"WARNING : WRONG WAY - KICK"}},
        {.name = "an announced spectate", .action = 3, .turns = 1, .big = {"WARNING : WRONG WAY - SPECTATE"}},
        {.name = "the warning ends facing the right way", .penalty = 3, .action = 2, .turns = 0,
         .big = {"STOP-GO PENALTY"}},
        {.name = "an action for another reason is no wrong-way warning", .action = 1, .reason = 3, .turns = 5},
        {.name = "the pause goes before the warning", .paused = 1, .blinkOn = 1, .action = 0, .turns = 5,
         .big = {"paused"}},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSessionTables();
        // Static because the vote hook cannot capture; it is emptied for each case, so one case's
        // vote does not count for the next.
        static GameVoteWords votes;
        votes = GameVoteWords{};
        votes.decidedVote = uint8_t(c.vote);
        votes.countdown = c.voteFrames;
        // Taken after the reset above, so only these two hooks are changed and the others stay as
        // the reset left them.
        RaceHooks race = GetRaceHooks();
        race.isConnecting = [] { return 1; };
        race.readVoteWords = [](GameVoteWords& words) { words = votes; };
        SetRaceHooks(race);
        SetRacePhase(c.votePhase);
        // Comes after the hooks are set, as isConnecting must already answer 1 for the request to
        // be kept waiting instead of carried out.
        if (c.request)
            PerformRaceRequest(c.request, 0);
        // This flips the pause, so it relies on ClearPause at the end of the loop: a pause left
        // over would be switched off here.
        if (c.paused)
            TogglePause();
        tab = c.optionsTab;
        GameTimeRecord time = GameTime;
        // Bit 0x400 of the clock is 1024 ms, so the paused caption is on for about a second and
        // off for the next. The 0x10000 puts the clock some 65 seconds past the session's start,
        // which is set to 0 below.
        time.clockMs = 0x10000u + (c.blinkOn ? 0x400u : 0u);  // the blink bit alone
        SetGameTime(time);
        SetSessionStartTime(0);  // the track line's seconds are over
        SetHudMessage(c.lessonMessage);
        Race& r = CreateCurrentRace();
        PlainCar viewed;
        viewed.car.net.flagBits = c.flagBits;
        viewed.car.net.remote = c.remote;
        viewed.car.race.pitWork = uint8_t(c.pitWork);
        viewed.car.race.pitState = uint8_t(c.pitState);
        viewed.car.race.result.penaltyState = uint8_t(c.penalty);
        // The time stopped is the step counter less stopStep, so 5000 + 250 against 5000 gives 250
        // steps, shown as 2 seconds.
        viewed.car.race.stepCounter = 5000 + c.stoppedFor;
        viewed.car.race.stopStep = 5000;
        viewed.car.route.wrongWayTurns = c.turns;
        // Action 0 is a real action, the bare warning, so none is marked by -1 and the test is for
        // 0 and up.
        if (c.action >= 0)
            NoteCarPlayerAction(viewed.car, c.action, c.reason);
        Captions.clear();
        DrawTopMessageLine(r, &viewed.car);
        std::vector<std::string> big, small;
        // Parts the captions by size but keeps their order within each list, so the comparison
        // below also checks that nothing more was drawn.
        for (const CaptionDrawn& drawn : Captions)
            (drawn.small ? small : big).push_back(drawn.text);
        EXPECT_EQ(big, c.big);
        EXPECT_EQ(small, c.small);
        // The flag may be set while another caption wins, as with a lesson's message, so the
        // colour is checked only where the blue flag's own text came first.
        if (c.flagBits && !Captions.empty() && Captions[0].text == "BLUE FLAG") {
            EXPECT_EQ(Captions[0].colour, blue);
        }
        if (!Captions.empty() && Captions[0].text.starts_with("WARNING")) {
            EXPECT_EQ(Captions[0].colour, MakeColour(255, 0, 0)) << "the warning is red";
        }
        FreeCurrentRace();
        SetHudMessage("");
        ClearPause();
    }
    // The variable is static and outlives the test, so a repeated run would otherwise start with
    // the last case's tab.
    tab = 0;
}

// The first draw sees the flag and sets its count to 100 steps; the second, with the flag down,
// must still show the caption because of that count. No time passes between the two, and the count
// stays at 100: drawing alone does not use it up.
TEST_F(HudTest, AFlagsCaptionOutlastsTheFlag)
{
    HudInterfaceHooks hooks = GetHudInterfaceHooks();
    hooks.drawCaption = [](const char* text, uint32_t colour, int small) {
        Captions.push_back({text, small, colour});
    };
    SetHudInterfaceHooks(hooks);
    Race& r = CreateCurrentRace();
    SetSessionStartTime(GameTime.clockMs);
    PlainCar viewed;
    viewed.car.net.flagBits = 1;
    DrawTopMessageLine(r, &viewed.car);
    EXPECT_EQ(GetHudFlagSteps(HudBlueFlag), 100);
    EXPECT_EQ(GetHudFlagSteps(HudYellowFlag), 0) << "no hazard ahead without a path";
    viewed.car.net.flagBits = 0;
    // Drops the first draw's caption, so that the one checked below can only come from the draw
    // without the flag.
    Captions.clear();
    DrawTopMessageLine(r, &viewed.car);
    ASSERT_FALSE(Captions.empty());
    EXPECT_EQ(Captions[0].text, "BLUE FLAG") << "the caption outlasts the flag while its steps run";
    EXPECT_EQ(GetHudFlagSteps(HudBlueFlag), 100);
    FreeCurrentRace();
}


// The tab the hooks of several tests report. Each test that changes it sets it back to 0, as the
// next one may read it before setting its own.
int OpenTab = 0;
int TextsDrawn = 0;

// An options tab open over the race leaves the parts it edits: the View and
// Display tabs the map and the virtual dashboard, the Display tab the lists
// and the timing panel; the Graphics tab moves the frame rate to the right
// corner, and the timing panel under it.
TEST_F(HudTest, AnOptionsTabOverTheRaceLeavesThePartsItEdits)
{
    HudInterfaceHooks hooks = GetHudInterfaceHooks();
    hooks.shownOptionsTab = [] { return OpenTab; };
    hooks.drawText = [](const char*, float x, float, float, float, uint32_t, int, int) {
        ++TextsDrawn;
        return x;
    };
    SetHudInterfaceHooks(hooks);
    CreateCurrentRace();
    PlainCar viewed;
    viewed.car.race.result.timePenalty = 500;  // a line the timing panel always shows
    // With the frame rate switched off in the settings, only the Graphics tab can push the timing
    // panel down, from 0.02 to 0.08 below the screen's top at -1.
    EditSettings([](SettingsRecord& s) { s.showFps = 0; });
    struct Case {
        int tab;
        bool mapAndDash, lists, timing;
        float timingTop;
    } cases[] = {
        {0, true, true, true, 0.02f - 1},
        {OptionsGraphicsTab, false, false, false, 0.08f - 1},
        {OptionsViewTab, true, false, false, 0.02f - 1},
        {OptionsControlsTab, false, false, false, 0.02f - 1},
        {OptionsDisplayTab, true, true, true, 0.02f - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab));
        OpenTab = c.tab;
        // These three take the tab as an argument, but TimingPanelTop and DrawLapTimingPanel learn
        // it from the hook, so OpenTab must hold the case's tab before they are called.
        EXPECT_EQ(IsHudPartShownUnderTab(HudPartMapAndDash, c.tab), c.mapAndDash);
        EXPECT_EQ(IsHudPartShownUnderTab(HudPartLists, c.tab), c.lists);
        EXPECT_EQ(IsHudPartShownUnderTab(HudPartTiming, c.tab), c.timing);
        EXPECT_FLOAT_EQ(TimingPanelTop(1.0f), c.timingTop);
        TextsDrawn = 0;
        DrawLapTimingPanel(&viewed.car, 1.0f);
        EXPECT_EQ(TextsDrawn > 0, c.timing) << "the timing panel drawn";
    }
    OpenTab = 0;
}

// The running order stands above a virtual dashboard with its steering
// gauge, higher letterboxed, and clear of the Display tab's rows.
TEST_F(HudTest, TheRunningOrderStandsClearOfTheDashboardAndTheDisplayTab)
{
    HudInterfaceHooks hooks = GetHudInterfaceHooks();
    hooks.shownOptionsTab = [] { return OpenTab; };
    SetHudInterfaceHooks(hooks);
    // The bottom is a y where 1.0 is the screen's lower edge. Letterboxing takes 0.25 off, so a
    // dial dashboard's 0.5 becomes 0.25. The Display tab is a limit, not a shift: it lowers 1.0 to
    // 0.85 but leaves 0.5 as it is.
    struct Case {
        const char* name;
        int gauge, dashKind, letterbox, tab;
        float bottom;
    } cases[] = {
        {"no dashboard", 1, 0, 0, 0, 1.0f},
        {"a dial dashboard with the gauge", 1, 1, 0, 0, 0.5f},
        {"a digital dashboard with the gauge", 1, 2, 0, 0, 0.8f},
        {"a dashboard without the gauge", 0, 2, 0, 0, 1.0f},
        {"letterboxed", 0, 0, 1, 0, 0.75f},
        {"letterboxed over a dial dashboard", 1, 1, 1, 0, 0.25f},
        {"the Display tab open", 0, 0, 0, OptionsDisplayTab, 0.85f},
        {"the Display tab over a dial dashboard", 1, 1, 0, OptionsDisplayTab, 0.5f},
        {"another tab", 0, 0, 0, OptionsViewTab, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dashboard moves the list only together with this flag, which is why the case with
        // dashboard 2 and no gauge stays at 1.0.
        EditSettings([&c](SettingsRecord& s) { s.screenFlags = c.gauge ? HudFlagSteeringGauge : 0; });
        ViewState.layout = c.letterbox;
        OpenTab = c.tab;
        EXPECT_FLOAT_EQ(PositionListBottom(c.dashKind), c.bottom);
    }
    // The layout is shared by everything that draws, so it is put back for the tests that follow.
    ViewState.layout = 0;
    OpenTab = 0;
}

// The player's own car shows the results table once it finished, when it
// has stood still for more than 6 s, and for 6 s after its timed result
// changed; another car, or none, always does.
TEST_F(HudTest, TheResultsTableShowsForThePlayersCarByItsTimes)
{
    const Race& race = RaceWithRows(2, 2, {});
    PlainCar player, other;
    struct Case {
        const char* name;
        // By default the car is driving and its last result is 10000 steps old, far past the
        // limit, so a case shows the table only for the reason it names.
        int choice = ShowResultsAuto, finished = 0, flagged = 0, stopped = 0;
        // Both are in steps of a hundredth of a second, and the two limits meet at 600 from
        // opposite sides: standing counts from 600 on, while a new result counts up to 599 and no
        // longer at 600.
        int32_t stoppedFor = 0, resultAgo = 10000;
        bool otherViewed = false, shows = false;
    } cases[] = {
        {.name = "driving on", .shows = false},
        {.name = "finished", .finished = 1, .shows = true},
        {.name = "took the flag behind the winner", .flagged = 1, .shows = true},
        {.name = "standing 6 s", .stopped = 1, .stoppedFor = 600, .shows = true},
        {.name = "standing just under 6 s", .stopped = 1, .stoppedFor = 599, .shows = false},
        {.name = "a new time just now", .resultAgo = 0, .shows = true},
        {.name = "a new time almost 6 s ago", .resultAgo = 599, .shows = true},
        {.name = "a new time 6 s ago", .resultAgo = 600, .shows = false},
        {.name = "another car viewed", .otherViewed = true, .shows = true},
        {.name = "always", .choice = ShowResultsYes, .shows = true},
        {.name = "never, even finished", .choice = ShowResultsNo, .finished = 1, .shows = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetShowResults(c.choice);
        CarObject& car = player.car;
        // Large enough for the subtractions below to stay above zero, even with the 10000 steps of
        // an old result.
        car.race.stepCounter = 50000;
        car.race.result.finished = uint8_t(c.finished);
        car.race.result.flagged = uint8_t(c.flagged);
        car.race.stopped = uint8_t(c.stopped);
        car.race.stopStep = car.race.stepCounter - c.stoppedFor;
        car.race.result.resultStep = car.race.stepCounter - c.resultAgo;
        EXPECT_EQ(ResultsTableShows(race, c.otherViewed ? &other.car : &car, &car), c.shows);
    }
    // Back to the automatic choice before the checks without a viewed car; the last case left it
    // at "no", which hides the table even for a finished car.
    SetShowResults(ShowResultsAuto);
    EXPECT_TRUE(ResultsTableShows(race, nullptr, &player.car)) << "no viewed car";
    // An empty result list comes before the rule that no viewed car shows the table.
    const Race& empty = RaceWithRows(0, 0, {});
    EXPECT_FALSE(ResultsTableShows(empty, nullptr, nullptr)) << "a race without results";
}

// The small map takes the second colour where it lies over the car's body:
// the heli and camera views, and in the car under a closed roof (the
// custom view when it draws the car by where its eye is).
TEST_F(HudTest, TheMapsColourFollowsTheViewAndTheRoof)
{
    PlainCar viewed;
    struct Case {
        // The draw kind counts in the custom view alone, so the other views pass 0. There a closed
        // roof gives the second colour, except when just the cockpit is drawn.
        int view, openRoof, drawKind, colour;
    } cases[] = {
        {ViewFollow, 0, 0, 0},
        {ViewHeli, 1, 0, 1},
        {ViewTrackCamera, 1, 0, 1},
        {ViewDriver, 0, 0, 1},
        {ViewDriver, 1, 0, 0},
        {ViewCustom, 0, CarDrawCustomInCar, 1},
        {ViewCustom, 0, CarDrawOutside, 1},
        {ViewCustom, 0, CarDrawCockpit, 0},
        {ViewCustom, 1, CarDrawCustomInCar, 0},
    };
    for (const Case& c : cases) {
        viewed.car.tuning.openRoof = uint8_t(c.openRoof);
        EXPECT_EQ(TrackMapColourIndex(viewed.car, c.view, c.drawKind), c.colour)
            << "view " << c.view << (c.openRoof ? " open roof" : "") << " draw kind " << c.drawKind;
    }
}

// A lesson's pit stop counts as no work until it has lasted the time the
// lesson asks for; then it is finished.
TEST_F(HudTest, ALessonsPitStopHasNoWorkUntilItsTimeHasPassed)
{
    HudInterfaceHooks hooks = GetHudInterfaceHooks();
    hooks.drawCaption = [](const char* text, uint32_t colour, int small) {
        Captions.push_back({text, small, colour});
    };
    SetHudInterfaceHooks(hooks);
    Lesson lesson;
    // Twenty seconds are 2000 steps, so at 1999 the caption still says "no work" with 19 seconds,
    // and at 2000 it turns to "finished" with 20.
    lesson.pitStopSeconds = 20;
    OpenLessonRun(lesson, 0);
    BeginLessonDrive();
    Race& r = CreateCurrentRace();
    PlainCar viewed;
    // Work and state are those of a completed refuelling, which outside a lesson reads "finished"
    // at once; the lesson's time is what holds it back.
    viewed.car.race.pitWork = 17;
    viewed.car.race.pitState = PitDone;
    viewed.car.race.stopStep = 5000;
    struct Case {
        int32_t stoppedFor;
        const char* caption;
    } cases[] = {{300, "PIT STOP [no work] : 3"}, {1999, "PIT STOP [no work] : 19"}, {2000, "PIT STOP [finished] : 20"}};
    for (const Case& c : cases) {
        viewed.car.race.stepCounter = 5000 + c.stoppedFor;
        Captions.clear();
        DrawTopMessageLine(r, &viewed.car);
        ASSERT_FALSE(Captions.empty());
        EXPECT_EQ(Captions[0].text, c.caption);
    }
    // With the run closed, the same 300 steps that gave "no work" in the first case must give
    // "finished".
    CloseLessonRun();
    viewed.car.race.stepCounter = 5300;
    Captions.clear();
    DrawTopMessageLine(r, &viewed.car);
    ASSERT_FALSE(Captions.empty());
    EXPECT_EQ(Captions[0].text, "PIT STOP [finished] : 3") << "outside a lesson the stop is simply done";
    FreeCurrentRace();
}

// A text the corner drew.
struct CornerDrawn {
    std::string text;
    float x = 0;
    uint32_t colour = 0;
    int rightAligned = 0;
};
std::vector<CornerDrawn> Corner;
// What the download hook returns: nonzero while a download runs.
int DownloadRuns = 0;

// The corner shows a skin being installed once, in yellow, and the skin
// download that runs, in place of the frame rate and on its side.
TEST_F(HudTest, TheCornerShowsASkinBeingInstalledOnceAndTheRunningDownload)
{
    HudInterfaceHooks hooks = GetHudInterfaceHooks();
    hooks.drawText = [](const char* text, float x, float, float, float, uint32_t colour, int, int right) {
        Corner.push_back({text, x, colour, right});
        return x;
    };
    // Fills in the names even when it returns 0, so the cases without a download also show that
    // the return value decides, not the names.
    hooks.runningSkinDownload = [](const char** code, const char** skin) {
        *code = "XRG";
        *skin = "blue_stripes";
        return DownloadRuns;
    };
    SetHudInterfaceHooks(hooks);
    struct Case {
        const char* name;
        // Also picks the side of the skin texts: 1 puts them left-aligned at -0.98 and 2
        // right-aligned at 0.98. The frame rate is right-aligned with 1 as well, so its x is not
        // checked.
        int showFps;
        const char* saving;
        int download;
        // An empty string is a third meaning: nothing at all may be drawn, even with a download
        // running.
        const char* text;  // the corner's text, null the frame rate
        uint32_t colour;
        int right;
    } cases[] = {
        {"a skin installed", 1, "XRG_blue_stripes", 0, "Saving skin : XRG_blue_stripes", MakeColour(255, 255, 0), 0},
        {"the install goes before the download", 2, "XRG_red", 1, "Saving skin : XRG_red", MakeColour(255, 255, 0), 1},
        {"a download runs", 1, "", 1, "Downloading Skin : XRG_blue_stripes", MakeColour(255, 255, 255), 0},
        {"the frame rate otherwise", 1, "", 0, nullptr, MakeColour(255, 255, 255), 1},
        {"no corner text without the frame rate", 0, "", 1, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditSettings([&c](SettingsRecord& s) { s.showFps = c.showFps; });
        ShowHudSkinSaving(c.saving);
        DownloadRuns = c.download;
        Corner.clear();
        DrawHudCornerText(10);
        if (c.text && !*c.text) {
            EXPECT_TRUE(Corner.empty());
            continue;
        }
        ASSERT_EQ(Corner.size(), 1u);
        // The frame rate's digits lie 112 above the plain ones, so its leading nought is 48 + 112
        // = 160. The comparison goes through uint8_t because a signed char would hold that as -96.
        if (c.text)
            EXPECT_EQ(Corner[0].text, c.text);
        else
            EXPECT_EQ(uint8_t(Corner[0].text[0]), uint8_t('0' + 112)) << "clock digits of the frame rate";
        EXPECT_EQ(Corner[0].colour, c.colour);
        EXPECT_EQ(Corner[0].rightAligned, c.right);
        if (c.text) {
            EXPECT_FLOAT_EQ(Corner[0].x, c.right ? 0.98f : -0.98f);
        }
    }
    // The install's name shows once.
    EditSettings([](SettingsRecord& s) { s.showFps = 1; });
    // The first draw uses the name up, and its text is cleared away unchecked; the second must
    // fall back to the frame rate.
    ShowHudSkinSaving("XRG_gold");
    DownloadRuns = 0;
    DrawHudCornerText(10);
    Corner.clear();
    DrawHudCornerText(10);
    ASSERT_EQ(Corner.size(), 1u);
    EXPECT_EQ(uint8_t(Corner[0].text[0]), uint8_t('0' + 112)) << "the frame rate again in the next frame";
}

TEST_F(HudTest, TheCornerClockShowsTheLocalTimeInTwentyFourOrTwelveHours)
{
    struct Case {
        int hour, minute, twelve;
        const char* text;
    };
    // In twelve-hour form hour 0 becomes 12 and 13 becomes 1, without a leading nought or a mark
    // for morning or evening. The minutes keep two digits in both forms, as in 1:07.
    const Case cases[] = {
        {0, 5, 0, "00:05"}, {9, 30, 0, "09:30"}, {23, 59, 0, "23:59"},
        {0, 5, 1, "12:05"}, {9, 30, 1, "9:30"}, {12, 0, 1, "12:00"}, {13, 7, 1, "1:07"}, {23, 59, 1, "11:59"},
    };
    for (const Case& c : cases) {
        GameTimeRecord time = GameTime;
        time.wallClock.hour[0] = c.hour;
        time.wallClock.minute[0] = c.minute;
        SetGameTime(time);
        // Bit 0x80 of this word selects the twelve-hour form.
        EditSettings([&c](SettingsRecord& s) { s.editorOptions = c.twelve ? 0x80 : 0; });
        char text[16];
        FormatLocalClock(text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.hour << ":" << c.minute << (c.twelve ? " twelve-hour" : "");
    }
}

// The lap counter of a race shows the lap the car is on of the race's
// laps, and no lap past them once the car has finished them all.
TEST_F(HudTest, TheLapCounterNeverPassesTheRacesLaps)
{
    // Static for the hook, which cannot capture, and cleared before each case.
    static std::vector<std::string> texts;
    HudInterfaceHooks hooks = GetHudInterfaceHooks();
    hooks.drawText = [](const char* text, float x, float, float, float, uint32_t, int, int) {
        texts.emplace_back(text);
        return x;
    };
    SetHudInterfaceHooks(hooks);
    Race& race = CreateCurrentRace();
    PlainCar viewed;
    // The lap shown is the laps done plus one, held to the race's length: 2 of 3 done shows 3/3,
    // and 3 of 3 done stays at 3/3 rather than 4/3.
    struct Case {
        int laps, done;
        const char* counter;
    } cases[] = {
        {1, 0, "1/1"}, {1, 1, "1/1"}, {3, 0, "1/3"}, {3, 2, "3/3"}, {3, 3, "3/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.laps) + " laps done");
        race.raceLength = uint8_t(c.laps);
        viewed.car.race.lapCount = c.done;
        // The finished mark goes with the last lap, so the full count is tested in the state a car
        // has after the finish.
        viewed.car.race.result.finished = c.done == c.laps ? 1 : 0;
        texts.clear();
        DrawLapTimingPanel(&viewed.car, 1.0f);
        // The panel may draw other texts around the counter, so it is looked for among them all
        // instead of at a fixed place.
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.counter), texts.end()) << "the counter drawn";
    }
}

} // namespace
