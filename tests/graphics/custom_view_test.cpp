// The custom in-car view file per car, built byte by byte here as each
// version laid it out: every version's values read and held to their
// ranges (the fields of view and the older versions' mirror offsets too),
// a damaged file refused whole with one log line, names that cannot be a
// car's, and the file the program writes; and the level-of-detail rule of
// busy grids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "graphics/local.h"
#include "support/temp_folder.h"

namespace {

// A view file image: the header, then values appended little-endian.
struct ViewFile {
    std::string bytes;
    explicit ViewFile(int version) { bytes = std::string("QVNCVW") + char(version >> 8) + char(version & 0xFF); }
    ViewFile& Byte(int value)
    {
        bytes += char(value);
        return *this;
    }
    ViewFile& Float(float value)
    {
        char raw[4];
        std::memcpy(raw, &value, 4);
        bytes.append(raw, 4);
        return *this;
    }
};

// What each version stores: the draw kind, three bytes, the clocks,
// driver, mirror and acceleration bytes; from version 5 the look byte,
// three bytes and the two fields of view; the custom eye (x, y, z, pitch,
// rotation); then version 6 the custom mirror offsets and the driver
// view's values, older versions the driver's pitch and rotation, the
// custom mirror offsets and (4 and 5) the driver's mirror offsets.
struct Stored {
    float fov = 100, wide = 130;
    float mirrorLateral = 0.1f, mirrorVertical = 0.05f;
    float driverMirrorLateral = 0.2f, driverMirrorVertical = 0.02f;
    float driverY = 0.1f;
};
ViewFile MakeFile(int version, const Stored& s)
{
    ViewFile file(version);
    file.Byte(2).Byte(0).Byte(1).Byte(0).Byte(1).Byte(1).Byte(3).Byte(0);
    if (version >= 5)
        file.Byte(2).Byte(0).Byte(0).Byte(0).Float(s.fov).Float(s.wide);
    file.Float(0.5f).Float(-1.0f).Float(0.25f).Float(0.1f).Float(-0.2f);
    if (version >= 6) {
        file.Float(s.mirrorLateral).Float(s.mirrorVertical);
        file.Float(0.01f).Float(s.driverY).Float(-0.02f).Float(0.3f).Float(0.4f);
        file.Float(s.driverMirrorLateral).Float(s.driverMirrorVertical);
        return file;
    }
    file.Float(0.3f).Float(0.4f).Float(s.mirrorLateral).Float(s.mirrorVertical);
    if (version >= 4)
        file.Float(s.driverMirrorLateral).Float(s.driverMirrorVertical);
    return file;
}

class CustomViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        ResetCoreTables();
        StartDebugLog();
        SetDefaultViews();
    }
    void TearDown() override
    {
        ResetDebugLog();
        std::filesystem::current_path(previous);
    }
    void Write(const ViewFile& file, const char* code = "XRT")
    {
        folder.WriteFile(std::string("data/views/") + code + ".cvw", file.bytes);
    }
    int LogCount(const std::string& part)
    {
        const std::string log = folder.ReadFile("deb.log");
        int n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    }

    TempFolder folder;
    std::filesystem::path previous;
};

