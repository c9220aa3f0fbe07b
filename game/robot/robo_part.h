#pragma once
// An owned robot part: an item whose definition is a part definition, with its level-and-rarity stats,
// its rarity (the Rank option) and its two backend forms (the option JSON and the grant record).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "game/data/item.h"
#include "game/data/robo_part_infos.h"

namespace Infos {

class RoboPart : public Item {
public:
    engine::Color partColor{1, 1, 1, 1};
    // Written by RoboPartInfos::FillRarityStat for the stats of the part's kind.
    float Rarity_Critical = 0;
    float Rarity_Def_ranged = 0;
    float Rarity_Evasion = 0;
    float Rarity_Move_spd = 0;
    float Rarity_Health = 0;
    float Rarity_Atk = 0;
    float Rarity_Atk_spd = 0;
    float Rarity_Def_melee = 0;
    float Rarity_Recovery_and_lv_up = 0;
    float Rarity_Recovery = 0;
    float Rarity_Buff_parts = 0;

    RoboPartInfo* info() const { return dynamic_cast<RoboPartInfo*>(Item::info); }
    // A weapon's rate of fire in rounds per minute.
    float Weapon_RPM() const;
    // The Rank option's value; Normal, with an error logged, for a part without one.
    RoboPartRarity GetRoboPartRarity() const;
    // The options with a key above 100, in order; none without an option array.
    std::optional<std::vector<ItemOption>> GetPartOption() const;
    std::vector<ItemOption> GetPartOption_List() const;
    // Replaces every option; the list carries the Rank option too.
    void SetPartOption(std::vector<ItemOption> changeOptions);
    // [{"k":101,"v":12},...] for every option but the rank; "" when nothing else is left.
    std::string GetPartOptionJson() const;

    std::optional<backend::ItemGrant> GetItemGrant(const std::string& playerId) const override;

    // The stored option JSON (custom data "ItemOptions", a ranked snapshot's part): "" and "[]" both hold
    // no option besides the rank. Malformed text, or an element that is not {"k": number, "v": number},
    // is logged with the item and gives no options; never throws.
    static std::vector<PartOption> ReadPartOptionJson(std::string_view text, std::string_view item);
    // A part rebuilt from its backend custom data (the keys of GetItemGrant) and its instance id: the
    // stored options in order, then the rank. Nullptr, logged, when "ItemName" names no part definition.
    static std::shared_ptr<RoboPart> ReadItemData(const backend::StringMap& data, std::string instanceId);
};

}  // namespace Infos
