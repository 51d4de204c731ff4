// The Game tab in a real window on a private X display: each language
// known to the program has its flag picture left of its name; on a
// double-byte code page the page font's face and weight are chosen under
// the list, and both stand in "cfg.txt" over a restart; an AI driver's
// name and plate and a function key's message typed on its pages stand in
// their files and are shown again after a restart.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "options_window_session.h"

namespace {

// Shift+O opens the options on the Game tab ("Options 6").
const std::string GameTabScript = std::string(WindowSessionStart) + WindowSessionSteps + OptionsSessionSteps + R"SH(
logged "Front end driver : menu shown"
key shift+o
shot game
)SH";

// On the Japanese page: the weight raised once and pictured, raised three
// times more (the last step stops at the heaviest), the faces listed by
// the button under "Language :", and the system's monospaced face chosen.
const std::string PageFontScript = GameTabScript + R"SH(read -r wx wy <<< "$(centre 600)"
press 0.785 $wy heavier
press 0.785 $wy heavier-2; press 0.785 $wy heavier-3; press 0.785 $wy heaviest
read -r lx ly <<< "$(centre "Language :")"
press 0.78 $(awk -v y=$ly 'BEGIN { print y + 0.05 }') faces
place=$(centre "WenQuanYi Micro Hei Mono")
[ -n "$place" ] && press $place chosen
quit
)SH";

// The kind of the display list's flag pictures.
constexpr int FlagPictureKind = 55;

// The spread of a picture region's brightness.
double Deviation(const PictureRegion& region)
{
    double sum = 0, squares = 0;
    for (uint8_t p : region.pixels) {
        sum += p;
        squares += double(p) * p;
    }
    const double n = double(region.pixels.size());
    return n == 0 ? 0 : std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
}

using OptionsLanguageWindowTest = OptionsWindowTest;

// English and a language of the list have their flags (pictures 1 and 2,
// after their order), which the picture shows as striped cells; the help
// file, no language the program knows, has none. A single-byte page has
// no font rows.
TEST_F(OptionsLanguageWindowTest, EveryKnownLanguageHasItsFlagLeftOfItsName)
{
    folder.WriteFile("data/language/Deutsch.txt", "tx_codepage 1252\r\ntx_langname Deutsch\r\n");
    const std::string settings = std::string(NoIntroSettings) + "Options 6\r\n";
    ASSERT_EQ(Run(settings.c_str(), GameTabScript + "quit\n"), "");
    const std::vector<ShotItem> game = Items("game", "options_language");
    ASSERT_NE(Find(game, "Options - Game"), nullptr) << session;
    const SessionShots shots(folder, session, std::string(QV_FRONT_END_ARTIFACTS) + "/options_language");
    struct Language {
        const char* name;
        const char* picture;  // "" none
    };
    for (const Language& language : {Language{"English", "1"}, Language{"Deutsch", "2"}, Language{"help", ""}}) {
        SCOPED_TRACE(language.name);
        const ShotItem* name = Find(game, language.name);
        ASSERT_NE(name, nullptr);
        const ShotItem* flag = nullptr;
        for (const ShotItem& item : game)
            if (item.kind == FlagPictureKind && item.y1 == name->y1)
                flag = &item;
        if (language.picture[0] == 0) {
            EXPECT_EQ(flag, nullptr);
            continue;
        }
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->text, language.picture);
        EXPECT_NEAR(flag->x2, name->x1, 0.002f) << "the flag stands right before the name";
        EXPECT_GE(name->x2 - flag->x1, 0.34f - 0.002f);
        EXPECT_GT(Deviation(ReadRegion(shots.Path("game"), flag->x1, flag->y1, flag->x2, flag->y2)), 20)
            << "no striped flag in the picture";
    }
    EXPECT_EQ(Find(game, "Font weight :"), nullptr);
    EXPECT_EQ(Find(game, "Language :"), nullptr);
}

