/*
 * Implements the rules that combine RoboStatic's constants with input, stored preferences or
 * chance. The two option counters roll against the rarity ratios, so repeated calls can differ;
 * the level cap is a plain lookup. SetDashSensor is the one function here that changes
 * RoboStatic's run-time values.
 */
#include "game/data/robo_static.h"

#include <algorithm>

#include "engine/core/preferences.h"
#include "engine/math/random.h"

namespace {

int Roll() {
    return engine::Random::Game().Range(0, 100);
}

}  // namespace

void RoboStatic::SetDashSensor(float sensitivity) {
    float s = std::clamp(sensitivity, 0.0f, 1.0f);
    // The two scales run in opposite directions: sensitivity 0.5 gives 0.25 - 0.10 * 0.5 = 0.20
    // for the time and 2 + 18 * 0.5 = 11 for the distance.
    DashSensorTimer = DashSensorMaxTimer + (DashSensorMinTimer - DashSensorMaxTimer) * s;
    DashSensorDist = DashSensorMinDist + (DashSensorMaxDist - DashSensorMinDist) * s;
}

int RoboStatic::GetLeftRightMode() {
    if (!engine::Preferences::HasKey("LeftRightMode")) {
        engine::Preferences::SetInt("LeftRightMode", 0);
        return 0;
    }
    return engine::Preferences::GetInt("LeftRightMode");
}

int RoboStatic::GetRoboPartOptionCount(Infos::RoboPartRarity rarity) {
    using Infos::RoboPartRarity;
    switch (rarity) {
        case RoboPartRarity::Normal:
            return 0;
        case RoboPartRarity::High:
            return 1;
        case RoboPartRarity::Rare:
            // The ratio is the threshold for the larger count: a roll of 70 or more gives 2
            // options, a lower one gives 1.
            return Roll() >= rareRatio ? 2 : 1;
        case RoboPartRarity::Epic:
            return Roll() >= epicRatio ? 4 : 3;
        case RoboPartRarity::Legend:
            return Roll() >= legendRatio ? 5 : 4;
        default:
            return 0;
    }
}

// Raised one rarity at a time, a part can reach 1, 2, 4 and 5 options, the same maxima as a new
// part.
int RoboStatic::GetRoboPartIncreaseOptionCount(Infos::RoboPartRarity rarity) {
    using Infos::RoboPartRarity;
    switch (rarity) {
        case RoboPartRarity::Normal:
            return 0;
        case RoboPartRarity::High:
            return 1;
        case RoboPartRarity::Rare:
            return Roll() >= rareRatio ? 1 : 0;
        case RoboPartRarity::Epic:
            return Roll() >= epicRatio ? 2 : 1;
        case RoboPartRarity::Legend:
            return 1;
        default:
            return 0;
    }
}

int RoboStatic::GetPartRarityMaxLevel(Infos::RoboPartRarity rarity) {
    using Infos::RoboPartRarity;
    switch (rarity) {
        case RoboPartRarity::Normal:
            return part_MaxLevel_normal;
        case RoboPartRarity::High:
            return part_MaxLevel_high;
        case RoboPartRarity::Rare:
            return part_MaxLevel_rare;
        case RoboPartRarity::Epic:
            return part_MaxLevel_epic;
        case RoboPartRarity::Legend:
            return part_MaxLevel_legend;
        default:
            return 0;
    }
}
