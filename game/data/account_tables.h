#pragma once
// Account level, upgrade cost, decomposition and dispatch tables: "Datas/Local/C_User_00_UserLevel",
// "Datas/Local/C_User_01_UpgradeCost", "Datas/Local/C_Decomposition" and "Datas/Local/Time_Reward".
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/item.h"

namespace Infos {

// Experience for clearing a stage; row by position, one column per chapter.
struct UserLevel_StageExp {
    int stage = 0;
    int chapter1 = 0;
    int chapter2 = 0;
    int chapter3 = 0;
    int chapter4 = 0;
    int chapter5 = 0;
    int chapter6 = 0;
    int chapter7 = 0;
    int chapter8 = 0;

    static void DeclareFields(engine::FieldTable<UserLevel_StageExp>& f);
};

// The total experience at which the account reaches level; rows ascend.
struct UserLevel_NeedExp {
    int level = 0;
    int need_exp = 0;

    static void DeclareFields(engine::FieldTable<UserLevel_NeedExp>& f);
};

struct UserLevel_Info {
    int level = 0;
    CompanyClass type = CompanyClass::C_Class;
    int gold = 0;
    int userExp = 0;
    int paperCount = 0;

    static void DeclareFields(engine::FieldTable<UserLevel_Info>& f);
};

struct UserLevel_Retain {
    int level = 0;
    int ruby = 0;

    static void DeclareFields(engine::FieldTable<UserLevel_Retain>& f);
};

class C_User_00_UserLevel : public engine::DataAsset {
    KORVANE_DATA_ASSET(C_User_00_UserLevel, engine::DataAsset)
public:
    std::vector<UserLevel_StageExp> Entities_Exp;
    std::vector<UserLevel_NeedExp> Entities_NeedExp;
    std::vector<UserLevel_Info> Entities_UserLevelInfo;
    std::vector<UserLevel_Retain> Entities_UserRetain;

    static void DeclareFields(engine::FieldTable<C_User_00_UserLevel>& f);
};

// Row index = the pilot's current level.
struct PilotLevelCost {
    int level = 0;
    int coin_level = 0;
    int stamp_level = 0;
    int coin_abilty = 0;

    static void DeclareFields(engine::FieldTable<PilotLevelCost>& f);
};

// Row index = pilot rank.
struct PilotUpgradeCost {
    PilotRank pilot_rank = PilotRank::C_Rank;
    int level = 0;
    int idcard_pilot_upgrade_cost = 0;
    int idcard_upgrade_cost = 0;

    static void DeclareFields(engine::FieldTable<PilotUpgradeCost>& f);
};

// Row index = the part's current level.
struct PartUpgrade {
    int level = 0;
    int memory = 0;
    int coin = 0;

    static void DeclareFields(engine::FieldTable<PartUpgrade>& f);
};

class C_User_01_UpgradeCost : public engine::DataAsset {
    KORVANE_DATA_ASSET(C_User_01_UpgradeCost, engine::DataAsset)
public:
    std::vector<PilotLevelCost> Entities_PilotLevelCost;
    std::vector<PilotUpgradeCost> Entities_PilotUpgradeCost;
    std::vector<PartUpgrade> Entities_PartUpgrade;

    static void DeclareFields(engine::FieldTable<C_User_01_UpgradeCost>& f);
};

// Row index = the item's rank; every cell is an item-count object.
struct Decomposition_Reward {
    int rank = 0;  // not read
    std::string part_weapon;
    std::string part_arm;
    std::string part_body;
    std::string part_leg;
    std::string part_pet;
    std::string idcard;
    std::string remuse;

    static void DeclareFields(engine::FieldTable<Decomposition_Reward>& f);
};

class C_Decomposition : public engine::DataAsset {
    KORVANE_DATA_ASSET(C_Decomposition, engine::DataAsset)
public:
    std::vector<Decomposition_Reward> Entities_Decomposition_Reward;

    // What decomposing the item gives back; equal usable items are merged into one stack.
    std::vector<std::shared_ptr<Item>> GetDecompositionInfo(const Item& target) const;
    static UseItemType ConvertUseItemTypeByRewardKey(const std::string& rewardKey, RoboPartType partType);

    static void DeclareFields(engine::FieldTable<C_Decomposition>& f);
};

struct FieldReward {
    FieldName fieldName = FieldName::None;
    int stamp = 0;
    int core = 0;
    int gold = 0;
    int userLevelExp = 0;
    FieldRewardKey rewardType1 = FieldRewardKey::None;
    int rewardValue1 = 0;
    FieldRewardKey rewardType2 = FieldRewardKey::None;
    int rewardValue2 = 0;
    FieldRewardKey rewardType3 = FieldRewardKey::None;
    int rewardValue3 = 0;

    static void DeclareFields(engine::FieldTable<FieldReward>& f);
};

// A pilot's dispatch bonuses; each cell is a slash list indexed by the pilot's rank.
struct FieldAddReward_Pilot {
    std::string pilotName;
    std::string addGold;
    std::string addMemory;
    std::string addStamp;
    std::string addCore;
    std::string addTimer;
    std::string addExp;

    static void DeclareFields(engine::FieldTable<FieldAddReward_Pilot>& f);
};

class Time_Reward : public engine::DataAsset {
    KORVANE_DATA_ASSET(Time_Reward, engine::DataAsset)
public:
    std::vector<FieldReward> Entities_FieldRewards;
    std::vector<FieldAddReward_Pilot> Entities_FieldAddReward_Pilots;

    // The slash list of integers, or none when the text has no "/".
    static std::optional<std::vector<int>> ParseInfos(const std::string& text);
    // The pilot's bonus of that kind at its rank; 0 when there is none.
    int GetAddPilotReward(const std::string& pilotName, PilotRank rank, FieldAddRewardType kind) const;

    static void DeclareFields(engine::FieldTable<Time_Reward>& f);
};

// One running dispatch.
struct TimeRewardInfo {
    std::optional<std::chrono::system_clock::time_point> startTime;  // set by the lobby
    std::string pilotName;
    std::string fieldName;

    static TimeRewardInfo Create(std::string pilotName, std::string fieldName) {
        return TimeRewardInfo{std::nullopt, std::move(pilotName), std::move(fieldName)};
    }
};

}  // namespace Infos
