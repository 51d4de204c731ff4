// The pictures the data builder makes for the track sites, read from the
// game folder against what each site's loaded world names: every world
// texture, model texture, sky and environment picture is there as a square
// raw picture of a power-of-two side; the world's pictures are not flat and
// repeat without a seam sharper than the sharpest edge inside them; a site's dusk
// is darker, lower and redder than its day.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "platform/files.h"
#include "world/services.h"

namespace {

struct Picture {
    int side = 0;
    std::vector<uint8_t> bytes;  // r, g, b
    int At(int x, int y, int c) const { return bytes[(size_t(y) * side + x) * 3 + c]; }
};

// The raw picture of the name; side 0 when missing or not a square of a
// power-of-two side.
Picture ReadPicture(const std::string& name)
{
    Picture p;
    if (!platform::ReadWholeFile("data\\pic\\" + name + ".raw", p.bytes))
        return p;
    for (int side = 1; side <= 4096; side *= 2)
        if (size_t(side) * side * 3 == p.bytes.size())
            p.side = side;
    return p;
}

// Mean over rows of the summed channel differences between column a and
// column b (across: rows instead).
double EdgeStrength(const Picture& p, int a, int b, bool across)
{
    double sum = 0;
    for (int i = 0; i < p.side; i++)
        for (int c = 0; c < 3; c++)
            sum += across ? std::abs(p.At(i, a, c) - p.At(i, b, c)) : std::abs(p.At(a, i, c) - p.At(b, i, c));
    return sum / p.side;
}

double Brightness(const Picture& p)
{
    double sum = 0;
    for (uint8_t b : p.bytes)
        sum += b;
    return sum / double(p.bytes.size());
}

class SitePicturesTest : public InGameFolderTest {
protected:
    void SetUp() override
    {
        InGameFolderTest::SetUp();
        ResetCoreTables();
        ResetWorldTables();
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    }
    void TearDown() override
    {
        ResetWorldTables();
        InGameFolderTest::TearDown();
    }

    // The site's world loaded whole (first configuration).
    static bool LoadSite(World& world, int site)
    {
        ConstructWorld(world);
        if (!OpenWorld(world, SiteTable[site].name, SiteTable[site].code, 0, 0, 1, 0, 0))
            return false;
        for (int calls = 0; calls < 100000 && !LoadWorldStep(world); calls++) {
        }
        return world.ready != 0;
    }
};

void AddModelTextures(const ObjectModel& model, std::set<std::string>& names)
{
    for (const ModelTexture& t : model.textures)
        names.insert(t.name);
    for (const ObjectModel& sub : model.subModels)
        AddModelTextures(sub, names);
}

} // namespace

TEST_F(SitePicturesTest, EveryPictureASiteNamesIsThereAndRepeatsWithoutASeam)
{
    std::set<std::string> textures, skies;
    for (int site = 0; site < SiteCount; site++) {
        World world;
        ASSERT_TRUE(LoadSite(world, site)) << SiteTable[site].name;
        for (const WorldTexture& t : world.textures)
            if (t.textureName[0] && !t.special && std::string(t.textureName) != "s_sky" && std::string(t.textureName) != "s_env")
                textures.insert(t.textureName);
        for (const SharedModel& model : world.sharedModels)
            if (model.model != nullptr)
                AddModelTextures(*model.model, textures);
        EXPECT_FALSE(world.schemes.empty()) << SiteTable[site].name;
        for (const LightScheme& scheme : world.schemes) {
            skies.insert(scheme.skyName);
            skies.insert(std::string(scheme.skyName) + "_E");
        }
        FreeWorld(world);
    }
    EXPECT_GE(textures.size(), 12u);
    for (const std::string& name : skies)
        EXPECT_GT(ReadPicture(name).side, 0) << name;
    for (const std::string& name : textures) {
        SCOPED_TRACE(name);
        const Picture p = ReadPicture(name);
        ASSERT_GE(p.side, 64);
        // Not one flat colour: the brightness varies over the picture.
        double sum = 0, squares = 0;
        for (size_t i = 0; i < p.bytes.size(); i += 3) {
            const double v = p.bytes[i] + p.bytes[i + 1] + p.bytes[i + 2];
            sum += v;
            squares += v * v;
        }
        const double count = double(p.bytes.size() / 3);
        EXPECT_GT(std::sqrt(squares / count - (sum / count) * (sum / count)), 6.0);
        // Where the picture meets its next copy, across and along, the
        // change is no sharper than the sharpest edge inside it.
        for (bool across : {false, true}) {
            double sharpest = 0;
            for (int i = 0; i + 1 < p.side; i++)
                sharpest = std::max(sharpest, EdgeStrength(p, i, i + 1, across));
            EXPECT_LE(EdgeStrength(p, p.side - 1, 0, across), sharpest * 1.1 + 2) << (across ? "rows" : "columns");
        }
    }
}

TEST_F(SitePicturesTest, DuskIsDarkerLowerAndRedderThanDay)
{
    int dusks = 0;
    for (int site = 0; site < SiteCount; site++) {
        World world;
        ASSERT_TRUE(LoadSite(world, site)) << SiteTable[site].name;
        const LightScheme* day = nullptr;
        const LightScheme* dusk = nullptr;
        for (const LightScheme& s : world.schemes) {
            if (s.timeOfDay == 3)
                day = &s;
            if (s.timeOfDay == 6)
                dusk = &s;
        }
        if (day != nullptr && dusk != nullptr) {
            SCOPED_TRACE(SiteTable[site].name);
            dusks++;
            EXPECT_LT(dusk->sunElevation, 5 * M_PI / 180);
            EXPECT_GT(day->sunElevation, 30 * M_PI / 180);
            EXPECT_LT(dusk->sunLevel * (dusk->sun.r + dusk->sun.g + dusk->sun.b),
                      0.5 * day->sunLevel * (day->sun.r + day->sun.g + day->sun.b));
            EXPECT_GT(dusk->sun.r, dusk->sun.b + 80);
            EXPECT_LT(Brightness(ReadPicture(dusk->skyName)), 0.75 * Brightness(ReadPicture(day->skyName)));
        }
        FreeWorld(world);
    }
    EXPECT_GE(dusks, 1);
}
