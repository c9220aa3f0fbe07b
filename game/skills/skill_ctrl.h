#pragma once
// The robot's container of held skills and of the skills it has been offered. The skill work builds the
// container; what the robot and the battle interface read and call of it is here.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/combat/damage_info.h"
#include "game/skills/skill.h"

class RoboPlayer;

enum class SkillType : int { BulletTransform = 0, Spell = 1, DeadAfter = 2, End = 3 };

// One offer: its running number and the skill's class name.
struct DropSkill {
    int DropCount = 0;
    std::string SkillName;
};

class SkillCtrl {
public:
    using SkillList = std::vector<std::shared_ptr<Skill>>;

    virtual ~SkillCtrl() = default;

    // A new empty container bound to the robot.
    static std::shared_ptr<SkillCtrl> Create(RoboPlayer* player) {
        auto ctrl = std::make_shared<SkillCtrl>();
        ctrl->player_ = player;
        return ctrl;
    }

    // The held skills by family, each in the order they were taken.
    std::map<SkillType, SkillList> skillMap{
        {SkillType::BulletTransform, {}}, {SkillType::Spell, {}}, {SkillType::DeadAfter, {}}};
    // At most ten offers, oldest first.
    std::vector<DropSkill> DropSkillList;

    // Takes the offered skill and removes that offer from the list.
    virtual void SelectDropSkill(const DropSkill& dropSkill) { (void)dropSkill; }
    // Takes a skill by name. No skill kinds exist yet, so nothing is taken.
    virtual void AddSkill(const std::string& name) { (void)name; }
    // The held skills of one family, in the order they were taken (none for a family it does not hold).
    virtual SkillList GetSkillDatas(SkillType type) const {
        auto it = skillMap.find(type);
        return it == skillMap.end() ? SkillList{} : it->second;
    }
    // Every held skill, family by family in the order of SkillType, each family in the order taken.
    virtual SkillList GetHasAllSkillDatas() const {
        SkillList all;
        for (const auto& [type, skills] : skillMap) all.insert(all.end(), skills.begin(), skills.end());
        return all;
    }
    // Lets every held spell see a hit on the robot first; a spell may replace the record.
    virtual void HitPlayerSkill(RoboPlayer* player, Infos::DamageInfoPtr& damageInfo) {
        (void)player;
        (void)damageInfo;
    }

protected:
    RoboPlayer* player_ = nullptr;
};
