// The racing line display of a race drawn through the session on OpenGL
// (Mesa in a private X server), seen from the "heli" view over a car on
// the grid: its session key switches it on, and the ribbon is drawn where
// the line's points project, tinted by the line's colours (red where the
// car brakes, green where it accelerates); the key switches it off again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawn_race_suite.h"
#include "graphics/local.h"
#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "platform/gfx.h"
#include "race_drawing.h"
#include "session/services.h"
#include "support/bmp_picture.h"
#include "support/built_game.h"
#include "support/shot_folder.h"
#include "support/x_server.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int Width = 640, Height = 480;
// A few AI cars on the headless race's example site, given up long before
// the lights go out.
constexpr int Cars = 6, Site = 6, Configuration = 4, FrameMs = 50, RaceSeconds = 3;
constexpr int ViewFrame = 3, ShotFrame = 8;
// The racing line display's session key.
constexpr int RacingLineKey = '4';
// A pixel counts as changed past this sum of the three channels' changes.
constexpr int ChangedPixel = 12;
// A changed pixel belongs to the ribbon within this many pixels of the
// projected line.
constexpr float RibbonReach = 10.0f;

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/racing_line_game_");
    return game.path;
}

// A line point's pixel and the colour change there.
struct PointSeen {
    float px = 0, py = 0;
    int change[3] = {};  // with the line less without, per channel
    int brake = 0, throttle = 0;
};

struct Watch {
    std::string folder;
    int frames = 0;
    int switchedOn = 0, switchedOff = -1;
    int lineNodes = 0;
    std::vector<PointSeen> points;  // the window's nodes on the screen
    int changed = 0;                // pixels the line changed
    int changedAway = 0;            // of them, farther than RibbonReach from the line
    int changedWhenOff = -1;        // pixels along the line changed once it was switched off again
};
Watch Seen;

BmpPicture DrawAndShoot(const std::string& name)
{
    BeginDisplayPass();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    EndDeviceScene();
    const std::string file = Seen.folder + "/" + name;
    return SaveScreenshot(file.c_str()) == 0 ? ReadBmpPicture(file) : BmpPicture{};
}

int ChannelChange(const BmpPicture& with, const BmpPicture& without, int x, int y, int channel)
{
    return int(with.At(x, y)[channel]) - int(without.At(x, y)[channel]);
}

bool PixelChanged(const BmpPicture& a, const BmpPicture& b, int x, int y)
{
    int sum = 0;
    for (int c = 0; c < 3; ++c)
        sum += std::abs(ChannelChange(a, b, x, y, c));
    return sum > ChangedPixel;
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

bool Project(const FixedVector& point, float& px, float& py)
{
    float x = 0, y = 0;
    if (!ProjectToScreen(point, x, y))
        return false;
    px = (x + 1) * 0.5f * float(Width);
    py = (y + 1) * 0.5f * float(Height);
    return true;
}

void SeeLine(CarObject* viewed)
{
    const BmpPicture without = DrawAndShoot("without.bmp");
    HandleSessionKey(CurrentSession, RacingLineKey);
    Seen.switchedOn = SessionDisplayWords.racingLine;
    const BmpPicture with = DrawAndShoot("with.bmp");
    const AiKnowledge* line = PrepareRacingLineDisplay(viewed);
    if (!line || with.width != Width || without.width != Width)
        return;
    Seen.lineNodes = int(line->nodes.size());
    int first = 0, end = 0;
    FindTrackMarkWindow(GetCurrentPath(), viewed, 0, 0, first, end);
    std::vector<KnowledgeRibbonEdge> sections;
    BuildKnowledgeRibbon(*line, first, end, 1, sections);
    // The ribbon's middle line on the screen, piece by piece.
    std::vector<std::array<float, 4>> pieces;
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        auto middle = [](const KnowledgeRibbonEdge& e) {
            return FixedVector{FixedFromMetres((e.left.x + e.right.x) / 2), FixedFromMetres((e.left.y + e.right.y) / 2),
                               FixedFromMetres((e.left.z + e.right.z) / 2)};
        };
        float ax = 0, ay = 0, bx = 0, by = 0;
        if (Project(middle(sections[i]), ax, ay) && Project(middle(sections[i + 1]), bx, by))
            pieces.push_back({ax, ay, bx, by});
    }
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!PixelChanged(with, without, x, y))
                continue;
            ++Seen.changed;
            float nearest = 1e9f;
            for (const auto& p : pieces)
                nearest = std::min(nearest, SegmentDistance(float(x), float(y), p[0], p[1], p[2], p[3]));
            Seen.changedAway += nearest > RibbonReach ? 1 : 0;
        }
    const int n = int(line->nodes.size());
    for (int k = 0, node = first; k < n && (k == 0 || node != end); ++k, node = (node + 1) % n) {
        const KnowledgeNode& point = line->nodes[size_t(node)];
        PointSeen seen;
        if (!Project(FixedVector{point.x, point.y, point.z}, seen.px, seen.py) || seen.px < 1 || seen.py < 1 ||
            seen.px >= Width - 1 || seen.py >= Height - 1)
            continue;
        for (int c = 0; c < 3; ++c)
            seen.change[c] = ChannelChange(with, without, int(seen.px), int(seen.py), c);
        seen.brake = point.brakeByte;
        seen.throttle = point.throttleByte;
        Seen.points.push_back(seen);
    }
    HandleSessionKey(CurrentSession, RacingLineKey);
    Seen.switchedOff = SessionDisplayWords.racingLine;
    const BmpPicture off = DrawAndShoot("off.bmp");
    Seen.changedWhenOff = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!PixelChanged(off, without, x, y))
                continue;
            float nearest = 1e9f;
            for (const auto& p : pieces)
                nearest = std::min(nearest, SegmentDistance(float(x), float(y), p[0], p[1], p[2], p[3]));
            Seen.changedWhenOff += nearest <= RibbonReach ? 1 : 0;
        }
}

