// The in-race display over a one-lap race of 20 AI cars and the player's
// car, which a robot drives through the controller, drawn through the
// session on OpenGL (Mesa in a private X server) with the interface's own
// display list and text drawing, the player's car viewed: in every frame
// the timing panel's times are the car's own timing, the running order's
// rows and gaps are the race's running order and its cars' crossing times,
// and once the player's car has finished the results table's rows are the
// race's result rows, which the cars' own finishes made; the start lights
// show the world's start-light state at every second of the countdown;
// on the screenshot the rows' and texts' ink lies where the layout put
// them; and a frame of the display allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "platform/gfx.h"
#include "session/services.h"
#include "support/allocation_count.h"
#include "support/bmp_picture.h"
#include "support/shot_folder.h"
#include "support/built_game.h"
#include "support/x_server.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int Width = 640, Height = 480;
// A race of 20 AI cars and the player's car on the headless race's site,
// in frames of 200 ms: the lights go out after 18 s, the cars pass the
// first checkpoint about 20 s later and finish their lap about a minute
// after the start; the race is given up long after that.
constexpr int Cars = 20, Site = 6, Configuration = 4, FrameMs = 200, RaceSeconds = 180;
// The clock digits are the characters raised by this much.
constexpr int ClockShift = 112;
constexpr int SymbolPage = 10;
constexpr float RowHeight = 0.04f;

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/ui/race_hud_game_");
    return game.path;
}

using Picture = BmpPicture;

// The back buffer as the program's screenshot writes it.
Picture Shoot(const std::string& file)
{
    return SaveScreenshot(file.c_str()) == 0 ? ReadBmpPicture(file) : Picture{};
}

int PixelX(float x) { return std::clamp(int((x + 1) * 0.5f * Width), 0, Width - 1); }
int PixelY(float y) { return std::clamp(int((y + 1) * 0.5f * Height), 0, Height - 1); }

// A text the display handed the interface to draw.
struct DrawnText {
    // A caption spans the screen's width at its line.
    std::string text;
    float x = 0, y = 0, width = 0, height = 0;
    int codePage = 0, rightAligned = 0;
    float left = 0;  // the left end the interface drew it from
};

std::string Unshifted(const std::string& digits)
{
    std::string plain = digits;
    for (char& c : plain)
        c = char(uint8_t(c) - ClockShift);
    return plain;
}

std::string RaceTime(int32_t hundredths)
{
    char text[32];
    FormatRaceTime(text, sizeof text, "", 0, hundredths, 0);
    return text;
}

std::string ItemText(const UiItem& item)
{
    char buffer[96];
    return UiItemText(item, buffer, sizeof buffer);
}

// A light's own channel (over the others) in the seconds it was lit and
// those it was not.
struct LightSamples {
    std::vector<int> lit, unlit;
};

struct Watch {
    std::string folder;
    HudInterfaceHooks interface;  // the interface's own hooks, which the recording ones call
    std::vector<DrawnText> texts;
    int frames = 0;
    // What was checked, and what failed, over the race.
    int lapTimesChecked = 0, splitTimesChecked = 0, runningTimesChecked = 0;
    int orderFramesChecked = 0, gapsChecked = 0, tablesChecked = 0, finishedFrames = 0;
    std::map<int, int> lightStatesSeen;
    LightSamples lights[12];  // by light and column  // start-light state: seconds checked
    int lastLightSecond = -1;
    int orderPictured = 0, tablePictured = 0;
    int hudAllocations = -1;
    std::vector<std::string> faults;
};
Watch Seen;

void Fault(const std::string& what)
{
    if (Seen.faults.size() < 40)
        Seen.faults.push_back("frame " + std::to_string(Seen.frames) + ": " + what);
}

void RecordCaption(const char* text, uint32_t colour, int small)
{
    Seen.interface.drawCaption(text, colour, small);
    const float y = small ? -0.43f : -0.61f, height = small ? 0.06f : 0.17f;
    Seen.texts.push_back({text, 1.0f, y, 0, height, 0, 1, -1.0f});
}

