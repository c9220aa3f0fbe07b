/*
 * Shared behaviour of combat units: showing hits, being pushed back, aiming and turning. Knockback
 * and LookAt_Slerp each run as a routine across frames, and each keeps a handle so that a new call
 * stops the routine before it. The direction and distance helpers work on flattened vectors, so
 * height does not count in aiming or range.
 */
#include "game/combat/unit.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/battle_ui/ui_damage.h"
#include "game/combat/combat_math.h"
#include "game/robot/robo_player.h"

using engine::Transform;
using engine::Vector3;

Unit::Unit() { RegisterMethod("BlockAnimationEvent", &Unit::BlockAnimationEvent); }

void Unit::DeclareFields(engine::FieldTable<Unit>& f) {
    f.Add("startPos", &Unit::startPos)
        .Add("myElementType", &Unit::myElementType)
        .Add("myType", &Unit::myType)
        .Add("destroyed", &Unit::destroyed)
        .Add("isStop", &Unit::isStop)
        .Add("ignoreTarget", &Unit::ignoreTarget)
        .Add("moveSpeed", &Unit::moveSpeed);
}

Transform* Unit::GetTargetTransform() { return transform(); }

// Only displays the hit; no health changes here. A headshot record shows its own sign and returns
// before any damage figure is worked out. Otherwise the figure comes from GetResultDmg, which is
// given this unit's element.
void Unit::SetHit(const Infos::DamageInfoPtr& damageInfo) {
    if (!damageInfo) {
        engine::Debug::LogError("A hit without a damage record on " + sceneObject()->name());
        return;
    }
    if (damageInfo->HeadShot) {
        UIDamage::CreateHeadShotDamage(GetTargetTransform());
        return;
    }
    UIDamage::CreateDamage(damageInfo->DmgType, damageInfo->DmgElementType, GetTargetTransform(),
                           damageInfo->GetResultDmg(myElementType), myType == Infos::ObjectType::Player);
}

void Unit::OnStart() { rigid = GetComponent<engine::Rigidbody>(); }

void Unit::Knockback(const Vector3& dir, float power) {
    if (knockBackRoutine) StopRoutine(knockBackRoutine);
    knockBackRoutine = StartRoutine(KnockbackRoutine(dir, power), "KnockbackRoutine");
}

// The push is strongest at first and fades: tick k of twelve moves d × power × 12 / k. Ticks are real
// time, so the push is the same at any frame rate, and none passes while the game stands still.
engine::Routine Unit::KnockbackRoutine(Vector3 dir, float power) {
    // The length of dir is kept, so it scales the push along with power. With a unit-length d and
    // power 0.5, tick 1 moves 6, tick 4 moves 1.5 and tick 12 moves 0.5.
    const Vector3 d = combat::Flat(dir);
    double pending = 0;
    int tick = 0;
    while (true) {
        if (engine::Time::timeScale() != 0) {
            pending += engine::Time::unscaledDeltaTime();
            // A long frame runs several ticks at once, and the time left over stays in pending for
            // the next frame. The small tolerance lets a tick through when rounding leaves the sum
            // just short of it.
            while (tick < kKnockbackTicks && pending + 1e-6 >= kKnockbackTick) {
                pending -= kKnockbackTick;
                ++tick;
                transform()->Translate(d * power * (static_cast<float>(kKnockbackTicks) / tick), true);
            }
        }
        if (tick >= kKnockbackTicks) break;
        co_await engine::WaitForEndOfFrame();
    }
    // Clears the handle so that the next Knockback does not try to stop a routine that has ended.
    knockBackRoutine = {};
}

Vector3 Unit::GetTargetDir(const Transform* target) const {
    if (!target) return Vector3::zero();
    return combat::FlatDirection(target->position() - transform()->position());
}

// A null target gives 0, the same as a target at the unit's own position, so callers must tell the
// two apart themselves.
float Unit::GetTargetDist(const Transform* target) const {
    if (!target) return 0;
    return GetTargetDist(target->position());
}

float Unit::GetTargetDist(const Vector3& target) const {
    return combat::Flat(target - transform()->position()).magnitude();
}

Vector3 Unit::GetForwardDir(const Transform* tr) { return combat::FlatDirection(tr->forward()); }

Vector3 Unit::GetForwardBulletDir2D() const { return combat::Flat(transform()->forward()); }

void Unit::LookAt_Dir(const Vector3& dir) {
    transform()->SetRotation(combat::LookRotationOr(dir, transform()->rotation()));
}

void Unit::LookAt_Slerp(const Vector3& dir, bool playerAggro, float timeRatio, Transform* updateTarget) {
    // Two turns at once would fight over the rotation every step; the newest one decides.
    if (lookAtSlerpRoutine) StopRoutine(lookAtSlerpRoutine);
    lookAtSlerpRoutine =
        StartRoutine(LookAt_Slerp_Routine(dir, playerAggro, timeRatio, updateTarget), "LookAt_Slerp_Routine");
}

engine::Routine Unit::LookAt_Slerp_Routine(Vector3 dir, bool playerAggro, float timeRatio,
                                           engine::Ref<Transform> updateTarget) {
    const bool follows = updateTarget.get() != nullptr;
    // The start direction stays fixed while t grows, so t is the share of the whole turn already
    // made.
    const Vector3 from = transform()->forward();
    engine::Ref<RoboPlayer> robot = follows ? updateTarget->GetComponent<RoboPlayer>() : nullptr;
    float t = 0;
    while (t < 1) {
        if (follows) {
            Transform* aim = updateTarget.get();
            if (robot) aim = robot->GetPlayerTransform(GetTargetTransform(), playerAggro);
            // With no aim, dir keeps its last value and the turn finishes toward it.
            if (aim) dir = GetTargetDir(aim);
        }
        // A step of 0.02 with timeRatio 2 adds 0.04, so the turn takes about 25 steps. timeRatio
        // must be above 0, or t never reaches 1.
        t += combat::ScaledPhysicsStep() * timeRatio;
        const Vector3 look = combat::SlerpDirection(from, dir, t);
        transform()->SetRotation(combat::LookRotationOr(look, transform()->rotation()));
        if (t >= 1) break;
        co_await engine::WaitForPhysicsStep();
    }
}

void Unit::SetUpAnimation(engine::Animator* animator,
                          const std::map<std::string, const engine::AnimationClip*>& aniClips) {
    if (!animator || aniClips.empty()) return;
    // The clips go onto a new override controller built over the current one, so the swap is made
    // for this animator alone.
    auto overrides = std::make_shared<engine::AnimatorOverrideController>(animator->runtimeAnimatorController());
    for (const auto& [name, clip] : aniClips) overrides->SetClip(name, clip);
    animator->SetRuntimeAnimatorController(overrides);
}
