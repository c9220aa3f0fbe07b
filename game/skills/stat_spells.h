#pragma once
// The spells that change the robot's stats or heal it: attack, attack speed, critical, evasion, hit-point
// and head-shot boosters, the multishot, the three switches that grow with missing hit points
// (concentration, berserker, healing fever), the healing boosters, the healing pack and the steam pack.
// Each reads its row's data by position in SetUpData; "× 100" readings turn a stored fraction into a
// percent.
#include "game/skills/skill_spell.h"

#define KORVANE_SPELL(Class)                                             \
    KORVANE_SPELL_NAME(Class)                                            \
    void SetUpData(const std::vector<Infos::SkillData>& datas) override; \
    void ApplySkill(RoboPlayer* player) override;
#define KORVANE_STACKED_SPELL(Class)                                     \
    KORVANE_SPELL_NAME(Class)                                            \
    void SetUpData(const std::vector<Infos::SkillData>& datas) override; \
                                                                         \
protected:                                                               \
    void ChangeStats(RoboStatus& status, float sign) override;           \
                                                                         \
public:

// A per-stack spell whose every stack moves the stat model by the same amount: once when taken, once per
// further stack, and back once per released stack.
class Skill_StackedStat : public Skill_Spell {
public:
    void ApplySkill(RoboPlayer* player) override;
    void CallCountingType() override;
    bool IsReleaseSkill() override;

protected:
    // One stack's change, given (sign +1) or taken back (sign -1).
    virtual void ChangeStats(RoboStatus& status, float sign) = 0;
};

// Adds ratio to the attack entry per stack.
class Skill_AttackBooster : public Skill_StackedStat {
    KORVANE_STACKED_SPELL(Skill_AttackBooster)
    float ratio = 0.3f;
};
class Skill_AttackBooster_S : public Skill_AttackBooster {
    KORVANE_SPELL_NAME(Skill_AttackBooster_S)
    Skill_AttackBooster_S() { ratio = 0.15f; }
};

// Adds ratio to the attack-speed percent per stack.
class Skill_AttackCycleUp : public Skill_StackedStat {
    KORVANE_STACKED_SPELL(Skill_AttackCycleUp)
    float ratio = 25;
};
class Skill_AttackCycleUp_S : public Skill_AttackCycleUp {
    KORVANE_SPELL_NAME(Skill_AttackCycleUp_S)
    Skill_AttackCycleUp_S() { ratio = 12.5f; }
};

// Adds percent to the critical entry and damagePercent to the critical damage per stack. The plain row
// stores a fraction, the small one the percent itself.
class Skill_CriticalMaster : public Skill_StackedStat {
    KORVANE_STACKED_SPELL(Skill_CriticalMaster)
    float percent = 10;
    float damagePercent = 0.2f;

protected:
    void ReadData(const std::vector<Infos::SkillData>& datas, float percentScale);
};
class Skill_CriticalMaster_S : public Skill_CriticalMaster {
    KORVANE_SPELL_NAME(Skill_CriticalMaster_S)
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    Skill_CriticalMaster_S() {
        percent = 5;
        damagePercent = 0.1f;
    }
};

// A switch: adds ratio to the evasion entry once, taken back with the last stack.
class Skill_EvasionMaster : public Skill_Spell {
    KORVANE_SPELL(Skill_EvasionMaster)
    bool IsReleaseSkill() override;
    float ratio = 20;
};

// A switch: the head-shot chance of ratio percent on the robot's shots and its pets'.
class Skill_HeadShot : public Skill_Spell {
    KORVANE_SPELL(Skill_HeadShot)
    bool IsReleaseSkill() override;
    float ratio = 10;
};

// Raises the maximum and the current hit points by percent per stack.
class Skill_HpBooster : public Skill_Spell {
    KORVANE_SPELL(Skill_HpBooster)
    void CallCountingType() override;
    bool IsReleaseSkill() override;
    float percent = 0.2f;
};

// One extra shot per stack; with n stacks each extra shot deals max(0, 1 - multishotDmgRatio × n) and the
// attack-speed percent changes by multishotSpdRatio × n.
class Skill_MultiShot : public Skill_Spell {
    KORVANE_SPELL(Skill_MultiShot)
    void CallCountingType() override;
    bool IsReleaseSkill() override;
    float multishotDmgRatio = 0.1f;
    float multishotSpdRatio = -15;
};

// Adds HealingHeart to the recovery and HealingHeart_DropRatio to the heart drop ratio per stack.
class Skill_HealingBooster : public Skill_StackedStat {
    KORVANE_STACKED_SPELL(Skill_HealingBooster)
    float HealingHeart = 0.2f;
    float HealingHeart_DropRatio = 3;
};

// A switch: heals more the more hit points are missing.
class Skill_HealingFever : public Skill_Spell {
    KORVANE_SPELL(Skill_HealingFever)
    bool IsReleaseSkill() override;
    float ratio = 0.6f;
};

// Heals ratio of the maximum each time it is taken; never held.
class Skill_HealingPack : public Skill_Spell {
    KORVANE_SPELL(Skill_HealingPack)
    Skill_HealingPack() { DontAdd_Spell = true; }
    float ratio = 0.4f;
};

// A switch: evasion grows with missing hit points; a part's concentration attack option counts once.
class Skill_Concentration : public Skill_Spell {
    KORVANE_SPELL(Skill_Concentration)
    bool IsReleaseSkill() override;
    float ratio = 0.3f;
};

// A switch: attack speed grows with missing hit points; a part's berserker evasion option counts once.
class Skill_Berserker : public Skill_Spell {
    KORVANE_SPELL(Skill_Berserker)
    bool IsReleaseSkill() override;
    float ratio = 0.4f;
};

// A switch: sets the steam-pack flag and ratio; a part's steam-pack attack-speed option counts once.
class Skill_SteamPack : public Skill_Spell {
    KORVANE_SPELL(Skill_SteamPack)
    bool IsReleaseSkill() override;
    float ratio = 0.8f;
};

#undef KORVANE_STACKED_SPELL
#undef KORVANE_SPELL
