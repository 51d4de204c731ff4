// The in-race options overlay over a race of the session: the rows that
// each situation shows (host or guest, own driver or not, plate, replay
// modes), the keys and their modes, and the chosen option's action, which
// runs only once the overlay has closed (held back while a guest connects,
// refused on a guest without a driver of its own).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session/services.h"
#include "tables_fixture.h"

namespace {

// The multiplayer situation the fake hooks answer, and what they were asked.
struct FakeNet {
    // The fake isHost hook combines the first two: host = 1 with online = 0 still answers 0, so a
    // host case has to set both.
    int online = 0, host = 0, connecting = 0, ownConnection = 0;
    std::vector<int> requests;          // race requests, in order
    std::vector<std::string> packets;   // game packets queued
    int disconnects = 0;
};
// Global so that the hook lambdas, which capture nothing, can reach it. SetUp resets it before
// each test.
FakeNet Net;

Screen* StayingFrame(Screen* screen) { return screen; }

// Each test puts the overlay under a bare parent screen, steps the chain by hand with Frame, and
// reads the result from DisplayList and Net.
class RaceOptionsTest : public UiTablesTest {
protected:
    void SetUp() override
    {
        UiTablesTest::SetUp();
        ResetSessionTables();
        Net = {};
        // Starts from the hooks already installed and replaces those the tests steer or record;
        // the others keep their current values.
        RaceHooks hooks = GetRaceHooks();
        hooks.isOnline = [] { return Net.online; };
        hooks.isHost = [] { return Net.online && Net.host ? 1 : 0; };
        hooks.isConnecting = [] { return Net.connecting; };
        hooks.ownConnection = [] { return Net.ownConnection; };
        hooks.raceRequest = [](int request) { Net.requests.push_back(request); };
        // Returns the running count, so the first call already answers nonzero.
        hooks.disconnectFromHost = [] { return ++Net.disconnects; };
        hooks.queueGamePacket = [](const uint8_t* bytes, int length) {
            // The length is passed explicitly because packets may hold zero bytes, at which a
            // string built from the pointer alone would stop.
            Net.packets.emplace_back(reinterpret_cast<const char*>(bytes), size_t(length));
        };
        SetRaceHooks(hooks);
        InitScreen(&parent, nullptr, StayingFrame, nullptr, nullptr, nullptr, 1);
        CreateCurrentRace();
        SetGameKind(GameKindRacing);
        // Copies four characters without a terminator. A local driver added with "QV 1" then
        // counts as the own one, while "OTHER" does not, which costs it the Pits row.
        EditPlayerProfile([](PlayerProfileRecord& p) { std::memcpy(p.numberPlate, "QV 1", 4); });
    }
    void TearDown() override
    {
        // Closing takes a pass to drop the child from the parent. The alive check avoids closing a
        // screen twice, and the limit of four passes keeps a screen that stays from hanging the
        // test.
        for (int i = 0; i < 4 && parent.child != nullptr; ++i) {
            if (parent.child->alive)
                CloseScreen(parent.child);
            Frame();
        }
        // The race goes after the screens, since the passes above still step an overlay that was
        // opened over it.
        FreeCurrentRace();
        ResetSessionTables();
        UiTablesTest::TearDown();
    }

