// The world's object table and the paths' keyed light lists that name its
// objects by index: removing an object moves the last one into its entry
// and renumbers it in every list, so that each list names the same objects
// as before less the removed one; an added object enters the base lists
// that hold entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "world/local.h"

namespace {

int CarResets = 0;

class WorldObjectTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetWorldTables();
        CarResets = 0;
        WorldRaceHooks hooks = GetWorldRaceHooks();
        hooks.resetCarsForRestart = [] { CarResets++; };
        SetWorldRaceHooks(hooks);
        for (int i = 0; i < 10; i++)
            world.objects.push_back(new CameraObject);
        world.configs.resize(2);
        for (WorldConfig& config : world.configs) {
            config.path.nodes.resize(3);
            config.path.nodeCount = 3;
            Fill(config.path.baseLists[0], {3, 9, 5});
            Fill(config.path.baseLists[2], {9});
            Fill(config.path.nodes[0].states[1], {9, 3, 1});
            Fill(config.path.nodes[2].states[0], {3});
        }
    }
    void TearDown() override { ResetWorldTables(); }

    static void Fill(KeyedByteList& list, std::initializer_list<int> objects)
    {
        for (int object : objects)
            list.entries.push_back({int16_t(object), uint8_t(0x10 + object), 0});
    }
    // Every keyed list of the world's paths, in a fixed order.
    std::vector<KeyedByteList*> Lists()
    {
        std::vector<KeyedByteList*> lists;
        for (WorldConfig& config : world.configs) {
            for (KeyedByteList& list : config.path.baseLists)
                lists.push_back(&list);
            for (PathNode& node : config.path.nodes)
                for (KeyedByteList& list : node.states)
                    lists.push_back(&list);
        }
        return lists;
    }
    // What each list names: the objects themselves with their masks.
    using Named = std::set<std::pair<const WorldObject*, int>>;
    std::vector<Named> NamedObjects()
    {
        std::vector<Named> named;
        for (KeyedByteList* list : Lists()) {
            Named objects;
            for (const KeyedEntry& entry : list->entries) {
                EXPECT_GE(entry.object, 0);
                EXPECT_LT(size_t(entry.object), world.objects.size()) << "an entry names no object";
                if (entry.object >= 0 && size_t(entry.object) < world.objects.size())
                    objects.insert({world.objects[size_t(entry.object)], entry.mask});
            }
            named.push_back(objects);
        }
        return named;
    }

    World world;
};

// Removing object 3 of 10 moves object 9 into entry 3; removing the last
// moves nothing. Either way every list names what it named before, less the
// removed object, with the same masks; a list left empty is empty.
TEST_F(WorldObjectTableTest, RemovedObjectLeavesTheListsAndTheLastTakesItsEntry)
{
    struct Case {
        int index;
        int reset;
    };
    for (const Case& c : {Case{3, 1}, Case{8, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.index);
        const WorldObject* removed = world.objects[size_t(c.index)];
        const WorldObject* last = world.objects.back();
        std::vector<Named> expected = NamedObjects();
        for (Named& named : expected)
            for (auto it = named.begin(); it != named.end();)
                it = it->first == removed ? named.erase(it) : std::next(it);
        const int resetsBefore = CarResets;
        EXPECT_EQ(RemoveWorldObject(world, c.index, c.reset), 1);
        EXPECT_EQ(CarResets, resetsBefore + c.reset);
        EXPECT_EQ(std::count(world.objects.begin(), world.objects.end(), removed), 0);
        if (removed != last) {
            EXPECT_EQ(world.objects[size_t(c.index)], last);
        }
        EXPECT_EQ(NamedObjects(), expected);
    }
    EXPECT_EQ(world.objects.size(), 7u);
    // The node list that named only object 3 is empty.
    EXPECT_TRUE(world.configs[0].path.nodes[2].states[0].entries.empty());
}

// An added object enters each configuration's base lists that hold entries
// already, with the full mask; empty lists and the nodes' lists stay as
// they were.
TEST_F(WorldObjectTableTest, AddedObjectEntersTheBaseListsThatHoldEntries)
{
    world.objects.push_back(new CameraObject);
    const std::vector<KeyedEntry> nodeList = world.configs[1].path.nodes[0].states[1].entries;
    AddObjectToPaths(world, 10, 1);
    EXPECT_EQ(CarResets, 1);
    for (WorldConfig& config : world.configs) {
        ASSERT_EQ(config.path.baseLists[0].entries.size(), 4u);
        EXPECT_EQ(config.path.baseLists[0].entries.back().object, 10);
        EXPECT_EQ(config.path.baseLists[0].entries.back().mask, 0xFF);
        EXPECT_TRUE(config.path.baseLists[1].entries.empty());
        EXPECT_EQ(config.path.baseLists[2].entries.size(), 2u);
    }
    EXPECT_EQ(world.configs[1].path.nodes[0].states[1].entries.size(), nodeList.size());
    AddObjectToPaths(world, 10, 0);
    EXPECT_EQ(CarResets, 1);
}

}  // namespace
