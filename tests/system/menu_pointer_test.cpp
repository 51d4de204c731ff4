// The main menu of the real program in a virtual X display, driven with
// xdotool: a held row is drawn pressed only while the pointer stays on it,
// the wheel and a release elsewhere do nothing, Esc asks whether to quit,
// "no" and the N key keep the program running and "yes" ends it. Each state
// is saved with the program's own screenshot key and checked by its pixels.
// Each screenshot also prints its file name as a message line: the lines
// show at the top left, one under another, and retire after six seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"
#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

namespace fs = std::filesystem;

// A 24-bit uncompressed BMP as the screenshot key writes it.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    int rowBytes = 0, offset = 0;
    bool bottomUp = true;

    static uint32_t Word(const std::vector<uint8_t>& b, size_t at, int size)
    {
        uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | b[at + size_t(i)];
        return v;
    }
    bool Load(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || Word(bytes, 28, 2) != 24)
            return false;
        offset = static_cast<int>(Word(bytes, 10, 4));
        width = static_cast<int>(Word(bytes, 18, 4));
        const int32_t h = static_cast<int32_t>(Word(bytes, 22, 4));
        bottomUp = h > 0;
        height = h > 0 ? h : -h;
        rowBytes = (width * 3 + 3) / 4 * 4;
        return bytes.size() >= size_t(offset) + size_t(rowBytes) * size_t(height);
    }
    // The colours of every pixel in a rectangle of screen units.
    std::vector<int> Region(float x1, float y1, float x2, float y2) const
    {
        std::vector<int> colours;
        for (float y = y1; y < y2; y += 2.0f / static_cast<float>(height))
            for (float x = x1; x < x2; x += 2.0f / static_cast<float>(width)) {
                const std::vector<int> colour = At(x, y);
                colours.insert(colours.end(), colour.begin(), colour.end());
            }
        return colours;
    }
    // The colour under screen units x, y (-1..1, y downwards).
    std::vector<int> At(float x, float y) const
    {
        const int px = static_cast<int>((x + 1) / 2 * static_cast<float>(width));
        const int py = static_cast<int>((y + 1) / 2 * static_cast<float>(height));
        const int row = bottomUp ? height - 1 - py : py;
        const size_t at = size_t(offset) + size_t(row) * size_t(rowBytes) + size_t(px) * 3;
        return {bytes[at + 2], bytes[at + 1], bytes[at]};
    }
};

// Places the checks look at, in screen units: the middle of the box of the
// first and the sixth menu row (left of their captions) and the message
// dialog's panel between its text and its buttons. The script points at
// the first row and at the dialog's "no" (-0.25, -0.25) and "yes" (0.25,
// -0.25) buttons.
constexpr float RowX = -0.7f, FirstRowY = -0.07f, SixthRowY = 0.23f;
constexpr float PanelX = 0.0f, PanelY = -0.33f;
// The message lines run down from the top of the screen, 0.04 high (the
// default message size), their dark band starting at the left edge.
constexpr float MessageTop = -1.0f, MessageHeight = 0.04f;

// Runs in the virtual display with the shared window steps: every step
// waits on a picture the program wrote ("shot NAME"), never on a time. The
// message lines' ages are measured on the program's own output: "aged
// N S" waits until picture N has stood S seconds (the program adds the
// picture's message line in the frame that writes it), and the test reads
// each picture's time from its file.
const std::string MenuSessionScript = std::string(WindowSessionStart) + WindowSessionSteps + R"SH(xdotool windowfocus --sync "$window"
running() { kill -0 $pid 2>/dev/null && echo "$1 running" >> session.txt; }
aged() {
  local file written
  file=$(printf "data/shots/qvn_%08d.bmp" "$1")
  written=$(stat -c %.9Y "$file")
  until awk -v now="$(date +%s.%N)" -v t="$written" -v s="$2" 'BEGIN { exit !(now - t >= s) }'; do
    kill -0 $pid 2>/dev/null || stop "the program ended while picture $1 aged"
    sleep 0.05
  done
}
# "timed NAME" notes when the picture was asked for before taking it: the
# frame that draws it comes between that time and the picture's own.
timed() { echo "asked $1 $(date +%s.%N)" >> session.txt; shot "$1"; }
# The entry screen shows its first frames before it hands over to the menu.
logged "Intro : ended"
at 0.5 0.5; shot idle
at -0.7 -0.07; xdotool mousedown 1; shot held
at 0.5 0.5; shot held-off
xdotool mouseup 1
at -0.7 -0.07; xdotool click 4; xdotool click 5; shot wheeled
running wheel
key Escape; shot asked
at -0.25 -0.25; xdotool click 1; shot no
running no
key Escape; shot asked-once-more
key n; timed n
running n
seventh=$shots
aged $seventh 4.5; timed still-shown
aged $seventh 6.5; timed retired
key Escape; shot asked-again
at 0.25 -0.25; xdotool click 1; shot credits
key Escape
wait $pid
echo "exit=$?" >> session.txt
)SH";