    // A driver of the race: this computer's (with the plate) or another's.
    void AddDriver(int type, int connection, const char* plate)
    {
        // The plate is copied without its terminator and without a length check, so callers must
        // pass one that fits the field.
        PlayerDescriptor driver;
        std::snprintf(driver.name, sizeof driver.name, "D%d", connection);
        std::memcpy(driver.plate, plate, std::strlen(plate));
        driver.type = uint8_t(type);
        driver.connection = uint8_t(connection);
        // Ids start at 1: the first driver of a fresh race has playerCount 0 and gets 0 + 1.
        driver.playerId = uint8_t(CurrentRace->playerCount + 1);
        // A negative slot fails the test, but ASSERT returns from this helper alone, so the
        // calling test body still runs on.
        ASSERT_GE(PlayerSlotAdd(const_cast<Race&>(*CurrentRace), driver), 0);
    }
    void Open(int mode)
    {
        overlay = OpenRaceOptionsOverlay(&parent, mode);
        OpenChildScreen(&parent, overlay);
        // The first pass fills the display list, so Rows, Find and Click work as soon as Open
        // returns.
        Frame();
    }
    // One pass of the main loop over the parent's chain.
    void Frame()
    {
        // Without this, items of earlier passes would remain, and Find could return a button that
        // is no longer shown.
        ClearDisplayList();
        StepChildScreen(&parent);
    }
    // The menu's texts from the title down, each big button's with its y.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        char buffer[128], line[160];
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.kind != UiMenuButton)
                continue;
            // Three decimals turn text and position into one string to compare: a button at y
            // -0.75 gives "Options -0.750".
            std::snprintf(line, sizeof line, "%s %.3f", UiItemText(item, buffer, sizeof buffer), double(item.y1));
            rows.emplace_back(line);
        }
        return rows;
    }
    // Returns the first item whose whole text matches, case included. The pointer goes into
    // DisplayList, so look it up again after the next Frame.
    const UiItem* Find(const char* text) const
    {
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i)
            if (std::strcmp(UiItemText(DisplayList.items[i], buffer, sizeof buffer), text) == 0)
                return &DisplayList.items[i];
        return nullptr;
    }
    void Click(const char* text)
    {
        const UiItem* item = Find(text);
        ASSERT_NE(item, nullptr) << text;
        // An inert button has no owner and fails here instead of having its action called.
        ASSERT_NE(item->owner, nullptr) << text;
        item->action(item->owner, item->param.Int(), item->value.Int());
    }
    void Key(int code, int shift)
    {
        SetShiftHeld(shift);
        // The key goes straight to the overlay's handler, with Shift held for this call alone so
        // that later keys and passes see it released.
        overlay->key(overlay, code);
        SetShiftHeld(0);
    }
    static void SetShiftHeld(int held) { SetModifierKeys(held, 0, 0); }

    Screen parent;
    // Keeps its old value after the overlay closes, so tests look at parent.child to learn whether
    // a screen is still open.
    Screen* overlay = nullptr;
};

