// The radio screen as the Audio tab opens it, over a playlist file of the
// music folder: the weight cells step within 0..3, the setup channel can be
// neither renamed nor deleted, a deleted channel's place goes to the last
// with its weights, the track pages turn, and edits are saved to the file
// or asked about on leaving.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "devices/services.h"
#include "session/services.h"
#include "tables_fixture.h"

namespace {

Screen* StayingFrame(Screen* screen) { return screen; }

class RadioScreenTest : public UiTablesTest {
protected:
    void SetUp() override
    {
        UiTablesTest::SetUp();
        ResetDevicesTables();
        SetGameKind(GameKindFrontEnd);
        std::filesystem::create_directories("data/ogg");
        InitScreen(&parent, nullptr, StayingFrame, nullptr, nullptr, nullptr, 1);
    }
    void TearDown() override
    {
        CloseScreensUnder(parent, 12, [this] { Frame(); });
        ResetDevicesTables();
        UiTablesTest::TearDown();
    }
    // A playlist of the channels (the setup channel first) and tracks
    // "Track 0".. with the weights channel + track modulo 4, saved to the
    // music folder and read back.
    void WritePlaylist(int channels, int tracks)
    {
        ResetMusic();
        for (int c = 0; c < channels; c++)
            ASSERT_EQ(AddRadioChannel(), 1);
        for (int t = 0; t < tracks; t++) {
            ASSERT_EQ(AddRadioTrack(), 1);
            for (int c = 0; c < channels; c++)
                for (int w = 0; w < (c + t) % 4; w++)
                    ChangeRadioWeight(t, c, 1);
        }
        ASSERT_EQ(SaveRadio(), 1);
        ResetMusic();
        LoadRadio();
        ASSERT_EQ(RadioList.trackCount, tracks);
    }
    // The options' Audio tab, then its "Channels" button.
    void Open()
    {
        EditSettings([](SettingsRecord& s) { s.options = OptionsTabAudio; });
        Screen* options = OpenOptionsScreen(&parent, 0);
        OpenChildScreen(&parent, options);
        Frame();
        Click("Channels");
        Frame();
        ASSERT_NE(Find("Music tracks"), nullptr) << "the radio screen is open";
    }
    void Frame()
    {
        ClearDisplayList();
        StepChildScreen(&parent);
    }
    // The nth item (from 0) whose text is the given one, or null.
    const UiItem* Find(const char* text, int nth = 0) const
    {
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (std::strcmp(UiItemText(item, buffer, sizeof buffer), text) == 0 && nth-- == 0)
                return &item;
        }
        return nullptr;
    }
    void Click(const char* text, int nth = 0)
    {
        const UiItem* item = Find(text, nth);
        ASSERT_NE(item, nullptr) << text;
        ASSERT_NE(item->action, nullptr) << text;
        item->action(item->owner, item->param.Int(), item->value.Int());
        Frame();
    }
    // Selects the cell of the track (shown on this page) in the channel.
    void SelectCell(int track, int channel)
    {
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.kind == UiParamButton && item.owner != nullptr && item.param.Int() == (track << 4 | channel) &&
                item.x1 > 0.3f) {
                item.action(item.owner, item.param.Int(), item.value.Int());
                Frame();
                return;
            }
        }
        FAIL() << "no cell for track " << track << " channel " << channel;
    }
    void Answer(int key)
    {
        ASSERT_TRUE(MutableMessageDialog.alive);
        CurrentScreen->key(CurrentScreen, key);
        Frame();
    }

    Screen parent;
};

