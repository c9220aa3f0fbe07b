/*
 * Checks the static robot rules: dash sensor settings, option counts and level caps by rarity, and
 * the stored left-right mode. The random rules are tested in two ways, by drawing often enough to
 * see each possible count, and by seeding the game's shared random source so that its first roll
 * is a known number. Each test seeds or resets the shared state it reads, so none depends on the
 * order they run in.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "game/data/robo_static.h"

namespace {

using Infos::RoboPartRarity;

TEST(RoboStaticTest, DashSensorSpansItsBounds) {
    struct Case {
        float sensitivity;
        float timer;
        float distance;
    };
    // The values run in a straight line between the bounds: at 0.5 the timer is 0.25 - 0.5 * 0.10
    // = 0.2 and the distance 2 + 0.5 * 18 = 11. Inputs outside 0 to 1, such as -3 and 7, give the
    // nearest bound.
    const Case cases[] = {{0, 0.25f, 2}, {1, 0.15f, 20}, {0.5f, 0.2f, 11}, {-3, 0.25f, 2}, {7, 0.15f, 20}};
    for (const Case& c : cases) {
        RoboStatic::SetDashSensor(c.sensitivity);
        EXPECT_FLOAT_EQ(RoboStatic::DashSensorTimer, c.timer) << c.sensitivity;
        EXPECT_FLOAT_EQ(RoboStatic::DashSensorDist, c.distance) << c.sensitivity;
    }
}

TEST(RoboStaticTest, OptionCountsStayWithinTheirRarity) {
    struct Case {
        RoboPartRarity rarity;
        std::set<int> newPart;
        std::set<int> raised;
    };
    const Case cases[] = {
        {RoboPartRarity::Normal, {0}, {0}},     {RoboPartRarity::High, {1}, {1}},
        {RoboPartRarity::Rare, {1, 2}, {0, 1}}, {RoboPartRarity::Epic, {3, 4}, {1, 2}},
        {RoboPartRarity::Legend, {4, 5}, {1}},  {static_cast<RoboPartRarity>(9), {0}, {0}},
    };
    engine::Random::Game().Seed(11);
    for (const Case& c : cases) {
        std::set<int> seenNew, seenRaised;
        // The sets are compared for equality, so 400 draws must show each allowed count and no
        // other.
        for (int i = 0; i < 400; ++i) {
            seenNew.insert(RoboStatic::GetRoboPartOptionCount(c.rarity));
            seenRaised.insert(RoboStatic::GetRoboPartIncreaseOptionCount(c.rarity));
        }
        EXPECT_EQ(seenNew, c.newPart) << static_cast<int>(c.rarity);
        EXPECT_EQ(seenRaised, c.raised) << static_cast<int>(c.rarity);
    }
    // A rare part gets its second option on a roll of 70 or more: about three times in ten.
    int two = 0;
    for (int i = 0; i < 10000; ++i) two += RoboStatic::GetRoboPartOptionCount(RoboPartRarity::Rare) == 2;
    // The margin is over six standard deviations, which are about 46 for 10000 rolls at 0.3.
    EXPECT_NEAR(two, 3000, 300);
}

// A build-up's extra option needs a roll above 69 for Rare and above 49 for Epic.
TEST(RoboStaticTest, BuildUpOptionCountsTurnAtTheirRolls) {
    // The first seed whose first roll of the game's source is that value.
    const auto seedRolling = [](int roll) {
        // Tries seeds upward from 0 and ends only at a match, so the roll must be one that
        // Range(0, 100) can give.
        for (uint64_t seed = 0;; ++seed)
            if (engine::Random(seed).Range(0, 100) == roll) return seed;
    };
    const struct {
        RoboPartRarity rarity;
        int roll;
        int added;
    } cases[] = {{RoboPartRarity::Rare, 69, 0}, {RoboPartRarity::Rare, 70, 1},
                 {RoboPartRarity::Epic, 49, 1}, {RoboPartRarity::Epic, 50, 2}};
    for (const auto& c : cases) {
        // Works only while the function's first draw uses this same range; a draw added before it
        // would shift the roll.
        engine::Random::Game().Seed(seedRolling(c.roll));
        EXPECT_EQ(RoboStatic::GetRoboPartIncreaseOptionCount(c.rarity), c.added)
            << static_cast<int>(c.rarity) << " at " << c.roll;
    }
}

TEST(RoboStaticTest, MaxLevelByRarity) {
    // Indexed by the rarity's number; 5 lies past Legend and gives 0.
    const int expected[] = {20, 25, 30, 40, 55, 0};
    for (int r = 0; r <= 5; ++r)
        EXPECT_EQ(RoboStatic::GetPartRarityMaxLevel(static_cast<RoboPartRarity>(r)), expected[r]) << r;
}

TEST(RoboStaticTest, LeftRightModeIsWrittenWhenMissing) {
    engine::Preferences::ResetForTests();
    EXPECT_EQ(RoboStatic::GetLeftRightMode(), 0);
    // The read above stored the default itself, since the reset had removed the key.
    EXPECT_TRUE(engine::Preferences::HasKey("LeftRightMode"));
    engine::Preferences::SetInt("LeftRightMode", 1);
    EXPECT_EQ(RoboStatic::GetLeftRightMode(), 1);
    engine::Preferences::ResetForTests();
}

}  // namespace
