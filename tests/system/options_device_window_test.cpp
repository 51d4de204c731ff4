// The Graphics and Screen tabs against what the machine itself reports, in
// a real window on a private X display: the antialiasing and texture
// filtering buttons follow the GL limits that glxinfo reads from the same
// display, choosing the largest sample count redraws the tab through a
// device of that many samples, and the Screen tab lists the display modes
// that xrandr lists and puts the full-screen mode on SHIFT + F9 from a
// window.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "options_window_session.h"

namespace {

// Shift+O opens the options on the Graphics tab ("Options 2"). The
// session reads the GL limits and the display modes on its own display,
// chooses the largest sample count GL names, pictures the tab again once
// the device was made anew, turns to the Screen tab and assigns SHIFT + F9.
const std::string DeviceScript = std::string(WindowSessionStart) + WindowSessionSteps + OptionsSessionSteps + R"SH(
logged "Front end driver : menu shown"
glxinfo -l > glxinfo.txt 2>&1
xrandr --query > xrandr.txt 2>&1
samples=$(awk -F'= ' '/^OpenGL version string/ { compat = 1 } compat && /GL_MAX_SAMPLES =/ { print $2; exit }' glxinfo.txt)
key shift+o
shot graphics
place=$(row_button "Full-scene antialiasing :" "${samples}x")
[ -n "$place" ] && press $place antialiased
shot settled
shot redrawn
press -0.825 -0.575 screen
place=$(centre "F9")
[ -n "$place" ] && press $place assign
place=$(centre "yes")
[ -n "$place" ] && press $place assigned
quit
)SH";

// A limit as "glxinfo -l" prints it for the compatibility profile (the
// program's kind of context); -1 when missing.
int GlLimit(const std::string& glxinfo, const std::string& name)
{
    const size_t compatibility = glxinfo.find("\nOpenGL version string");
    const size_t at = glxinfo.find(name + " = ", compatibility == std::string::npos ? 0 : compatibility);
    int value = -1;
    if (at == std::string::npos || std::sscanf(glxinfo.c_str() + at + name.size() + 3, "%d", &value) != 1)
        return -1;
    return value;
}

// The share of pixels in which two pictures of one size differ; 1 when
// either is no picture.
double ChangedShare(const std::string& first, const std::string& second)
{
    const PictureRegion a = ReadRegion(first, -1, -1, 1, 1), b = ReadRegion(second, -1, -1, 1, 1);
    if (a.pixels.empty() || a.pixels.size() != b.pixels.size())
        return 1;
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.pixels.size(); i += 3)
        changed += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
    return static_cast<double>(changed) / static_cast<double>(a.pixels.size() / 3);
}

using OptionsDeviceWindowTest = OptionsWindowTest;

