#pragma once
// Makes a skill object from its class name, the key of its row in the skill table. Every skill class
// registers here through its family's registration function.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/skills/skill.h"

class SkillFactory {
public:
    using Maker = std::function<std::shared_ptr<Skill>()>;

    // The factory holding every skill class of the game.
    static const SkillFactory& Game();

    // A new object of that class (constructor defaults, then Init), or none for an unknown name.
    std::shared_ptr<Skill> Create(const std::string& className) const;
    bool Has(const std::string& className) const { return makers_.contains(className); }

    template <class T>
    void Register(const std::string& className) {
        makers_[className] = [] { return Skill::Make<T>(); };
    }

private:
    std::map<std::string, Maker> makers_;
};

// The stat and healing spells.
void RegisterStatSpells(SkillFactory& factory);
// The elemental colonies, panels and swords.
void RegisterElementSpells(SkillFactory& factory);
// The defence, movement and other spells.
void RegisterDefenceSpells(SkillFactory& factory);
// The skills that change the robot's bullets.
void RegisterBulletSkills(SkillFactory& factory);
// The skills run when the player kills a monster.
void RegisterDeadAfterSkills(SkillFactory& factory);