float RecordText(const char* text, float x, float y, float width, float height, uint32_t colour, int codePage,
                 int rightAligned)
{
    const float left = Seen.interface.drawText(text, x, y, width, height, colour, codePage, rightAligned);
    Seen.texts.push_back({text, x, y, width, height, codePage, rightAligned, left});
    return left;
}

// The timing panel: every clock-digit value at the panel's right edge
// beside its label equals the viewed car's own time of that label.
void CheckTimingPanel(const CarObject& car)
{
    const float top = TimingPanelTop(1.0f);
    for (const DrawnText& value : Seen.texts) {
        if (value.codePage != SymbolPage || value.x != TimingValueRight || value.y < top - 0.001f)
            continue;
        const DrawnText* label = nullptr;
        for (const DrawnText& t : Seen.texts)
            if (t.codePage != SymbolPage && t.rightAligned && std::fabs(t.y - value.y) < 0.001f &&
                t.x < value.left && (!label || t.x > label->x))
                label = &t;
        if (!label) {
            Fault("a timing value without its label");
            continue;
        }
        const std::string shown = Unshifted(value.text);
        std::string expected;
        if (label->text == "lap" || label->text == "split") {
            expected = RaceTime(car.lap.lastTime);
            ++(label->text == "lap" ? Seen.lapTimesChecked : Seen.splitTimesChecked);
        } else if (label->text == "time") {
            expected = RaceTime(std::max(0, car.race.stepCounter - car.race.lapStart));
            ++Seen.runningTimesChecked;
        } else if (label->text == "best") {
            expected = RaceTime(car.race.result.bestLap);
        } else {
            continue;
        }
        if (shown != expected)
            Fault(label->text + " shows " + shown + ", the car's timing says " + expected);
    }
}

// The display list's items of one column: x1 at the column's left.
std::vector<const UiItem*> ColumnItems(float left)
{
    std::vector<const UiItem*> items;
    for (int i = 0; i < DisplayList.count; ++i)
        if (std::fabs(DisplayList.items[i].x1 - left) < 0.0005f)
            items.push_back(&DisplayList.items[i]);
    return items;
}

// The running order: its names from the bottom up are the order from the
// last car to the first, and a car on the viewed car's lap and split shows
// its gap to the viewed car's crossing time in the colour of its side.
void CheckPositionList(const Race& race, const CarObject& viewed)
{
    std::vector<const UiItem*> names = ColumnItems(1.0f - 0.15f);
    std::sort(names.begin(), names.end(), [](const UiItem* a, const UiItem* b) { return a->y1 > b->y1; });
    std::vector<int> slots;
    for (int i = race.orderLength - 1; i >= 0; --i)
        if (GetRaceSlotCar(race, race.runningOrder[i]))
            slots.push_back(race.runningOrder[i]);
    if (names.size() != slots.size()) {
        Fault("the running order has " + std::to_string(slots.size()) + " cars, the list " +
              std::to_string(names.size()) + " rows");
        return;
    }
    const std::vector<const UiItem*> gaps = ColumnItems(1.0f - 0.225f);
    for (size_t row = 0; row < slots.size(); ++row) {
        const RacePlayer& player = race.players[slots[row]];
        const UiItem& name = *names[row];
        if (ItemText(name) != player.descriptor.name)
            Fault("row " + std::to_string(row) + " shows " + ItemText(name) + ", the order has " +
                  player.descriptor.name);
        if (std::fabs(name.y2 - (1.0f - RowHeight * float(row))) > 0.001f)
            Fault("a row out of its place from the bottom");
        const CarObject& car = *player.car;
        const bool viewedRow = &car == &viewed;
        if (name.colour != &StandardColours[viewedRow ? 7 : 18])
            Fault("row colour");
        const bool sameSplit = !viewedRow && car.race.lapCount == viewed.race.lapCount &&
                               car.race.timingState == viewed.race.timingState &&
                               (IsLapTimeShown(car) || IsLapTimeShown(viewed));
        const UiItem* gap = nullptr;
        for (const UiItem* g : gaps)
            if (std::fabs(g->y1 - name.y1) < 0.001f)
                gap = g;
        if (sameSplit != (gap != nullptr)) {
            Fault("a gap " + std::string(gap ? "shown" : "missing") + " for " + player.descriptor.name);
            continue;
        }
        if (!gap)
            continue;
        const int32_t difference = car.race.result.raceTime - viewed.race.result.raceTime;
        if (gap->kind != UiTimeLabel || gap->value.Int() != std::abs(difference))
            Fault("gap of " + std::string(player.descriptor.name) + ": " + ItemText(*gap) + ", crossing times differ by " +
                  RaceTime(std::abs(difference)));
        if (gap->colour != &StandardColours[difference >= 0 ? 12 : 11])
            Fault("gap colour of " + std::string(player.descriptor.name));
        ++Seen.gapsChecked;
    }
    ++Seen.orderFramesChecked;
}

