/*
 * Registers by name the skill fields that an asset supplies, and looks a skill up by its name. The
 * tables nest: the asset lists skills, and a skill lists its labelled numbers.
 */
#include "game/data/skill_infos.h"

namespace Infos {

void SkillData::DeclareFields(engine::FieldTable<SkillData>& f) {
    f.Add("dataDesc", &SkillData::dataDesc).Add("data", &SkillData::data);
}

void SkillInfo::DeclareFields(engine::FieldTable<SkillInfo>& f) {
    // Skill, CallCount, Name_Entity and Desc_Entity are left out because they are filled in at run
    // time.
    f.Add("skillDisplayName", &SkillInfo::skillDisplayName)
        .Add("skillDesc", &SkillInfo::skillDesc)
        .Add("sprite", &SkillInfo::sprite)
        .Add("skillName", &SkillInfo::skillName)
        .Add("dropType", &SkillInfo::dropType)
        .Add("overlapType", &SkillInfo::overlapType)
        .Add("maxOverlapCount", &SkillInfo::maxOverlapCount)
        .Add("Unimplemented", &SkillInfo::Unimplemented)
        .Add("UnIncludeChapters", &SkillInfo::UnIncludeChapters)
        .Add("UnIncludeGlobalBattle", &SkillInfo::UnIncludeGlobalBattle)
        .Add("skill_Datas", &SkillInfo::skill_Datas)
        .Add("skillElementType", &SkillInfo::skillElementType);
}

void SkillInfos::DeclareFields(engine::FieldTable<SkillInfos>& f) {
    f.Add("infos", &SkillInfos::infos);
}

SkillInfo* SkillInfos::FindSkillInfo(const std::string& findSkillName) {
    // Iterating by reference matters: the returned pointer points into infos and goes stale if
    // that vector reallocates.
    for (SkillInfo& info : infos)
        if (info.skillName == findSkillName) return &info;
    return nullptr;
}

}  // namespace Infos
