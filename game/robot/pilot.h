#pragma once
// An owned pilot: its definition row from the pilot tables with its owned state (level, rank, ability
// points and the levels of its eight abilities), and its backend form (the grant record's custom data,
// read back by the account).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/protocol/records.h"
#include "game/data/pilot_infos.h"

namespace Infos {

class Pilot {
public:
    // Wherever the abilities appear as a list, element i is ability i.
    enum class PilotAbilty : int {
        Health = 0,
        Atk = 1,
        Atk_spd = 2,
        Def_melee = 3,
        Recovery = 4,
        Recovery_lv = 5,
        Buff_parts = 6,
        Def_Ranged = 7,
    };
    static constexpr int kAbilityCount = 8;

    Infos::PilotInfo* pilotInfo = nullptr;  // shared with the pilot tables
    std::string InstanceId;                 // the backend inventory id; empty until stored or when only shown
    std::map<PilotAbilty, uint8_t> pilotAbilityLevel;
    int32_t PilotExp = 0;  // spent on the level-up screen; not stored on the backend
    int32_t PilotLevel = 1;
    Infos::PilotRank PilotRank = Infos::PilotRank::C_Rank;
    uint8_t AbilityPoint = 0;

    // A pilot of that row; no ability list means every ability at 0.
    static std::shared_ptr<Pilot> Create(Infos::PilotInfo* info, int pilotLevel, int abilityPoint,
                                         Infos::PilotRank rank,
                                         const std::optional<std::vector<uint8_t>>& abilityLevels,
                                         std::string instanceId);
    // Sets the owned state. Ability points outside 0 to 255 keep the nearest bound (logged); a list shorter
    // than eight is logged and its missing abilities are 0; entries past the eighth are ignored.
    void Init(int pilotLevel, int abilityPoint, Infos::PilotRank rank,
              const std::optional<std::vector<uint8_t>>& abilityLevels);

    int GetAbiltyLevel(PilotAbilty pilotAbilty) const;
    // One level more; a level of 255 stays (logged).
    void SetAbiltyLevel(PilotAbilty pilotAbilty);
    std::vector<uint8_t> GetAbiltyLevelOrderByList() const;
    // Ability i takes element i; a list shorter than eight is logged and changes nothing.
    void SetAbilityLevelOrderByList(const std::vector<uint8_t>& levels);
    // The ability's stat bonus at its current level, or at the next one. Level 0 now is 0; a level past the
    // ability table's last row is a missing row ("statEntity 없음", 0).
    float GetAbiltyData(PilotAbilty pilotAbilty, bool next = false) const;
    // The class name of the battle skill the third passive grants.
    std::string Passive3_SkillOpen() const;
    bool IsPassive_SkillOpen() const;

    // The grant record that creates this pilot in the player's inventory.
    backend::ItemGrant GetItemGrant(const std::string& playerId) const;
    // A pilot rebuilt from its backend custom data (the keys of GetItemGrant) and its instance id. Nullptr,
    // logged, when "PilotName" names no pilot; bad numbers are logged and fall back (level 1, rank C, no
    // points, abilities 0) or keep their nearest bound.
    static std::shared_ptr<Pilot> ReadItemData(const backend::StringMap& data, std::string instanceId);

    // The definition row's own values.
    const std::string& PilotName() const;
    const Picture& MainSprite() const { return Row().mainSprite; }
    const Picture& SubSprite() const { return Row().subSprite; }
    const Picture& AblitySprite() const { return Row().ablitySprite; }
    const Picture& IconSprite() const { return Row().iconSprite; }
    const Picture& GageSprite() const { return Row().gageSprite; }
    Infos::ElementType ElementType() const { return Row().elementType; }
    float Critical() const { return Row().Critical; }
    float Def_ranged() const { return Row().Def_ranged; }
    float Evasion() const { return Row().Evasion; }
    float Move_spd() const { return Row().Move_spd; }
    float Health() const { return Row().Health; }
    float Atk() const { return Row().Atk; }
    float Atk_spd() const { return Row().Atk_spd; }
    float Def_melee() const { return Row().Def_melee; }
    float Recovery_and_lv_up() const { return Row().Recovery_and_lv_up; }
    float Recovery() const { return Row().Recovery; }
    float Buff_parts() const { return Row().Buff_parts; }
    const Picture& PassvieIcon1() const { return Row().passiveIcon1; }
    const Picture& PassvieIcon2() const { return Row().passiveIcon2; }
    const Picture& IDCard_Icon() const { return Row().idCardIcon; }
    const Picture& IDCard_Icon1() const { return Row().idCardIcon1; }
    const PiliotPassiveData& Passive1() const { return Row().PassiveSkill_lv1; }
    const PiliotPassiveData& Passive2() const { return Row().PassiveSkill_lv2; }
    Infos::PilotInfo* PilotInfo() const { return pilotInfo; }

private:
    // The definition row; an empty row (logged once per call site's use) for a pilot made without one.
    const Infos::PilotInfo& Row() const;
};

}  // namespace Infos
