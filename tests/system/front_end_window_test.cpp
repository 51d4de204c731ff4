// The front end's screens in a real window on a private X display, driven
// with xdotool through the program (the driver adds only the texts of each
// pictured frame's display list): the entry screen's title and its hand-over
// to the main menu; the track screen with every site and the chosen site's
// configurations, pictures, small maps and length line (checked against the
// small-map file's own loop, in miles and in km), the choice kept in the
// settings the race setup reads; the car choice screen with every car's
// picture, the chosen car kept likewise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

constexpr const char* Artifacts = QV_FRONT_END_ARTIFACTS;

// Focuses the window; "quit" answers the quit question with "yes" and
// leaves the credits it opens with Escape.
constexpr const char* LoggedStep = R"SH(xdotool windowfocus --sync "$window"
quit() { key Escape; shot asked; at 0.25 -0.25; xdotool click 1; shot credits; key Escape; wait $pid; echo "exit=$?" >> session.txt; }
)SH";

// The intro: the title fades in over the nine seconds of the game clock
// that follow its log line; Escape then hands over to the main menu.
const std::string IntroScript = std::string(WindowSessionStart) + WindowSessionSteps + LoggedStep + R"SH(
logged "Intro : title"
sleep 10
shot title
key Escape
logged "Intro : ended"
shot menu
quit
)SH";

// Single player with no track loaded opens the track screen; Brennick is
// chosen (its third configuration comes first) and OK makes it the track
// and goes on to the race setup, which Escape leaves for the menu.
const std::string TrackScript = std::string(WindowSessionStart) + WindowSessionSteps + LoggedStep + R"SH(
logged "Front end driver : menu shown"
shot menu
at -0.7 0.05; xdotool click 1; shot track
at 0.7 0.85; xdotool click 1; shot brennick
at -0.875 0.75; xdotool click 1
logged "Track chosen : Brennick"
shown "GO" setup
key Escape; shown "Single player" menu-again
quit
)SH";

// The car choice screen opened over the menu: the third car of the grid is
// chosen; then the track screen in km.
const std::string CarScript = std::string(WindowSessionStart) + WindowSessionSteps + LoggedStep + R"SH(
logged "Front end driver : car choice opened"
shot cars
at 0.0 -0.74; xdotool click 1
logged "Car chosen : VO GT"
shot car-chosen
at -0.7 0.05; xdotool click 1; shot track-km
key Escape; shot track-closed
quit
)SH";

// One display-list item of a pictured frame.
struct ShotItem {
    int kind = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;
};

class FrontEndWindowTest : public GameFolderTest {
protected:
    // Runs the script with the driver (and its arguments); "" or why not.
    std::string Run(const char* settings, const std::string& script, const char* arguments)
    {
        std::string withArguments = script;
        const std::string start = "timeout 300 \"$program\"";
        withArguments.replace(withArguments.find(start), start.size(), start + " " + arguments);
        const std::string failure = RunWindowSession(folder, settings, withArguments, QV_FRONT_END_DRIVER, session);
        if (!failure.empty())
            return failure;
        if (session.find("stopped:") != std::string::npos)
            return session + folder.ReadFile("deb.log");
        return "";
    }
    std::vector<ShotItem> Items(const SessionShots& shots, const std::string& state) const
    {
        std::string path = shots.Path(state);
        std::vector<ShotItem> items;
        if (path.empty())
            return items;
        path.replace(path.size() - 4, 4, ".txt");
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            ShotItem item;
            std::istringstream in(line);
            in >> item.kind >> item.x1 >> item.y1 >> item.x2 >> item.y2;
            std::getline(in >> std::ws, item.text);
            items.push_back(item);
        }
        return items;
    }
    static bool Has(const std::vector<ShotItem>& items, const std::string& text)
    {
        for (const ShotItem& item : items)
            if (item.text == text)
                return true;
        return false;
    }
    // The loop length of a small-map file read here byte by byte: the
    // node count, the start node, then 40 bytes a node of which the first
    // three words are the 16.16 position.
    double LoopLength(const std::string& file) const
    {
        std::ifstream in(folder.Path() + "/data/smx/" + file, std::ios::binary);
        const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
        auto word = [&](size_t at) {
            return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
        };
        if (b.size() < 16 || std::string(b.begin(), b.begin() + 6) != "QVNPTH")
            return -1;
        const int count = word(8);
        if (count < 2 || b.size() < 16 + size_t(count) * 40)
            return -1;
        double length = 0;
        for (int i = 0; i < count; ++i) {
            const size_t a = 16 + size_t(i) * 40, c = 16 + size_t((i + 1) % count) * 40;
            const double dx = (word(c) - word(a)) / 65536.0, dy = (word(c + 4) - word(a + 4)) / 65536.0,
                         dz = (word(c + 8) - word(a + 8)) / 65536.0;
            length += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        return length;
    }
    // The length the line of the items shows ("%.1f <unit> circuit").
    static double ShownLength(const std::vector<ShotItem>& items, const std::string& unit)
    {
        for (const ShotItem& item : items) {
            double value = 0;
            char word[16] = {}, circuit[16] = {};
            if (std::sscanf(item.text.c_str(), "%lf %15s %15s", &value, word, circuit) == 3 && word == unit &&
                std::string(circuit) == "circuit")
                return value;
        }
        return -1;
    }
    // The mean and spread of a region's colour components: a picture drawn
    // there is not flat.
    static void Spread(const std::vector<uint8_t>& pixels, double& mean, double& deviation)
    {
        double sum = 0, squares = 0;
        for (uint8_t p : pixels)
            sum += p, squares += double(p) * p;
        const double n = std::max<double>(1, double(pixels.size()));
        mean = sum / n;
        deviation = std::sqrt(std::max(0.0, squares / n - mean * mean));
    }
    std::string session;
};