void AfterFrame(Race& race)
{
    ++Seen.frames;
    EndDeviceScene();
    CarObject* viewed = GetRaceSlotCar(race, 0);
    if (Seen.frames == ViewFrame) {
        SetViewCar(viewed);
        SelectView(ViewHeli);
    } else if (Seen.frames == ShotFrame) {
        SeeLine(viewed);
    }
    PresentBackBuffer();
    BeginDisplayPass();
}

void InstallDrawing()
{
    InstallRaceDrawing(Width, Height);
    EditSettings([](SettingsRecord& settings) {
        settings.showMap = 0;
        settings.showNames = 0;
    });
    BeginDisplayPass();
}

class RacingLineGlTest : public DrawnRaceSuite<RacingLineGlTest> {
protected:
    static void SetUpTestSuite()
    {
        Seen = Watch{};
        Seen.folder = ShotFolder(std::string(QV_BINARY_DIR) + "/tests/graphics/racing_line_shots");
        DrawRace(BuiltFolder(), Width, Height, AiRaceOptions(Cars, Site, Configuration, FrameMs, RaceSeconds),
                 InstallDrawing, AfterFrame);
    }
};

TEST_F(RacingLineGlTest, TheKeySwitchesTheLineOnAndOff)
{
    EXPECT_EQ(Seen.switchedOn, 1);
    EXPECT_GT(Seen.lineNodes, 0) << "the viewed car's line was not loaded";
    EXPECT_EQ(Seen.switchedOff, 0);
    // Drawn again without the line, the road along it is as before but for
    // the edges the following camera's settling moves by a pixel.
    EXPECT_LT(Seen.changedWhenOff * 10, Seen.changed) << Seen.changedWhenOff << " of " << Seen.changed;
}

TEST_F(RacingLineGlTest, TheRibbonIsDrawnWhereTheLinesPointsProject)
{
    ASSERT_GE(Seen.points.size(), 8u) << "too few of the line's points on the screen";
    int tinted = 0;
    for (const PointSeen& p : Seen.points)
        // Every colour of the line lacks blue: the road takes its tint.
        tinted += p.change[2] < 0 && std::max(p.change[0], p.change[1]) > 0 ? 1 : 0;
    // A car may stand over a few points.
    EXPECT_GE(tinted * 10, int(Seen.points.size()) * 8) << tinted << " of " << Seen.points.size();
    EXPECT_GT(Seen.changed, 200);
    EXPECT_LE(Seen.changedAway * 50, Seen.changed) << Seen.changedAway << " of " << Seen.changed << " away";
}

TEST_F(RacingLineGlTest, BrakingPointsTintRedAndAcceleratingPointsGreen)
{
    int braking = 0, brakingRed = 0, accelerating = 0, acceleratingGreen = 0;
    for (const PointSeen& p : Seen.points) {
        if (p.brake >= 100) {
            ++braking;
            brakingRed += p.change[0] > p.change[1] ? 1 : 0;
        } else if (p.brake == 0 && p.throttle >= 100) {
            ++accelerating;
            acceleratingGreen += p.change[1] > p.change[0] ? 1 : 0;
        }
    }
    ASSERT_GT(braking + accelerating, 0) << "no point of the window brakes or accelerates hard";
    EXPECT_GE(brakingRed * 10, braking * 8) << brakingRed << " of " << braking;
    EXPECT_GE(acceleratingGreen * 10, accelerating * 8) << acceleratingGreen << " of " << accelerating;
}

} // namespace