TEST_F(OptionsDeviceWindowTest, GraphicsAndScreenTabsOfferWhatTheDeviceReports)
{
    if (std::system("command -v glxinfo >/dev/null 2>&1 && command -v xrandr >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "glxinfo and xrandr are missing: scripts/setup.sh installs them";
    const std::string settings = std::string(NoIntroSettings) + "Options 2\r\nAntialiasing 0\r\nSMOW_MODES 3\r\n";
    ASSERT_EQ(Run(settings.c_str(), DeviceScript), "");
    const std::string glxinfo = folder.ReadFile("glxinfo.txt");
    SCOPED_TRACE(session);
    const int maxSamples = GlLimit(glxinfo, "GL_MAX_SAMPLES");
    const int maxAnisotropy = GlLimit(glxinfo, "GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT");
    ASSERT_GT(maxAnisotropy, 0) << glxinfo;
    ASSERT_GE(maxSamples, 0) << glxinfo;

    // Filtering: "none", then 1x and 2x and every further doubling up to
    // the card's largest anisotropy, at most 16x.
    const std::vector<ShotItem> graphics = Items("graphics", "options_device");
    ASSERT_NE(Find(graphics, "Options - Graphics"), nullptr) << session;
    std::vector<std::string> filtering = {"none"};
    for (int level = 1; level <= 16 && (level <= 2 || level <= maxAnisotropy); level *= 2)
        filtering.push_back(std::to_string(level) + "x");
    EXPECT_EQ(RowButtons(graphics, "Texture filtering / AF :"), filtering);

    // Antialiasing: no row without multisampling; else "none" and sample
    // counts of at most GL's largest, which is always among them.
    const std::vector<std::string> antialiasing = RowButtons(graphics, "Full-scene antialiasing :");
    if (maxSamples < 2) {
        EXPECT_TRUE(antialiasing.empty());
    } else {
        ASSERT_FALSE(antialiasing.empty()) << "no antialiasing row with GL_MAX_SAMPLES " << maxSamples;
        EXPECT_EQ(antialiasing.front(), "none");
        int previous = 1;
        for (size_t i = 1; i < antialiasing.size(); ++i) {
            int count = 0;
            ASSERT_EQ(std::sscanf(antialiasing[i].c_str(), "%dx", &count), 1) << antialiasing[i];
            EXPECT_GT(count, previous) << antialiasing[i];
            EXPECT_LE(count, maxSamples) << antialiasing[i];
            previous = count;
        }
        EXPECT_EQ(antialiasing.back(), std::to_string(maxSamples) + "x");

        // The device made anew with that many samples draws the same tab:
        // its texts, and a picture that differs from the one-sample picture
        // at most along edges.
        const std::vector<ShotItem> redrawn = Items("redrawn", "options_device");
        EXPECT_EQ(RowButtons(redrawn, "Full-scene antialiasing :"), antialiasing);
        const SessionShots shots(folder, session, std::string(QV_FRONT_END_ARTIFACTS) + "/options_device");
        EXPECT_LT(ChangedShare(shots.Path("graphics"), shots.Path("redrawn")), 0.05);
        EXPECT_NE(folder.ReadFile("cfg.txt").find("Antialiasing " + std::to_string(maxSamples) + "\r\n"),
                  std::string::npos);
    }

    // Screen: one line per mode in the list on the left (the keys' modes
    // stand on the right), the modes xrandr lists on the display.
    std::set<std::pair<int, int>> listed, reported;
    const std::regex modeText(R"(^(\d+) x (\d+) \((\d+) bit)");
    for (const ShotItem& item : Items("screen", "options_device")) {
        std::smatch m;
        if (item.x1 < 0 && std::regex_search(item.text, m, modeText)) {
            EXPECT_TRUE(listed.insert({std::stoi(m[1]), std::stoi(m[2])}).second) << "listed twice: " << item.text;
        }
    }
    const std::string xrandr = folder.ReadFile("xrandr.txt");
    const std::regex modeLine(R"(\n\s+(\d+)x(\d+)\s)");
    for (auto it = std::sregex_iterator(xrandr.begin(), xrandr.end(), modeLine); it != std::sregex_iterator(); ++it)
        reported.insert({std::stoi((*it)[1]), std::stoi((*it)[2])});
    ASSERT_FALSE(reported.empty()) << xrandr;
    EXPECT_EQ(listed, reported) << xrandr;

    // In a window the program keeps the mode it would use full screen, so
    // SHIFT + F9 is offered that mode and takes it into "INFO_F9 ".
    std::string question;
    for (const ShotItem& item : Items("assign", "options_device"))
        if (item.text.rfind("Assign SHIFT + F9 to mode ", 0) == 0)
            question = item.text;
    std::smatch size;
    ASSERT_TRUE(std::regex_search(question, size, std::regex(R"(mode (\d+) x (\d+) )"))) << "asked: " << question;
    const std::string cfg = folder.ReadFile("cfg.txt");
    const size_t line = cfg.find("INFO_F9 ");
    ASSERT_NE(line, std::string::npos) << cfg;
    const std::string stored = cfg.substr(line, cfg.find('\n', line) + 1 - line);
    EXPECT_NE(stored.find(" " + size[1].str() + " " + size[2].str() + "\r\n"), std::string::npos)
        << stored << " against " << question;
}

} // namespace
