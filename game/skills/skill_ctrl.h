#pragma once
// The robot's container of held skills and of the skills it has been offered. The skill work builds the
// container; what the battle interface reads and calls of it is here.
#include <string>
#include <vector>

class RoboPlayer;

// One offer: its running number and the skill's class name.
struct DropSkill {
    int DropCount = 0;
    std::string SkillName;
};

class SkillCtrl {
public:
    virtual ~SkillCtrl() = default;

    // At most ten offers, oldest first.
    std::vector<DropSkill> DropSkillList;

    // Takes the offered skill and removes that offer from the list.
    virtual void SelectDropSkill(const DropSkill& dropSkill) { (void)dropSkill; }
};
