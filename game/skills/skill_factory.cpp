/*
 * Looks up makers by class name in a single shared factory, filled by the five family registration
 * functions on first use and constant afterwards.
 */
#include "game/skills/skill_factory.h"

const SkillFactory& SkillFactory::Game() {
    static const SkillFactory factory = [] {
        SkillFactory made;
        RegisterStatSpells(made);
        RegisterElementSpells(made);
        RegisterDefenceSpells(made);
        RegisterBulletSkills(made);
        RegisterDeadAfterSkills(made);
        return made;
    }();
    return factory;
}

std::shared_ptr<Skill> SkillFactory::Create(const std::string& className) const {
    auto found = makers_.find(className);
    // An unknown name gives null without logging.
    return found == makers_.end() ? nullptr : found->second();
}
