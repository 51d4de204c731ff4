// Training in a real window: the main menu's "Training" opens the training
// screen, Enter opens its first lesson, the lesson screen shows the
// lesson's objective, and Enter starts the drive. The front end's test
// driver writes beside each screenshot the texts its frame showed.
#include <gtest/gtest.h>

#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// "shows TEXT NAME" takes pictures until one shows an item whose text
// holds TEXT and keeps that state as NAME; "clickitem TEXT" clicks the
// middle of the item of that text in the last picture's texts, once they
// stand beside it (the driver writes them a moment after the picture).
constexpr const char* LessonScript = R"SH(xdotool windowfocus --sync "$window"
texts() { printf "data/shots/qvn_%08d.txt" $shots; }
shows() {
  for i in $(seq 1 600); do
    shot waiting
    grep -qF -- "$1" "$(texts)" && { shot "$2"; return 0; }
    sleep 0.1
  done
  stop "no picture shows $1"
}
clickitem() {
  local xy
  written "$(texts)" "the texts of picture $shots"
  xy=$(awk -v t="$1" '{ s = $0; for (i = 0; i < 5; i++) sub(/^[^ ]+ /, "", s); if (s == t) { print ($2 + $4) / 2, ($3 + $5) / 2; exit } }' "$(texts)")
  [ -n "$xy" ] || stop "no item $1"
  at $xy; xdotool click 1
}
logged "Front end driver : menu shown"
shows "Training" menu
clickitem "Training"
shows "Round the cones" training
key Return
logged "Lesson opened : cones"
shows "Drive once round the course" lesson
key Return
logged "Lesson started : cones"
echo "drive started" >> session.txt
kill $pid; wait $pid
)SH";

class LessonWindowTest : public GameFolderTest {};

TEST_F(LessonWindowTest, TrainingOpensALessonThatShowsItsTextAndStarts)
{
    std::string session;
    const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + LessonScript;
    ASSERT_EQ(RunWindowSession(folder, NoIntroSettings, script, QV_FRONT_END_DRIVER, session), "");
    const std::string log = folder.ReadFile("deb.log");
    EXPECT_NE(session.find("drive started"), std::string::npos) << session << log;
    EXPECT_NE(log.find("Track loaded : Autocross"), std::string::npos) << log;
    EXPECT_NE(log.find("Lesson started : cones"), std::string::npos) << log;
}

} // namespace
