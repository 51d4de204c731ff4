// The replay browser on real files in a temporary data folder: the summary
// read from good, cut-short and damaged headers; a damaged or unreadable
// replay listed among the others; the replay viewed last selected and
// scrolled into view; rename (in another case, onto another replay, with
// unsafe names) and delete, each checked on disk; a folder that refuses
// writes keeps its replay and says so; choosing hands the name over.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "support/write_rights.h"
#include "net/replay_browser.h"
#include "net/spr_replay.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

namespace fs = std::filesystem;

// Header fields by their place in the file.
constexpr size_t RaceLengthAt = 12, WindAt = 14, HotLapAt = 15, VersionAt = 16, TrackNameAt = 32;
// Each of these is a single byte that MakeReplay stores through a cast to char, so a value put
// there must fit in one byte.
constexpr size_t ConfigurationAt = 128, ReversedAt = 129, LightSchemeAt = 130, PlayerCountAt = 131;

// The defaults describe one player on a known track with race length 0, no wind and no hot lap. A
// test changes just the fields it checks. Configurations count from 1, so 2 is the second one of
// the site.
struct HeaderFields {
    const char* track = "Dockside";
    int configuration = 2, reversed = 0, lightScheme = 1, players = 1, hotLap = 0, raceLength = 0, wind = 0;
};

// A whole replay of the header's fields with zero players' records and an
// empty layout, ended at once.
std::string MakeReplay(const HeaderFields& h)
{
    // The zero fill matters: whatever is not set below reads as zero, and the track name, copied
    // without its terminator, still ends in one. The size grows with the player count so that a
    // file has room for all the players it claims.
    std::string file(SprStartTableOffset + size_t(h.players) * (SprStartTableEntrySize + SprPlayerRecordSize), '\0');
    std::memcpy(file.data(), SprMagic, 6);
    // The version is stored high byte first.
    file[6] = char(SprVersion >> 8);
    file[7] = char(SprVersion & 0xFF);
    file[8] = char(SprFormatWritten);
    std::memcpy(&file[VersionAt], "0.7A", 4);
    std::memcpy(&file[TrackNameAt], h.track, std::strlen(h.track));
    file[ConfigurationAt] = char(h.configuration);
    file[ReversedAt] = char(h.reversed);
    file[LightSchemeAt] = char(h.lightScheme);
    file[PlayerCountAt] = char(h.players);
    file[HotLapAt] = char(h.hotLap);
    file[RaceLengthAt] = char(h.raceLength);
    file[WindAt] = char(h.wind);
    // The lengths are given because the literals contain zero bytes; built from the bare literal,
    // each string would stop at its first zero and come out empty.
    file += std::string("\0\0\1\0", 4) + std::string("\0\0\xFF\0", 4);
    return file;
}

// Directory iteration has no fixed order, so the names are sorted before they are compared. They
// come back in the spelling on disk, which lets a test see a rename that changes only the case.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Lines(const TextPage& page)
{
    std::vector<std::string> lines;
    for (int i = 0; i < CountTextPageLines(page); ++i)
        lines.emplace_back(page.lines[i]);
    return lines;
}

// The expected text comes from the game's own formatter and site table, so the cases below need no
// scheme names written out.
std::string SchemeName(int site, int scheme)
{
    char text[64];
    FormatSiteSchemeName(text, sizeof text, SiteTable[site], scheme);
    return text;
}

