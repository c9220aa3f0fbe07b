#pragma once
// Part definitions and the part stat tables: the asset "Datas/Local/RoboPartInfos" and the part tables
// it carries, and the option value ranges "Datas/Local/A_Parts_06_Option".
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/data/item_info.h"

namespace Infos {

class RoboPart;

struct RoboPartInfo : ItemInfo {
    RoboPartType partType = RoboPartType::End;
    PartSetType partsetType = PartSetType::End;
    bool basicPart = false;
    ElementType elementType = ElementType::None;
    Infos::UIRoboPartDescKey UIRoboPartDescKey = Infos::UIRoboPartDescKey::None;
    const UIText_Base* Name_Entity = nullptr;  // attached by RoboPartInfos::Init
    const UIText_Base* Desc_Entity = nullptr;

    // Base stats, filled by RoboPartInfos::Init from the base stat rows.
    float hp = 0;
    float atk = 0;
    float atk_spd = 0;
    float critical = 0;
    float recovery = 0;
    float def_melee = 0;
    float def_ranged = 0;
    float evasion = 0;
    float move_spd = 0;

    void Reset();

    static void DeclareFields(engine::FieldTable<RoboPartInfo>& f);
};

// Base stats of an arm, body or leg of a part set.
struct PartLocalInfo {
    PartSetType partset = PartSetType::None;
    RoboPartType parttypes = RoboPartType::End;
    float health = 0;
    float recovery = 0;
    float def_melee = 0;
    float def_ranged = 0;
    float attack = 0;
    float attack_spd = 0;
    float critical = 0;
    float evasion = 0;
    float move_spd = 0;
    float coefficient = 0;  // not read by the game

    static void DeclareFields(engine::FieldTable<PartLocalInfo>& f);
};

// Base stats of a weapon or pet model, matched by name.
struct AttackPartLocalInfo {
    std::string part_name;
    float attack = 0;
    float attack_spd = 0;

    static void DeclareFields(engine::FieldTable<AttackPartLocalInfo>& f);
};

struct PartSetInfo {
    PartSetType partsetType = PartSetType::None;
    float commonStatUp = 0;
    std::string effect1_PilotName;
    float effect1_Value = 0;
    StatType effect1_Type = StatType::Critical;
    float effect2_Value = 0;
    StatType effect2_Type = StatType::Critical;

    static void DeclareFields(engine::FieldTable<PartSetInfo>& f);
};

// One part level with its stat in every rarity; the ten level tables share this shape.
struct PartLevelStat {
    int level = 0;
    float normal = 0;
    float high = 0;
    float rare = 0;
    float epic = 0;
    float legend = 0;

    // The rarity's column; 0 for a value that is no rarity.
    float GetStat(RoboPartRarity rarity) const;

    template <class T>
    static void DeclareFields(engine::FieldTable<T>& f) {
        f.template Add<int>("level", &T::level);
        f.template Add<float>("normal", &T::normal);
        f.template Add<float>("high", &T::high);
        f.template Add<float>("rare", &T::rare);
        f.template Add<float>("epic", &T::epic);
        f.template Add<float>("legend", &T::legend);
    }
};

struct Weapon_Stat : PartLevelStat {};
struct Part_Arm_Attack : PartLevelStat {};
struct Part_Arm_AttackSpeed : PartLevelStat {};
struct Part_Arm_Critical : PartLevelStat {};
struct Part_Body_Health : PartLevelStat {};
struct Part_Body_Def_Melee : PartLevelStat {};
struct Part_Body_Def_Ranged : PartLevelStat {};
struct Part_Leg_MoveSpeed : PartLevelStat {};
struct Part_Leg_Evasion : PartLevelStat {};
struct Pet_Stat : PartLevelStat {};

// The value range of one option per rarity: "" (not on that rarity), an integer, or "min~max".
struct PartOption_Stat {
    ItemOptionKey optiontype = ItemOptionKey::Counting;
    std::string high;
    std::string rare;
    std::string epic;
    std::string legend;

