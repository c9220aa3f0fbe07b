/*
 * Holds the skills a player has collected, one list per family and one entry per skill name, with
 * stacks counted inside the entry. Adding by name clones the registry's prototype, then either
 * stacks onto the held entry or stores the copy, applying it first if it is a spell. Releasing
 * goes the other way: the skill takes off a stack through IsReleaseSkill and leaves its list once
 * none remains. The offers in DropSkillList wait beside the held skills and count toward a skill's
 * maximum when IsOverLapSkill is asked to include them.
 */
#include "game/skills/skill_ctrl.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/battle/play_manager.h"
#include "game/data/robo_static.h"
#include "game/skills/skill_data_setter.h"
#include "game/skills/skill_spell.h"
#include "game/text/ui_text_tool.h"

namespace {

constexpr SkillType kFamilies[] = {SkillType::BulletTransform, SkillType::Spell, SkillType::DeadAfter};

// The row's display name in the player's language.
std::string DisplayName(const Infos::SkillInfo& row) {
    if (row.Name_Entity) return row.Name_Entity->GetText();
    const Infos::UIText_Base* text = UITextTool::Get().GetUISkillNameText(row.skillName);
    return text ? text->GetText() : row.skillName;
}

}  // namespace

SkillCtrl::SkillCtrl() {
    // Indexing creates an empty list for each family, which the at() calls below rely on. A skill
    // of type End finds no list and is refused by AddSkill.
    for (SkillType family : kFamilies) skillMap[family];
}

std::shared_ptr<SkillCtrl> SkillCtrl::Create(RoboPlayer* player) {
    auto ctrl = std::make_shared<SkillCtrl>();
    ctrl->player_ = player;
    return ctrl;
}

void SkillCtrl::AddSkill(const std::string& name) {
    SkillDataSetter* registry = SkillDataSetter::Current();
    if (!registry) {
        engine::Debug::LogError("No skill registry to take " + name + " from");
        return;
    }
    Infos::SkillInfo* row = registry->FindSkill(name);
    if (!row || !row->Skill) return;
    std::shared_ptr<Skill> copy = row->Skill->Clone();
    if (copy) {
        // Set before the add, so the copy already knows its container when ApplySkill runs.
        copy->SkillParent = this;
        AddSkill(copy);
    }
    // Shown also when the stacking rule left the held skill as it was.
    if (Managers::PlayManager* driver = Managers::PlayManager::FindExisting())
        driver->PushBattlePopUp(DisplayName(*row) + " +1");
}

void SkillCtrl::AddSkill(const std::shared_ptr<Skill>& skill) {
    if (!skill) return;
    auto held = skillMap.find(skill->skillType);
    if (held == skillMap.end()) {
        engine::Debug::LogError(skill->SkillName + " has no skill family");
        return;
    }
    for (const std::shared_ptr<Skill>& have : held->second) {
        if (have->SkillName != skill->SkillName) continue;
        // The held object takes the stack and the new copy is dropped; under any other rule the
        // held skill stays unchanged.
        if (skill->overlapType == Skill::OverlapType::Counting) have->CallCountingType();
        return;
    }
    if (auto* spell = dynamic_cast<Skill_Spell*>(skill.get())) {
        spell->ApplySkill(player_);
        // Such a spell has acted on the robot but is not stored, so it can't be found or released
        // later, and taking it again applies it again.
        if (spell->DontAdd_Spell) return;
    }
    held->second.push_back(skill);
}

std::vector<std::shared_ptr<Skill>> SkillCtrl::GetSkillDatas(SkillType type) const {
    auto held = skillMap.find(type);
    return held == skillMap.end() ? std::vector<std::shared_ptr<Skill>>{} : held->second;
}

std::vector<std::shared_ptr<Skill>> SkillCtrl::GetHasAllSkillDatas() const {
    std::vector<std::shared_ptr<Skill>> all;
    for (SkillType family : kFamilies) {
        const auto& held = skillMap.at(family);
        all.insert(all.end(), held.begin(), held.end());
    }
    return all;
}

