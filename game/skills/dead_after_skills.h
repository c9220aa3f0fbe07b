#pragma once
// The skills run when the player kills a monster: a burst of bullets from the dead monster, a mine left at
// its place, a pulse that stuns the monsters around, a chance of a short-lived laser or machine-gun pet,
// and a heal on every kill. A monster calls them with the killing record only for the player's own hits
// (not the pilot's active skill), so the skills' own bullets, mines and the elemental strikes, whose
// records name another attacker, never chain.
#include <cstdint>

#include "game/skills/skill.h"

namespace engine {
class Collider;
}
class SkillPet;

#define KORVANE_DEAD_AFTER_NAME(Class)                                                              \
public:                                                                                             \
    static constexpr const char* kName = #Class;                                                    \
    void Init() override {                                                                          \
        Skill_DeadAfter::Init();                                                                    \
        SkillName = kName;                                                                          \
    }                                                                                               \
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;                            \
    void DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) override;
#define KORVANE_DEAD_AFTER(Class)                   \
    KORVANE_DEAD_AFTER_NAME(Class)                  \
    std::shared_ptr<Skill> Clone() const override { \
        return Skill::Clone<Class>();               \
    }

// bulletCount bullets from the dead monster, evenly round the world's forward axis.
class Skill_DeadMavel : public Skill_DeadAfter {
    KORVANE_DEAD_AFTER(Skill_DeadMavel)
    static constexpr const char* kPrefabPath = "Prefabs/Effect/A_Effect_DeadMavel";
    static constexpr float kLifeTime = 5;

    int32_t bulletCount = 8;
    float bulletSpeed = 10;
    float damageRatio = 0.3f;
};

// A mine at the dead monster's place that hits every monster entering it; the template sets how long
// it stays.
class Skill_DeadMine : public Skill_DeadAfter {
    KORVANE_DEAD_AFTER(Skill_DeadMine)
    static constexpr const char* kPrefabPath = "Prefabs/Effect/A_Effect_DeadMine";

    // The mine's trigger: false without a collider (or a robot); true, with a hit by the robot's attack
    // of this moment, for a monster; true without effect for anything else.
    bool EnterCheck(engine::Collider* other) const;

    float damageRatio = 1;
};

// A pulse at the dead monster's place that stuns every monster entering it for cycle seconds.
class Skill_EMP : public Skill_DeadAfter {
    KORVANE_DEAD_AFTER(Skill_EMP)
    static constexpr const char* kPrefabPath = "Prefabs/Effect/A_Effect_EMP";
    static constexpr float kSplashRatio = 0.5f;

    float cycle = 2;
};

// percentage percent of kills bring a gun pet for lifeTime seconds, dealing ratio of the killing hit's
// basic attack. Taking the skill moves the pet's part option into its stat once.
class Skill_GunPet : public Skill_DeadAfter {
public:
    float lifeTime = 8;
    float percentage = 20;
    float ratio = 0;

protected:
    void ReadPetData(const std::vector<Infos::SkillData>& datas);
    void Roll(const Infos::DamageInfoPtr& record, SkillPet* (*create)(float lifeTime, float damage)) const;
};

class Skill_LaserPet : public Skill_GunPet {
    KORVANE_DEAD_AFTER_NAME(Skill_LaserPet)
    std::shared_ptr<Skill> Clone() const override;
};

class Skill_MachineGunPet : public Skill_GunPet {
    KORVANE_DEAD_AFTER_NAME(Skill_MachineGunPet)
    std::shared_ptr<Skill> Clone() const override;
    Skill_MachineGunPet() { lifeTime = 10; }
};

// Heals ratio of the maximum hit points (plus the kill-recovery option) on every kill. Taking the skill
// moves the drain option into the hit points once.
class Skill_Vampire : public Skill_DeadAfter {
    KORVANE_DEAD_AFTER_NAME(Skill_Vampire)
    std::shared_ptr<Skill> Clone() const override;
    float ratio = 0.015f;
};

#undef KORVANE_DEAD_AFTER
#undef KORVANE_DEAD_AFTER_NAME