TEST_F(RadioScreenTest, WeightCellsStepWithinTheirRangeAndSaveToThePlaylist)
{
    WritePlaylist(3, 4);
    Open();
    for (int c = 0; c < 3; c++)
        EXPECT_NE(Find(RadioList.channels[c]), nullptr) << c;
    struct Case {
        int track, channel;
        const char* button;
        int presses, expected;
    } const cases[] = {
        {0, 1, "+", 2, 3},  // 1 + 2
        {2, 1, "+", 1, 3},  // already 3: stays
        {3, 2, "-", 2, 0},  // 1 - 1, then stays at 0
        {1, 0, "-", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << c.track << " channel " << c.channel);
        SelectCell(c.track, c.channel);
        for (int i = 0; i < c.presses; i++)
            Click(c.button);
        EXPECT_EQ(RadioList.tracks[c.track].weights[c.channel], c.expected);
    }
    // Leaving with the changes asks first; "no" stays.
    CurrentScreen->key(CurrentScreen, 27);
    Frame();
    ASSERT_TRUE(MutableMessageDialog.alive);
    EXPECT_STREQ(MutableMessageDialog.text, "Exit without saving?");
    Answer('N');
    ASSERT_NE(Find("Music tracks"), nullptr);
    // Saved, the file holds the new weights and leaving asks nothing.
    Click("save");
    Answer(13);
    ResetMusic();
    LoadRadio();
    EXPECT_EQ(RadioList.tracks[0].weights[1], 3);
    EXPECT_EQ(RadioList.tracks[3].weights[2], 0);
    EXPECT_EQ(RadioList.tracks[3].weights[1], 0);  // (1 + 3) % 4, untouched
    CurrentScreen->key(CurrentScreen, 'Q');
    Frame();
    EXPECT_FALSE(MutableMessageDialog.alive);
    EXPECT_EQ(Find("Music tracks"), nullptr);
}

TEST_F(RadioScreenTest, TheSetupChannelStaysAndADeletedChannelTakesTheLast)
{
    WritePlaylist(4, 3);
    Open();
    // The setup channel is selected at first: neither renamed nor deleted.
    Click("name");
    ASSERT_TRUE(MutableMessageDialog.alive);
    EXPECT_STREQ(MutableMessageDialog.text, "Can't rename the setup channel");
    Answer(13);
    Click("del");
    EXPECT_STREQ(MutableMessageDialog.text, "Can't delete the setup channel");
    Answer(13);
    EXPECT_EQ(RadioList.channelCount, 4);

    // Channel 2 deleted after the question: channel 3 takes its slot with
    // its name and weights.
    const std::string lastName = RadioList.channels[3];
    uint8_t lastWeights[3];
    for (int t = 0; t < 3; t++)
        lastWeights[t] = RadioList.tracks[t].weights[3];
    Click(RadioList.channels[2]);
    Click("del");
    EXPECT_STREQ(MutableMessageDialog.text, "Delete channel?");
    Answer(13);
    ASSERT_EQ(RadioList.channelCount, 3);
    EXPECT_EQ(RadioList.channels[2], lastName);
    for (int t = 0; t < 3; t++)
        EXPECT_EQ(RadioList.tracks[t].weights[2], lastWeights[t]) << t;

    // Undo reads the file again.
    Click("undo");
    EXPECT_EQ(RadioList.channelCount, 4);
}

TEST_F(RadioScreenTest, TracksShowTwentyFourAPageAndANewTrackTurnsToIts)
{
    WritePlaylist(2, 30);
    Open();
    EXPECT_NE(Find("Track 23"), nullptr);
    EXPECT_EQ(Find("Track 24"), nullptr);
    CurrentScreen->key(CurrentScreen, KeyCodePageDown);
    Frame();
    EXPECT_EQ(Find("Track 23"), nullptr);
    EXPECT_NE(Find("Track 29"), nullptr);
    CurrentScreen->key(CurrentScreen, KeyCodePageDown);  // no third page
    Frame();
    EXPECT_NE(Find("Track 29"), nullptr);
    CurrentScreen->key(CurrentScreen, KeyCodePageUp);
    Frame();
    EXPECT_NE(Find("Track 0"), nullptr);
    // The tracks' "new" (the second on the screen) adds "Track 30", shows
    // its page and asks for its name.
    Click("new", 1);
    ASSERT_EQ(RadioList.trackCount, 31);
    ASSERT_TRUE(TextEntryDialog.header.alive);
    CloseTextDialog();
    Frame();
    EXPECT_NE(Find("Track 30"), nullptr);
    // Deleted, the last track takes its place.
    Click("Track 25");
    Click("del", 1);
    EXPECT_EQ(RadioList.trackCount, 30);
    EXPECT_STREQ(RadioList.tracks[25].name, "Track 30");
}

} // namespace