// The results table: a row per result row in order, its name, car, best
// lap and total (the leader's own time, the others' behind it or laps
// down) and its place ("?" until confirmed).
void CheckResultsTable(const Race& race)
{
    const int rows = RaceResultRows(race);
    const float s = rows > 24 ? 24.0f / float(rows) : 1.0f;
    std::vector<const UiItem*> drivers = ColumnItems(1.0f - 0.55f * s);
    std::vector<const UiItem*> places = ColumnItems(1.0f - 0.6f * s);
    std::vector<const UiItem*> bests = ColumnItems(1.0f - 0.3f * s);
    std::vector<const UiItem*> totals = ColumnItems(1.0f - 0.2f * s);
    auto byY = [](const UiItem* a, const UiItem* b) { return a->y1 < b->y1; };
    for (auto* column : {&drivers, &places, &bests, &totals})
        std::sort(column->begin(), column->end(), byY);
    if (drivers.size() != size_t(rows + 1) || places.size() != size_t(rows) || bests.size() != size_t(rows + 1) ||
        totals.size() != size_t(rows + 1)) {
        Fault("the table has " + std::to_string(drivers.size()) + " driver cells for " + std::to_string(rows) +
              " rows");
        return;
    }
    if (ItemText(*drivers[0]) != "DRIVER" || ItemText(*bests[0]) != "BEST LAP")
        Fault("the table's header");
    const RaceResult& leader = race.results[0];
    for (int i = 0; i < rows; ++i) {
        const RaceResult& row = race.results[i];
        const std::string place = ItemText(*places[size_t(i)]);
        const std::string expectedPlace = (row.flags & ResultConfirmed) ? std::to_string(i + 1) : "?";
        if (place != expectedPlace)
            Fault("place of row " + std::to_string(i) + ": " + place);
        if (ItemText(*drivers[size_t(i) + 1]) != row.nameAndPlate)
            Fault("driver of row " + std::to_string(i));
        if (bests[size_t(i) + 1]->value.Int() != int32_t(row.bestLap))
            Fault("best lap of row " + std::to_string(i));
        const std::string total = ItemText(*totals[size_t(i) + 1]);
        const int down = int(leader.laps) - int(row.laps);
        const std::string expected = i == 0       ? RaceTime(int32_t(row.totalTime))
                                     : down == 1 ? "+1 lap"
                                     : down > 1  ? "+" + std::to_string(down) + " laps"
                                                 : "+" + RaceTime(int32_t(row.totalTime - leader.totalTime));
        if (total != expected)
            Fault("total of row " + std::to_string(i) + ": " + total + ", expected " + expected);
    }
    ++Seen.tablesChecked;
}