    static void DeclareFields(engine::FieldTable<PartOption_Stat>& f);
};

// A part option as the backend stores it ({"k": 101, "v": 12}).
struct PartOption {
    ItemOptionKey k = ItemOptionKey::Counting;
    int64_t v = 0;

    static PartOption Create(ItemOptionKey key, int64_t value) { return PartOption{key, value}; }
    bool operator==(const PartOption&) const = default;

    static void DeclareFields(engine::FieldTable<PartOption>& f);
};

struct A_Parts_00_Parts {
    std::vector<PartLocalInfo> Entities_PartLocalInfos;
    std::vector<AttackPartLocalInfo> Entities_WeaponLocalInfos;
    std::vector<PartSetInfo> Entities_PartSetInfos;

    static void DeclareFields(engine::FieldTable<A_Parts_00_Parts>& f);
};

struct A_Parts_01_Weapon {
    std::vector<Weapon_Stat> Entities_Weapon_Stat;
    std::vector<PartOption_Stat> Entities_Weapon_Basic_Option;

    static void DeclareFields(engine::FieldTable<A_Parts_01_Weapon>& f);
};

struct A_Parts_02_Body {
    std::vector<Part_Body_Health> Entities_Health;
    std::vector<Part_Body_Def_Melee> Entities_Def_Melee;
    std::vector<Part_Body_Def_Ranged> Entities_Def_Ranged;
    std::vector<PartOption_Stat> Entities_Basic_Option;

    static void DeclareFields(engine::FieldTable<A_Parts_02_Body>& f);
};

struct A_Parts_03_Arm {
    std::vector<Part_Arm_Attack> Entities_Attack;
    std::vector<Part_Arm_AttackSpeed> Entities_Attack_Speed;
    std::vector<Part_Arm_Critical> Entities_Critical;
    std::vector<PartOption_Stat> Entities_Basic_Option;

    static void DeclareFields(engine::FieldTable<A_Parts_03_Arm>& f);
};

struct A_Parts_04_Leg {
    std::vector<Part_Leg_MoveSpeed> Entities_MoveSpeed;
    std::vector<Part_Leg_Evasion> Entities_Evasion;
    std::vector<PartOption_Stat> Entities_Basic_Option;

    static void DeclareFields(engine::FieldTable<A_Parts_04_Leg>& f);
};

struct A_Parts_05_Pet {
    std::vector<Pet_Stat> Entities_Stat;
    std::vector<PartOption_Stat> Entities_Basic_Option;

    static void DeclareFields(engine::FieldTable<A_Parts_05_Pet>& f);
};

// Options common to every part kind.
class A_Parts_06_Option : public engine::DataAsset {
    KORVANE_DATA_ASSET(A_Parts_06_Option, engine::DataAsset)
public:
    std::vector<PartOption_Stat> Entities_Stat;

    static void DeclareFields(engine::FieldTable<A_Parts_06_Option>& f);
};

// The part tables travel inside this asset as nested objects under their field names.
class RoboPartInfos : public engine::DataAsset {
    KORVANE_DATA_ASSET(RoboPartInfos, engine::DataAsset)
public:
    A_Parts_00_Parts datas;
    A_Parts_01_Weapon weapon_data;
    A_Parts_02_Body body_data;
    A_Parts_03_Arm arm_data;
    A_Parts_04_Leg leg_data;
    A_Parts_05_Pet pet_data;
    std::vector<RoboPartInfo> roboPart_Infos;
    // itemName -> definition; built by the first Init, holds only definitions with a base-stat row.
    std::optional<std::unordered_map<std::string, RoboPartInfo*>> valuePairs;

    // Once: zeroes and fills every definition's base stats, attaches its texts and indexes it by name.
    void Init();
    // The indexed definition of that exact name, or nullptr.
    RoboPartInfo* FindRoboPartData(const std::string& partName);
    // Writes the level-and-rarity stats that apply to the part's kind.
    void FillRarityStat(RoboPart& part) const;

    static void DeclareFields(engine::FieldTable<RoboPartInfos>& f);
};

}  // namespace Infos