int SkillCtrl::GetSkillCount() const {
    int count = 0;
    for (const auto& [family, held] : skillMap)
        for (const auto& skill : held) count += skill->SkillCount;
    return count;
}

std::shared_ptr<Skill> SkillCtrl::FindHasSkill(const std::string& name) const {
    for (SkillType family : kFamilies)
        for (const auto& skill : skillMap.at(family))
            if (skill->SkillName == name) return skill;
    return nullptr;
}

void SkillCtrl::Remove(const std::shared_ptr<Skill>& skill) {
    auto held = skillMap.find(skill->skillType);
    if (held != skillMap.end()) std::erase(held->second, skill);
}

void SkillCtrl::ReleaseSkill(const std::shared_ptr<Skill>& skill) {
    // IsReleaseSkill must run before Remove, which only drops the entry and undoes nothing.
    if (skill && skill->IsReleaseSkill()) Remove(skill);
}

void SkillCtrl::ReleaseSkill(const std::string& name) {
    ReleaseSkill(FindHasSkill(name));
}

std::string SkillCtrl::RemoveRandomSkill() {
    const std::vector<std::shared_ptr<Skill>> all = GetHasAllSkillDatas();
    if (all.empty()) return "";
    // Each held skill is equally likely whatever its stacks, and one with several loses just one.
    // The list all holds its own pointers, so drawn stays valid for the returned name after
    // Remove.
    const std::shared_ptr<Skill>& drawn =
        all[static_cast<size_t>(engine::Random::Game().Range(0, static_cast<int>(all.size())))];
    if (drawn->IsReleaseSkill()) Remove(drawn);
    return drawn->SkillName;
}

bool SkillCtrl::IsOverLapSkill(const std::string& name, bool withDropSkill,
                               const std::vector<std::string>* checkSkills) const {
    // Sums offers, names in checkSkills and held stacks: with a maximum of 3, one of each makes 3
    // and returns true, while leaving the offers out gives 2 and returns false.
    int count = 0;
    if (withDropSkill)
        count += static_cast<int>(std::count_if(DropSkillList.begin(), DropSkillList.end(),
                                                [&](const DropSkill& offer) { return offer.SkillName == name; }));
    if (checkSkills) count += static_cast<int>(std::count(checkSkills->begin(), checkSkills->end(), name));
    if (std::shared_ptr<Skill> held = FindHasSkill(name)) count += held->SkillCount;
    SkillDataSetter* registry = SkillDataSetter::Current();
    const Infos::SkillInfo* row = registry ? registry->FindRegistered(name) : nullptr;
    if (!row) {
        engine::Debug::LogError(name + " 스킬을 찾을 수 없음");
        return true;  // an unknown skill can never be taken
    }
    return count >= row->maxOverlapCount;
}

void SkillCtrl::HitPlayerSkill(RoboPlayer* player, Infos::DamageInfoPtr& damageInfo) {
    // A copy: a spell's hit work may change what is held.
    for (const std::shared_ptr<Skill>& skill : GetSkillDatas(SkillType::Spell))
        if (auto* spell = dynamic_cast<Skill_Spell*>(skill.get())) spell->ApplyHitSkill(player, damageInfo);
}

void SkillCtrl::AddDropSkill(const std::string& name) {
    // The running DropCount tells two offers of the same skill apart. New offers join at the back,
    // so the one cut from the front is the oldest.
    DropSkillList.push_back({DropCount++, name});
    if (DropSkillList.size() > RoboStatic::MaxDropSkillCount) DropSkillList.erase(DropSkillList.begin());
}

void SkillCtrl::SelectDropSkill(const DropSkill& dropSkill) {
    AddSkill(dropSkill.SkillName);
    auto offer = std::find_if(DropSkillList.begin(), DropSkillList.end(), [&](const DropSkill& d) {
        return d.DropCount == dropSkill.DropCount && d.SkillName == dropSkill.SkillName;
    });
    if (offer == DropSkillList.end()) {
        engine::Debug::LogError(dropSkill.SkillName + " 스킬 안지워짐");
        return;
    }
    // Erased last, since dropSkill may refer to an entry of this very list and its name is read
    // above.
    DropSkillList.erase(offer);
}