class ReplayBrowserTest : public NetTest {
protected:
    // The folders are made by relative path, so they land in whatever directory is current once
    // the base SetUp has run. That is why it goes first.
    void SetUp() override
    {
        NetTest::SetUp();
        fs::create_directories("data/spr");
        fs::create_directories("data/mpr");
    }
    void Write(const std::string& name, const std::string& bytes, const char* folder = "data/spr/",
               const char* extension = ".spr")
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // whole file is on disk before the caller goes on.
        std::ofstream(folder + name + extension, std::ios::binary) << bytes;
    }
    // A file that is not there reads as an empty string, so comparing with known non-empty bytes
    // also proves that the file exists.
    std::string Read(const std::string& name) const
    {
        std::ifstream in("data/spr/" + name + ".spr", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ReplayBrowserTest, TheSummaryShowsTheHeaderOrWhyItCannotBeRead)
{
    const int dockside = GetSiteIndex("Dockside");
    // The index is used on SiteTable just below, so the test must end here when the site is
    // unknown.
    ASSERT_GE(dockside, 0);
    const std::string quay = GetSiteConfigName(dockside, 1), loop = GetSiteConfigName(dockside, 2);
    // Since configurations count from 1, the count itself is the number of the last one.
    const std::string last = GetSiteConfigName(dockside, SiteTable[dockside].configCount);
    HeaderFields race;
    race.players = 3;
    race.raceLength = 5;
    race.wind = 2;
    race.reversed = 1;
    HeaderFields hotLap;
    hotLap.hotLap = 1;
    hotLap.configuration = 0;  // below the first: the first
    HeaderFields beyond;
    beyond.configuration = 40;  // beyond the last: the last
    beyond.raceLength = 0;
    HeaderFields unknownSite;
    unknownSite.track = "Nowhere";
    HeaderFields tooMany;
    tooMany.players = MaxRacePlayers;
    // The copy for badMagic is taken before the format byte of later is raised, so its magic is
    // the one thing wrong with it. In the same way players33 starts as a full file for the highest
    // allowed count, and then only its count byte is raised.
    std::string later = MakeReplay(HeaderFields{}), badMagic = later, players33 = MakeReplay(tooMany);
    later[8] = char(SprFormatWritten + 1);
    badMagic[0] = 'X';
    players33[PlayerCountAt] = char(MaxRacePlayers + 1);
    char practice[32], laps5[32], highWind[32], noWind[32];
    FormatRaceLength(practice, 0);
    FormatRaceLength(laps5, 5);
    FormatWind(highWind, 2);
    FormatWind(noWind, 0);
    const std::string version = "QVN 0.7A";
    const std::string single = GetText(TX_3a_spselect);

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;  // empty lines between are ""
    };
    // A player count is added to the label only above one: 3 players give " (3)", 1 gives none. A
    // hot lap replaces the label, wind and length lines by one line, and an unknown track drops
    // the configuration and scheme lines. The cut at 100 bytes falls before the configuration byte
    // at 128, while "cutplayers" ends 20 bytes into the start table. Both keep their magic and so
    // count as corrupt, whereas an empty file is reported like one with a wrong magic.
    const Case cases[] = {
        {"race", MakeReplay(race),
         {"^7race", "", "Dockside", loop + " REV", SchemeName(dockside, 1), "", single + " (3)", highWind, laps5, "",
          version}},
        {"hotlap", MakeReplay(hotLap),
         {"^7hotlap", "", "Dockside", quay, SchemeName(dockside, 1), "", GetText(TX_3a_hlselect), "", version}},
        {"beyond", MakeReplay(beyond),
         {"^7beyond", "", "Dockside", last, SchemeName(dockside, 1), "", single, noWind, practice, "", version}},
        {"unknown", MakeReplay(unknownSite), {"^7unknown", "", "Nowhere", "", single, noWind, practice, "", version}},
        {"cut", MakeReplay(race).substr(0, 100), {std::string(GetText(TX_3a_corruptf)) + " cut"}},
        {"cutplayers", MakeReplay(race).substr(0, SprStartTableOffset + 20), {std::string(GetText(TX_3a_corruptf)) + " cutplayers"}},
        {"players33", players33, {std::string(GetText(TX_3a_corruptf)) + " players33"}},
        {"later", later, {GetText(TX_3a_vidlater)}},
        {"badmagic", badMagic, {std::string(GetText(TX_3a_filenohc)) + " badmagic"}},
        {"empty", "", {std::string(GetText(TX_3a_filenohc)) + " empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        TextPage page;
        DescribeReplay(page, ReplayKindSpr, c.name);
        EXPECT_EQ(Lines(page), c.lines);
    }
    TextPage page;
    DescribeReplay(page, ReplayKindSpr, "missing");
    EXPECT_EQ(Lines(page), std::vector<std::string>{std::string(GetText(TX_3a_cnocolon)) + " missing"});
    // On the page this case looks the same as a cut file. The message is checked too, to show that
    // the player count was the reason for the refusal.
    EXPECT_TRUE(Shown("ReadSprInfo : players33 : the player count is beyond the race's slots")) << TakeLog();
}

// A frame function returns the screen to go on with, so returning its own argument keeps the
// holder open.
Screen* HolderFrame(Screen* screen) { return screen; }

// Lives outside the fixture because the callbacks given to the browser capture nothing. Each entry
// starts with the kind whose callback ran, and SetUp clears the list between tests.
std::vector<std::string> Chosen;

// Runs the browser as the child of an otherwise empty holder screen; its dialogs and messages are
// in turn children of the browser. Nothing is drawn: tests read the display list a frame leaves
// behind and call the items' actions or the screens' key functions directly. Most helpers run a
// frame themselves, so the order of calls in a test is also the order of frames.
class ReplayBrowserScreenTest : public ReplayBrowserTest {
protected:
    void SetUp() override
    {
        ReplayBrowserTest::SetUp();
        Chosen.clear();
        InitScreen(&holder, nullptr, HolderFrame, nullptr, nullptr, nullptr, 1);
        SetCurrentScreen(&holder);
    }
    void TearDown() override
    {
        // Closes from the inside out: a dialog over the browser first, then the browser. A closed
        // screen leaves its parent only when a frame runs, so without the Frame call the loop
        // would not end.
        while (holder.child) {
            CloseScreen(holder.child->child ? holder.child->child : holder.child);
            Frame();
        }
        ReplayBrowserTest::TearDown();
    }
    void Open()
    {
        ASSERT_NE(OpenReplayBrowser(&holder, [](const char* name) { Chosen.push_back(std::string("spr ") + name); },
                                    [](const char* name) { Chosen.push_back(std::string("mpr ") + name); }),
                  nullptr);
        Frame();
    }
    // Valid only while the browser is open; after a choice and one more frame the holder has no
    // child.
    Screen& Browser() { return *holder.child; }
    void Frame()
    {
        // Without this, items of the frame before would still be found by the searches below.
        ClearDisplayList();
        StepChildScreen(&holder);
    }
    // The items of this frame that show the text.
    std::vector<const UiItem*> FindAll(const char* text)
    {
        // A fresh frame makes the search see the effect of the last click or key. The pointers
        // returned point into the display list, so they hold only until the next helper that runs
        // a frame.
        Frame();
        std::vector<const UiItem*> found;
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i)
            if (std::strcmp(UiItemText(DisplayList.items[i], buffer, sizeof buffer), text) == 0)
                found.push_back(&DisplayList.items[i]);
        return found;
    }
    bool Shows(const char* text) { return !FindAll(text).empty(); }
    // The same text can stand on several items, such as a tab and a row's kind, so the first one
    // with an action is pressed. The action runs at once, but what it changes on screen shows only
    // after the next frame.
    void Click(const char* text)
    {
        const std::vector<const UiItem*> found = FindAll(text);
        ASSERT_FALSE(found.empty()) << text;
        for (const UiItem* item : found)
            if (item->action != nullptr) {
                item->action(item->owner, 0, item->value.Int());
                return;
            }
        FAIL() << "no action: " << text;
    }
    // Answers the open dialog without typing keys. The rename is carried out within the answer, so
    // callers can look at the folder straight afterwards.
    void Enter(const char* name)
    {
        ASSERT_NE(Browser().child, nullptr);
        SetEntryLineText(name, 0);
        TextDialogAnswer(1);
    }
    // The message over the browser shows the text; it is closed.
    void ExpectMessage(const char* text)
    {
        ASSERT_NE(Browser().child, nullptr) << text;
        EXPECT_TRUE(Shows(text)) << text;
        // Enter closes the message, but it stays the browser's child until the frame below has
        // run.
        Browser().child->key(Browser().child, 13);
        Frame();
        EXPECT_EQ(Browser().child, nullptr);
    }
    // The names on the rows of this frame, top first.
    std::vector<std::string> Rows()
    {
        // Rows are recognised as left-aligned text buttons with an action. They are sorted by
        // height because the order in the display list need not be the order on screen. Rows
        // scrolled out of view are not included.
        Frame();
        std::vector<const UiItem*> rows;
        for (int i = 0; i < DisplayList.count; ++i)
            if (DisplayList.items[i].kind == UiTextButtonLeft && DisplayList.items[i].action != nullptr)
                rows.push_back(&DisplayList.items[i]);
        std::sort(rows.begin(), rows.end(), [](const UiItem* a, const UiItem* b) { return a->y1 < b->y1; });
        std::vector<std::string> names;
        char buffer[128];
        for (const UiItem* row : rows)
            names.emplace_back(UiItemText(*row, buffer, sizeof buffer));
        return names;
    }

    Screen holder;
};

TEST_F(ReplayBrowserScreenTest, ADamagedOrUnreadableReplayIsListedAmongTheOthersWithItsReason)
{
    Write("alpha", MakeReplay(HeaderFields{}));
    // Not a replay at all: the magic of another file.
    Write("broken", "QVNMPR garbage");
    // At 150 bytes every field up to the player count at 131 is still present, yet the replay must
    // be reported as corrupt.
    Write("cut", MakeReplay(HeaderFields{}).substr(0, 150));
    Write("zulu", MakeReplay(HeaderFields{}));
    Write("shared", "", "data/mpr/", ".mpr");
    Open();
    // Sorts the list by name, so the expected order does not depend on file times or on the order
    // of the folder.
    Click("name");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha", "broken", "cut", "shared", "zulu"}));
    EXPECT_EQ(FindAll(GetText(TX_3a_namemprs)).size(), 2u);  // the tab and the row of "shared"

    Click("cut");
    EXPECT_TRUE(Shows((std::string(GetText(TX_3a_corruptf)) + " cut").c_str()));
    EXPECT_TRUE(Shows("Delete"));
    Click("broken");
    EXPECT_TRUE(Shows((std::string(GetText(TX_3a_filenohc)) + " broken").c_str()));
    Click("zulu");
    EXPECT_TRUE(Shows("^7zulu"));
    EXPECT_TRUE(Shows("Dockside"));
    Click("shared");
    EXPECT_TRUE(Shows("Multiplayer replays cannot be read yet"));

    // The kind tabs: single-player and multiplayer only.
    Click(GetText(TX_3a_namesprs));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha", "broken", "cut", "zulu"}));
    EXPECT_TRUE(Shows("Single Player Replays"));
    Click(GetText(TX_3a_namemprs));
    EXPECT_EQ(Rows(), std::vector<std::string>{"shared"});
    // The one viewed last is selected again.
    EXPECT_TRUE(Shows("Multiplayer replays cannot be read yet"));
}

TEST_F(ReplayBrowserScreenTest, ChoosingHandsTheReplayToItsKindAndCloses)
{
    Write("first", MakeReplay(HeaderFields{}));
    Write("shared", "", "data/mpr/", ".mpr");
    Open();
    Click("first");
    EXPECT_TRUE(Chosen.empty());
    // The first click on a row only selects it; a click on the row already selected chooses it.
    Click("first");
    EXPECT_EQ(Chosen, std::vector<std::string>{"spr first"});
    Frame();
    EXPECT_EQ(holder.child, nullptr);
    EXPECT_EQ(IsReplayBrowserIdle(), 0);

    // Reopened, the browser selects the replay viewed last; Enter plays it.
    Open();
    EXPECT_EQ(IsReplayBrowserIdle(), 1);
    EXPECT_TRUE(Shows("^7first"));
    Click("shared");
    Browser().key(&Browser(), 13);
    EXPECT_EQ(Chosen, (std::vector<std::string>{"spr first", "mpr shared"}));
}

TEST_F(ReplayBrowserScreenTest, TheReplayViewedLastIsScrolledIntoView)
{
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "r%02d", i);
        Write(name, MakeReplay(HeaderFields{}));
    }
    // Set before opening, as the browser picks its selection when it opens. The capital R checks
    // that the name is matched without regard to case.
    LastViewedReplay(ReplayKindSpr, "R35");
    Open();
    Click("name");
    const std::vector<std::string> rows = Rows();
    // 35 of the 40 rows fit. With r35 at the bottom the top row is r01, so the list has scrolled
    // by just one row to bring the selection into view.
    ASSERT_EQ(rows.size(), 35u);
    EXPECT_EQ(rows.back(), "r35");
    EXPECT_TRUE(Shows("^7r35"));
}

