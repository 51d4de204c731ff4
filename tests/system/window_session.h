// The start that the shell sessions of the window tests share: run on a
// private X display in the test's game folder with the program as "$1", it starts
// the program (ended after five minutes at the latest; its output in
// program.out, its process in $pid), waits until the log says that its
// initialisation ended, waits for its main window to be shown ($window,
// also written to session.txt as "window=...") and stops the program when
// there is none.
// Then WIDTH and HEIGHT hold the window's size, and "pixel V SIZE" turns
// screen units (-1..1) into pixels of a side of that size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"
#include "support/x_display.h"

inline constexpr const char* WindowSessionStart = R"SH(program="$1"
timeout 300 "$program" > program.out 2>&1 &
pid=$!
for i in $(seq 1 1200); do
  grep -q "end of initialisation" deb.log 2>/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
window=
for i in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --classname QVN 2>/dev/null | tail -1)
  [ -n "$window" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
echo "window=$window" > session.txt
[ -n "$window" ] || { kill $pid; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
pixel() { awk -v v="$1" -v s="$2" 'BEGIN { printf "%d", (v + 1) / 2 * s }'; }
)SH";

// The steps that window sessions share, after WindowSessionStart: every
// step waits on what the program itself writes, never on a time. "at X Y"
// moves the pointer to screen units over the window; "key K" types a key;
// "written FILE WHAT" waits until the file stands, and ends the session
// with the reason in session.txt when the program ends first or five
// minutes pass, so that no later step lands on the wrong screen; "shot
// NAME" presses the screenshot key and waits until the picture stands in
// data/shots (renamed into place whole), which also means that the
// program has handled every earlier event and drawn a frame since, and
// notes "shot N NAME" in session.txt; "click B NAME" pictures the press
// and the release of button B apart, so that each reaches the screens in
// a frame of their own; "logged LINE" waits until the program's log holds
// the line (five minutes at most); "shown TEXT NAME" takes pictures until
// the display list kept beside one holds the text (three hundred
// pictures at most) and then pictures that state as NAME.
inline constexpr const char* WindowSessionSteps = R"SH(at() { xdotool mousemove --window "$window" "$(pixel "$1" "$WIDTH")" "$(pixel "$2" "$HEIGHT")"; }
stop() { echo "stopped: $1" >> session.txt; kill $pid 2>/dev/null; wait $pid; exit 1; }
written() {
  for i in $(seq 1 3000); do
    [ -f "$1" ] && return 0
    kill -0 $pid 2>/dev/null || stop "the program ended before $2"
    sleep 0.1
  done
  stop "no $2 within five minutes"
}
key() { xdotool key "$1"; }
shots=0
pictured() {
  shots=$((shots + 1))
  written "$(printf "data/shots/qvn_%08d.bmp" $shots)" "picture of $1"
  echo "shot $shots $1" >> session.txt
}
shot() { key ctrl+s; pictured "$1"; }
click() { xdotool mousedown "$1"; shot "$2-pressed"; xdotool mouseup "$1"; shot "$2"; }
logged() {
  for i in $(seq 1 3000); do
    grep -qF "$1" deb.log 2>/dev/null && return 0
    kill -0 $pid 2>/dev/null || stop "the program ended before the line: $1"
    sleep 0.1
  done
  stop "no line within five minutes: $1"
}
shown() {
  for i in $(seq 1 300); do
    shot waiting
    grep -qxF -- "$1" <(cut -d' ' -f6- "$(printf "data/shots/qvn_%08d.txt" $shots)") && { shot "$2"; return 0; }
    sleep 0.1
  done
  stop "no picture shows $1"
}
)SH";

// Runs "session.sh" of the folder with the program as "$1" on a private X
// display of its own (no other test's server can answer in its place), for
// seven minutes at the most, so that a step that waits for ever (a window
// that never takes the focus) ends the session instead of the test run.
// Answers "" or why the display did not start.
inline std::string RunSessionScript(const TempFolder& folder, const char* program, ProcessResult& run)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        return "xdotool is missing: scripts/setup.sh installs it";
    PrivateDisplay display;
    const std::string failure = display.Start(1280, 1024);
    if (!failure.empty())
        return failure;
    run = RunProcess("timeout", {"-k", "10", "420", "bash", "session.sh", program}, folder.Path());
    return "";
}

