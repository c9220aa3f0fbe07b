/*
 * Turns the rows of a skill table into prototypes and rolls random offers among them. Init empties
 * the registry, then builds one prototype per usable row and lists that row twice, in table order
 * for rolling and by name for lookup. The lists hold bare pointers into the table, so its rows
 * must stay where they are while registered. A roll filters the listed rows, draws one and raises
 * its CallCount, which later rolls read; Init sets that count back to zero.
 */
#include "game/skills/skill_data_setter.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/skills/skill_factory.h"
#include "game/text/ui_text_tool.h"

using Infos::SkillElementType;
using Infos::SkillInfo;

SkillDataSetter::~SkillDataSetter() {
    ForgetPrototypes();
}

SkillDataSetter* SkillDataSetter::Current() {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    return driver ? driver->SkillDataSetter.get() : nullptr;
}

void SkillDataSetter::ForgetPrototypes() {
    // The rows are the account's and may be gone already: they are not read here. A row's prototype is
    // only reached through a live registry, and the next one sets it again.
    prototypes_.clear();
    skills.clear();
    findSkills.clear();
}

void SkillDataSetter::Init() {
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    if (!account.SkillInfos) {
        engine::Debug::LogError("No skill table to register");
        return;
    }
    Init(*account.SkillInfos);
}

void SkillDataSetter::Init(Infos::SkillInfos& table) {
    ForgetPrototypes();
    const SkillFactory& factory = SkillFactory::Game();
    UITextTool& texts = UITextTool::Get();
    for (SkillInfo& row : table.infos) {
        // Skipped before the factory is asked, so an unimplemented row leaves no log entry.
        if (row.Unimplemented) continue;
        std::shared_ptr<Skill> prototype = factory.Create(row.skillName);
        if (!prototype) {
            engine::Debug::LogError(row.skillName + "없음");
            continue;
        }
        row.Name_Entity = texts.GetUISkillNameText(row.skillName);
        row.Desc_Entity = texts.GetUISkillDescText(row.skillName);
        // A prototype keeps its constructor defaults: only copies read the row's data.
        prototype->overlapType = row.overlapType;
        prototype->SkillMaxCount = row.maxOverlapCount;
        prototype->SkillDatas = row.skill_Datas;
        prototype->madeFromRow = true;
        // The row gets a bare pointer while prototypes_ keeps the object alive. It must be read
        // before the move below, which leaves the local pointer empty.
        row.Skill = prototype.get();
        row.CallCount = 0;
        prototypes_.push_back(std::move(prototype));
        skills.push_back(&row);
        // With a duplicate name the first row keeps the lookup, though both rows are in skills and
        // can be rolled.
        findSkills.try_emplace(row.skillName, &row);
    }
}

SkillInfo* SkillDataSetter::FindRegistered(const std::string& name) const {
    auto found = findSkills.find(name);
    return found == findSkills.end() ? nullptr : found->second;
}

SkillInfo* SkillDataSetter::FindSkill(const std::string& name) {
    SkillInfo* row = FindRegistered(name);
    if (!row) engine::Debug::LogError(name + " 스킬을 찾을 수 없음");
    return row;
}

SkillInfo* SkillDataSetter::GetSelectDropRandSkill(Infos::SkillDropType dropType, int chapter) {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    if (!driver) {
        engine::Debug::LogError("No battle to roll a skill offer for");
        return nullptr;
    }
    return GetSelectDropRandSkill(dropType, chapter, driver->CurrentPlayType);
}

SkillInfo* SkillDataSetter::GetSelectDropRandSkill(Infos::SkillDropType dropType, int chapter,
                                                   Managers::PlayType playType) {
    return GetSelectDropRandSkill(dropType, chapter, playType, {});
}

// Works in three steps: collect the rows allowed here, reduce each elemental kind to one entry,
// then draw. This keeps a kind with many rows from crowding out the others.
SkillInfo* SkillDataSetter::GetSelectDropRandSkill(Infos::SkillDropType dropType, int chapter,
                                                   Managers::PlayType playType,
                                                   const std::vector<std::string>& exclude) {
    using Managers::PlayType;
    std::vector<SkillInfo*> qualifying;
    for (SkillInfo* row : skills) {
        if (dropType != Infos::SkillDropType::All && dropType != row->dropType) continue;
        if (std::find(exclude.begin(), exclude.end(), row->skillName) != exclude.end()) continue;
        // Chapters count from 1 and the exclusion flags from 0, so chapter 3 reads flag 2.
        if (playType == PlayType::BasicNormalMode || playType == PlayType::BasicHardMode) {
            // A chapter outside the table reads no exclusion.
            if (chapter >= 1 && chapter <= static_cast<int>(row->UnIncludeChapters.size()) &&
                row->UnIncludeChapters[static_cast<size_t>(chapter - 1)])
                continue;
        } else if (playType == PlayType::GlobalBattle) {
            if (row->UnIncludeGlobalBattle) continue;
        } else {
            // Other play types let no row through, so the roll ends in the logged none below.
            continue;
        }
        // CallCount counts offers, not skills taken. With maxOverlapCount 3 a row drops out after
        // its third offer, and with 0 it is never offered.
        if (row->CallCount >= row->maxOverlapCount) continue;
        qualifying.push_back(row);
    }
    // One entry per elemental kind: the first qualifying row stands for it.
    std::vector<SkillInfo*> candidates;
    // Rows of kind None each keep their own entry. Two None rows and three rows of one kind give
    // three candidates, not five.
    for (SkillInfo* row : qualifying)
        if (row->skillElementType == SkillElementType::None ||
            std::none_of(candidates.begin(), candidates.end(),
                         [&](const SkillInfo* c) { return c->skillElementType == row->skillElementType; }))
            candidates.push_back(row);
    if (candidates.empty()) {
        engine::Debug::LogError("No skill to offer for drop type " + std::to_string(static_cast<int>(dropType)) +
                                " in chapter " + std::to_string(chapter));
        return nullptr;
    }
    engine::Random& random = engine::Random::Game();
    SkillInfo* result = candidates[static_cast<size_t>(random.Range(0, static_cast<int>(candidates.size())))];
    // A second draw shares the kind's single chance among its rows: in that example each None row
    // has 1/3 and each elemental row 1/9. The list cannot be empty, since result itself came from
    // qualifying.
    if (result->skillElementType != SkillElementType::None) {
        // Within a kind every qualifying element weighs the same.
        std::vector<SkillInfo*> kind;
        for (SkillInfo* row : qualifying)
            if (row->skillElementType == result->skillElementType) kind.push_back(row);
        result = kind[static_cast<size_t>(random.Range(0, static_cast<int>(kind.size())))];
    }
    // Counted at the roll, so an offer the player turns down still uses up one.
    ++result->CallCount;
    return result;
}