TEST_F(ReplayBrowserScreenTest, RenameAndDeleteOnDiskNeverReplaceOrLoseAnotherReplay)
{
    Write("mine", MakeReplay(HeaderFields{}));
    // A second player makes this file differ from "mine"; with equal bytes, one replay replacing
    // the other would go unnoticed.
    HeaderFields other;
    other.players = 2;
    Write("other", MakeReplay(other));
    const std::string mine = Read("mine"), otherBytes = Read("other");
    Open();
    Click("mine");

    struct Refusal {
        const char* name;
        std::string message;
    };
    // "OTHER" differs from the existing "other" only in case and must still count as taken. Each
    // refusal closes the dialog, so every round presses Rename again.
    const Refusal refusals[] = {
        {"OTHER", GetMessageText(33)},
        {"", GetText(TX_3g_repnonam)},
        {"a_name_that_runs_on_for_sixty_three_characters_which_is_too_long", GetText(TX_3a_namelong)},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        Click("Rename");
        Enter(r.name);
        ExpectMessage(r.message.c_str());
    }
    // Names that are no plain file name of the folder, and a replay gone.
    struct Direct {
        const char* from;
        const char* to;
        int result;
    };
    // These calls go past the dialog to the file functions themselves. Both the old and the new
    // name are checked, and a backslash is refused just like a slash. "gone" is a proper name
    // without a file, so it fails rather than counting as a bad name.
    const Direct directs[] = {
        {"mine", "..", ReplayFileBadName},
        {"mine", "a/b", ReplayFileBadName},
        {"mine", "..\\..\\away", ReplayFileBadName},
        {"..\\other", "x", ReplayFileBadName},
        {"gone", "x", ReplayFileFailed},
    };
    for (const Direct& d : directs) {
        SCOPED_TRACE(d.to);
        EXPECT_EQ(RenameReplayFile(ReplayKindSpr, d.from, d.to), d.result);
    }
    EXPECT_EQ(DeleteReplayFile(ReplayKindSpr, "..\\data\\spr\\mine"), ReplayFileBadName);
    EXPECT_EQ(DeleteReplayFile(ReplayKindSpr, "gone"), ReplayFileFailed);
    // A multiplayer replay is renamed and deleted in its own folder.
    Write("shared", "mpr", "data/mpr/", ".mpr");
    // The new name is also that of a single-player replay, which is no clash because each kind has
    // its own folder. The check of data/spr below shows that "mine.spr" was left alone.
    EXPECT_EQ(RenameReplayFile(ReplayKindMpr, "shared", "mine"), ReplayFileDone);
    EXPECT_EQ(FolderNames("data/mpr"), std::vector<std::string>{"mine.mpr"});
    EXPECT_EQ(DeleteReplayFile(ReplayKindMpr, "mine"), ReplayFileDone);
    EXPECT_TRUE(FolderNames("data/mpr").empty());
    EXPECT_EQ(FolderNames("data/spr"), (std::vector<std::string>{"mine.spr", "other.spr"}));

    // Another case renames the file itself, which stays selected.
    Click("Rename");
    Enter("MINE");
    EXPECT_EQ(FolderNames("data/spr"), (std::vector<std::string>{"MINE.spr", "other.spr"}));
    EXPECT_TRUE(Shows("^7MINE"));
    Click("Rename");
    Enter("kept");
    EXPECT_EQ(FolderNames("data/spr"), (std::vector<std::string>{"kept.spr", "other.spr"}));
    // The bytes are still those read before the two renames, so only the name has changed.
    EXPECT_EQ(Read("kept"), mine);
    EXPECT_TRUE(Shows("^7kept"));

    // Delete asks first; "no" keeps the file.
    Click("Delete");
    ASSERT_NE(Browser().child, nullptr);
    // Key 27 is Escape, the "no" of this question; 13, Enter, is the "yes" used further down.
    Browser().child->key(Browser().child, 27);
    Frame();
    EXPECT_EQ(FolderNames("data/spr"), (std::vector<std::string>{"kept.spr", "other.spr"}));
    Click("Delete");
    ASSERT_NE(Browser().child, nullptr);
    Browser().child->key(Browser().child, 13);
    Frame();
    EXPECT_EQ(FolderNames("data/spr"), std::vector<std::string>{"other.spr"});
    EXPECT_EQ(Rows(), std::vector<std::string>{"other"});
    EXPECT_EQ(Read("other"), otherBytes);
}

