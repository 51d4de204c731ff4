// The Game tab's list on the right in a real window on a private X
// display: each language known to the program has its flag picture left of
// its name.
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

} // namespace
