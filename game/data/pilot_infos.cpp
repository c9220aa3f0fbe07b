/*
 * Binds the pilot tables' field names to their members, then joins and searches those tables by
 * pilot name. Init copies base stats from the stat rows into the pilot definitions and builds a
 * name index of pointers into pilotDatas; FindPilotInfo triggers it on first use. The skill
 * getters bypass that index and scan the skill rows directly, so they work before Init. Once the
 * index exists, pilotDatas must not be resized or reordered, or the stored pointers would go stale
 * or name the wrong pilot.
 */
#include "game/data/pilot_infos.h"

#include <algorithm>
#include <cctype>

#include "game/data/cell_forms.h"

namespace Infos {

namespace {

// Works on its own copy, byte by byte. The unsigned char parameter matters because std::tolower is
// undefined for negative values other than EOF, which a plain char can hold for non-ASCII text.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// The quoted names are independent of the member names, so renaming a member in code does not
// change the declared field name.
void PiliotPassiveData::DeclareFields(engine::FieldTable<PiliotPassiveData>& f) {
    f.Add("passiveType", &PiliotPassiveData::passiveType).Add("data", &PiliotPassiveData::data);
}

// The base stats from Critical to Buff_parts are declared here too, but Init overwrites them when
// it finds a stat row. A declared value survives only for a pilot without such a row.
void PilotInfo::DeclareFields(engine::FieldTable<PilotInfo>& f) {
    f.Add("pilotName", &PilotInfo::pilotName)
        .Add("mainSprite", &PilotInfo::mainSprite)
        .Add("subSprite", &PilotInfo::subSprite)
        .Add("iconSprite", &PilotInfo::iconSprite)
        .Add("ablitySprite", &PilotInfo::ablitySprite)
        .Add("gageSprite", &PilotInfo::gageSprite)
        .Add("remuseSprite", &PilotInfo::remuseSprite)
        .Add("idCardIcon", &PilotInfo::idCardIcon)
        .Add("idCardIcon1", &PilotInfo::idCardIcon1)
        .Add("elementType", &PilotInfo::elementType)
        .Add("setObjectPath", &PilotInfo::setObjectPath)
        .Add("Critical", &PilotInfo::Critical)
        .Add("Def_ranged", &PilotInfo::Def_ranged)
        .Add("Evasion", &PilotInfo::Evasion)
        .Add("Move_spd", &PilotInfo::Move_spd)
        .Add("Health", &PilotInfo::Health)
        .Add("Atk", &PilotInfo::Atk)
        .Add("Atk_spd", &PilotInfo::Atk_spd)
        .Add("Def_melee", &PilotInfo::Def_melee)
        .Add("Recovery_and_lv_up", &PilotInfo::Recovery_and_lv_up)
        .Add("Recovery", &PilotInfo::Recovery)
        .Add("Buff_parts", &PilotInfo::Buff_parts)
        .Add("ActiveSkill_lv1", &PilotInfo::ActiveSkill_lv1)
        .Add("ActiveSkill_lv2", &PilotInfo::ActiveSkill_lv2)
        .Add("PassiveSkill_lv1", &PilotInfo::PassiveSkill_lv1)
        .Add("PassiveSkill_lv2", &PilotInfo::PassiveSkill_lv2)
        .Add("passiveIcon1", &PilotInfo::passiveIcon1)
        .Add("passiveIcon2", &PilotInfo::passiveIcon2)
        .Add("atk_StarPoint", &PilotInfo::atk_StarPoint)
        .Add("hp_StarPoint", &PilotInfo::hp_StarPoint)
        .Add("def_StarPoint", &PilotInfo::def_StarPoint)
        .Add("spd_StarPoint", &PilotInfo::spd_StarPoint);
}

// These columns are the source of the base stats Init copies. The names differ between the two
// structs, for example part_upgrade feeds Buff_parts and recovery_lv feeds Recovery_and_lv_up.
void Pilot_Stat::DeclareFields(engine::FieldTable<Pilot_Stat>& f) {
    f.Add("pilotname", &Pilot_Stat::pilotname)
        .Add("health", &Pilot_Stat::health)
        .Add("attack", &Pilot_Stat::attack)
        .Add("recovery", &Pilot_Stat::recovery)
        .Add("def_melee", &Pilot_Stat::def_melee)
        .Add("attack_spd", &Pilot_Stat::attack_spd)
        .Add("recovery_lv", &Pilot_Stat::recovery_lv)
        .Add("part_upgrade", &Pilot_Stat::part_upgrade)
        .Add("def_ranged", &Pilot_Stat::def_ranged)
        .Add("critical", &Pilot_Stat::critical)
        .Add("evastion", &Pilot_Stat::evastion)
        .Add("move_spd", &Pilot_Stat::move_spd);
}

// Carries the same stats as Pilot_Stat except critical, evastion and move_spd, and is keyed by
// level instead of pilot name.
void Pilot_Abilty_Stat::DeclareFields(engine::FieldTable<Pilot_Abilty_Stat>& f) {
    f.Add("level", &Pilot_Abilty_Stat::level)
        .Add("health", &Pilot_Abilty_Stat::health)
        .Add("attack", &Pilot_Abilty_Stat::attack)
        .Add("recovery", &Pilot_Abilty_Stat::recovery)
        .Add("def_melee", &Pilot_Abilty_Stat::def_melee)
        .Add("attack_spd", &Pilot_Abilty_Stat::attack_spd)
        .Add("recovery_lv", &Pilot_Abilty_Stat::recovery_lv)
        .Add("part_upgrade", &Pilot_Abilty_Stat::part_upgrade)
        .Add("def_ranged", &Pilot_Abilty_Stat::def_ranged);
}

// All skill cells are text. PassiveValue turns passive_1 and passive_2 into numbers on each call,
// while the other three are handed out unparsed.
void Pilot_Skill_Stat::DeclareFields(engine::FieldTable<Pilot_Skill_Stat>& f) {
    f.Add("pilotname", &Pilot_Skill_Stat::pilotname)
        .Add("passive_1", &Pilot_Skill_Stat::passive_1)
        .Add("passive_2", &Pilot_Skill_Stat::passive_2)
        .Add("passive_3", &Pilot_Skill_Stat::passive_3)
        .Add("active_1", &Pilot_Skill_Stat::active_1)
        .Add("active_2", &Pilot_Skill_Stat::active_2);
}

void Pilot_Skill_AddStat::DeclareFields(engine::FieldTable<Pilot_Skill_AddStat>& f) {
    f.Add("level", &Pilot_Skill_AddStat::level).Add("addRatio", &Pilot_Skill_AddStat::addRatio);
}

// The Jakie reward picks its row by position and not by the chapter column, so reordering rows
// changes the charge paid even if every chapter value is right.
void Pilot_Skill_Cost::DeclareFields(engine::FieldTable<Pilot_Skill_Cost>& f) {
    f.Add("chapter", &Pilot_Skill_Cost::chapter)
        .Add("charge1", &Pilot_Skill_Cost::charge1)
        .Add("charge2", &Pilot_Skill_Cost::charge2);
}

void B_Pilots_00_Pilot::DeclareFields(engine::FieldTable<B_Pilots_00_Pilot>& f) {
    f.Add("Entities_Stat", &B_Pilots_00_Pilot::Entities_Stat)
        .Add("Entities_Abilty_Stat", &B_Pilots_00_Pilot::Entities_Abilty_Stat)
        .Add("Entities_Skill_Stat", &B_Pilots_00_Pilot::Entities_Skill_Stat)
        .Add("Entities_Skill_AddStat", &B_Pilots_00_Pilot::Entities_Skill_AddStat)
        .Add("Entities_Skill_Cost", &B_Pilots_00_Pilot::Entities_Skill_Cost);
}

// The nested tables load as part of this asset, so Init has both the definitions and the stat rows
// at hand without another look-up.
void PilotInfos::DeclareFields(engine::FieldTable<PilotInfos>& f) {
    f.Add("pilotLocalInfos", &PilotInfos::pilotLocalInfos)
        .Add("pilotDatas", &PilotInfos::pilotDatas)
        .Add("passiveSkill1", &PilotInfos::passiveSkill1)
        .Add("passiveSkill2", &PilotInfos::passiveSkill2)
        .Add("passiveSkill3", &PilotInfos::passiveSkill3)
        .Add("IgnoreHitAfter_Timer", &PilotInfos::IgnoreHitAfter_Timer);
}

void PilotInfos::Init() {
    // The engaged optional doubles as the "already done" mark, so later changes to the stat rows
    // do not reach the definitions.
    if (valuePairs) return;
    // Engaged before the loop, so that even an empty pilotDatas leaves a map FindPilotInfo can
    // search.
    valuePairs.emplace();
    for (size_t i = 0; i < pilotDatas.size(); ++i) {
        // Must be a reference: the stats are written into the stored definition and its address
        // goes into the index.
        PilotInfo& info = pilotDatas[i];
        // Base-stat rows match when their name contains the pilot's ("Juin_Basic" serves "Juin").
        const std::string name = Lower(info.pilotName);
        // The first containing row in table order wins, so a short pilot name that is part of
        // another pilot's row name can pick up that row if it comes earlier. An empty pilotName is
        // contained in every row name and takes the first row.
        const Pilot_Stat* stat = FindFirst(pilotLocalInfos.Entities_Stat, [&](const Pilot_Stat& r) {
            return Lower(r.pilotname).find(name) != std::string::npos;
        });
        if (stat) {
            info.Atk = stat->attack;
            info.Atk_spd = stat->attack_spd;
            info.Buff_parts = stat->part_upgrade;
            info.Critical = stat->critical;
            info.Def_melee = stat->def_melee;
            info.Def_ranged = stat->def_ranged;
            info.Evasion = stat->evastion;
            info.Health = stat->health;
            info.Move_spd = stat->move_spd;
            info.Recovery = stat->recovery;
            info.Recovery_and_lv_up = stat->recovery_lv;
        }
        // The key keeps the original letter case, unlike the lowered name used for the stat join,
        // so FindPilotInfo is case sensitive.
        AddFirst(*valuePairs, info.pilotName, &info, RowName("PilotInfos.pilotDatas", i) + ".pilotName");
    }
}

// Not const because the first call may run Init. The returned pointer refers to the definition
// inside pilotDatas, so the asset keeps ownership and changes through it are seen by later
// callers.
PilotInfo* PilotInfos::FindPilotInfo(const std::string& pilotName) {
    Init();
    const auto it = valuePairs->find(pilotName);
    if (it != valuePairs->end()) return it->second;
    engine::Debug::LogError("None PilotData " + pilotName);
    return nullptr;
}

// Stricter than the stat join in Init: a skill row named "Juin_Basic" would not be found for
// "Juin", but "JUIN" would. The result points into the table and must not outlive it.
const Pilot_Skill_Stat* PilotInfos::GetPilotSkillStat(const std::string& pilotName) const {
    // Skill rows match only on the whole name, letter case aside.
    const std::string name = Lower(pilotName);
    return FindFirst(pilotLocalInfos.Entities_Skill_Stat,
                     [&](const Pilot_Skill_Stat& r) { return Lower(r.pilotname) == name; });
}

namespace {

// Shared by both numeric passives; the member pointer selects the column and field only labels it
// in messages. A missing row and an unparsable cell both give 0, so callers cannot tell either
// from a real 0.
float PassiveValue(const PilotInfos& infos, const std::string& pilotName, std::string Pilot_Skill_Stat::*cell,
                   const char* field) {
    const Pilot_Skill_Stat* row = infos.GetPilotSkillStat(pilotName);
    if (!row) return 0;
    // Subtracting the vector's start gives the row number, which is valid because
    // GetPilotSkillStat returns a pointer into this same vector.
    const size_t index = static_cast<size_t>(row - infos.pilotLocalInfos.Entities_Skill_Stat.data());
    const std::string where = RowName("B_Pilots_00_Pilot.Entities_Skill_Stat", index) + "." + field;
    return ParseSingle(row->*cell, where).value_or(0.0f);
}

}  // namespace

float PilotInfos::GetPilotPassive1Skill(const std::string& pilotName) const {
    return PassiveValue(*this, pilotName, &Pilot_Skill_Stat::passive_1, "passive_1");
}

float PilotInfos::GetPilotPassive2Skill(const std::string& pilotName) const {
    return PassiveValue(*this, pilotName, &Pilot_Skill_Stat::passive_2, "passive_2");
}

// Returns a copy of the cell, and an empty string for an unknown pilot, which looks the same as a
// blank cell.
std::string PilotInfos::GetPilotPassive3Skill_Key(const std::string& pilotName) const {
    const Pilot_Skill_Stat* row = GetPilotSkillStat(pilotName);
    return row ? row->passive_3 : std::string();
}

// The cell is returned whole; splitting it at the "/" separators is left to the caller.
std::string PilotInfos::GetPilotActive1Skill(const std::string& pilotName) const {
    const Pilot_Skill_Stat* row = GetPilotSkillStat(pilotName);
    return row ? row->active_1 : std::string();
}

std::string PilotInfos::GetPilotActive2Skill(const std::string& pilotName) const {
    const Pilot_Skill_Stat* row = GetPilotSkillStat(pilotName);
    return row ? row->active_2 : std::string();
}

}  // namespace Infos