TEST_F(FrontEndWindowTest, IntroShowsTheTitleAndHandsOverToTheMenu)
{
    ASSERT_EQ(Run("Start Windowed 1\r\nWelcome Z 0\r\n", IntroScript, ""), "");
    const SessionShots shots(folder, session, std::string(Artifacts) + "/intro");
    EXPECT_NE(session.find("exit=0"), std::string::npos) << session;
    const std::string log = folder.ReadFile("deb.log");
    EXPECT_NE(log.find("Track loaded : Hollowmere"), std::string::npos) << "the intro loads the setup's track\n" << log;
    EXPECT_EQ(log.find("Intro : replay"), std::string::npos) << "Escape during the title skips the replay\n" << log;
    // The title's thin letters stand bright in the middle of the black
    // screen; the menu after it has its rows.
    const std::vector<uint8_t> title = Region(shots.Path("title"), -0.6f, -0.08f, 0.6f, 0.08f);
    int bright = 0;
    for (uint8_t p : title)
        bright += p > 200;
    EXPECT_GT(bright, int(title.size() / 50)) << "no title";
    double mean, deviation;
    Spread(title, mean, deviation);
    EXPECT_GT(deviation, 20) << "the title is not flat";
    double outside;
    Spread(Region(shots.Path("title"), -0.6f, -0.7f, 0.6f, -0.5f), outside, deviation);
    EXPECT_LT(outside, 10) << "the entry screen's background is black";
    EXPECT_TRUE(Items(shots, "title").empty()) << "the entry screen holds no items";
    const std::vector<ShotItem> menu = Items(shots, "menu");
    EXPECT_TRUE(Has(menu, "Single player")) << session;
    EXPECT_TRUE(Has(menu, "Multiplayer"));
}

