/*
 * Turns a rate of fire into animation speed and sends the weapon's bullets. The rate gives
 * basicCycle, the seconds per shot, and from it the "AttackSpeed" parameter that times the robot's
 * attack clip. Fire gets one damage record from the caller, starts a delayed routine for each
 * extra bullet and sends the main one at once; both ways end in FireOne, which gets the bullet
 * from the play manager and then tells the weapon skills. Multishot changes reach the robot's stat
 * model as a swap of the old speed percent for the new.
 */
#include "game/robot/weapon.h"

#include "engine/animation/animator.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/battle/play_manager.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"

namespace {
// The animator clip that the weapon's own attack clip replaces; the robot's attack state plays it.
constexpr const char* kBaseAttackClip = "BaseAttackRange";
constexpr const char* kAttackSpeedParameter = "AttackSpeed";
}  // namespace

void Weapon::DeclareFields(engine::FieldTable<Weapon>& f) {
    f.Add("bulletObject", &Weapon::bulletObject)
        .Add("bulletPoint", &Weapon::bulletPoint)
        .Add("bulletSpeed", &Weapon::bulletSpeed)
        .Add("bulletDist", &Weapon::bulletDist)
        .Add("weaponSkills", &Weapon::weaponSkills)
        .Add("weaponRPM", &Weapon::weaponRPM)
        .Add("basicCycle", &Weapon::basicCycle)
        .Add("multishotDmgRatio", &Weapon::multishotDmgRatio)
        .Add("multishotSpdRatio", &Weapon::multishotSpdRatio)
        .Add("attack", &Weapon::attack);
}

const Bullet* Weapon::BulletPrototype() {
    const engine::Template* prototype = bulletObject.empty() ? nullptr : engine::AssetRefs::Load(bulletObject);
    const Bullet* bullet = prototype ? prototype->root()->GetComponent<Bullet>() : nullptr;
    // The flag stays set, so a weapon without a bullet reports it on the first failed lookup and
    // not on each shot after it.
    if (!bullet && !missingBulletLogged_) {
        missingBulletLogged_ = true;
        engine::Debug::LogError("Weapon on " + sceneObject()->name() + ": no bullet template \"" + bulletObject.path +
                                "\"; it fires nothing");
    }
    return bullet;
}

const engine::AnimationClip* Weapon::AttackClip() {
    return attack.empty() ? nullptr : engine::AssetRefs::Load(attack);
}

// Playback speed that fits the whole clip into one cycle: at 100 rounds a minute basicCycle is 60
// / 100 = 0.6 s, so a 1.2 s clip plays at 1.2 / 0.6 = 2. The rate is tested as well as the cycle
// because a rate of 0 leaves basicCycle at its earlier value.
float Weapon::AttackSpeedValue() {
    const engine::AnimationClip* clip = AttackClip();
    if (!clip || weaponRPM <= 0 || basicCycle <= 0) return 0;
    return clip->length() / basicCycle;
}

void Weapon::SetUpAttackClip(engine::Animator*& robotAnimator, engine::Transform* point, float rpm) {
    weaponRPM = rpm;
    const engine::AnimationClip* clip = AttackClip();
    if (robotAnimator && clip) {
        auto overrides =
            std::make_shared<engine::AnimatorOverrideController>(robotAnimator->runtimeAnimatorController());
        overrides->SetClip(kBaseAttackClip, clip);
        robotAnimator->SetRuntimeAnimatorController(overrides);
    }
    // A rate of 0 stands the clip still; the cycle keeps a finite length so no timer reads infinity.
    if (weaponRPM > 0) basicCycle = 60 / weaponRPM;
    bulletPoint = point;
    animator = robotAnimator;
    if (animator) animator->SetFloat(kAttackSpeedParameter, AttackSpeedValue());
}

void Weapon::SetUpAttackSpeedAnimator(float rpm) {
    weaponRPM = rpm;
    if (weaponRPM > 0) basicCycle = 60 / weaponRPM;
    if (animator) animator->SetFloat(kAttackSpeedParameter, AttackSpeedValue());
}

// Without reset, ratio goes to the animator as it is and leaves weaponRPM and basicCycle alone, so
// it lasts until a reset or a rate change writes AttackSpeedValue again.
void Weapon::AttackAnimationSpeed(float ratio, bool reset) {
    if (animator) animator->SetFloat(kAttackSpeedParameter, reset ? AttackSpeedValue() : ratio);
}

// Only raises a flag, which a waiting DelayedShot reads after its next physics step to end without
// firing. Fire lowers it.
void Weapon::ResetFire() {
    isReset = true;
}

