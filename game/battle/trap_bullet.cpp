/*
 * Turns a turret toward a fixed point and fires volleys in time with its attack animation. OnStart
 * gathers the driver, the aim and the shot time, while StartTrapRoutine asks for the loop; two
 * flags let VolleyLoop start just once, from whichever of them completes the pair. Each pass turns
 * the turret, waits for the shot time and calls Fire, which works out the directions and passes
 * them to FireBullet, where the driver is asked for the bullet.
 */
#include "game/battle/trap_bullet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/battle/play_manager.h"
#include "game/combat/combat_math.h"
#include "game/combat/projectile.h"
#include "game/robot/robo_player.h"

using engine::Vector3;

std::span<const std::pair<const char*, Infos::DamageType>> Infos::EnumEntries(DamageType) {
    using T = DamageType;
    // Static storage keeps the returned span valid after the call.
    static constexpr std::pair<const char*, T> kEntries[] = {
        {"Basic", T::Basic}, {"Critical", T::Critical}, {"Stun", T::Stun},
        {"Barrier", T::Barrier}, {"Evasion", T::Evasion}, {"Trap", T::Trap},
    };
    return kEntries;
}

void BulletTrap::DeclareFields(engine::FieldTable<BulletTrap>& f) {
    f.Add("animator", &BulletTrap::animator)
        .Add("attackClip", &BulletTrap::attackClip)
        .Add("bulletObject", &BulletTrap::bulletObject)
        .Add("bulletPoint", &BulletTrap::bulletPoint)
        .Add("bulletDestoryDealy", &BulletTrap::bulletDestoryDealy)
        .Add("bulletSpeed", &BulletTrap::bulletSpeed)
        .Add("bulletCycle", &BulletTrap::bulletCycle)
        .Add("bulletAngleType", &BulletTrap::bulletAngleType)
        .Add("bulletCount", &BulletTrap::bulletCount)
        .Add("diagonalAngle", &BulletTrap::diagonalAngle)
        .Add("damageType", &BulletTrap::damageType);
}

void BulletTrap::OnStart() {
    // Must come first: it sets the damage that Record copies into each bullet's record, and the
    // flag that StartTrapRoutine checks.
    Trap::OnStart();
    playManager = Managers::PlayManager::FindExisting();
    player = playManager ? playManager->RoboPlayer.get() : nullptr;
    // A clip without events shoots at its very start, and without a clip the delay keeps its
    // default of 0.
    if (const engine::AnimationClip* clip = attackClip.Get("BulletTrap " + name()))
        attackDealyTime = clip->events().empty() ? 0.0f : clip->events().front().time;
    if (playManager) target = playManager->GetStageCenterPos();
    BulletPrototype();  // says once which template lacks its bullet
    // Picks up a request that StartTrapRoutine could only note because it came before this step.
    if (loopWanted_ && !loopStarted_) {
        loopStarted_ = true;
        StartRoutine(VolleyLoop(), "VolleyLoop");
    }
}

void BulletTrap::StartTrapRoutine() {
    // The layout starts a trap before its start step: a volley then would aim at the origin with no damage.
    loopWanted_ = true;
    if (!startStepDone() || loopStarted_) return;
    loopStarted_ = true;
    StartRoutine(VolleyLoop(), "VolleyLoop");
}

engine::Routine BulletTrap::VolleyLoop() {
    while (true) {
        if (InAnimatorState(animator.get(), "Spawn")) co_await engine::WaitForFrame();
        SetTriggerUnlessIn(animator.get(), "AttackRange");
        LookAt_Slerp((target - transform()->position()).normalized(), false, 2, nullptr);
        co_await engine::WaitForSeconds(attackDealyTime);
        Fire();
        const engine::AnimationClip* clip = attackClip.loaded();
        // Waits out the rest of the clip. A clip of 1.5 s with its shot at 0.4 s leaves 1.1 s
        // here, and a bulletCycle of 1 then puts the shots about 2.5 s apart. The clamp keeps the
        // wait from going negative when no clip is loaded or the delay exceeds its length.
        co_await engine::WaitForSeconds(std::max(0.0f, (clip ? clip->length() : 0.0f) - attackDealyTime));
        SetTriggerUnlessIn(animator.get(), "Normal");
        co_await engine::WaitForSeconds(bulletCycle);
    }
}

void BulletTrap::Fire() {
    // Read once per volley, so the whole ring or fan is measured from the same heading.
    const Vector3 forward = transform()->forward();
    auto turned = [&](float degrees) { return combat::TurnAboutUp(forward, degrees).normalized(); };
    switch (bulletAngleType) {
        case BulletAngleType::Circle: {
            if (bulletCount <= 0) {
                engine::Debug::LogWarning(name() + ": a ring of " + std::to_string(bulletCount) +
                                          " bullets fires nothing");
                return;
            }
            // For 7 bullets the step is 51, so they leave at 0, 51 and so on up to 306 degrees,
            // and the last gap is 54. The check above also keeps this division from a zero count.
            const int step = 360 / bulletCount;  // whole degrees: 7 bullets leave a wider last gap
            for (int i = 0; i < bulletCount; ++i) FireBullet(turned(static_cast<float>(step * i)));
            break;
        }
        case BulletAngleType::Diagonal: {
            // An odd count puts one bullet straight ahead with equal numbers on both sides. A
            // count of 4 becomes 3, half is 1, and a diagonalAngle of 20 gives -20, 0 and 20
            // degrees.
            if (bulletCount > 0 && bulletCount % 2 == 0) bulletCount -= 1;
            const int half = bulletCount / 2;
            for (int i = -half; i <= half; ++i) FireBullet(turned(diagonalAngle * static_cast<float>(i)));
            break;
        }
        case BulletAngleType::Diagonal_Center:
            break;
    }
}

const Bullet* BulletTrap::BulletPrototype() {
    const engine::Template* prototype = bulletObject.empty() ? nullptr : engine::AssetRefs::Load(bulletObject);
    const Bullet* bullet = prototype ? prototype->root()->GetComponent<Bullet>() : nullptr;
    // FireBullet comes through here for each bullet, so the flag holds a missing template to one
    // error per trap.
    if (!bullet && !missingBulletLogged_) {
        missingBulletLogged_ = true;
        engine::Debug::LogError(name() + ": a bullet trap without a bullet template \"" + bulletObject.path +
                                "\"; it fires nothing");
    }
    return bullet;
}

Bullet* BulletTrap::FireBullet(const Vector3& dir) {
    const Bullet* prototype = BulletPrototype();
    if (!prototype || !playManager) return nullptr;
    engine::Transform* aim = player ? player->GetPlayerTransform(GetTargetTransform(), false) : nullptr;
    // The layer name is looked up at the first shot and the number is then shared by all turrets.
    static const int kLayer = engine::LayerMask::NameToLayer("MonsterBullet");
    // Record runs anew for each bullet, so the bullets of a volley do not share one damage record.
    return playManager->FireAddSkillBullet(aim, dir, prototype, bulletPoint ? bulletPoint.get() : transform(),
                                           nullptr, bulletDestoryDealy, bulletSpeed,
                                           Record(Infos::AtkType::Ranged, damageType), kLayer, false);
}
