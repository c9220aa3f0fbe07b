#pragma once
// The weapon part model's components. Weapon owns the bullet template, the attack clip and the rate of
// fire: it puts its clip into the robot's animator in place of "BaseAttackRange", keeps the clip's speed in
// step with the rate (one play of the clip is one shot) and fires when the clip's "Fire_Weapon" event
// reaches the robot. While the multishot skill is held each shot adds delayed extra bullets. WeaponSkill
// components on the model are told of every bullet; WeaponSkill_Shotgun fans extra bullets out of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/math/vector3.h"
#include "game/combat/damage_info.h"
#include "game/combat/projectile.h"

namespace engine {
class Animator;
class AnimationClip;
class Transform;
}  // namespace engine

class WeaponSkill;

class Weapon : public engine::Behaviour {
    KORVANE_COMPONENT(Weapon, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<Weapon>& f);

    // Seconds between a shot and its index-th extra bullet.
    static constexpr float kMultishotDelay = 0.1f;

    engine::AssetRef<engine::Template> bulletObject;  // the template whose root holds the Bullet
    engine::Ref<engine::Transform> bulletPoint;
    float bulletSpeed = 2;
    float bulletDist = 100;
    std::vector<engine::Ref<WeaponSkill>> weaponSkills;
    float weaponRPM = 100;
    float basicCycle = 1;
    uint8_t multishotCnt = 0;
    float multishotDmgRatio = 1;
    float multishotSpdRatio = 0;
    float destroyShootEffectDelay = 0;
    engine::AssetRef<engine::AnimationClip> attack;
    engine::Animator* animator = nullptr;  // the robot's; the robot outlives its weapon
    bool isReset = false;

    using DamageFunc = std::function<Infos::DamageInfoPtr(float)>;

    // Installs the attack clip in the robot's animator and plays it once per cycle at rpm.
    void SetUpAttackClip(engine::Animator*& animator, engine::Transform* bulletPoint, float rpm);
    // Keeps the attack clip's speed at one play per shot at rpm rounds a minute.
    virtual void SetUpAttackSpeedAnimator(float rpm);
    void AttackAnimationSpeed(float ratio, bool reset);
    void ResetFire();
    void Fire(engine::Transform* bulletTarget, const engine::Vector3& bulletdir,
              const Bullet::SkillList& bulletSkillDatas, const DamageFunc& damageFunc);
    void SetUpMultiShot(float dmgRatio, float spdRatio);
    void ReleaseMultiShot(float dmgRatio, float spdRatio);

    // The Bullet of bulletObject's root; none, logged once, when the template has none.
    const Bullet* BulletPrototype();
    // The attack clip; none without one.
    const engine::AnimationClip* AttackClip();

private:
    engine::Routine DelayedShot(int index, engine::Ref<engine::Transform> bulletTarget, engine::Vector3 bulletdir,
                                Bullet::SkillList bulletSkillDatas, Infos::DamageInfoPtr dmg);
    Bullet* FireOne(engine::Transform* bulletTarget, const engine::Vector3& bulletdir,
                    const Bullet::SkillList& bulletSkillDatas, const Infos::DamageInfoPtr& dmg);
    // "AttackSpeed" = clip length / basicCycle; 0 for a rate of 0 or no clip.
    float AttackSpeedValue();
    // The attack-speed percent of the multishot skill on the battle robot's stat model goes from
    // multishotSpdRatio to spdRatio.
    void ReplaceMultishotCycle(float spdRatio);

    bool missingBulletLogged_ = false;
};

// An add-on of the weapon model, told of every bullet the weapon fires.
class WeaponSkill : public engine::Behaviour {
    KORVANE_COMPONENT(WeaponSkill, engine::Behaviour)

public:
    virtual void OnFire_Before() {}
    virtual void OnFire_After(Bullet* bullet) { (void)bullet; }
    virtual void OnFire(Bullet* bullet) { (void)bullet; }
};

// Adds a fan of bulletCnt (rounded up to even) + 1 child bullets, angle degrees apart, centred on the
// weapon model's forward.
class WeaponSkill_Shotgun : public WeaponSkill {
    KORVANE_COMPONENT(WeaponSkill_Shotgun, WeaponSkill)

public:
    static void DeclareFields(engine::FieldTable<WeaponSkill_Shotgun>& f);

    float angle = 30;
    int32_t bulletCnt = 1;
    int32_t addBulletCnt = 0;

    void OnFire_After(Bullet* bullet) override;
};

// A plain weapon add-on kind that no weapon uses.
class Weapon_Skill {
public:
    virtual ~Weapon_Skill() = default;
    virtual void OnFire_Before() {}
    virtual void OnFire_After() {}
};
