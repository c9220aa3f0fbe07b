#pragma once
// The account singleton: it loads and owns the static game tables and answers the table questions the
// rest of the game asks (levels, drop items, part option rolls).
//
// For now a plain class reached through Get(). It becomes the scene object "PlayerInfo" (found or created
// on every Get) with the account start-up; the account record, inventory and backend operations are added
// to it then.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"
#include "game/data/account_tables.h"
#include "game/data/content_records.h"
#include "game/data/drop_tables.h"
#include "game/data/item_manager.h"
#include "game/data/pilot_infos.h"
#include "game/data/reward_tables.h"
#include "game/data/robo_part_infos.h"
#include "game/data/skill_infos.h"
#include "game/data/stage_infos.h"
#include "game/data/use_item_infos.h"

namespace Infos {

class PlayerInfo {
public:
    // Reads one data asset by path from a registered bundle; none when the bundle does not hold it.
    // The framework points it at the asset bundles; tests hand in their own tables.
    using TableLoader =
        std::function<std::optional<engine::Json>(std::string_view assetPath, std::string_view bundle)>;

    static PlayerInfo& Get();

    // The static tables; each stays none until LoadLocalFile finds its asset.
    std::unique_ptr<Infos::C_BattleLevelExp> BattleLevelExp;
    std::unique_ptr<Infos::RoboPartInfos> RoboPartInfos;
    std::unique_ptr<Infos::UseItemInfos> UseitemInfos;
    std::unique_ptr<Infos::SkillInfos> SkillInfos;
    std::unique_ptr<Infos::PilotInfos> PilotInfos;
    std::unique_ptr<Infos::BattleRouletteInfos> battleRouletteInfos;
    std::unique_ptr<Infos::A_Parts_06_Option> OptionInfos;
    std::unique_ptr<Infos::Total_Reward> Total_Reward;
    std::unique_ptr<Infos::Total_Product> Total_Product;
    std::unique_ptr<Infos::C_User_01_UpgradeCost> UpgradeCostInfos;
    std::unique_ptr<Infos::C_User_00_UserLevel> UserLevelInfos;
    std::unique_ptr<Infos::Time_Reward> Time_Reward;
    std::unique_ptr<Infos::C_Decomposition> DecompositionInfos;
    std::unique_ptr<Infos::D_DropItemInfo> DropItemInfo;
    std::unique_ptr<Infos::D_DropStageTable> DropStageTable;
    std::unique_ptr<Infos::HardModeStageInfo> HardModeStageInfo;
    std::unique_ptr<Infos::ChapterInfo> ChapterInfo;
    std::unique_ptr<Infos::AchievementsInfos> AchievementsInfos;
    std::unique_ptr<Infos::GlobalBattleShop_Product> GlobalBattleShop_Product;

    TableLoader tableLoader;

    // Loads the nineteen tables from the bundle "local" ("Datas/Local/<asset>"). A missing asset leaves
    // its table none; bad cells are logged with their table, row and field and keep their defaults.
    void LoadLocalFile();

    // ---- account level ----
    // The highest level whose required experience the total reaches; 1 when it reaches none.
    int CalculationUserLevel(int levelExp) const;
    // Lowers afterLevel (a total) to the last level's required experience.
    void MaxLevelCheck(int& afterLevel) const;
    // The total at which that level starts; 0 when the table has no such level.
    int GetUserLevelExp(int level) const;
    // The experience for clearing that stage (row by position) of chapter 1 to 8; 0 otherwise.
    int GetClearUserLevelExp(int chapter, int stage) const;

    // ---- items ----
    // A new marked part or usable item of that identifier (the count is ignored for parts), or nullptr.
    std::shared_ptr<Item> CreateDropItem(ItemID dropItemID, int count);

    // ---- part options ----
    // The rolled options of a new part of that kind and rarity (the caller adds the Rank option).
    // None for a kind without a basic option list, and when a value cell fails to read.
    std::optional<std::vector<ItemOption>> GetItemOptions(RoboPartType roboPartType,
                                                          RoboPartRarity partRarity);
    // Reads the entry's value for the rarity into value (left as it is for Normal or an empty cell).
    // False, with the cell logged, when the cell is malformed.
    bool ParseValue(RoboPartRarity rarity, const PartOption_Stat& stat, int64_t& value);
    bool ParseValue(const std::string& text, int64_t& value);
    // Appends the entries that can still be rolled: a kind not yet held whose cell for the rarity
    // (Rare, Epic or Legend) is not empty.
    void CheckOptionToAddList(const std::vector<PartOption_Stat>& statList,
                              const std::vector<ItemOption>& hasOptions, RoboPartRarity rarity,
                              std::vector<const PartOption_Stat*>& result) const;
    // The kind's basic entries followed by the common ones; none, with "옵션 데이터 없음" logged, for a
    // kind without a basic list.
    std::optional<std::vector<PartOption_Stat>> GetPartTypeOptions(RoboPartType roboPartType) const;

private:
    const std::vector<PartOption_Stat>* BasicOptions(RoboPartType type) const;
    std::string DescribeOptionRow(const PartOption_Stat& stat) const;
};

}  // namespace Infos
