/*
 * Empties the run's shared object lists without destroying the objects, and finds a spell's stat
 * model through its robot.
 */
#include "game/skills/skill_spell.h"

#include "game/robot/robo_player.h"

void Skill_Spell::ClearList() {
    if (shieldSkills) shieldSkills->clear();
    if (panelSkills) panelSkills->clear();
    if (swordSkills) swordSkills->clear();
}

RoboStatus* SpellStatus(const Skill_Spell& spell) {
    return spell.roboPlayer ? spell.roboPlayer->Status.get() : nullptr;
}
