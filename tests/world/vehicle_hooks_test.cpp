// What the world gives the cars through the vehicle's hooks: the figures
// and their animations, read from the data builder's folder, and the family
// body models' parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/built_game.h"
#include "world/services.h"

namespace {

// Checks the hooks through which the cars get figures and animations, using a game folder that the
// data builder makes on first use and later calls share. SetUp resets the tables, installs the
// hooks and moves into that folder, because the animation paths are relative to it. The test then
// loads the figures, writes an animation file, reads it back through the hooks and frees what it
// loaded.
std::string GameFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/world/vehicle_hooks_game_");
    return game.path;
}

class WorldVehicleHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetWorldTables();
        ResetVehicleTables();
        InstallWorldVehicleHooks();
        previous = std::filesystem::current_path();
        // A failed build ends SetUp before the folder changes. TearDown still runs, and previous
        // is already set by then.
        ASSERT_FALSE(GameFolder().empty()) << "the data builder failed";
        std::filesystem::current_path(GameFolder());
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        ResetVehicleTables();
        ResetWorldTables();
    }
    std::filesystem::path previous;
};

TEST_F(WorldVehicleHooksTest, FiguresAnimateFromTheirMovementFileOrStandAtRest)
{
    const CarFigureHooks& figures = GetCarFigureHooks();
    EXPECT_FALSE(figures.figuresLoaded());
    ASSERT_EQ(LoadHumans(nullptr), 1);
    ASSERT_TRUE(figures.figuresLoaded());
    const int count = figures.figureCount();
    ASSERT_EQ(count, static_cast<int>(Humans.variants.size()));
    ASSERT_GT(count, 0);
    // Valid figures run from 0 to count - 1, so the index just outside either end must answer -1.
    EXPECT_EQ(figures.figureSkeleton(-1), -1);
    EXPECT_EQ(figures.figureSkeleton(count), -1);
    const int skeleton = figures.figureSkeleton(0);
    ASSERT_EQ(skeleton, Humans.variants[0].skeletonSet);

    // A movement file of three keys for the skeleton.
    AnimHolder steer;
    InitAnimHolder(steer);
    MakeAnimHolder(steer, Humans.built[skeleton]);
    // The holder's first key is copied twice, and the copies get their own times. Pushing onto the
    // vector leaves keyCount alone, so it is set to 3 by hand.
    steer.keys.push_back(steer.keys[0]);
    steer.keys.push_back(steer.keys[0]);
    steer.keys[1].time = 0.5f;
    steer.keys[2].time = 1.0f;
    steer.keyCount = 3;
    ASSERT_EQ(SaveAnimation(steer, "data\\move\\steer_test.ban"), 1);
    FreeAnimHolder(steer);

    struct Case {
        const char* what;
        const char* path;
        size_t keys;
    } cases[] = {
        {"the movement file", "data\\move\\steer_test.ban", 3},
        {"a file that does not exist: the rest pose", "data\\move\\steer_none.ban", 1},
        {"no file: the rest pose", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimHolder* animation = figures.loadAnimation(skeleton, c.path);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->keys.size(), c.keys);
        // The copy is a holder of its own, so it is freed as well as the original.
        AnimHolder* copy = figures.copyAnimation(*animation);
        EXPECT_EQ(copy->keys.size(), c.keys);
        figures.freeAnimation(animation);
        figures.freeAnimation(copy);
    }
    FreeHumans();
    EXPECT_FALSE(figures.figuresLoaded());
}

} // namespace