TEST_F(RaceOptionsTest, RowsFollowTheSituation)
{
    struct Case {
        const char* what;
        int online, host, mode, driverType, driverConnection, qualify;
        const char* plate;
        std::vector<std::string> rows;
        const char* bottom;
    };
    // Rows are 0.125 apart, with a gap of 0.250 between groups, as from Replay -0.375 to Start
    // race -0.125. A hidden row leaves no hole: without Pits, Spectate moves up from -0.500 to
    // -0.625.
    const std::vector<Case> cases = {
        {"offline with the own driver", 0, 0, RaceOptionsLive, PlayerLocal, 0, 0, "QV 1",
         {"Options -0.750", "Pits -0.625", "Spectate -0.500", "Replay -0.375", "Start race -0.125",
          "Resume 0.000"},
         "end race"},
        {"the own driver under another plate", 0, 0, RaceOptionsLive, PlayerLocal, 0, 0, "OTHER",
         {"Options -0.750", "Spectate -0.625", "Replay -0.500", "Start race -0.250", "Resume -0.125"},
         "end race"},
        {"offline without a driver", 0, 0, RaceOptionsLive, PlayerAi, 0, 0, "X",
         {"Options -0.750", "Garage -0.625", "Join -0.500", "Replay -0.375", "Start race -0.125",
          "Resume 0.000"},
         "end race"},
        {"host with qualifying", 1, 1, RaceOptionsLive, PlayerLocal, 0, 10, "QV 1",
         {"Options -0.750", "Pits -0.625", "Spectate -0.500", "Start race -0.250", "Qualify -0.125",
          "Resume 0.000"},
         "end race"},
        {"guest", 1, 0, RaceOptionsLive, PlayerLocal, 0, 10, "QV 1",
         {"Options -0.750", "Pits -0.625", "Spectate -0.500", "Vote to start race -0.250",
          "Vote to end race -0.125", "Vote to qualify 0.000", "Resume 0.125"},
         "leave"},
        {"loaded replay", 0, 0, RaceOptionsLoadedReplay, PlayerLocal, 0, 0, "QV 1",
         {"Options -0.750", "Replay -0.625", "Output lap data -0.500", "Test drive -0.250", "Resume -0.125"},
         "end race"},
        {"loaded multiplayer replay", 0, 0, RaceOptionsMultiplayerReplay, PlayerLocal, 0, 10, "QV 1",
         {"Options -0.750", "Replay -0.625", "Resume -0.375"},
         "end race"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Net.online = c.online;
        Net.host = c.host;
        // A fresh race per case, so that drivers and qualifying minutes of the previous one cannot
        // change the rows.
        FreeCurrentRace();
        Race& race = CreateCurrentRace();
        race.qualifyMinutes = uint8_t(c.qualify);
        AddDriver(c.driverType, c.driverConnection, c.plate);
        Open(c.mode);
        EXPECT_NE(Find(c.mode == RaceOptionsLive ? "Escape Menu" : "Replay Menu (loaded)"), nullptr);
        EXPECT_EQ(Rows(), c.rows);
        const UiItem* bottom = Find(c.bottom);
        ASSERT_NE(bottom, nullptr);
        // Being of another kind, the bottom button is missing from Rows and has to be checked by
        // itself.
        EXPECT_EQ(bottom->kind, UiBottomButton);
        CloseScreen(overlay);
        Frame();
        EXPECT_EQ(parent.child, nullptr);
        EXPECT_EQ(UiMode, 0);
    }
}

TEST_F(RaceOptionsTest, KeysChooseTheirOptionOnlyWithShiftAndInTheirModes)
{
    struct Case {
        int mode, key, shift, request;   // request: the race request made, 0 none
        bool closes;
    };
    const Case cases[] = {
        {RaceOptionsLive, 'R', 1, RaceRequestVoteRestart, true},
        {RaceOptionsLive, 'X', 1, RaceRequestVoteEnd, true},
        // Qualifying is chosen though its row is hidden; the request refuses.
        {RaceOptionsLive, 'Q', 1, RaceRequestVoteQualify, true},
        {RaceOptionsLive, 'P', 1, RaceRequestEnterPits, true},
        {RaceOptionsLive, 'S', 1, RaceRequestSpectate, true},
        {RaceOptionsLive, 'J', 1, RaceRequestJoin, true},
        {RaceOptionsLiveReplay, 'R', 1, RaceRequestVoteRestart, true},
        {RaceOptionsLiveReplay, 'P', 1, 0, false},
        {RaceOptionsLoadedReplay, 'R', 1, 0, false},
        {RaceOptionsLoadedReplay, 'Q', 1, 0, false},
        // Without Shift the letters do nothing (Q and X do not close).
        {RaceOptionsLive, 'R', 0, 0, false},
        {RaceOptionsLive, 'Q', 0, 0, false},
        {RaceOptionsLive, 'X', 0, 0, false},
        // Enter and Escape resume.
        {RaceOptionsLive, 27, 0, 0, true},
        {RaceOptionsLive, 13, 0, 0, true},
    };
    AddDriver(PlayerLocal, 0, "QV 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key << " shift " << c.shift);
        Net.requests.clear();
        Open(c.mode);
        Key(c.key, c.shift);
        // An accepted key clears alive at once, yet the overlay stays the parent's child until the
        // next pass, and the request is made in that pass.
        EXPECT_EQ(overlay->alive == 0, c.closes);
        EXPECT_TRUE(Net.requests.empty()) << "the action waits for the overlay's last frame";
        // Keys that were ignored leave the overlay open; closing it by hand also shows that a
        // close without a choice makes no request.
        if (!c.closes)
            CloseScreen(overlay);
        Frame();
        EXPECT_EQ(parent.child, nullptr);
        EXPECT_EQ(Net.requests, c.request ? std::vector<int>{c.request} : std::vector<int>{});
    }
}

TEST_F(RaceOptionsTest, ChoiceWaitsWhileAGuestConnectsThenActs)
{
    Net.online = Net.host = 1;
    AddDriver(PlayerLocal, 0, "QV 1");
    Open(RaceOptionsLive);
    // Set after opening, so that the first pass still draws the normal buttons and there is an
    // "end race" to click.
    Net.connecting = 1;
    Click("end race");
    EXPECT_TRUE(overlay->alive);
    Frame();
    // The pending choice shows as an inert button; nothing else is shown
    // and no key is taken.
    const UiItem* pending = Find("end race");
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->owner, nullptr);
    EXPECT_EQ(Find("Options"), nullptr);
    Key('R', 1);
    // Shift+R would normally choose a restart; the first choice must survive it.
    EXPECT_EQ(GetRaceOptionsChoice(overlay), RaceOptionEndRace);
    Frame();
    EXPECT_TRUE(Net.requests.empty());
    // The waiting overlay notices this in its own pass, so two passes are needed here, where a key
    // that closes at once needs one.
    Net.connecting = 0;
    Frame();   // closes
    Frame();   // acts
    EXPECT_EQ(parent.child, nullptr);
    EXPECT_EQ(Net.requests, std::vector<int>{RaceRequestVoteEnd});
}

