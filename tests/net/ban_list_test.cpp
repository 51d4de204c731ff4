// The ban list: how long bans last, renewal, the full list, case, expiry,
// the ban file, whose bytes are built here by hand from its layout, and
// the ban editor working on that file.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "platform/clock.h"
#include "ui/services.h"

namespace {

// 2020-01-01 00:00:00 UTC: the manual clock's start, as a Unix time and as
// a Windows file time (Python's datetime: (2020-01-01 - 1601-01-01) x 10^7).
constexpr int64_t StartUnix = 1577836800;
constexpr uint64_t StartFileTime = 132223104000000000ull;
constexpr uint32_t HourMs = 3600u * 1000u;

std::string Int32(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return s;
}

// One 40-byte record: the name zero-padded to 24, the file time low word
// first, the hours and 4 unused bytes.
std::string Entry(const std::string& name, uint64_t time, int32_t hours)
{
    std::string s = name;
    s.resize(24, '\0');
    return s + Int32(int32_t(uint32_t(time))) + Int32(int32_t(uint32_t(time >> 32))) + Int32(hours) + Int32(0);
}

// The header: "QVNBAN", version 246 high byte first.
std::string Header() { return std::string("QVNBAN") + char(0) + char(246); }

class BanListTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        platform::UseManualClock(0, StartUnix);
        folder.WriteFile("data/misc/.keep", "");
    }
    void TearDown() override
    {
        platform::UseRealClock();
        NetTest::TearDown();
    }
    std::string BanFile() const { return folder.ReadFile("data/misc/bans.ban"); }
};

} // namespace

TEST_F(BanListTest, FileTimeCountsFrom1601)
{
    EXPECT_EQ(GetSystemFileTime(), StartFileTime);
    platform::UseManualClock(0, 0);
    EXPECT_EQ(GetSystemFileTime(), 116444736000000000ull) << "the published value of 1970-01-01";
    platform::UseManualClock(0, 1797001207);
    EXPECT_EQ(GetSystemFileTime(), 134414748070000000ull) << "2026-12-11 15:00:07";
}

TEST_F(BanListTest, BansLastTheirHoursAndAreSavedInTheFilesLayout)
{
    AddBan("Alice", 0);
    AddBan("bob", 2);
    ASSERT_EQ(BanList.count, 2);
    EXPECT_EQ(BanList.entries[0].hours, 12) << "0 days: 12 hours";
    EXPECT_EQ(BanList.entries[1].hours, 48);
    EXPECT_EQ(BanFile(), Header() + Int32(0) + Int32(2) + Entry("Alice", StartFileTime, 12) +
                             Entry("bob", StartFileTime, 48));

    // Names match without regard to case; a renewed ban adds no entry.
    EXPECT_EQ(IsBanned("ALICE"), 1);
    EXPECT_EQ(IsBanned("Carol"), 0);
    platform::AdvanceManualClock(HourMs);
    AddBan("BOB", 0);
    ASSERT_EQ(BanList.count, 2);
    EXPECT_EQ(BanList.entries[1].hours, 12);
    EXPECT_EQ(BanList.entries[1].bannedAt, StartFileTime + 36000000000ull);

    // Alice's 12 hours run out; she is gone from the file at the next save.
    platform::AdvanceManualClock(11 * HourMs);
    EXPECT_EQ(IsBanned("alice"), 1) << "exactly 12 hours is not past";
    platform::AdvanceManualClock(1000);
    EXPECT_EQ(IsBanned("alice"), 0);
    EXPECT_EQ(IsBanned("bob"), 1);
    SaveBans();
    EXPECT_EQ(BanFile(), Header() + Int32(0) + Int32(1) + Entry("bob", StartFileTime + 36000000000ull, 12));

    Unban("Bob");
    EXPECT_EQ(IsBanned("bob"), 0);
    EXPECT_EQ(BanFile(), Header() + Int32(0) + Int32(0));
}

