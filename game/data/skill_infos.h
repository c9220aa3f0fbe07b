#pragma once
// Skill definitions: the asset "Datas/Local/SkillInfos".
#include <array>
#include <string>
#include <vector>

#include "game/data/table_support.h"

class Skill;  // the skill object the skill system makes from a record

namespace Infos {

struct SkillData {
    std::string dataDesc;  // authoring label
    float data = 0;

    static void DeclareFields(engine::FieldTable<SkillData>& f);
};

struct SkillInfo {
    std::string skillDisplayName;
    std::string skillDesc;
    Picture sprite;
    std::string skillName;  // unique; also the skill's class name and the key of its texts
    SkillDropType dropType = SkillDropType::Field;
    OverlapType overlapType = OverlapType::OnlyOne;
    int maxOverlapCount = 1;
    ::Skill* Skill = nullptr;  // run-time, set by the skill system
    bool Unimplemented = false;
    std::array<bool, 9> UnIncludeChapters{};  // entry c - 1: not offered in chapter c
    bool UnIncludeGlobalBattle = false;
    std::vector<SkillData> skill_Datas;
    SkillElementType skillElementType = SkillElementType::None;
    int CallCount = 0;                         // run-time
    const UIText_Base* Name_Entity = nullptr;  // run-time, attached by the skill system
    const UIText_Base* Desc_Entity = nullptr;

    static void DeclareFields(engine::FieldTable<SkillInfo>& f);
};

class SkillInfos : public engine::DataAsset {
    KORVANE_DATA_ASSET(SkillInfos, engine::DataAsset)
public:
    std::vector<SkillInfo> infos;

    // The first record whose skillName equals the name exactly, or nullptr.
    SkillInfo* FindSkillInfo(const std::string& findSkillName);

    static void DeclareFields(engine::FieldTable<SkillInfos>& f);
};

}  // namespace Infos
