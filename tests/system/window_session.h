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

#include <cstdlib>
#include <string>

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