TEST_F(BanListTest, TheFourHundredAndFirstBanDropsTheOldest)
{
    for (int i = 0; i < MaxBans + 1; i++)
        AddBan(("user" + std::to_string(i)).c_str(), 1);
    ASSERT_EQ(BanList.count, MaxBans);
    EXPECT_STREQ(BanList.entries[0].userName, "user1");
    EXPECT_STREQ(BanList.entries[MaxBans - 1].userName, "user400");
    RemoveBanAt(0);
    RemoveBanAt(MaxBans);  // past the end: nothing
    EXPECT_EQ(BanList.count, MaxBans - 1);
    EXPECT_STREQ(BanList.entries[0].userName, "user2");
    // A name too long for the record keeps 23 characters and its end.
    AddBan("abcdefghijklmnopqrstuvwxyz", 1);
    EXPECT_STREQ(BanList.entries[size_t(BanList.count - 1)].userName, "abcdefghijklmnopqrstuvw");
}

TEST_F(BanListTest, FilesAreReadOrRefusedAsCorrupted)
{
    std::string many;
    for (int i = 0; i < 450; i++)
        many += Entry("u" + std::to_string(i), StartFileTime, 24);
    const std::string twentyFour(24, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        int count;            // entries after reading; -1 the list as it was
        const char* first;    // the first entry's name
        bool corrupted;
    };
    const Case cases[] = {
        {"two legacy records skipped", Header() + Int32(2) + std::string(32, '\x7f') + Int32(1) +
                                           Entry("Ann", StartFileTime, 24),
         1, "Ann", false},
        {"450 entries give the first 400", Header() + Int32(0) + Int32(450) + many, 400, "u0", false},
        {"a name without its end", Header() + Int32(0) + Int32(1) + Entry(twentyFour, StartFileTime, 24), 1,
         "xxxxxxxxxxxxxxxxxxxxxxx", false},
        {"an expired ban is dropped", Header() + Int32(0) + Int32(2) + Entry("old", StartFileTime - 36000000000ull * 13, 12) +
                                          Entry("new", StartFileTime, 12),
         1, "new", false},
        {"51 legacy records", Header() + Int32(51) + std::string(51 * 16, '\0') + Int32(0), 0, "", true},
        {"a negative count", Header() + Int32(0) + Int32(-1), 0, "", true},
        {"fewer entries than counted", Header() + Int32(0) + Int32(3) + Entry("a", StartFileTime, 12) +
                                           Entry("b", StartFileTime, 12),
         0, "", true},
        {"no count at all", Header() + Int32(0), 0, "", true},
        {"another kind of file", std::string("QVNXXX") + char(0) + char(246) + Int32(0) + Int32(0), 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNetTables();
        AddBan("kept", 1);
        folder.WriteFile("data/misc/bans.ban", c.bytes);
        TakeLog();
        LoadBans();
        EXPECT_EQ(BanList.count, c.count);
        if (c.count > 0) {
            EXPECT_STREQ(BanList.entries[0].userName, c.first);
        }
        EXPECT_EQ(Shown("File is corrupted : data\\misc\\bans.ban"), c.corrupted);
    }
    // A missing file leaves the list as it is.
    ResetNetTables();
    AddBan("kept", 1);
    std::remove("data/misc/bans.ban");
    LoadBans();
    ASSERT_EQ(BanList.count, 1);
    EXPECT_STREQ(BanList.entries[0].userName, "kept");
}

namespace {

constexpr uint64_t FileTimeHour = 36000000000ull;

TEST(BanTimeLeftTest, DaysHoursAndMinutesLeftInTheirThreeForms)
{
    struct Case {
        int32_t hours;
        uint64_t bannedAt;  // the ban's start; now is StartFileTime
        const char* text;
    };
    const Case cases[] = {
        {12, StartFileTime, "12:00"},
        {48, StartFileTime, "2 days 0:00"},
        {30, StartFileTime - FileTimeHour / 2, "1 day 5:30"},
        {1, StartFileTime - FileTimeHour / 60 * 59, "0:01"},
        // Passed, or no length at all: no time left, in the short form.
        {12, StartFileTime - 13 * FileTimeHour, "0:00"},
        {-5, StartFileTime, "0:00"},
        // At most 999 days show (with the hours and minutes beyond whole
        // days); a length too long to count never wraps round to a ban
        // that has ended.
        {24 * 5000 + 5, StartFileTime, "999 days 5:00"},
        {INT32_MAX, StartFileTime, "999 days "},
        {INT32_MAX, ~0ull - 5, "999 days "},
    };
    for (const Case& c : cases) {
        BanEntry ban;
        ban.hours = c.hours;
        ban.bannedAt = c.bannedAt;
        char text[24];
        FormatBanTimeLeft(text, sizeof text, ban, StartFileTime);
        EXPECT_EQ(std::string(text).substr(0, std::strlen(c.text)), c.text) << c.hours << " hours";
    }
}

Screen* HolderFrame(Screen* screen) { return screen; }

// The ban editor over a ban file in the test's folder, driven through the
// items of its display list as a click would.
class BanListScreenTest : public BanListTest {
protected:
    void SetUp() override
    {
        BanListTest::SetUp();
        InitScreen(&holder, nullptr, HolderFrame, nullptr, nullptr, nullptr, 1);
        SetCurrentScreen(&holder);
    }
    void TearDown() override
    {
        while (holder.child) {
            CloseScreen(holder.child->child ? holder.child->child : holder.child);
            Frame();
        }
        BanListTest::TearDown();
    }
    void WriteBans(const std::vector<std::string>& entries)
    {
        std::string file = Header() + Int32(0) + Int32(int32_t(entries.size()));
        for (const std::string& entry : entries)
            file += entry;
        folder.WriteFile("data/misc/bans.ban", file);
    }
    void Open()
    {
        ASSERT_NE(OpenBanListScreen(&holder), nullptr);
        Frame();
    }
    void Frame()
    {
        ClearDisplayList();
        StepChildScreen(&holder);
    }
    void Close()
    {
        CloseScreen(holder.child);
        Frame();
        ASSERT_EQ(holder.child, nullptr);
    }
    // The items of this frame showing the text, left to right, top down.
    std::vector<const UiItem*> FindAll(const char* text)
    {
        Frame();
        std::vector<const UiItem*> found;
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i)
            if (std::strcmp(UiItemText(DisplayList.items[i], buffer, sizeof buffer), text) == 0)
                found.push_back(&DisplayList.items[i]);
        return found;
    }
    // Clicks the nth item showing the text with a press code (2: the
    // right button).
    void Click(const char* text, int nth = 0, int press = 0)
    {
        const std::vector<const UiItem*> found = FindAll(text);
        ASSERT_GT(found.size(), size_t(nth)) << text;
        const UiItem& item = *found[size_t(nth)];
        ASSERT_NE(item.action, nullptr) << text;
        item.action(item.owner, press, item.value.Int());
    }
    // The text shown right of the decrease button on the ban's row.
    std::string TimeOf(const char* name)
    {
        const std::vector<const UiItem*> names = FindAll(name);
        if (names.empty())
            return "(no row)";
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.y1 == names[0]->y1 && std::fabs(item.x1 - (names[0]->x1 + 0.4f)) < 1e-4f)
                return UiItemText(item, buffer, sizeof buffer);
        }
        return "(no time)";
    }

    Screen holder;
};