TEST_F(ReplayBrowserScreenTest, AReadOnlyFolderRefusesWithAMessageAndLosesNothing)
{
    Write("kept", MakeReplay(HeaderFields{}));
    const std::string bytes = Read("kept");
    Open();
    Click("kept");
    // The callback reports through its return value, one bit per check: 1 for the missing delete
    // message, 2 for the missing rename message, 4 for a changed list. An answer of 5 would mean
    // that the first and the last failed.
    const int answer = RunWithoutWriteRights(fs::current_path().string() + "/data/spr", [this] {
        int faults = 0;
        Click("Delete");
        Browser().child->key(Browser().child, 13);
        faults |= Shows(GetText(TX_3g_repnodel)) ? 0 : 1;
        // Closes the failure message, and the frame after it takes the message off the browser, so
        // that Rename can open its own dialog.
        Browser().child->key(Browser().child, 13);
        Frame();
        Click("Rename");
        Enter("renamed");
        faults |= Shows(GetText(TX_3a_nornmspr)) ? 0 : 2;
        Browser().child->key(Browser().child, 13);
        faults |= Rows() == std::vector<std::string>{"kept"} ? 0 : 4;
        return faults;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(FolderNames("data/spr"), std::vector<std::string>{"kept.spr"});
    EXPECT_EQ(Read("kept"), bytes);
}

} // namespace