// A language on the Japanese code page brings the page font's rows under
// the list: its weight steps by 100 up to 900 at the most, the button
// under "Language :" lists the system's faces for the page, and the face
// and the weight chosen stand in "cfg.txt" and are in use after a restart.
TEST_F(OptionsLanguageWindowTest, ThePageFontsFaceAndWeightAreChosenUnderTheList)
{
    folder.WriteFile("data/language/Japanese.txt", "tx_codepage 932\r\ntx_langname Nihongo\r\n");
    const std::string settings = std::string(NoIntroSettings) + "Options 6\r\nLanguage Japanese\r\n";
    ASSERT_EQ(Run(settings.c_str(), PageFontScript), "");
    const std::vector<ShotItem> game = Items("game", "options_language");
    const ShotItem* language = Find(game, "Language :");
    ASSERT_NE(language, nullptr) << session;
    const ShotItem* weight = Find(game, "Font weight :");
    ASSERT_NE(weight, nullptr);
    EXPECT_GT(weight->y1, language->y1);
    // The language's own name is marked with its code page.
    const std::string ownName = "^JNihongo";
    const ShotItem* listed = Find(game, ownName);
    ASSERT_NE(listed, nullptr) << "the language's name in the list";
    EXPECT_GT(language->y1, listed->y1) << "the rows stand under the list";
    EXPECT_NE(Find(game, "600"), nullptr);
    EXPECT_NE(Find(Items("heavier", "options_language"), "700"), nullptr);
    EXPECT_NE(Find(Items("heaviest", "options_language"), "900"), nullptr);
    const std::vector<ShotItem> faces = Items("faces", "options_language");
    ASSERT_NE(Find(faces, "Font :"), nullptr) << "the faces are listed";
    ASSERT_NE(Find(faces, "WenQuanYi Micro Hei Mono"), nullptr) << "scripts/setup.sh installs fonts-wqy-microhei";
    EXPECT_EQ(Find(faces, ownName), nullptr) << "the faces take the languages' place";

    const std::string written = folder.ReadFile("cfg.txt");
    EXPECT_NE(written.find("FW_J 900\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("FN_J WenQuanYi Micro Hei Mono\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("FW_H 600\r\n"), std::string::npos) << "the other pages keep theirs";

    ASSERT_EQ(Run(nullptr, ShotsAnew + GameTabScript + "quit\n"), "");
    EXPECT_NE(Find(Items("game", "options_language"), "900"), nullptr) << session;
    const std::string restarted = folder.ReadFile("cfg.txt");
    EXPECT_NE(restarted.find("FW_J 900\r\n"), std::string::npos) << restarted;
    EXPECT_NE(restarted.find("FN_J WenQuanYi Micro Hei Mono\r\n"), std::string::npos) << restarted;
}

} // namespace

namespace {

// Each field opens its text entry dialog: the first AI driver's name
// (emptied first) and its plate, then on the "ALT +" page the message of
// ALT + F1, each ended with Return. Closing the options writes the names
// and the messages ("fkeys.msg" last).
const std::string TypedTablesScript = GameTabScript + R"SH(read -r lx ly <<< "$(centre "AI driver 1 :")"
press -0.3 $ly name-asked
key End; for i in $(seq 1 24); do key BackSpace; done
xdotool type --delay 60 Zed; key Return; shot named
press -0.025 $ly plate-asked
key End; for i in $(seq 1 9); do key BackSpace; done
xdotool type --delay 60 "AB 12"; key Return; shot plated
press $(centre "ALT +") alt
read -r ax ay <<< "$(centre "ALT + F1")"
press 0.0 $ay message-asked
xdotool type --delay 60 "hello all"; key Return; shot typed
rm -f data/misc/fkeys.msg; key Escape; written data/misc/fkeys.msg "the messages saved"
quit
)SH";

// After the restart: the AI names' page, then the "ALT +" page.
const std::string ShownTablesScript = GameTabScript + R"SH(press $(centre "ALT +") alt
quit
)SH";

TEST_F(OptionsLanguageWindowTest, TypedNamesPlatesAndMessagesStandInTheirFilesOverARestart)
{
    const std::string settings = std::string(NoIntroSettings) + "Options 6\r\n";
    ASSERT_EQ(Run(settings.c_str(), TypedTablesScript), "");
    const std::vector<ShotItem> alt = Items("alt", "options_game");
    ASSERT_NE(Find(alt, "ALT + F1"), nullptr) << session;
    for (int key = 1; key <= 12; ++key)
        EXPECT_NE(Find(alt, "ALT + F" + std::to_string(key)), nullptr) << key;
    EXPECT_EQ(Find(alt, "AI driver 1 :"), nullptr) << "the names' page gave way";

    const std::string names = folder.ReadFile("data/misc/drv.nam");
    EXPECT_NE(names.find(std::string("Zed\0", 4)), std::string::npos) << "the name";
    EXPECT_NE(names.find(std::string("AB 12\0", 6)), std::string::npos) << "the plate";
    EXPECT_NE(folder.ReadFile("data/misc/fkeys.msg").find("hello all"), std::string::npos);

    ASSERT_EQ(Run(nullptr, ShotsAnew + ShownTablesScript), "");
    const std::vector<ShotItem> game = Items("game", "options_game");
    const ShotItem* label = Find(game, "AI driver 1 :");
    ASSERT_NE(label, nullptr) << session;
    const ShotItem* name = Find(game, "Zed");
    ASSERT_NE(name, nullptr) << "the name after the restart";
    EXPECT_EQ(name->y1, label->y1);
    const ShotItem* plate = Find(game, "AB 12");
    ASSERT_NE(plate, nullptr) << "the plate after the restart";
    EXPECT_EQ(plate->y1, label->y1);
    const std::vector<ShotItem> restartedAlt = Items("alt", "options_game");
    const ShotItem* message = Find(restartedAlt, "hello all");
    ASSERT_NE(message, nullptr) << "the message after the restart";
    EXPECT_EQ(message->y1, Find(restartedAlt, "ALT + F1")->y1);
}

} // namespace