TEST_F(BanListScreenTest, LengthsChangeByADayOrAnHourAndAreSavedOnClose)
{
    WriteBans({Entry("Alice", StartFileTime, 12), Entry("bob", StartFileTime, 72)});
    Open();
    EXPECT_EQ(TimeOf("Alice"), "12:00");
    EXPECT_EQ(TimeOf("bob"), "3 days 0:00");
    const char* decrease = "\x8B";
    const char* increase = "\x9B";
    Click(increase, 0);             // Alice: a day more
    Click(decrease, 1, 2);          // bob: an hour less (right button)
    Click(increase, 1, 2);
    Click(increase, 1, 2);
    EXPECT_EQ(TimeOf("Alice"), "1 day 12:00");
    EXPECT_EQ(TimeOf("bob"), "3 days 1:00");
    Click(decrease, 1);
    Click(decrease, 1);
    Click(decrease, 1);
    Click(decrease, 1);
    EXPECT_EQ(TimeOf("bob"), "0:00") << "not below nothing";
    EXPECT_EQ(BanList.entries[1].hours, 0);
    // Nothing is saved until the editor closes.
    const std::string before = Header() + Int32(0) + Int32(2) + Entry("Alice", StartFileTime, 12) +
                               Entry("bob", StartFileTime, 72);
    EXPECT_EQ(BanFile(), before);
    Close();
    EXPECT_EQ(BanFile(), Header() + Int32(0) + Int32(2) + Entry("Alice", StartFileTime, 36) +
                             Entry("bob", StartFileTime, 0));
    // Reopened, the list is read again: bob's ban has ended and is gone.
    platform::AdvanceManualClock(1000);
    Open();
    EXPECT_EQ(TimeOf("bob"), "(no row)");
    EXPECT_EQ(TimeOf("Alice"), "1 day 11:59");
}

