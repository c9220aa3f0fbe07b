/*
 * Binds the part tables to their asset field names and turns the loaded rows into usable part
 * stats. Init joins each definition with its texts and its base-stat row, then indexes it by item
 * name in valuePairs; FindRoboPartData triggers that on first use. FillRarityStat works on one
 * part instance instead: it picks a row by the part's level and a column by its rarity, and writes
 * the result into the instance. Base stats therefore live in the shared definitions, and level
 * stats in each part.
 */
#include "game/data/robo_part_infos.h"

#include <algorithm>
#include <cctype>

#include "game/data/data_texts.h"
#include "game/robot/robo_part.h"

namespace Infos {

namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

void RoboPartInfo::Reset() {
    hp = atk = atk_spd = critical = recovery = def_melee = def_ranged = evasion = move_spd = 0;
}

// The base stats and the two text pointers are not declared, because Init computes them rather
// than reading them from the asset.
void RoboPartInfo::DeclareFields(engine::FieldTable<RoboPartInfo>& f) {
    DeclareItemInfoFields(f);
    f.Add("partType", &RoboPartInfo::partType);
    f.Add("partsetType", &RoboPartInfo::partsetType);
    f.Add("basicPart", &RoboPartInfo::basicPart);
    f.Add("elementType", &RoboPartInfo::elementType);
    f.Add("UIRoboPartDescKey", &RoboPartInfo::UIRoboPartDescKey);
}

void PartLocalInfo::DeclareFields(engine::FieldTable<PartLocalInfo>& f) {
    f.Add("partset", &PartLocalInfo::partset)
        .Add("parttypes", &PartLocalInfo::parttypes)
        .Add("health", &PartLocalInfo::health)
        .Add("recovery", &PartLocalInfo::recovery)
        .Add("def_melee", &PartLocalInfo::def_melee)
        .Add("def_ranged", &PartLocalInfo::def_ranged)
        .Add("attack", &PartLocalInfo::attack)
        .Add("attack_spd", &PartLocalInfo::attack_spd)
        .Add("critical", &PartLocalInfo::critical)
        .Add("evasion", &PartLocalInfo::evasion)
        .Add("move_spd", &PartLocalInfo::move_spd)
        .Add("coefficient", &PartLocalInfo::coefficient);
}

void AttackPartLocalInfo::DeclareFields(engine::FieldTable<AttackPartLocalInfo>& f) {
    f.Add("part_name", &AttackPartLocalInfo::part_name)
        .Add("attack", &AttackPartLocalInfo::attack)
        .Add("attack_spd", &AttackPartLocalInfo::attack_spd);
}

void PartSetInfo::DeclareFields(engine::FieldTable<PartSetInfo>& f) {
    f.Add("partsetType", &PartSetInfo::partsetType)
        .Add("commonStatUp", &PartSetInfo::commonStatUp)
        .Add("effect1_PilotName", &PartSetInfo::effect1_PilotName)
        .Add("effect1_Value", &PartSetInfo::effect1_Value)
        .Add("effect1_Type", &PartSetInfo::effect1_Type)
        .Add("effect2_Value", &PartSetInfo::effect2_Value)
        .Add("effect2_Type", &PartSetInfo::effect2_Type);
}

float PartLevelStat::GetStat(RoboPartRarity rarity) const {
    switch (rarity) {
        case RoboPartRarity::Normal:
            return normal;
        case RoboPartRarity::High:
            return high;
        case RoboPartRarity::Rare:
            return rare;
        case RoboPartRarity::Epic:
            return epic;
        case RoboPartRarity::Legend:
            return legend;
    }
    // Reached when the value matches no enumerator, which is possible because rarities are cast
    // from stored option numbers.
    return 0;
}

// There is no normal column; RoboStatic::GetRoboPartOptionCount likewise gives a new Normal part
// zero options.
void PartOption_Stat::DeclareFields(engine::FieldTable<PartOption_Stat>& f) {
    f.Add("optiontype", &PartOption_Stat::optiontype)
        .Add("high", &PartOption_Stat::high)
        .Add("rare", &PartOption_Stat::rare)
        .Add("epic", &PartOption_Stat::epic)
        .Add("legend", &PartOption_Stat::legend);
}

// The names k and v match the keys that RoboPart::GetPartOptionJson writes.
void PartOption::DeclareFields(engine::FieldTable<PartOption>& f) {
    f.Add("k", &PartOption::k).Add("v", &PartOption::v);
}

void A_Parts_00_Parts::DeclareFields(engine::FieldTable<A_Parts_00_Parts>& f) {
    f.Add("Entities_PartLocalInfos", &A_Parts_00_Parts::Entities_PartLocalInfos)
        .Add("Entities_WeaponLocalInfos", &A_Parts_00_Parts::Entities_WeaponLocalInfos)
        .Add("Entities_PartSetInfos", &A_Parts_00_Parts::Entities_PartSetInfos);
}

void A_Parts_01_Weapon::DeclareFields(engine::FieldTable<A_Parts_01_Weapon>& f) {
    f.Add("Entities_Weapon_Stat", &A_Parts_01_Weapon::Entities_Weapon_Stat)
        .Add("Entities_Weapon_Basic_Option", &A_Parts_01_Weapon::Entities_Weapon_Basic_Option);
}

void A_Parts_02_Body::DeclareFields(engine::FieldTable<A_Parts_02_Body>& f) {
    f.Add("Entities_Health", &A_Parts_02_Body::Entities_Health)
        .Add("Entities_Def_Melee", &A_Parts_02_Body::Entities_Def_Melee)
        .Add("Entities_Def_Ranged", &A_Parts_02_Body::Entities_Def_Ranged)
        .Add("Entities_Basic_Option", &A_Parts_02_Body::Entities_Basic_Option);
}

void A_Parts_03_Arm::DeclareFields(engine::FieldTable<A_Parts_03_Arm>& f) {
    f.Add("Entities_Attack", &A_Parts_03_Arm::Entities_Attack)
        .Add("Entities_Attack_Speed", &A_Parts_03_Arm::Entities_Attack_Speed)
        .Add("Entities_Critical", &A_Parts_03_Arm::Entities_Critical)
        .Add("Entities_Basic_Option", &A_Parts_03_Arm::Entities_Basic_Option);
}

void A_Parts_04_Leg::DeclareFields(engine::FieldTable<A_Parts_04_Leg>& f) {
    f.Add("Entities_MoveSpeed", &A_Parts_04_Leg::Entities_MoveSpeed)
        .Add("Entities_Evasion", &A_Parts_04_Leg::Entities_Evasion)
        .Add("Entities_Basic_Option", &A_Parts_04_Leg::Entities_Basic_Option);
}

void A_Parts_05_Pet::DeclareFields(engine::FieldTable<A_Parts_05_Pet>& f) {
    f.Add("Entities_Stat", &A_Parts_05_Pet::Entities_Stat)
        .Add("Entities_Basic_Option", &A_Parts_05_Pet::Entities_Basic_Option);
}

void A_Parts_06_Option::DeclareFields(engine::FieldTable<A_Parts_06_Option>& f) {
    f.Add("Entities_Stat", &A_Parts_06_Option::Entities_Stat);
}

void RoboPartInfos::DeclareFields(engine::FieldTable<RoboPartInfos>& f) {
    f.Add("datas", &RoboPartInfos::datas)
        .Add("weapon_data", &RoboPartInfos::weapon_data)
        .Add("body_data", &RoboPartInfos::body_data)
        .Add("arm_data", &RoboPartInfos::arm_data)
        .Add("leg_data", &RoboPartInfos::leg_data)
        .Add("pet_data", &RoboPartInfos::pet_data)
        .Add("roboPart_Infos", &RoboPartInfos::roboPart_Infos);
}

// Needs the tables loaded and the DataTexts callbacks set beforehand, since a later call does
// nothing and would not pick up either.
void RoboPartInfos::Init() {
    // An engaged map marks the work as done even if it stayed empty, so the check is on the
    // optional and not on the map's size.
    if (valuePairs) return;
    valuePairs.emplace();
    const DataTexts& texts = DataTexts::Get();
    for (size_t i = 0; i < roboPart_Infos.size(); ++i) {
        RoboPartInfo& info = roboPart_Infos[i];
        const std::string row = RowName("RoboPartInfos.roboPart_Infos", i);
        // Clears all stats first, so whatever the matched row does not supply reads as 0.
        info.Reset();
        if (info.UIRoboPartDescKey == Infos::UIRoboPartDescKey::None)
            engine::Debug::LogError(row + ": " + info.itemName + " has no description key");
        info.Name_Entity = texts.GetUIRoboPartNameText ? texts.GetUIRoboPartNameText(info.itemName) : nullptr;
        info.Desc_Entity =
            texts.GetUIRoboPartDescText ? texts.GetUIRoboPartDescText(info.UIRoboPartDescKey) : nullptr;
        // A missing text is only logged; the definition can still be indexed below, so users of
        // Name_Entity and Desc_Entity have to expect nullptr.
        if (!info.Name_Entity || !info.Desc_Entity)
            engine::Debug::LogError(row + ": " + info.itemName + " has no name or description text");

        bool found = false;
        // Left arms and Pet1 are matched by name instead of by set and type. A row fits when its
        // part_name occurs anywhere in the item name, ignoring case: a row "gun" fits an item
        // "Gunblade_01". Where one row name contains another, the longer one must come first in
        // the table, or the shorter one takes its items.
        if (info.partType == RoboPartType::Arm_Left || info.partType == RoboPartType::Pet1) {
            const std::string name = Lower(info.itemName);
            const AttackPartLocalInfo* stat =
                FindFirst(datas.Entities_WeaponLocalInfos, [&](const AttackPartLocalInfo& r) {
                    // An empty part_name is found in every string, so such a row would match each
                    // item that reaches it.
                    return name.find(Lower(r.part_name)) != std::string::npos;
                });
            if (stat) {
                // Only attack and attack speed come from these rows; the other seven base stats
                // stay 0.
                info.atk = stat->attack;
                info.atk_spd = stat->attack_spd;
                found = true;
            }
        } else {
            // Both the set and the type must agree. Pet2 and End also take this branch, so they
            // need a row here to be indexed.
            const PartLocalInfo* stat = FindFirst(datas.Entities_PartLocalInfos, [&](const PartLocalInfo& r) {
                return r.partset == info.partsetType && r.parttypes == info.partType;
            });
            if (stat) {
                info.hp = stat->health;
                info.atk = stat->attack;
                info.atk_spd = stat->attack_spd;
                info.critical = stat->critical;
                info.recovery = stat->recovery;
                info.def_melee = stat->def_melee;
                info.def_ranged = stat->def_ranged;
                info.evasion = stat->evasion;
                info.move_spd = stat->move_spd;
                found = true;
            }
        }
        // Definitions without a base-stat row stay in roboPart_Infos but out of the index, so a
        // lookup by their name gives nullptr. The map stores the address of the vector element:
        // adding, removing or reordering entries of roboPart_Infos after this point would
        // invalidate the pointers.
        if (found)
            AddFirst(*valuePairs, info.itemName, &info, row + ".itemName");
        else
            engine::Debug::LogWarning("Have None Data" + info.itemName + " (" + row + ")");
    }
}

// The match is exact and case-sensitive, unlike the weapon matching in Init. The result points at
// the shared definition, so a change made through it is seen by everyone who looks up that name.
RoboPartInfo* RoboPartInfos::FindRoboPartData(const std::string& partName) {
    Init();
    const auto it = valuePairs->find(partName);
    return it == valuePairs->end() ? nullptr : it->second;
}

// Adds nothing up: it overwrites the Rarity_ fields that belong to the part's kind and leaves the
// others as they were. Call it again after the level or the Rank option changes, because the
// stored values do not follow by themselves.
void RoboPartInfos::FillRarityStat(RoboPart& part) const {
    const RoboPartInfo* info = part.info();
    const ItemOption* rank = part.FindOptionKey(ItemOptionKey::Rank);
    if (!info || !rank) {
        engine::Debug::LogError("FillRarityStat: " + part.itemName +
                                " has no part definition or no Rank option");
        return;
    }
    const int rarityValue = static_cast<int>(rank->Value);
    // A rank outside 0 to 4 ends the call without a log entry and without touching the part. A new
    // rarity needs this bound, PartLevelStat and GetStat extended together.
    if (rarityValue < 0 || rarityValue > 4) return;
    const auto rarity = static_cast<RoboPartRarity>(rarityValue);

    // Every kind uses the weapon table's length as its cap.
    const long long index = std::min<long long>(
        part.itemLevel - 1, static_cast<long long>(weapon_data.Entities_Weapon_Stat.size()) - 1);
    // The index is the level minus one, capped at the last weapon row: with 55 weapon rows, level
    // 10 reads index 9 and level 60 reads min(59, 54) = 54. If RowAt gives no row, out keeps its
    // previous value instead of becoming 0.
    const auto stat = [&](const auto& rows, std::string_view list, float& out) {
        if (const auto* row = RowAt(rows, index, list)) out = row->GetStat(rarity);
    };
    // The left arm is the weapon slot and reads the weapon table, while the right arm has three
    // tables of its own, so the two arms do not share a case.
    switch (info->partType) {
        case RoboPartType::Arm_Left:
            stat(weapon_data.Entities_Weapon_Stat, "A_Parts_01_Weapon.Entities_Weapon_Stat", part.Rarity_Atk);
            break;
        case RoboPartType::Arm_Right:
            stat(arm_data.Entities_Attack, "A_Parts_03_Arm.Entities_Attack", part.Rarity_Atk);
            stat(arm_data.Entities_Attack_Speed, "A_Parts_03_Arm.Entities_Attack_Speed", part.Rarity_Atk_spd);
            stat(arm_data.Entities_Critical, "A_Parts_03_Arm.Entities_Critical", part.Rarity_Critical);
            break;
        // Recovery has no level table, so a body's recovery does not grow here.
        case RoboPartType::Body:
            stat(body_data.Entities_Def_Melee, "A_Parts_02_Body.Entities_Def_Melee", part.Rarity_Def_melee);
            stat(body_data.Entities_Def_Ranged, "A_Parts_02_Body.Entities_Def_Ranged",
                 part.Rarity_Def_ranged);
            stat(body_data.Entities_Health, "A_Parts_02_Body.Entities_Health", part.Rarity_Health);
            break;
        case RoboPartType::Leg:
            stat(leg_data.Entities_Evasion, "A_Parts_04_Leg.Entities_Evasion", part.Rarity_Evasion);
            stat(leg_data.Entities_MoveSpeed, "A_Parts_04_Leg.Entities_MoveSpeed", part.Rarity_Move_spd);
            break;
        case RoboPartType::Pet1:
            stat(pet_data.Entities_Stat, "A_Parts_05_Pet.Entities_Stat", part.Rarity_Atk);
            break;
        // Pet2 has no level stats; listing it and End explicitly, without a default, lets the
        // compiler warn when a new part type is not handled.
        case RoboPartType::Pet2:
        case RoboPartType::End:
            break;
    }
}

}  // namespace Infos