// Runs a session script that begins with WindowSessionStart, the program
// started with the settings file "cfg.txt"; session holds what the script
// wrote to session.txt. Answers "" or why there was no session: the tools
// are missing, or no window showed (with the program's output and log).
inline std::string RunWindowSession(const TempFolder& folder, const char* settings, const std::string& script,
                                    const char* program, std::string& session)
{
    folder.WriteFile("cfg.txt", settings);
    folder.WriteFile("session.sh", script);
    ProcessResult run;
    const std::string failure = RunSessionScript(folder, program, run);
    if (!failure.empty())
        return failure;
    session = folder.ReadFile("session.txt");
    if (session.find("window=\n") != std::string::npos)
        return "no window\n" + run.output + folder.ReadFile("program.out") + folder.ReadFile("deb.log");
    return "";
}

// A 24-bit screenshot's pixels in a rectangle of screen units (-1..1, y
// downwards), row by row, with the picture's width and the rectangle's
// first column and width in pixels; no pixels when the file is no such
// picture.
struct PictureRegion {
    std::vector<uint8_t> pixels;
    int width = 0, left = 0, columns = 0;
};

inline PictureRegion ReadRegion(const std::string& path, float x1, float y1, float x2, float y2)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(file), {}};
    auto word = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return {};
    const int width = static_cast<int>(word(18)), height = std::abs(static_cast<int32_t>(word(22)));
    const bool bottomUp = static_cast<int32_t>(word(22)) > 0;
    const size_t offset = word(10), rowBytes = size_t(width * 3 + 3) / 4 * 4;
    PictureRegion region;
    region.width = width;
    region.left = int((x1 + 1) / 2 * float(width));
    region.columns = int((x2 + 1) / 2 * float(width)) - region.left;
    for (int py = int((y1 + 1) / 2 * float(height)); py < int((y2 + 1) / 2 * float(height)); ++py)
        for (int px = region.left; px < region.left + region.columns; ++px) {
            const size_t at = offset + size_t(bottomUp ? height - 1 - py : py) * rowBytes + size_t(px) * 3;
            if (at + 3 > b.size())
                return {};
            region.pixels.insert(region.pixels.end(), b.begin() + long(at), b.begin() + long(at) + 3);
        }
    return region;
}

// The pixels alone, enough to tell whether two pictures show the same there.
inline std::vector<uint8_t> Region(const std::string& path, float x1, float y1, float x2, float y2)
{
    return ReadRegion(path, x1, y1, x2, y2).pixels;
}

// The pictures a session took, by the names its "shot" steps gave them
// (session.txt's "shot N NAME" lines, N counting from 1), each copied into
// the artifact folder as NAME.bmp so that it is kept beside the test.
class SessionShots {
public:
    SessionShots(const TempFolder& folder, const std::string& session, const std::string& artifacts)
        : folderPath(folder.Path())
    {
        for (size_t at = session.find("shot "); at != std::string::npos; at = session.find("shot ", at + 1)) {
            const size_t name = session.find(' ', at + 5) + 1;
            names.push_back(session.substr(name, session.find('\n', name) - name));
        }
        std::filesystem::create_directories(artifacts);
        for (const std::string& name : names) {
            std::error_code ignored;
            std::filesystem::copy_file(Path(name), artifacts + "/" + name + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
    }
    // The picture of the state; "" when the session took none.
    std::string Path(const std::string& state) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == state) {
                char name[64];
                std::snprintf(name, sizeof name, "/data/shots/qvn_%.8zu.bmp", i + 1);
                return folderPath + name;
            }
        return std::string();
    }
    const std::vector<std::string>& Names() const { return names; }

private:
    std::string folderPath;
    std::vector<std::string> names;
};
