// The list of skins in use and the local player's option flags.
#include <filesystem>

#include "net_fixture.h"

namespace {

using PlayerSlotsTest = NetTest;

// The list keeps 64 plain file names once each (case ignored); a name that
// would leave its folder or a 65th name is not added.
TEST_F(PlayerSlotsTest, TheSkinListKeepsSixtyFourPlainNamesOnceEach)
{
    EXPECT_EQ(AddSkinInUse("%s_%s", "XFG", "BLUE"), 1);
    EXPECT_EQ(AddSkinInUse("xfg_blue"), 1) << "the same name in other letters";
    const char* refused[] = {"../cfg", "a/b", "a\\b", "", "bad:name"};
    for (const char* name : refused)
        EXPECT_EQ(AddSkinInUse("%s", name), 1) << name;
    EXPECT_EQ(AddSkinInUse("%s", "A_NAME_LONGER_THAN_NINETEEN"), 2) << "cut to 19 characters";
    EXPECT_STREQ(SkinsInUse.names[1].data(), "A_NAME_LONGER_THAN_");
    for (int i = 2; i < MaxSkinsInUse; ++i)
        AddSkinInUse("SKIN%d", i);
    EXPECT_EQ(SkinsInUse.count, 64);
    EXPECT_EQ(AddSkinInUse("ONE_MORE"), 64);
}

// Skins whose files are here leave the list, whichever skin folder holds
// them; the missing ones stay to be fetched.
TEST_F(PlayerSlotsTest, SkinsFoundInAnyFolderLeaveTheList)
{
    namespace fs = std::filesystem;
    const struct {
        const char* folder;
        const char* file;
    } present[] = {
        {"skins", "HERE1.jpg"}, {"skins_dds", "HERE2.dds"}, {"skins_x", "HERE3.dds"}, {"skins_y", "HERE4.dds"},
    };
    for (const auto& p : present) {
        fs::create_directories(folder.Path() + "/data/" + p.folder);
        folder.WriteFile(std::string("data/") + p.folder + "/" + p.file, "x");
    }
    for (const char* name : {"HERE1", "MISSING1", "HERE2", "HERE3", "MISSING2", "HERE4"})
        AddSkinInUse("%s", name);
    EXPECT_EQ(LoadSkinsInUse(), 2);
    EXPECT_STREQ(SkinsInUse.names[0].data(), "MISSING1");
    EXPECT_STREQ(SkinsInUse.names[1].data(), "MISSING2");
    EXPECT_STREQ(SkinsInUse.names[2].data(), "");
}

// The local player's option bits go out only when they differ from the
// player's descriptor, and only the option bits.
TEST_F(PlayerSlotsTest, PlayerFlagsAreSentOnlyWhenTheyDiffer)
{
    ResetSession(1, 0);
    Race& race = StartRace({0});
    PlayerDescriptor local;
    FillLocalDriverInfo(local, nullptr);
    const uint16_t bits = local.flags & PlayerOptionBits;
    PlayerSlotSetFlags(race, 0, 0xFFFF, static_cast<uint16_t>(bits | 0x0001));
    SendPlayerFlags(race.players[0]);
    EXPECT_EQ(GameBundle.bytes[0], GameBundleHeaderSize) << "the same option bits";

    PlayerSlotSetFlags(race, 0, PlayerOptionBits, static_cast<uint16_t>(~bits & PlayerOptionBits));
    SendPlayerFlags(race.players[0]);
    const Bytes expected = {4, GpPlayerFlags, 1, uint8_t(bits), uint8_t(bits >> 8)};
    EXPECT_EQ(Bytes(GameBundle.bytes + GameBundleHeaderSize, GameBundle.bytes + GameBundle.bytes[0]), expected);
    UpdatePlayerFlags(race.players[0]);
    EXPECT_EQ(race.players[0].descriptor.flags, bits | 0x0001) << "the other bits kept";
}

} // namespace