TEST_F(FrontEndWindowTest, TrackScreenShowsSitesMapsAndLengthsAndKeepsTheChoice)
{
    ASSERT_EQ(Run(NoIntroSettings, TrackScript, ""), "");
    const SessionShots shots(folder, session, std::string(Artifacts) + "/track");
    EXPECT_NE(session.find("exit=0"), std::string::npos) << session;

    const std::vector<ShotItem> track = Items(shots, "track");
    for (const char* site : {"Hollowmere", "Dockside", "Gullhaven", "Autocross", "Orrin Ring", "Caldrow", "Brennick"})
        EXPECT_TRUE(Has(track, site)) << site;
    for (const char* text : {"Configuration", "Weather", "OK", "cancel", "Valley"})
        EXPECT_TRUE(Has(track, text)) << text;
    const double hollowmere = LoopLength("HM1.pth");
    ASSERT_GT(hollowmere, 100);
    EXPECT_NEAR(ShownLength(track, "mile"), hollowmere * 0.00062138814, 0.05 + 1e-6);

    // Brennick: seven configurations, the third chosen first and shown
    // with its own length.
    const std::vector<ShotItem> brennick = Items(shots, "brennick");
    for (const char* text : {"Club", "Club Short", "National", "REV", "Brennick"})
        EXPECT_TRUE(Has(brennick, text)) << text;
    const double national = LoopLength("BN3.pth");
    ASSERT_GT(national, 100);
    EXPECT_NEAR(ShownLength(brennick, "mile"), national * 0.00062138814, 0.05 + 1e-6);

    // Pictures: the chosen site's row shows its colour picture, the others
    // their grey previews; the small maps are drawn left of the choices.
    double mean, deviation;
    Spread(Region(shots.Path("brennick"), 0.45f, 0.78f, 0.95f, 0.95f), mean, deviation);
    EXPECT_GT(deviation, 8) << "no picture in the chosen site's row";
    const PictureRegion grey = ReadRegion(shots.Path("brennick"), 0.45f, -0.9f, 0.95f, -0.75f);
    int coloured = 0;
    for (size_t i = 0; i + 2 < grey.pixels.size(); i += 3)
        coloured += std::abs(int(grey.pixels[i]) - int(grey.pixels[i + 1])) > 12;
    EXPECT_LT(coloured, int(grey.pixels.size() / 3 / 20)) << "the previews are grey";
    Spread(Region(shots.Path("brennick"), 0.45f, -0.9f, 0.95f, -0.75f), mean, deviation);
    EXPECT_GT(deviation, 4) << "no preview picture";
    const PictureRegion maps = ReadRegion(shots.Path("brennick"), -1.0f, -0.6f, -0.15f, 0.8f);
    int highlighted = 0;
    for (size_t i = 0; i + 2 < maps.pixels.size(); i += 3)
        highlighted += maps.pixels[i] > 200 && maps.pixels[i + 1] > 200 && maps.pixels[i + 2] > 200;
    EXPECT_GT(highlighted, 200) << "the chosen configuration's map";

    // The choice is the race setup's track, kept in the settings.
    const std::string settings = folder.ReadFile("cfg.txt");
    EXPECT_NE(settings.find("Map Name Brennick"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Config 3"), std::string::npos) << settings;
    EXPECT_NE(folder.ReadFile("deb.log").find("Track loaded : Brennick"), std::string::npos);
    EXPECT_TRUE(Has(Items(shots, "setup"), "add AI driver")) << "Single player goes on to the race setup";
    EXPECT_TRUE(Has(Items(shots, "menu-again"), "Single player"));
    // Back at the menu, which asks whether to end the program on Escape.
    EXPECT_TRUE(Has(Items(shots, "asked"), "Exit QVN?"));
}

TEST_F(FrontEndWindowTest, CarChoiceShowsEveryCarAndKeepsTheChoice)
{
    ASSERT_EQ(Run(NoIntroSettings, CarScript, "metric cars"), "");
    const SessionShots shots(folder, session, std::string(Artifacts) + "/cars");
    EXPECT_NE(session.find("exit=0"), std::string::npos) << session;

    const std::vector<ShotItem> cars = Items(shots, "cars");
    for (const char* name : {"WQ SPORT", "VO GT", "FORMULA VO", "NQ1 GRAND PRIX", "FORMULA KT02", "ZEBALOR"})
        EXPECT_TRUE(Has(cars, name)) << name;
    for (const char* code : {"WQG", "VOG", "GEX", "NQ1", "KTA"})
        EXPECT_TRUE(Has(cars, code)) << code;
    int names = 0;
    for (const ShotItem& item : cars)
        names += item.kind == 0 && item.x2 - item.x1 > 0.2f;
    EXPECT_EQ(names, 20) << "one name button per car";
    // Every cell shows its car's picture.
    for (int cell = 0; cell < 20; ++cell) {
        const float x = -0.78f + 0.39f * float(cell % 5), middle = -0.57f + 0.42f * float(cell / 5) - 0.17f;
        double mean, deviation;
        Spread(Region(shots.Path("cars"), x - 0.1f, middle - 0.04f, x + 0.1f, middle + 0.04f), mean, deviation);
        EXPECT_GT(deviation, 6) << "no picture in cell " << cell;
    }
    EXPECT_TRUE(Has(Items(shots, "car-chosen"), "Single player")) << "the screen closed";
    EXPECT_NE(folder.ReadFile("cfg.txt").find("Selected Car VO GT"), std::string::npos) << folder.ReadFile("cfg.txt");

    // The track screen in km, for the setup's track.
    const std::vector<ShotItem> track = Items(shots, "track-km");
    const double hollowmere = LoopLength("HM1.pth");
    ASSERT_GT(hollowmere, 100);
    EXPECT_NEAR(ShownLength(track, "km"), hollowmere * 0.001, 0.05 + 1e-6);
    EXPECT_TRUE(Has(Items(shots, "track-closed"), "Single player")) << "Escape closes the track screen";
}

} // namespace