// The start lights' centres on the picture: each light's own channel lit
// exactly when the world's start-light state lights it.
void CheckStartLights(const Picture& picture, int state)
{
    const float a = float(Width) / float(Height) * 0.75f;
    for (int light = 0; light < 4; ++light) {
        const bool lit = state == 4 ? light == 3 : light < 3 && light < state;
        const float y = -0.9f + (0.03f + 0.045f * float(light)) * a;
        for (int column = 0; column < 3; ++column) {
            const float x = -0.9f + 0.05f * float(column) + 0.02f;
            // The light's own channel over the others: a lit light's
            // (255 against 20) stands well above an unlit one's (60
            // against 20) at the same place.
            const uint8_t* p = picture.At(PixelX(x), PixelY(y));
            const int own = light == 3 ? p[1] - p[0] : p[0] - p[1];
            LightSamples& samples = Seen.lights[light * 3 + column];
            (lit ? samples.lit : samples.unlit).push_back(own);
        }
    }
    Seen.lightStatesSeen[state]++;
}

// The frame drawn again without the display's texts and items: every
// item's rectangle and every text's box changes (its ink is there), and
// nothing changes far from them.
void CheckInkInPlace(const Picture& with, const std::string& file)
{
    struct Box {
        float x1, y1, x2, y2;
        std::string what;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < DisplayList.count; ++i) {
        const UiItem& item = DisplayList.items[i];
        boxes.push_back({item.x1, item.y1, item.x2, item.y2, ItemText(item)});
    }
    for (const DrawnText& t : Seen.texts)
        boxes.push_back({t.left, t.y, t.rightAligned ? t.x : t.x + 2.0f, t.y + t.height, t.text});
    const HudInterfaceHooks recording = GetHudInterfaceHooks();
    SetHudInterfaceHooks(HudInterfaceHooks{});
    ClearDisplayList();
    BeginDisplayPass();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    Draw2DLayer();
    EndDeviceScene();
    const Picture without = Shoot(file);
    SetHudInterfaceHooks(recording);
    if (without.rgb.size() != with.rgb.size()) {
        Fault("no second picture");
        return;
    }
    // A text's ink is any change in its box: the same frame drawn twice
    // gives the same pixels, and dark text over a car's dark shadow may
    // differ from it by a few units only. Away from the boxes only a clear
    // change counts, not a glyph's faint edge.
    std::vector<uint8_t> touched(size_t(Width * Height)), changed(size_t(Width * Height));
    for (int i = 0; i < Width * Height; ++i) {
        const uint8_t* p = &with.rgb[size_t(i * 3)];
        const uint8_t* q = &without.rgb[size_t(i * 3)];
        const int difference = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
        touched[size_t(i)] = difference > 0;
        changed[size_t(i)] = difference > 24;
    }
    std::vector<uint8_t> explained(size_t(Width * Height));
    // The label boxes' borders reach a few pixels beyond their items.
    constexpr int Margin = 4;
    for (const Box& box : boxes) {
        int ink = 0;
        for (int y = PixelY(box.y1) - Margin; y <= PixelY(box.y2) + Margin; ++y)
            for (int x = PixelX(box.x1) - Margin; x <= PixelX(box.x2) + Margin; ++x) {
                if (x < 0 || y < 0 || x >= Width || y >= Height)
                    continue;
                ink += touched[size_t(y * Width + x)];
                explained[size_t(y * Width + x)] = 1;
            }
        if (ink == 0 && !box.what.empty() && box.what.find_first_not_of(' ') != std::string::npos)
            Fault("nothing drawn for \"" + box.what + "\" where the layout put it");
    }
    // Nothing of the display lies away from its items and texts (a few
    // pixels of glyph edges and shadows aside).
    int stray = 0, all = 0, left = Width, top = Height, right = -1, bottom = -1;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const size_t i = size_t(y * Width + x);
            all += changed[i];
            if (!changed[i] || explained[i])
                continue;
            ++stray;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (stray * 50 > all)
        Fault(std::to_string(stray) + " of " + std::to_string(all) + " pixels of the display drawn outside its items and texts, in " +
              std::to_string(left) + ".." + std::to_string(right) + " x " + std::to_string(top) + ".." +
              std::to_string(bottom));
}

