// The echoes the builder gives its roads, heard through the car-sound
// mixer: a wall returns a click after the round trip of sound to it, on
// the wall's side only, and a road without walls gives none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "devices/services.h"
#include "site_road.h"
#include "support/temp_folder.h"
#include "vehicle/services.h"

namespace {

constexpr int ClickAt = GameSoundBlockFrames + 100;

class SiteEchoesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        SetCarSoundVolume(20);
        EditSettings([](SettingsRecord& s) { s.echoB = 0; });
        InitEngineData(engine);
        SetDefaultEngine(engine);
        // The first horn's wave is one click, read from the sound folder.
        std::filesystem::create_directories("data/sound");
        std::vector<int16_t> click(44100, 0);
        click[ClickAt] = 30000;
        ASSERT_EQ(WriteWavFile(nullptr, "data\\sound\\Horn1.wav", 44100, 1, click.data()), 1);
        LoadEffectWaves();
        ASSERT_EQ(Sound.waves[18].values.size(), click.size());
        InitEchoLines();
        // The listener sits in the car, facing along the road (+y).
        SoundListenerRecord listener;
        listener.valid = 1;
        SetSoundListener(listener);
    }
    void TearDown() override
    {
        ResetDevicesTables();
        ResetCoreTables();
    }
    // The left and right channels of a hooted horn on the node, at the
    // lateral offset.
    void Listen(const PathNode& node, float lateral, int blocks, std::vector<float>& left, std::vector<float>& right)
    {
        CarSoundSource car;
        car.engine = &engine;
        car.position = {0, 3, 0};
        car.horn = 1;
        car.node = &node;
        car.lateralOffset = lateral;
        CarSoundState state;
        InitEngineSound(state, &engine);
        int16_t out[2 * GameSoundBlockFrames];
        for (int b = 0; b < blocks; b++) {
            MixCarSoundBlock(&car, &state, 1, out);
            for (int f = 0; f < GameSoundBlockFrames; f++) {
                left.push_back(out[2 * f]);
                right.push_back(out[2 * f + 1]);
            }
        }
    }
    static PathNode NodeOf(const CrossSection& c)
    {
        PathNode node;
        node.direction = {0, 1, 0};
        node.leftEdge = float(-c.halfRoad);
        node.rightEdge = float(c.halfRoad);
        SetNodeEchoes(node, c);
        return node;
    }
    // The frame of the loudest sound after the direct click; -1 for
    // silence there.
    static int Echo(const std::vector<float>& channel)
    {
        const auto from = channel.begin() + ClickAt + 50;
        const auto loudest =
            std::max_element(from, channel.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        return *loudest == 0 ? -1 : static_cast<int>(loudest - channel.begin()) - ClickAt;
    }

    TempFolder folder;
    EngineRecord engine;
};

TEST_F(SiteEchoesTest, WallReturnsTheClickAfterTheRoundTripOnItsSide)
{
    // A car on the right edge of a 40 m road with a wall beyond a verge:
    // the wall stands exactly at an echo line's distance from the car.
    for (int line : {1, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "echo line " << line);
        const double distance = std::pow(120.0, (line + 1) / 8.0);
        CrossSection c;
        c.halfRoad = 20;
        c.wall[1] = true;
        // The car's row stands 0.4 m inside the road's edge.
        c.side[1].push_back({distance - 0.4, 0, 0, 0});
        ASSERT_NEAR(c.Extent(1) - (c.halfRoad - 0.4), distance, 1e-9);
        const PathNode node = NodeOf(c);
        std::vector<float> left, right;
        Listen(node, float(c.halfRoad - 0.4), (ClickAt + EchoLineLength(line)) / GameSoundBlockFrames + 2, left,
               right);
        EXPECT_EQ(Echo(right), EchoLineLength(line));
        EXPECT_EQ(Echo(left), -1);
    }
}

TEST_F(SiteEchoesTest, WallsEchoLessFromFartherAndNotAtAllWithoutWalls)
{
    CrossSection c;
    c.halfRoad = 6;
    c.wall[0] = true;
    const PathNode walled = NodeOf(c);
    // Row 0 lies nearest the left wall: its left bytes outweigh row 7's,
    // and no right-side byte is set.
    int nearSum = 0, farSum = 0, rightSum = 0;
    for (int k = 0; k < 8; k++) {
        nearSum += walled.lightSamples[k];
        farSum += walled.lightSamples[16 * 7 + k];
        for (int row = 0; row < 8; row++)
            rightSum += walled.lightSamples[16 * row + 8 + k];
    }
    EXPECT_GT(nearSum, farSum);
    EXPECT_GT(farSum, 0);
    EXPECT_EQ(rightSum, 0);

    c.wall[0] = false;
    const PathNode open = NodeOf(c);
    EXPECT_TRUE(std::all_of(std::begin(open.lightSamples), std::end(open.lightSamples), [](uint8_t b) { return b == 0; }));
    std::vector<float> left, right;
    Listen(open, 0, 12, left, right);
    EXPECT_EQ(Echo(left), -1);
    EXPECT_EQ(Echo(right), -1);
}

} // namespace
