#pragma once
// The spells that change the robot or the battle rather than a stat: the element booster (alchemist), the
// awakening that slows monster bullets, the timed barrier, the extra life, the forward grenade launcher,
// mind control, the shadow clone, the orbiting shields and the two terrain walkers. Each is a switch: a
// further stack only raises the count, and its effect ends with the last stack.
#include <memory>

#include "engine/core/object.h"
#include "game/skills/skill_spell.h"

class Bullet;

#define KORVANE_SWITCH_SPELL(Class)                                      \
    KORVANE_SPELL_NAME(Class)                                            \
    void SetUpData(const std::vector<Infos::SkillData>& datas) override; \
    void ApplySkill(RoboPlayer* player) override;                        \
    bool IsReleaseSkill() override;

// Sets the robot's alchemist ratio, which every elemental ratio adds.
class Skill_Alchemist : public Skill_Spell {
    KORVANE_SWITCH_SPELL(Skill_Alchemist)
    float ratio = 0.1f;
};

// Switches the battle's awakening on: ranged monsters' bullets slow by ratio.
class Skill_Awakening : public Skill_Spell {
    KORVANE_SWITCH_SPELL(Skill_Awakening)
    float ratio = 0.2f;
};

// Every cycle seconds a barrier stands for barrierCycle seconds.
class Skill_Barrier : public Skill_Spell {
    KORVANE_SWITCH_SPELL(Skill_Barrier)
    float cycle = 10;
    float barrierCycle = 2;
};

// The robot's next death is revived.
class Skill_ExtraLife : public Skill_Spell {
    KORVANE_SWITCH_SPELL(Skill_ExtraLife)
};

// Every cycle seconds (first at once) while monsters live a grenade flies the way the robot faces, with
// the attack the robot had when the skill was taken.
class Skill_FrontGrenade : public Skill_Spell {
public:
    static constexpr const char* kName = "Skill_FrontGrenade";
    // Names the skill and loads the grenade template.
    void Init() override;
    // A copy carries the period and speed of the skill it copies, unless that is a registry prototype,
    // whose values are its defaults, not its row's.
    std::shared_ptr<Skill> Clone() const override;
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void ApplySkill(RoboPlayer* player) override;
    bool IsReleaseSkill() override;

    static constexpr const char* kPrototypePath = "Prefabs/Effect/A_Bullet_Grenade_1";
    float cycle = 3;
    float bulletSpeed = 10;
    engine::Ref<Bullet> prototype;
};

// A player's hit on a monster with an elemental effect running is raised by mindCtrlRatio.
class Skill_MindCtrl : public Skill_Spell {
    KORVANE_SWITCH_SPELL(Skill_MindCtrl)
    float mindCtrlRatio = 0.1f;
};

// A shadow clone appears when the hit points fall to hpRatio of the maximum, at most every delayTime
// seconds. The last release stops new clones; a living one stays.
class Skill_ShadowClone : public Skill_Spell {
    KORVANE_SWITCH_SPELL(Skill_ShadowClone)
    float hpRatio = 0.5f;
    float delayTime = 30;
};

// shieldCnt shields circle the robot, each taking one hit; the skill ends with the last one.
class Skill_Shield : public Skill_Spell, public std::enable_shared_from_this<Skill_Shield> {
    KORVANE_SWITCH_SPELL(Skill_Shield)
    // The robot's action for a hit the shields take.
    void HitShield();

    int32_t shieldCnt = 3;
    RoboPlayer* player = nullptr;

private:
    // Every shield goes, the list empties and the robot's action is cleared.
    void EndShields();
};

// The robot walks through "Wall_Pass" walls.
class Skill_WallWalker : public Skill_Spell {
    KORVANE_SWITCH_SPELL(Skill_WallWalker)
};

// The robot crosses "Floor_Pass" floors and ignores trap damage.
class Skill_WaterWalker : public Skill_Spell {
    KORVANE_SWITCH_SPELL(Skill_WaterWalker)
};

#undef KORVANE_SWITCH_SPELL