// Clicks the main menu's exit button (the bottom-left button, -1..-0.75
// across and 0.85..1 down) once the pointer stands on it in a drawn frame,
// and gives the program twenty seconds to end.
const std::string ExitButtonScript = std::string(WindowSessionStart) + WindowSessionSteps + R"SH(xdotool windowfocus --sync "$window"
logged "Intro : ended"
at -0.875 0.925; shot on-exit
xdotool click 1
shot credits
key Escape
for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "still running" >> session.txt; kill $pid; }
wait $pid
echo "exit=$?" >> session.txt
)SH";

class MenuPointerTest : public GameFolderTest {
protected:
    // The picture a "shot NAME" step of the session took.
    std::string ShotPath(const std::string& session, const std::string& name) const
    {
        const size_t at = session.find(" " + name + "\n");
        const size_t line = session.rfind("shot ", at);
        if (at == std::string::npos || line == std::string::npos)
            return std::string();
        char path[64];
        std::snprintf(path, sizeof path, "/data/shots/qvn_%.8d.bmp", std::atoi(session.c_str() + line + 5));
        return folder.Path() + path;
    }
    Picture Shot(const std::string& session, const std::string& name) const
    {
        Picture picture;
        EXPECT_TRUE(picture.Load(ShotPath(session, name))) << name << "\n" << session;
        return picture;
    }
    // Seconds between the writing of two of the session's pictures: the
    // program adds each picture's message line in the frame that writes it.
    double SecondsBetween(const std::string& session, const std::string& first, const std::string& second) const
    {
        return WrittenAt(session, second) - WrittenAt(session, first);
    }
    // When a picture's file was written, in seconds of the wall clock.
    double WrittenAt(const std::string& session, const std::string& name) const
    {
        std::error_code error;
        const auto time = fs::last_write_time(ShotPath(session, name), error);
        const auto wall = std::chrono::file_clock::to_sys(time);
        return std::chrono::duration<double>(wall.time_since_epoch()).count();
    }
    // When a "timed" picture was asked for, in seconds of the wall clock.
    static double AskedAt(const std::string& session, const std::string& name)
    {
        const size_t at = session.find("asked " + name + " ");
        return at == std::string::npos ? 0.0 : std::atof(session.c_str() + at + 7 + name.size());
    }
    // The bounds of a message line's age in the frame that drew a later
    // picture: the line was added in the frame of picture "first", between
    // its asking and its writing, and "second" was drawn between its own.
    struct AgeBounds {
        double least, most;
    };
    AgeBounds LineAge(const std::string& session, const std::string& first, const std::string& second) const
    {
        return {AskedAt(session, second) - WrittenAt(session, first),
                WrittenAt(session, second) - AskedAt(session, first)};
    }
};

