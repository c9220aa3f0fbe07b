#pragma once
// What each battle option of the start roulette changes in a run, read before and after the roulette
// applies one, so a test sees which option was applied and with what value.
#include <map>
#include <string>

#include "game/battle/play_manager.h"
#include "game/data/robo_static.h"
#include "game/robot/robo_status.h"

namespace korvane_test {

// The value each option writes; hpBooster is what the run's hp-booster hook was last given.
inline std::map<std::string, float> BattleOptionEffects(const Managers::PlayManager& driver, const RoboStatus* status,
                                                        float hpBooster) {
    using Infos::StatType;
    return {{"Gold", driver.goldRatio},
            {"ItemDrop", RoboStatic::BattleOption_DropInfo},
            {"Atk_Monster", RoboStatic::BattleOption_Monster_Atk},
            {"Def_Monster", RoboStatic::BattleOption_Monster_Def},
            {"Health_Monster", RoboStatic::BattleOption_Monster_Health},
            {"Recovery", RoboStatic::BattleOption_Recovery},
            {"Health", hpBooster},
            {"Atk", status ? status->Stat_AbiltyRatios[static_cast<int>(StatType::Atk)] : 0},
            {"Def", status ? status->Stat_AbiltyRatios[static_cast<int>(StatType::Def_melee)] : 0}};
}

// The options whose value differs between the two reads, with the difference.
inline std::map<std::string, float> ChangedEffects(const std::map<std::string, float>& before,
                                                   const std::map<std::string, float>& after) {
    std::map<std::string, float> changed;
    for (const auto& [name, value] : after)
        if (value != before.at(name)) changed[name] = value - before.at(name);
    return changed;
}

inline void ResetBattleOptions() {
    RoboStatic::BattleOption_DropInfo = 0;
    RoboStatic::BattleOption_Monster_Atk = 0;
    RoboStatic::BattleOption_Monster_Def = 0;
    RoboStatic::BattleOption_Monster_Health = 0;
    RoboStatic::BattleOption_Recovery = 0;
}

}  // namespace korvane_test
