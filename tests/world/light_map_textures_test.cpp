// The loaded world's light map: the selected scheme's light-map block on
// the current path goes to the drawing hooks, or the flat map when the
// scheme has no usable block.
#include <gtest/gtest.h>

#include <vector>

#include "world/hooks.h"
#include "world/local.h"

namespace {

// What the drawing hooks were asked.
struct LightMapCalls {
    std::vector<uint32_t> texels;
    int width = 0, rows = 0, built = 0, flat = 0, freed = 0;
};
LightMapCalls Calls;

int TakeLightMap(const uint32_t* texels, int width, int rows)
{
    Calls.texels.assign(texels, texels + size_t(width) * size_t(rows));
    Calls.width = width;
    Calls.rows = rows;
    ++Calls.built;
    return 1;
}
int TakeFlatMap() { return ++Calls.flat; }
void TakeFree() { ++Calls.freed; }

class LightMapTexturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorldTables();
        Calls = LightMapCalls{};
        WorldDrawHooks hooks{};
        hooks.buildLightMaps = TakeLightMap;
        hooks.buildFlatLightMap = TakeFlatMap;
        hooks.freeLightMaps = TakeFree;
        SetWorldDrawHooks(hooks);
        // Two schemes: the first without a block, the second 3 x 2.
        path.lightMaps.resize(2);
        path.lightMaps[1].a = 3;
        path.lightMaps[1].b = 2;
        path.lightMaps[1].values = {1, 2, 3, 4, 5, 6};
        world.currentPath = &path;
        MutableLoadedWorld.world = &world;
    }
    void TearDown() override
    {
        MutableLoadedWorld.world = nullptr;
        ResetWorldTables();
    }

    World world;
    Path path;
};

TEST_F(LightMapTexturesTest, TheSchemesBlockIsBuiltElseTheFlatMap)
{
    struct Case {
        int scheme;
        bool block;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{5, false}, Case{-1, false}}) {
        Calls = LightMapCalls{};
        world.lightScheme = c.scheme;
        BuildLightMapTextures();
        EXPECT_EQ(Calls.freed, 1) << c.scheme;
        EXPECT_EQ(Calls.built, c.block ? 1 : 0) << c.scheme;
        EXPECT_EQ(Calls.flat, c.block ? 0 : 1) << c.scheme;
        if (c.block) {
            EXPECT_EQ(Calls.width, 3);
            EXPECT_EQ(Calls.rows, 2);
            EXPECT_EQ(Calls.texels, path.lightMaps[1].values);
        }
    }
}

TEST_F(LightMapTexturesTest, ABlockWhoseValuesDoNotMatchItsSidesGivesTheFlatMap)
{
    world.lightScheme = 1;
    path.lightMaps[1].values.pop_back();
    BuildLightMapTextures();
    EXPECT_EQ(Calls.built, 0);
    EXPECT_EQ(Calls.flat, 1);
    // Without a world the flat map stands.
    MutableLoadedWorld.world = nullptr;
    Calls = LightMapCalls{};
    BuildLightMapTextures();
    EXPECT_EQ(Calls.flat, 1);
}

} // namespace