void InstallDrawing()
{
    InstallGraphicsWorldHooks();
    InstallGraphicsVehicleHooks();
    InstallGraphicsSessionHooks();
    InstallUiGraphicsHooks();
    ASSERT_EQ(LoadCharacterMap("data\\abc\\qvn.abc"), 1);
    CreateBuiltinTextures();
    SetClientSize(Width, Height);
    // The screen units of the 2D drawing over the window, as the program
    // sets them for its drawing area.
    SetScreenScale(0, Settings.screenCx, Settings.screenCy, Settings.screenXmul, Settings.screenYmul);
    EditSettings([](SettingsRecord& settings) {
        settings.showFps = 0;
        settings.showMap = 0;
        settings.startLights = 1;
        // The check of the display's ink draws each frame twice; drawn a
        // second time within a frame, the shadows cars cast on cars close
        // beside them came out lighter. The display is the subject here.
        settings.shadowMode = 0;
        settings.screenFlags |= 0x1000;  // the running order shows
    });
    Seen.interface = GetHudInterfaceHooks();
    HudInterfaceHooks recording = Seen.interface;
    recording.drawText = RecordText;
    recording.drawCaption = RecordCaption;
    SetHudInterfaceHooks(recording);
    BeginDisplayPass();
    SetTextScale(DisplayPass.aspectFactor);
    ClearDisplayList();
}

// A frame of the display alone with the interface's own hooks, after one
// to fill the glyph caches: the allocations of the second.
int CountHudAllocations()
{
    const HudInterfaceHooks recording = GetHudInterfaceHooks();
    SetHudInterfaceHooks(Seen.interface);
    ClearDisplayList();
    DrawRaceHud(*CurrentSession, nullptr);
    ClearDisplayList();
    StartCountingAllocations();
    DrawRaceHud(*CurrentSession, nullptr);
    const int count = StopCountingAllocations();
    SetHudInterfaceHooks(recording);
    return count;
}

void AfterFrame(Race& race)
{
    ++Seen.frames;
    CarObject* player = GetSessionPlayerCar(*CurrentSession);
    if (Seen.frames == 1) {
        SetViewCar(player);
        SelectView(ViewFollow);
    }
    const CarObject* viewed = GetSessionViewedCar(*CurrentSession);
    const bool drawnWithViewed = Seen.frames > 1 && viewed;
    // The results show over the player's own car once it has finished;
    // before that its running order.
    const bool table = drawnWithViewed && ColumnItems(1.0f - 0.55f).size() > 0 &&
                       ItemText(*ColumnItems(1.0f - 0.55f)[0]) == "DRIVER";
    if (drawnWithViewed) {
        if (viewed != player)
            Fault("the viewed car is not the player's");
        CheckTimingPanel(*viewed);
        if (viewed->race.result.finished) {
            ++Seen.finishedFrames;
            if (!table)
                Fault("no results table over the finished player's car");
        } else if (table && !viewed->race.stopped) {
            Fault("the results table over the player's car still racing");
        }
        if (table)
            CheckResultsTable(race);
        else if (race.orderLength >= 2)
            CheckPositionList(race, *viewed);
    }
    Draw2DLayer();
    EndDeviceScene();
    const std::string shots = Seen.folder + "/";
    const int second = int(race.stepCounter / 100);
    if (drawnWithViewed && race.stepCounter < StartLightsEndStep(race.startCountdown) && second != Seen.lastLightSecond) {
        Seen.lastLightSecond = second;
        CheckStartLights(Shoot(shots + "lights" + std::to_string(second) + ".bmp"), GetStartLightState());
    }
    if (drawnWithViewed && !Seen.orderPictured && !table && race.stepCounter > 3900 && race.orderLength >= 2) {
        Seen.orderPictured = 1;
        CheckInkInPlace(Shoot(shots + "order.bmp"), shots + "order_without.bmp");
    }
    if (table && !Seen.tablePictured && RaceResultRows(race) >= 3) {
        Seen.tablePictured = 1;
        CheckInkInPlace(Shoot(shots + "table.bmp"), shots + "table_without.bmp");
        Seen.hudAllocations = CountHudAllocations();
    }
    PresentBackBuffer();
    BeginDisplayPass();
    ClearDisplayList();
    SetMessageAreaTop(-1.0f);
    Seen.texts.clear();
}