TEST_F(RaceOptionsTest, GuestWithoutItsOwnDriverIsRefusedTheVotes)
{
    Net.online = 1;
    Net.ownConnection = 2;
    // The plate matches the profile, but the driver is remote and on connection 1 while this
    // computer's is 2, so it does not count as its own.
    AddDriver(PlayerRemote, 1, "QV 1");
    for (const char* row : {"Vote to end race", "Vote to start race"}) {
        SCOPED_TRACE(row);
        Open(RaceOptionsLive);
        Click(row);
        Frame();
        EXPECT_EQ(parent.child, nullptr);
        EXPECT_TRUE(Net.requests.empty());
        // Guards the index below: with no message visible, visibleCount - 1 would be -1.
        ASSERT_GT(MessageList.visibleCount, 0);
        EXPECT_STREQ(MessageList.visible[size_t(MessageList.visibleCount - 1)].text,
                     "No vote - no local drivers in race");
    }
    // "leave" disconnects whatever the drivers.
    Open(RaceOptionsLive);
    Click("leave");
    Frame();
    EXPECT_EQ(Net.disconnects, 1);
}

TEST_F(RaceOptionsTest, TestDriveOfALoadedReplayQueuesItsPacket)
{
    AddDriver(PlayerLocal, 0, "QV 1");
    Open(RaceOptionsLoadedReplay);
    Click("Test drive");
    Frame();
    EXPECT_EQ(SessionCars.testDriveRequested, 1);
    // The length 4 is needed because the packet ends in zero bytes, which a plain literal would
    // lose.
    EXPECT_EQ(Net.packets, std::vector<std::string>{std::string("\x11\x01\x00\x00", 4)});
}

TEST_F(RaceOptionsTest, OptionsOpenInTheSamePassAndTheRaceEndingCloses)
{
    AddDriver(PlayerLocal, 0, "QV 1");
    // Chooses the tab in the settings beforehand, so the test knows which title to look for once
    // the options open.
    EditSettings([](SettingsRecord& s) { s.options = OptionsTabDisplay; });
    Open(RaceOptionsLive);
    Key('O', 1);
    Frame();
    // The options screen took the overlay's place and drew in this pass.
    ASSERT_NE(parent.child, nullptr);
    EXPECT_NE(parent.child, overlay);
    EXPECT_EQ(ShownOptionsTab, OptionsTabDisplay);
    EXPECT_NE(Find(OptionsTabTitle(OptionsTabDisplay)), nullptr);
    EXPECT_EQ(Find("Escape Menu"), nullptr);
    CloseScreen(parent.child);
    Frame();

    Open(RaceOptionsLive);
    // Leaving the racing kind closes the overlay within one pass though nothing was chosen, so no
    // request may follow.
    SetGameKind(GameKindFrontEnd);
    Frame();
    EXPECT_EQ(parent.child, nullptr);
    EXPECT_TRUE(Net.requests.empty());
}

} // namespace
