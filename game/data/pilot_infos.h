#pragma once
// Pilot definitions and the pilot tables: the asset "Datas/Local/PilotInfos" with the pilot tables it
// carries ("B_Pilots_00_Pilot").
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/data/table_support.h"

namespace Infos {

struct PiliotPassiveData {
    PilotPassiveType passiveType = PilotPassiveType::None;
    float data = 0;

    static void DeclareFields(engine::FieldTable<PiliotPassiveData>& f);
};

struct PilotInfo {
    std::string pilotName;  // unique; the key of every look-up
    Picture mainSprite;
    Picture subSprite;
    Picture iconSprite;
    Picture ablitySprite;
    Picture gageSprite;
    Picture remuseSprite;
    Picture idCardIcon;
    Picture idCardIcon1;
    ElementType elementType = ElementType::None;
    std::string setObjectPath;
    // Base stats, filled by PilotInfos::Init from the pilot's Pilot_Stat row.
    float Critical = 0;
    float Def_ranged = 0;
    float Evasion = 0;
    float Move_spd = 0;
    float Health = 0;
    float Atk = 0;
    float Atk_spd = 0;
    float Def_melee = 0;
    float Recovery_and_lv_up = 0;
    float Recovery = 0;
    float Buff_parts = 0;
    float ActiveSkill_lv1 = 0;  // not read by the game
    float ActiveSkill_lv2 = 0;
    PiliotPassiveData PassiveSkill_lv1;
    PiliotPassiveData PassiveSkill_lv2;
    Picture passiveIcon1;
    Picture passiveIcon2;
    int atk_StarPoint = 0;
    int hp_StarPoint = 0;
    int def_StarPoint = 0;
    int spd_StarPoint = 0;

    static void DeclareFields(engine::FieldTable<PilotInfo>& f);
};

struct Pilot_Stat {
    std::string pilotname;
    float health = 0;
    float attack = 0;
    float recovery = 0;
    float def_melee = 0;
    float attack_spd = 0;
    float recovery_lv = 0;
    float part_upgrade = 0;
    float def_ranged = 0;
    float critical = 0;
    float evastion = 0;
    float move_spd = 0;

    static void DeclareFields(engine::FieldTable<Pilot_Stat>& f);
};

// Row index = ability level - 1.
struct Pilot_Abilty_Stat {
    int level = 0;
    float health = 0;
    float attack = 0;
    float recovery = 0;
    float def_melee = 0;
    float attack_spd = 0;
    float recovery_lv = 0;
    float part_upgrade = 0;
    float def_ranged = 0;

    static void DeclareFields(engine::FieldTable<Pilot_Abilty_Stat>& f);
};

struct Pilot_Skill_Stat {
    std::string pilotname;
    std::string passive_1;  // a decimal
    std::string passive_2;  // a decimal
    std::string passive_3;  // a skill key
    std::string active_1;   // decimals separated by "/"
    std::string active_2;

    static void DeclareFields(engine::FieldTable<Pilot_Skill_Stat>& f);
};

struct Pilot_Skill_AddStat {
    int level = 0;
    float addRatio = 0;

    static void DeclareFields(engine::FieldTable<Pilot_Skill_AddStat>& f);
};

// Row index = the battle's chapter number itself, so row 0 stands for chapter 0.
struct Pilot_Skill_Cost {
    int chapter = 0;
    int charge1 = 0;
    int charge2 = 0;

    static void DeclareFields(engine::FieldTable<Pilot_Skill_Cost>& f);
};

struct B_Pilots_00_Pilot {
    std::vector<Pilot_Stat> Entities_Stat;
    std::vector<Pilot_Abilty_Stat> Entities_Abilty_Stat;
    std::vector<Pilot_Skill_Stat> Entities_Skill_Stat;
    std::vector<Pilot_Skill_AddStat> Entities_Skill_AddStat;
    std::vector<Pilot_Skill_Cost> Entities_Skill_Cost;

    static void DeclareFields(engine::FieldTable<B_Pilots_00_Pilot>& f);
};

// The pilot tables travel inside this asset as a nested object under "pilotLocalInfos".
class PilotInfos : public engine::DataAsset {
    KORVANE_DATA_ASSET(PilotInfos, engine::DataAsset)
public:
    B_Pilots_00_Pilot pilotLocalInfos;
    std::vector<PilotInfo> pilotDatas;
    // pilotName -> definition; built by the first Init.
    std::optional<std::unordered_map<std::string, PilotInfo*>> valuePairs;
    int passiveSkill1 = 20;  // pilot levels at which the first, second and third passive open
    int passiveSkill2 = 40;
    int passiveSkill3 = 55;
    float IgnoreHitAfter_Timer = 0.15f;

    // Once: fills every pilot's base stats from its Pilot_Stat row and indexes it by name.
    void Init();
    // The definition of that exact name, or nullptr with "None PilotData <name>" logged.
    PilotInfo* FindPilotInfo(const std::string& pilotName);
    // The first skill row whose name equals the pilot's ignoring letter case, or nullptr.
    const Pilot_Skill_Stat* GetPilotSkillStat(const std::string& pilotName) const;
    float GetPilotPassive1Skill(const std::string& pilotName) const;
    float GetPilotPassive2Skill(const std::string& pilotName) const;
    std::string GetPilotPassive3Skill_Key(const std::string& pilotName) const;
    std::string GetPilotActive1Skill(const std::string& pilotName) const;
    std::string GetPilotActive2Skill(const std::string& pilotName) const;

    static void DeclareFields(engine::FieldTable<PilotInfos>& f);
};

}  // namespace Infos