HeadlessRaceOptions RaceOptions()
{
    HeadlessRaceOptions options;
    options.cars = Cars;
    options.laps = 1;
    options.frameMs = FrameMs;
    options.site = Site;
    options.configuration = Configuration;
    options.maxSeconds = RaceSeconds;
    options.aiDrivers = 1;
    options.playerCar = 1;
    options.traceEvery = 0;
    options.installDrawing = InstallDrawing;
    options.frame = AfterFrame;
    return options;
}

class RaceHudGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        game = BuiltFolder();
        ASSERT_FALSE(game.empty()) << "the data builder failed";
        previous = std::filesystem::current_path();
        std::filesystem::current_path(game);
        ResetGraphicsTables();
        ResetUiTables();
        SetGraphicsBackEnd(platform::CreateGlGfxSystem);
        ASSERT_EQ(PreInitDirect3D(1, -1, 0, 0, 0), 0);
        SetDisplaySettings(Width, Height, 1, 0);
        ASSERT_EQ(CreateRenderDevice(nullptr, 0, -1), 0);
        Seen = Watch{};
        // The pictures stay for a look after the run.
        Seen.folder = ShotFolder(std::string(QV_BINARY_DIR) + "/tests/ui/race_hud_shots");
    }
    void TearDown() override
    {
        ResetUiTables();
        ResetGraphicsTables();
        std::filesystem::current_path(previous);
    }
    std::string game;
    std::filesystem::path previous;
};

TEST_F(RaceHudGlTest, TheDisplayShowsTheRacesOwnTimingOrderLightsAndResults)
{
    const HeadlessRaceOutcome outcome = RunHeadlessRace(RaceOptions());
    ASSERT_TRUE(outcome.loaded);
    for (const std::string& fault : Seen.faults)
        ADD_FAILURE() << fault;
    EXPECT_GT(Seen.runningTimesChecked, 50) << "the running lap time checked in many frames";
    EXPECT_GT(Seen.splitTimesChecked, 0) << "a split time shown and checked";
    EXPECT_GT(Seen.lapTimesChecked, 0) << "the lap time shown and checked";
    EXPECT_GT(Seen.finishedFrames, 0) << "the player's car finished its lap";
    for (int i = 0; i < 12; ++i) {
        const LightSamples& light = Seen.lights[i];
        SCOPED_TRACE("light " + std::to_string(i / 3) + " column " + std::to_string(i % 3));
        ASSERT_FALSE(light.lit.empty() || light.unlit.empty());
        EXPECT_GT(*std::min_element(light.lit.begin(), light.lit.end()),
                  *std::max_element(light.unlit.begin(), light.unlit.end()) + 10)
            << "every lit second brighter than every unlit one";
    }
    EXPECT_GT(Seen.orderFramesChecked, 100);
    EXPECT_GT(Seen.gapsChecked, 0) << "gaps to the viewed car shown and checked";
    EXPECT_GT(Seen.tablesChecked, 0) << "the results table shown and checked";
    for (int state = 0; state <= 4; ++state)
        EXPECT_GT(Seen.lightStatesSeen[state], 0) << "start-light state " << state << " pictured";
    EXPECT_TRUE(Seen.orderPictured && Seen.tablePictured);
    EXPECT_EQ(Seen.hudAllocations, 0) << "a frame of the display allocates";
}

} // namespace