void Weapon::Fire(engine::Transform* bulletTarget, const engine::Vector3& bulletdir,
                  const Bullet::SkillList& bulletSkillDatas, const DamageFunc& damageFunc) {
    isReset = false;
    if (!bulletTarget || !damageFunc) return;
    destroyShootEffectDelay = bulletSpeed > 0 ? bulletDist / bulletSpeed : 0;
    Infos::DamageInfoPtr dmg = damageFunc(1);
    if (!dmg) return;
    // The extra bullets carry the multishot factor; the shot's own bullet keeps the record as built. Each
    // extra takes its copy now, so what happens to earlier bullets in flight does not reach it.
    for (int i = 1; i <= multishotCnt; ++i) {
        Infos::DamageInfoPtr extra = dmg->FullCopy();
        extra->SetRatioDamage(multishotDmgRatio);
        StartRoutine(DelayedShot(i, bulletTarget, bulletdir, bulletSkillDatas, extra), "DelayedShot");
    }
    FireOne(bulletTarget, bulletdir, bulletSkillDatas, dmg);
}

Bullet* Weapon::FireOne(engine::Transform* bulletTarget, const engine::Vector3& bulletdir,
                        const Bullet::SkillList& bulletSkillDatas, const Infos::DamageInfoPtr& dmg) {
    const Bullet* prototype = BulletPrototype();
    if (!prototype) return nullptr;
    Bullet* bullet = Managers::PlayManager::GetManager()->FireAddSkillBullet(
        bulletTarget, bulletdir, prototype, bulletPoint ? bulletPoint.get() : transform(), &bulletSkillDatas,
        destroyShootEffectDelay, bulletSpeed, dmg, engine::LayerMask::NameToLayer("PlayerBullet"), false);
    if (!bullet) return nullptr;
    for (const engine::Ref<WeaponSkill>& skill : weaponSkills)
        if (skill) skill->OnFire_After(bullet);
    return bullet;
}

// The arguments are held by value because the routine runs on after Fire has returned, when
// references to the caller's direction and skill list could dangle. Extra bullet 2 waits 2 × 0.1 =
// 0.2 s, counted down in physics steps.
engine::Routine Weapon::DelayedShot(int index, engine::Ref<engine::Transform> bulletTarget, engine::Vector3 bulletdir,
                                    Bullet::SkillList bulletSkillDatas, Infos::DamageInfoPtr dmg) {
    float wait = static_cast<float>(index) * kMultishotDelay;
    while (wait > 0) {
        co_await engine::WaitForPhysicsStep();
        if (isReset) co_return;
        wait -= engine::Time::deltaTime();
    }
    destroyShootEffectDelay = bulletSpeed > 0 ? bulletDist / bulletSpeed : 0;
    FireOne(bulletTarget.get(), bulletdir, bulletSkillDatas, dmg);
}

// Must run before multishotSpdRatio is overwritten, since that field tells how much to take back.
// Going from 20 to 35 sends -20 and then 35, a net gain of 15. Without a robot above the weapon,
// or without its stat model, nothing is sent.
void Weapon::ReplaceMultishotCycle(float spdRatio) {
    RoboPlayer* robot = sceneObject()->GetComponentInParent<RoboPlayer>();
    if (!robot || !robot->Status) return;
    robot->Status->SetUpCycle(-multishotSpdRatio);
    robot->Status->SetUpCycle(spdRatio);
}

void Weapon::SetUpMultiShot(float dmgRatio, float spdRatio) {
    ReplaceMultishotCycle(spdRatio);
    multishotDmgRatio = dmgRatio;
    multishotSpdRatio = spdRatio;
    if (multishotCnt < UINT8_MAX) ++multishotCnt;
}

// The arguments are the ratios in force after the release, not the ones given up. The count is
// tested first because taking 1 from a uint8_t of 0 would wrap it to 255 extra bullets per shot.
void Weapon::ReleaseMultiShot(float dmgRatio, float spdRatio) {
    if (multishotCnt == 0) {
        engine::Debug::LogError("Weapon on " + sceneObject()->name() +
                                ": multishot released without being held; nothing changed");
        return;
    }
    ReplaceMultishotCycle(spdRatio);
    multishotDmgRatio = dmgRatio;
    multishotSpdRatio = spdRatio;
    --multishotCnt;
}

void WeaponSkill_Shotgun::DeclareFields(engine::FieldTable<WeaponSkill_Shotgun>& f) {
    f.Add("angle", &WeaponSkill_Shotgun::angle).Add("bulletCnt", &WeaponSkill_Shotgun::bulletCnt);
}

void WeaponSkill_Shotgun::OnFire_After(Bullet* bullet) {
    if (!bullet) return;
    // An odd count is rounded up to keep the fan symmetric: bulletCnt 1 gives n = 2, i runs over
    // -1, 0 and 1, and with the default angle the children leave at -30, 0 and 30 degrees. A count
    // of 0 still gives one child, straight ahead.
    const int n = bulletCnt + (bulletCnt & 1);
    addBulletCnt = n;
    const engine::Vector3 forward = transform()->forward();
    for (int i = -n / 2; i <= n / 2; ++i) {
        const engine::Vector3 dir =
            (engine::Quaternion::Euler(0, angle * static_cast<float>(i), 0) * forward).normalized();
        Bullet* child = Bullet::Clone(bullet, bullet->DmgInfo);
        if (!child) continue;
        child->direction = dir;
        bullet->AddChildBullet(child);
    }
}