TEST_F(MenuPointerTest, MenuRowsAndTheQuitQuestionAnswerThePointerAndTheKeys)
{
    std::string session;
    ASSERT_EQ(RunWindowSession(folder, NoIntroSettings, MenuSessionScript, QV_PROGRAM, session), "");
    ASSERT_EQ(session.find("stopped:"), std::string::npos) << session;
    for (const char* step : {"wheel running", "no running", "n running"})
        EXPECT_NE(session.find(step), std::string::npos) << "the program ended before: " << step << "\n" << session;
    EXPECT_NE(session.find("exit=0"), std::string::npos) << "\"yes\", then Escape on the credits, ends the program\n"
                                                         << session;
    EXPECT_NE(folder.ReadFile("deb.log").find("shutting down"), std::string::npos);

    const Picture idle = Shot(session, "idle"), held = Shot(session, "held"), heldOff = Shot(session, "held-off"),
                  wheeled = Shot(session, "wheeled"), asked = Shot(session, "asked"), no = Shot(session, "no"),
                  n = Shot(session, "n");
    ASSERT_GT(idle.width, 0);
    // The held row's box is darker by the pressed look: 24 per component
    // through the box's opacity (the button opacity 0.4 times the box
    // texture's), the same for red, green and blue; the other rows are as
    // they were.
    const std::vector<int> before = idle.At(RowX, FirstRowY), pressed = held.At(RowX, FirstRowY);
    const int darker = before[0] - pressed[0];
    EXPECT_GE(darker, 3);
    EXPECT_LE(darker, 10);
    for (int c = 1; c < 3; ++c)
        EXPECT_NEAR(before[size_t(c)] - pressed[size_t(c)], darker, 1) << "component " << c;
    EXPECT_EQ(held.At(RowX, SixthRowY), idle.At(RowX, SixthRowY));
    EXPECT_EQ(heldOff.At(RowX, FirstRowY), before) << "off the row it is no longer shown pressed";
    EXPECT_EQ(wheeled.At(RowX, FirstRowY), before);
    // The question's panel covers the scene; "no" and N take it away.
    EXPECT_NE(asked.At(PanelX, PanelY), idle.At(PanelX, PanelY));
    EXPECT_EQ(no.At(PanelX, PanelY), idle.At(PanelX, PanelY));
    EXPECT_EQ(n.At(PanelX, PanelY), idle.At(PanelX, PanelY));
    EXPECT_EQ(no.At(RowX, FirstRowY), before) << "the menu is back";

    // Message lines: none before the first screenshot; its name shows in
    // the first line and the next one's under it. Lines retire oldest
    // first, six seconds after they were added: the line of the picture
    // "n" is the newest one in "still-shown", so that picture shows a line
    // exactly while that line is younger than six seconds; in "retired"
    // every line up to it has gone and only the line of "still-shown" is
    // left. The ages are bounded by when each picture was asked for and
    // when it was written (a loaded machine draws a frame late); where the
    // bounds hold six seconds the answer may go either way.
    auto line = [](const Picture& picture, int row) {
        const float top = MessageTop + MessageHeight * static_cast<float>(row) + 0.008f;
        return picture.Region(-1.0f, top, -0.8f, top + MessageHeight - 0.016f);
    };
    EXPECT_NE(line(held, 0), line(idle, 0)) << "the first screenshot's line appears";
    EXPECT_NE(line(heldOff, 1), line(idle, 1)) << "the next line stands under it";
    const Picture stillShown = Shot(session, "still-shown"), retired = Shot(session, "retired");
    constexpr double LineLife = 6.0;
    EXPECT_GE(SecondsBetween(session, "n", "still-shown"), 4.5) << "the session waited on the picture's time";
    const AgeBounds shown = LineAge(session, "n", "still-shown");
    ASSERT_GT(shown.least, 0.0) << "each timed picture was asked for\n" << session;
    if (shown.most < LineLife || shown.least > LineLife) {
        EXPECT_EQ(line(stillShown, 0) != line(idle, 0), shown.most < LineLife)
            << "age " << shown.least << " to " << shown.most << " s";
    }
    EXPECT_GT(LineAge(session, "n", "retired").least, LineLife);
    const AgeBounds last = LineAge(session, "still-shown", "retired");
    if (last.most < LineLife) {
        EXPECT_NE(line(retired, 0), line(idle, 0)) << "the line of \"still-shown\", " << last.most << " s old";
        EXPECT_EQ(line(retired, 1), line(idle, 1)) << "the older lines have retired";
    }
}

// The main menu's exit button leaves without the question that Esc asks,
// through the credits: they scroll under the title in place of the menu,
// and Escape ends the program with 0 and its settings saved.
TEST_F(MenuPointerTest, ExitButtonLeavesThroughTheCreditsWithoutAsking)
{
    std::string session;
    ASSERT_EQ(RunWindowSession(folder, NoIntroSettings, ExitButtonScript, QV_PROGRAM, session), "");
    EXPECT_EQ(session.find("still running"), std::string::npos) << "Escape did not end the credits\n" << session;
    // The credits' first rows stand at the bottom, below where the menu's
    // rows were; the menu's rows are gone.
    const Picture menu = Shot(session, "on-exit"), credits = Shot(session, "credits");
    EXPECT_NE(credits.Region(-0.9f, 0.78f, 0.9f, 0.88f), menu.Region(-0.9f, 0.78f, 0.9f, 0.88f));
    EXPECT_NE(credits.Region(-0.9f, -0.05f, 0.9f, 0.5f), menu.Region(-0.9f, -0.05f, 0.9f, 0.5f));
    EXPECT_NE(session.find("exit=0"), std::string::npos) << session;
    const std::string log = folder.ReadFile("deb.log");
    EXPECT_NE(log.find("save config"), std::string::npos) << log;
    EXPECT_NE(log.find("shutting down"), std::string::npos) << log;
}

} // namespace
