// What the options screens' window tests share: a session of the front
// end's driver on a private X display, ended with SIGTERM (which shuts the
// program down in order and saves every settings file), and the texts of
// the display list of each pictured frame, which the driver writes beside
// the picture.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "window_session.h"

// "quit" ends the program and notes its exit code; "shot NAME" waits, past
// the picture, for the texts the driver writes beside it once the pass
// that took the picture ends (read at once, under load they were not yet
// there, and a step's place came out empty); "press X Y NAME" clicks at
// screen units and pictures the result; "centre TEXT" prints
// where the last picture's item of that text has its middle, "row_button
// LABEL TEXT" the middle of the button of that text on the label's row,
// "row_value LABEL" the middle of the first item right of the label.
inline constexpr const char* OptionsSessionSteps = R"SH(xdotool windowfocus --sync "$window"
quit() { kill $pid; wait $pid; echo "exit=$?" >> session.txt; }
shot() { key ctrl+s; pictured "$1"; written "$(printf "data/shots/qvn_%08d.txt" $shots)" "the texts of $1"; }
press() { at "$1" "$2"; xdotool click 1; shot "$3"; }
centre() { awk -v t="$1" '{ x = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", x) } x == t { print ($2 + $4) / 2, ($3 + $5) / 2; exit }' "$(printf "data/shots/qvn_%08d.txt" $shots)"; }
row_button() { awk -v label="$1" -v t="$2" '{ x = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", x) } x == label { y = $3; right = $4 + 0 } y != "" && $3 == y && $2 + 0 >= right && x == t { print ($2 + $4) / 2, ($3 + $5) / 2; exit }' "$(printf "data/shots/qvn_%08d.txt" $shots)"; }
row_value() { awk -v label="$1" '{ x = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", x) } x == label { y = $3; right = $4 + 0; next } y != "" && $3 == y && $2 + 0 >= right - 0.001 { print ($2 + $4) / 2, ($3 + $5) / 2; exit }' "$(printf "data/shots/qvn_%08d.txt" $shots)"; }
)SH";

// Put before a session that runs the program again in the same folder: the
// pictures of the run before are removed and the program numbers its
// pictures from 1 again, as the session's steps count them.
inline constexpr const char* ShotsAnew = "rm -f data/shots/*\nsed -i '/^Next Shot /d' cfg.txt\n";

// One item of a pictured frame's display list that has a text.
struct ShotItem {
    int kind = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;
};

// The texts of the buttons right of the label on its row, in the order
// drawn.
inline std::vector<std::string> RowButtons(const std::vector<ShotItem>& items, const std::string& label)
{
    std::vector<std::string> texts;
    const ShotItem* row = nullptr;
    for (const ShotItem& item : items) {
        if (item.text == label)
            row = &item;
        else if (row != nullptr && item.y1 == row->y1 && item.x1 >= row->x2 - 0.001f)
            texts.push_back(item.text);
    }
    return texts;
}

class OptionsWindowTest : public GameFolderTest {
protected:
    // Runs the script with the front end's driver, with the settings file
    // given or none; "" or why the session failed.
    std::string Run(const char* settings, const std::string& script)
    {
        if (settings != nullptr)
            folder.WriteFile("cfg.txt", settings);
        folder.WriteFile("session.sh", script);
        ProcessResult run;
        const std::string failure = RunSessionScript(folder, QV_FRONT_END_DRIVER, run);
        if (!failure.empty())
            return failure;
        session = folder.ReadFile("session.txt");
        if (session.find("window=\n") != std::string::npos || session.find("stopped:") != std::string::npos ||
            session.find("exit=0") == std::string::npos)
            return session + run.output + folder.ReadFile("program.out") + folder.ReadFile("deb.log");
        return "";
    }
    // The items of the picture of a state, kept among the artifacts under
    // the name given.
    std::vector<ShotItem> Items(const std::string& state, const char* artifacts = "options_controls") const
    {
        const SessionShots shots(folder, session, std::string(QV_FRONT_END_ARTIFACTS) + "/" + artifacts);
        std::string path = shots.Path(state);
        std::vector<ShotItem> items;
        if (path.empty())
            return items;
        path.replace(path.size() - 4, 4, ".txt");
        std::istringstream file(folder.ReadFile(path.substr(folder.Path().size() + 1)));
        for (std::string line; std::getline(file, line);) {
            ShotItem item;
            std::istringstream in(line);
            in >> item.kind >> item.x1 >> item.y1 >> item.x2 >> item.y2;
            std::getline(in >> std::ws, item.text);
            items.push_back(item);
        }
        return items;
    }
    // Whether the pictured frame held the text, and where.
    static const ShotItem* Find(const std::vector<ShotItem>& items, const std::string& text)
    {
        for (const ShotItem& item : items)
            if (item.text == text)
                return &item;
        return nullptr;
    }
    std::string session;
};