TEST_F(BanListScreenTest, DeleteAndAddSaveAtOnce)
{
    WriteBans({Entry("Alice", StartFileTime, 12), Entry("bob", StartFileTime, 24), Entry("carol", StartFileTime, 48)});
    Open();
    Click("\x9B", 0);  // a change not yet saved goes with the deletion
    Click(GetText(TX_3a_delshort), 1);
    EXPECT_EQ(BanFile(), Header() + Int32(0) + Int32(2) + Entry("Alice", StartFileTime, 36) +
                             Entry("carol", StartFileTime, 48));
    EXPECT_EQ(TimeOf("bob"), "(no row)");

    platform::AdvanceManualClock(HourMs);
    Click(GetText(TX_3a_goaddban));
    ASSERT_NE(holder.child->child, nullptr) << "the name is asked";
    EXPECT_FALSE(FindAll("Enter user name to ban").empty());
    SetEntryLineText("^1dave", 0);
    TextDialogAnswer(1);
    Frame();
    EXPECT_EQ(BanFile(), Header() + Int32(0) + Int32(3) + Entry("Alice", StartFileTime, 36) +
                             Entry("carol", StartFileTime, 48) + Entry("dave", StartFileTime + FileTimeHour, 12))
        << "the name without its colour codes, for 12 hours";
    EXPECT_EQ(TimeOf("dave"), "12:00");
}

TEST_F(BanListScreenTest, SixtyBansAPageWithPreviousAndNext)
{
    std::vector<std::string> entries;
    for (int i = 0; i < 61; ++i)
        entries.push_back(Entry("user" + std::to_string(i), StartFileTime, 24));
    WriteBans(entries);
    Open();
    EXPECT_EQ(FindAll(GetText(TX_3a_delshort)).size(), 60u);
    EXPECT_EQ(TimeOf("user60"), "(no row)");
    // Column two starts with the thirty-first ban.
    const std::vector<const UiItem*> second = FindAll("user30");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second[0]->x1, 0.05f);
    EXPECT_FLOAT_EQ(second[0]->y1, -0.75f);

    // The next arrow carries value 1, the previous 0.
    auto pressArrow = [this](int value) {
        Frame();
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.owner == holder.child && item.value.Int() == value && item.y1 > 0.8f && item.x1 > -0.5f &&
                item.x2 < 0.5f) {
                item.action(item.owner, 0, value);
                return;
            }
        }
        ADD_FAILURE() << "no arrow " << value;
    };
    pressArrow(1);
    EXPECT_EQ(FindAll(GetText(TX_3a_delshort)).size(), 1u);
    EXPECT_EQ(TimeOf("user60"), "1 day 0:00");
    pressArrow(1);
    EXPECT_EQ(TimeOf("user60"), "1 day 0:00") << "no page past the last";
    Click(GetText(TX_3a_delshort), 0);
    EXPECT_EQ(TimeOf("user0"), "1 day 0:00") << "an emptied page shows the first";
    EXPECT_EQ(FindAll(GetText(TX_3a_delshort)).size(), 60u);
}

TEST_F(BanListScreenTest, AnEndlessBanFromTheFileIsShortenedByADayNotWrapped)
{
    WriteBans({Entry("eve", StartFileTime, INT32_MAX)});
    Open();
    EXPECT_EQ(TimeOf("eve").substr(0, 9), "999 days ");
    Click("\x9B", 0);
    EXPECT_EQ(BanList.entries[0].hours, INT32_MAX) << "lengthening never shortens";
    Click("\x8B", 0);
    EXPECT_EQ(BanList.entries[0].hours, INT32_MAX - 24);
    Close();
    EXPECT_EQ(BanFile(), Header() + Int32(0) + Int32(1) + Entry("eve", StartFileTime, INT32_MAX - 24));
}

} // namespace