TEST_F(CustomViewTest, EveryVersionIsReadAndHeldToItsRanges)
{
    struct Case {
        const char* name;
        int version;
        Stored stored;
        float fov, wide, mirrorLateral, mirrorVertical, driverMirrorLateral, driverMirrorVertical;
        int look;
    };
    const Stored wild{10, 400, 0.9f, -1, 0.7f, 0.5f};
    const Case cases[] = {
        {"version 6 in range", 6, Stored{}, 100, 130, 0.1f, 0.05f, 0.2f, 0.02f, 2},
        {"version 6 out of range", 6, wild, 30, 160, 0.4f, 0, 0.4f, 0.1f, 2},
        {"version 5 held as 6 holds", 5, wild, 30, 160, 0.4f, 0, 0.4f, 0.1f, 2},
        {"version 4: no look, no fields of view", 4, wild, 90, 120, 0.4f, 0, 0.4f, 0.1f, 0},
        {"version 3: no driver mirror", 3, wild, 90, 120, 0.4f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(MakeFile(c.version, c.stored));
        ASSERT_EQ(LoadCustomView("XRT"), 1);
        const CustomViewRecord& v = CustomView;
        EXPECT_STREQ(v.name, "XRT");
        EXPECT_EQ(v.drawKind, 2);
        EXPECT_EQ(v.mirrorMode, 3);
        EXPECT_EQ(v.lookFunction, c.look);
        EXPECT_FLOAT_EQ(v.fieldOfView, c.fov);
        EXPECT_FLOAT_EQ(v.wideFieldOfView, c.wide);
        EXPECT_FLOAT_EQ(v.x, 0.5f);
        EXPECT_FLOAT_EQ(v.y, -1.0f);
        EXPECT_FLOAT_EQ(v.driverPitch, 0.3f);
        EXPECT_FLOAT_EQ(v.driverRotation, 0.4f);
        EXPECT_FLOAT_EQ(v.mirrorLateral, c.mirrorLateral);
        EXPECT_FLOAT_EQ(v.mirrorVertical, c.mirrorVertical);
        EXPECT_FLOAT_EQ(v.driverMirrorLateral, c.driverMirrorLateral);
        EXPECT_FLOAT_EQ(v.driverMirrorVertical, c.driverMirrorVertical);
    }
}

TEST_F(CustomViewTest, ADamagedFileLeavesTheDefaultsWithOneLogLine)
{
    const CustomViewRecord defaults = [] {
        CustomViewRecord view;
        std::memcpy(view.name, "XRT", 3);
        return view;
    }();
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    ViewFile notANumber = MakeFile(6, Stored{std::numeric_limits<float>::quiet_NaN()});
    std::string truncated = MakeFile(6, Stored{}).bytes;
    truncated.resize(60);
    ViewFile later(7);
    later.bytes += std::string(76, '\0');
    const Case cases[] = {
        {"cut short", truncated, "damaged file"},
        {"a field of view that is no number", notANumber.bytes, "damaged file"},
        {"a later version", later.bytes, "later version"},
        {"another file's header", "QVNCFG" + MakeFile(6, Stored{}).bytes.substr(6), "header check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile("data/views/XRT.cvw", c.bytes);
        const int before = LogCount("LoadCustomView"), beforeLogged = LogCount(c.logged);
        EXPECT_EQ(LoadCustomView("XRT"), 0);
        EXPECT_EQ(CustomView, defaults);
        EXPECT_EQ(LogCount("LoadCustomView"), before + 1);
        EXPECT_EQ(LogCount(c.logged), beforeLogged + 1);
    }
    // No file is the usual case of a car never set up: no line.
    const int before = LogCount("LoadCustomView");
    EXPECT_EQ(LoadCustomView("QQQ"), 0);
    EXPECT_EQ(LogCount("LoadCustomView"), before);
    EXPECT_STREQ(CustomView.name, "QQQ");
}

TEST_F(CustomViewTest, ANameThatCannotBeACarsChangesNothing)
{
    Write(MakeFile(6, Stored{}));
    ASSERT_EQ(LoadCustomView("XRT"), 1);
    const CustomViewRecord loaded = CustomView;
    for (const char* name : {"XR", "", "../x", "a\\b", "a/b"}) {
        EXPECT_EQ(LoadCustomView(name), 0) << name;
        EXPECT_EQ(CustomView, loaded) << name;
    }
}

TEST_F(CustomViewTest, TheWrittenFileHasTheLayoutEveryReaderReads)
{
    Write(MakeFile(6, Stored{}));
    ASSERT_EQ(LoadCustomView("XRT"), 1);
    const CustomViewRecord loaded = CustomView;
    std::filesystem::remove(folder.Path() + "/data/views/XRT.cvw");
    ASSERT_EQ(SaveCustomView(), 1);
    const std::string written = folder.ReadFile("data/views/XRT.cvw");
    ASSERT_EQ(written.size(), size_t(CustomViewFileSize));
    EXPECT_EQ(written, MakeFile(6, Stored{}).bytes);
    SetDefaultViews();
    ASSERT_EQ(LoadCustomView("XRT"), 1);
    EXPECT_EQ(CustomView, loaded);

    SetDefaultViews();
    EXPECT_EQ(SaveCustomView(), 0) << "nothing to save without a name";
}

TEST(LevelOfDetailTest, BusyGridsAreDrawnWithLessDetailOnlyFromACar)
{
    struct Case {
        int cars, onCar;
        float dynamicLod, factor;
    };
    const Case cases[] = {
        {4, 1, 0.5f, 1.0f},
        {66, 1, 0.5f, 0.5625f},   // t = 0.5, v = 0.75
        {128, 1, 0.5f, 0.25f},    // t = 1, v = 0.5
        {500, 1, 1.0f, 0.1f},     // never below 0.1
        {128, 0, 0.5f, 1.0f},     // the heli and cam views
        {128, 1, 0.0f, 1.0f},     // switched off
        {0, 1, 0.5f, 1.0f},       // fewer cars than the free ones
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComputeLodFactor(c.cars, c.onCar, c.dynamicLod), c.factor)
            << c.cars << " cars, on car " << c.onCar << ", dynamic " << c.dynamicLod;
}

} // namespace
