#pragma once
// The robot's container of held skills, with their stacking rules, and of the skills it has been offered.
// It owns the held copies and the offers; it lives as long as the robot.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/combat/damage_info.h"
#include "game/skills/skill.h"

class RoboPlayer;

// One offer: its running number and the skill's class name.
struct DropSkill {
    int DropCount = 0;
    std::string SkillName;
};

class SkillCtrl {
public:
    using SkillList = std::vector<std::shared_ptr<Skill>>;

    SkillCtrl();
    virtual ~SkillCtrl() = default;

    // A new empty container bound to the robot.
    static std::shared_ptr<SkillCtrl> Create(RoboPlayer* player);

    // Takes the offered skill and removes that offer from the list; an offer not in the list is still taken
    // and logged.
    virtual void SelectDropSkill(const DropSkill& dropSkill);
    // Appends an offer with the next running number; the oldest goes beyond ten.
    void AddDropSkill(const std::string& name);
    // Takes a skill by name from the battle's registry and shows the "+1" toast; an unknown name does
    // nothing.
    virtual void AddSkill(const std::string& name);
    // The stacking rule for a ready copy: a held one of the same name stacks (Counting) or stays as it is
    // (OnlyOne); otherwise a spell is applied and the copy is held, unless the spell is never held.
    void AddSkill(const std::shared_ptr<Skill>& skill);
    // The held skills of one family, in the order they were taken.
    virtual SkillList GetSkillDatas(SkillType type) const;
    // Every held skill: bullet skills, then spells, then dead-after skills.
    SkillList GetHasAllSkillDatas() const;
    // The sum of the stacks held.
    int GetSkillCount() const;
    // The first held skill of that name, or none.
    std::shared_ptr<Skill> FindHasSkill(const std::string& name) const;
    // Takes one stack off; a skill with none left is no longer held.
    void ReleaseSkill(const std::shared_ptr<Skill>& skill);
    void ReleaseSkill(const std::string& name);
    // Takes one stack off a held skill drawn uniformly and returns its name; "" when nothing is held.
    std::string RemoveRandomSkill();
    // Whether one more of that skill would pass its maximum, counting the held stacks, the offers (when
    // withDropSkill) and the names in checkSkills (when given).
    bool IsOverLapSkill(const std::string& name, bool withDropSkill,
                        const std::vector<std::string>* checkSkills = nullptr) const;
    // Lets every held spell see a hit on the robot first; a spell may replace the record.
    virtual void HitPlayerSkill(RoboPlayer* player, Infos::DamageInfoPtr& damageInfo);

    RoboPlayer* Player() const { return player_; }

    // At most ten offers, oldest first.
    std::vector<DropSkill> DropSkillList;
    int DropCount = 0;  // the next offer's running number
    // The held skills by family, each in order of acquisition; holds exactly the three families.
    std::map<SkillType, SkillList> skillMap;

protected:
    RoboPlayer* player_ = nullptr;

private:
    void Remove(const std::shared_ptr<Skill>& skill);
};
