/*
 * Declares the fields of the account, upgrade cost, decomposition and dispatch tables, and
 * computes two results from them: what an item gives back when decomposed, and the bonus a pilot
 * adds to a dispatch. Both pick a row by rank or pilot name, take one text cell from it and pass
 * it to the parsers in cell_forms together with the cell's full name for the log. Decomposition
 * also reads the upgrade costs and the usable item definitions held by PlayerInfo, so these tables
 * must be loaded before it runs. When one is absent it logs an error and leaves out the share that
 * depends on it.
 */
#include "game/data/account_tables.h"

#include "game/account/player_info.h"
#include "game/data/cell_forms.h"
#include "game/data/item_manager.h"
#include "game/framework/utility_tool.h"

namespace Infos {

// Each Add pairs a name with the member that holds its value. A member added to the struct stays
// undeclared until it gets its own Add here.
void UserLevel_StageExp::DeclareFields(engine::FieldTable<UserLevel_StageExp>& f) {
    f.Add("stage", &UserLevel_StageExp::stage)
        .Add("chapter1", &UserLevel_StageExp::chapter1)
        .Add("chapter2", &UserLevel_StageExp::chapter2)
        .Add("chapter3", &UserLevel_StageExp::chapter3)
        .Add("chapter4", &UserLevel_StageExp::chapter4)
        .Add("chapter5", &UserLevel_StageExp::chapter5)
        .Add("chapter6", &UserLevel_StageExp::chapter6)
        .Add("chapter7", &UserLevel_StageExp::chapter7)
        .Add("chapter8", &UserLevel_StageExp::chapter8);
}

void UserLevel_NeedExp::DeclareFields(engine::FieldTable<UserLevel_NeedExp>& f) {
    f.Add("level", &UserLevel_NeedExp::level).Add("need_exp", &UserLevel_NeedExp::need_exp);
}

void UserLevel_Info::DeclareFields(engine::FieldTable<UserLevel_Info>& f) {
    f.Add("level", &UserLevel_Info::level)
        .Add("type", &UserLevel_Info::type)
        .Add("gold", &UserLevel_Info::gold)
        .Add("userExp", &UserLevel_Info::userExp)
        .Add("paperCount", &UserLevel_Info::paperCount);
}

void UserLevel_Retain::DeclareFields(engine::FieldTable<UserLevel_Retain>& f) {
    f.Add("level", &UserLevel_Retain::level).Add("ruby", &UserLevel_Retain::ruby);
}

void C_User_00_UserLevel::DeclareFields(engine::FieldTable<C_User_00_UserLevel>& f) {
    f.Add("Entities_Exp", &C_User_00_UserLevel::Entities_Exp)
        .Add("Entities_NeedExp", &C_User_00_UserLevel::Entities_NeedExp)
        .Add("Entities_UserLevelInfo", &C_User_00_UserLevel::Entities_UserLevelInfo)
        .Add("Entities_UserRetain", &C_User_00_UserLevel::Entities_UserRetain);
}

// The string and the member share the spelling "coin_abilty"; a rename on one side does not carry
// over to the other.
void PilotLevelCost::DeclareFields(engine::FieldTable<PilotLevelCost>& f) {
    f.Add("level", &PilotLevelCost::level)
        .Add("coin_level", &PilotLevelCost::coin_level)
        .Add("stamp_level", &PilotLevelCost::stamp_level)
        .Add("coin_abilty", &PilotLevelCost::coin_abilty);
}

void PilotUpgradeCost::DeclareFields(engine::FieldTable<PilotUpgradeCost>& f) {
    f.Add("pilot_rank", &PilotUpgradeCost::pilot_rank)
        .Add("level", &PilotUpgradeCost::level)
        .Add("idcard_pilot_upgrade_cost", &PilotUpgradeCost::idcard_pilot_upgrade_cost)
        .Add("idcard_upgrade_cost", &PilotUpgradeCost::idcard_upgrade_cost);
}

void PartUpgrade::DeclareFields(engine::FieldTable<PartUpgrade>& f) {
    f.Add("level", &PartUpgrade::level).Add("memory", &PartUpgrade::memory).Add("coin", &PartUpgrade::coin);
}

void C_User_01_UpgradeCost::DeclareFields(engine::FieldTable<C_User_01_UpgradeCost>& f) {
    f.Add("Entities_PilotLevelCost", &C_User_01_UpgradeCost::Entities_PilotLevelCost)
        .Add("Entities_PilotUpgradeCost", &C_User_01_UpgradeCost::Entities_PilotUpgradeCost)
        .Add("Entities_PartUpgrade", &C_User_01_UpgradeCost::Entities_PartUpgrade);
}

// The reward columns are plain strings here. Their text is parsed only when GetDecompositionInfo
// picks a cell, so a malformed cell shows up in the log at that moment.
void Decomposition_Reward::DeclareFields(engine::FieldTable<Decomposition_Reward>& f) {
    f.Add("rank", &Decomposition_Reward::rank)
        .Add("part_weapon", &Decomposition_Reward::part_weapon)
        .Add("part_arm", &Decomposition_Reward::part_arm)
        .Add("part_body", &Decomposition_Reward::part_body)
        .Add("part_leg", &Decomposition_Reward::part_leg)
        .Add("part_pet", &Decomposition_Reward::part_pet)
        .Add("idcard", &Decomposition_Reward::idcard)
        .Add("remuse", &Decomposition_Reward::remuse);
}

void C_Decomposition::DeclareFields(engine::FieldTable<C_Decomposition>& f) {
    f.Add("Entities_Decomposition_Reward", &C_Decomposition::Entities_Decomposition_Reward);
}

namespace {

// Used both for the row lookup and for the cell name in the parser's log lines, so the two report
// the table alike.
constexpr const char* kRewardList = "C_Decomposition.Entities_Decomposition_Reward";

// Null means that the item carries no Rank option. Callers then skip the table lookup, which
// leaves the reward text empty, and carry on with the rest.
const ItemOption* RankOf(const Item& item) {
    const ItemOption* rank = item.FindOptionKey(ItemOptionKey::Rank);
    if (!rank)
        engine::Debug::LogError("Decomposition: " + item.itemName +
                                " has no Rank option; it gives no reward items");
    return rank;
}

// Appends one usable item worth value to result. It appends nothing when the definitions are not
// loaded or when UseItem_Create returns null, so result never receives a null from here.
void AddUseItem(std::vector<std::shared_ptr<Item>>& result, UseItemType type, ItemID id, int64_t value) {
    const auto& infos = PlayerInfo::Get().UseitemInfos;
    if (!infos) {
        engine::Debug::LogError("UseitemInfos is not loaded; decomposition gives no " + NameOf(type));
        return;
    }
    if (auto item = ItemManager::UseItem_Create(false, infos->FindUseItemInfo(type), id, value))
        result.push_back(item);
}

}  // namespace

// Works in two steps: the item's type and rank select one reward cell, and for a robot part half
// of its level costs goes into result; then the cell is parsed and its items are added or merged.
// An item type without a branch here leaves the cell text empty and so gives an empty list.
std::vector<std::shared_ptr<Item>> C_Decomposition::GetDecompositionInfo(const Item& target) const {
    std::vector<std::shared_ptr<Item>> result;
    std::string rewardText;
    std::string where;
    // Copies one reward cell into rewardText and its full name into where. If RowAt finds no row,
    // both stay empty, and ParseItemCounts turns the empty text into no rewards without a log line
    // of its own.
    const auto cellOf = [&](long long rowIndex, std::string Decomposition_Reward::*cell, const char* field) {
        if (const Decomposition_Reward* row = RowAt(Entities_Decomposition_Reward, rowIndex, kRewardList)) {
            rewardText = row->*cell;
            where = RowName(kRewardList, static_cast<size_t>(rowIndex)) + "." + field;
        }
    };

    // Of the usable items, just Resume and IDCard have a reward column; the others end with an
    // empty result.
    if (target.itemType == ItemType::Use) {
        const UseItem* use = target.Get<UseItem>();
        const UseItemInfo* info = use ? use->info() : nullptr;
        if (info && info->useItemType == UseItemType::Resume) {
            // Resume items have no rank lookup: their reward stands in the first row.
            cellOf(0, &Decomposition_Reward::remuse, "remuse");
        } else if (info && info->useItemType == UseItemType::IDCard) {
            if (const ItemOption* rank = RankOf(target))
                cellOf(rank->Value, &Decomposition_Reward::idcard, "idcard");
        }
    } else if (target.itemType == ItemType::RoboPart) {
        const RoboPart* part = target.Get<RoboPart>();
        const RoboPartInfo* info = part ? part->info() : nullptr;
        // Without the definition neither the reward column nor the chip type can be chosen, so the
        // part gives nothing at all, level costs included.
        if (!info) {
            engine::Debug::LogError("Decomposition: " + target.itemName + " has no part definition");
            return result;
        }
        if (const ItemOption* rank = RankOf(target)) {
            // The left arm is paid from the part_weapon column and the right arm from part_arm. A
            // part type not listed gets no table reward but still gets its level costs back below.
            switch (info->partType) {
                case RoboPartType::Arm_Left:
                    cellOf(rank->Value, &Decomposition_Reward::part_weapon, "part_weapon");
                    break;
                case RoboPartType::Arm_Right:
                    cellOf(rank->Value, &Decomposition_Reward::part_arm, "part_arm");
                    break;
                case RoboPartType::Body:
                    cellOf(rank->Value, &Decomposition_Reward::part_body, "part_body");
                    break;
                case RoboPartType::Leg:
                    cellOf(rank->Value, &Decomposition_Reward::part_leg, "part_leg");
                    break;
                case RoboPartType::Pet1:
                    cellOf(rank->Value, &Decomposition_Reward::part_pet, "part_pet");
                    break;
                default:
                    break;
            }
        }
        // Half of what the part's levels cost comes back.
        int64_t memory = 0, gold = 0;
        if (const auto& costs = PlayerInfo::Get().UpgradeCostInfos) {
            const std::vector<PartUpgrade>& rows = costs->Entities_PartUpgrade;
            // The clamp has to come before the cast: a negative level turned into size_t would
            // become a huge count.
            const size_t levels = static_cast<size_t>(std::max(target.itemLevel, 0));
            if (levels > rows.size())
                engine::Debug::LogError(
                    "C_User_01_UpgradeCost.Entities_PartUpgrade: " + std::to_string(rows.size()) +
                    " rows, fewer than the level " + std::to_string(levels) + " of " + target.itemName);
            // Row i holds the cost of going from level i to i + 1, so a part at level 3 adds up
            // rows 0, 1 and 2. If the table is shorter than the level, the rows that exist still
            // count. The sums are 64-bit because many int costs may exceed an int.
            for (size_t i = 0; i < levels && i < rows.size(); ++i) {
                memory += rows[i].memory;
                gold += rows[i].coin;
            }
        } else {
            engine::Debug::LogError(
                "C_User_01_UpgradeCost is not loaded; decomposition returns no level costs");
        }
        const UseItemType chip = UtilityTool::Get().ConvertMemoryChipByRoboPartType(info->partType);
        // The halves round down: a sum of 15 gives 7. A sum of 1 would halve to 0, so the test
        // keeps out a stack of nothing.
        if (memory > 1)
            AddUseItem(result, chip, UtilityTool::Get().ConvertMemoryChipIdByUseItemType(chip), memory / 2);
        if (gold > 1) AddUseItem(result, UseItemType::Gold, ItemID::Value_ACC_N_Gold, gold / 2);
    }

    // The level costs are already in result, so a table reward of the same kind joins that stack.
    // With 50 gold returned and 500 gold in the cell, the player sees one entry of 550, provided
    // that CompareItem takes them as equal.
    for (const auto& [id, count] : ParseItemCounts(rewardText, where)) {
        std::shared_ptr<Item> item = PlayerInfo::Get().CreateDropItem(id, count);
        if (!item) continue;
        bool merged = false;
        // Only held entries that are usable items can absorb a reward; others, such as parts, each
        // stay an entry of their own. The first match takes the whole count, and the break keeps
        // it from being added twice.
        for (const std::shared_ptr<Item>& held : result) {
            const UseItem* use = held->Get<UseItem>();
            if (use && use->CompareItem(item.get())) {
                held->itemValue += item->itemValue;
                merged = true;
                break;
            }
        }
        if (!merged) result.push_back(item);
    }
    return result;
}

// The match is exact, letter case included. partType matters just for "Memory", where it decides
// the chip type; an unknown key gives None.
UseItemType C_Decomposition::ConvertUseItemTypeByRewardKey(const std::string& rewardKey,
                                                           RoboPartType partType) {
    if (rewardKey == "Memory") return UtilityTool::Get().ConvertMemoryChipByRoboPartType(partType);
    if (rewardKey == "Gold") return UseItemType::Gold;
    if (rewardKey == "Stamp") return UseItemType::Stamp;
    return UseItemType::None;
}

// Each rewardType column belongs to the rewardValue column of the same number, so a further slot
// needs both members and both Add calls.
void FieldReward::DeclareFields(engine::FieldTable<FieldReward>& f) {
    f.Add("fieldName", &FieldReward::fieldName)
        .Add("stamp", &FieldReward::stamp)
        .Add("core", &FieldReward::core)
        .Add("gold", &FieldReward::gold)
        .Add("userLevelExp", &FieldReward::userLevelExp)
        .Add("rewardType1", &FieldReward::rewardType1)
        .Add("rewardValue1", &FieldReward::rewardValue1)
        .Add("rewardType2", &FieldReward::rewardType2)
        .Add("rewardValue2", &FieldReward::rewardValue2)
        .Add("rewardType3", &FieldReward::rewardType3)
        .Add("rewardValue3", &FieldReward::rewardValue3);
}

// The bonus columns are strings because one cell carries the values of several ranks;
// GetAddPilotReward splits the cell on each call.
void FieldAddReward_Pilot::DeclareFields(engine::FieldTable<FieldAddReward_Pilot>& f) {
    f.Add("pilotName", &FieldAddReward_Pilot::pilotName)
        .Add("addGold", &FieldAddReward_Pilot::addGold)
        .Add("addMemory", &FieldAddReward_Pilot::addMemory)
        .Add("addStamp", &FieldAddReward_Pilot::addStamp)
        .Add("addCore", &FieldAddReward_Pilot::addCore)
        .Add("addTimer", &FieldAddReward_Pilot::addTimer)
        .Add("addExp", &FieldAddReward_Pilot::addExp);
}

void Time_Reward::DeclareFields(engine::FieldTable<Time_Reward>& f) {
    f.Add("Entities_FieldRewards", &Time_Reward::Entities_FieldRewards)
        .Add("Entities_FieldAddReward_Pilots", &Time_Reward::Entities_FieldAddReward_Pilots);
}

// The caller passes text alone, so an error in the log can name the table but not the cell.
std::optional<std::vector<int>> Time_Reward::ParseInfos(const std::string& text) {
    return ParseSlashInts(text, "Time_Reward");
}

// Finds the pilot's row, picks the column for kind, then takes the entry at the rank's numeric
// value. With "10/20/30" a rank of value 1 gives 20, while one of value 3 logs an error and gives
// 0.
int Time_Reward::GetAddPilotReward(const std::string& pilotName, PilotRank rank,
                                   FieldAddRewardType kind) const {
    constexpr const char* kList = "Time_Reward.Entities_FieldAddReward_Pilots";
    // The index is kept, rather than just the row, because the log name needs it. If a name occurs
    // twice, the first row wins.
    size_t index = 0;
    while (index < Entities_FieldAddReward_Pilots.size() &&
           Entities_FieldAddReward_Pilots[index].pilotName != pilotName)
        ++index;
    // A pilot without a row simply has no bonus, so nothing is logged.
    if (index == Entities_FieldAddReward_Pilots.size()) return 0;
    const FieldAddReward_Pilot& row = Entities_FieldAddReward_Pilots[index];

    const std::string* cell = nullptr;
    const char* field = "";
    switch (kind) {
        case FieldAddRewardType::AddGold: {
            cell = &row.addGold;
            field = "addGold";
            break;
        }
        case FieldAddRewardType::AddMemory: {
            cell = &row.addMemory;
            field = "addMemory";
            break;
        }
        case FieldAddRewardType::AddStamp: {
            cell = &row.addStamp;
            field = "addStamp";
            break;
        }
        case FieldAddRewardType::AddCore: {
            cell = &row.addCore;
            field = "addCore";
            break;
        }
        case FieldAddRewardType::AddTime: {
            cell = &row.addTimer;
            field = "addTimer";
            break;
        }
        case FieldAddRewardType::AddExp: {
            cell = &row.addExp;
            field = "addExp";
            break;
        }
    }
    // Still null when kind is none of the cases above; that counts as no bonus.
    if (!cell) return 0;
    const std::string where = RowName(kList, index) + "." + field;
    const std::optional<std::vector<int>> values = ParseSlashInts(*cell, where);
    // No list comes back for a cell without "/", quietly, or for one with a bad entry, which the
    // parser has already logged.
    if (!values) return 0;
    const int at = static_cast<int>(rank);
    // The lower bound is tested as well, since the cast to size_t below would turn a negative rank
    // into a huge index.
    if (at < 0 || at >= static_cast<int>(values->size())) {
        engine::Debug::LogError(where + ": no value for rank " + NameOf(rank));
        return 0;
    }
    return (*values)[static_cast<size_t>(at)];
}

}  // namespace Infos
