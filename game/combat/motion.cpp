/*
 * Moves objects along computed paths: a Start method launches a routine that shifts the transform
 * once per physics step and, where the path ends in a landing, calls the caller's action there.
 * The arcs work out the height from the start and the elapsed time, while the fall, the zig-zag
 * and the two bullet flights add up small shifts. Two-hop arcs are two single arcs chained through
 * the first one's action. The two bullet flights read the bullet's direction and Speed anew on
 * each step, and the boomerang's braking routine works by changing that Speed.
 */
#include "game/combat/motion.h"

#include <cmath>

#include "engine/assets/asset_ref.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/combat/combat_math.h"
#include "game/combat/projectile.h"
#include "game/framework/effect_manager.h"

using engine::Quaternion;
using engine::Vector3;
using engine::WaitForEndOfFrame;
using engine::WaitForPhysicsStep;

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kLandingSlack = 1e-4f;
}  // namespace

// ---- Motion -----------------------------------------------------------------------------------------

void Motion::DeclareFields(engine::FieldTable<Motion>& f) {
    f.Add("gravity", &Motion::gravity)
        .Add("lookRotation_Jump", &Motion::lookRotation_Jump)
        .Add("angle", &Motion::angle)
        .Add("zigzagAngle", &Motion::zigzagAngle)
        .Add("zigzagCycle", &Motion::zigzagCycle)
        .Add("bullet", &Motion::bullet);
}

void Motion::OnCreated() {
    if (!bullet) bullet = GetComponent<Bullet>();
}

bool Motion::Held() const { return engine::Time::timeScale() == 0 || (bullet && bullet->IsPause); }

float Motion::Step() { return combat::ScaledPhysicsStep(); }

// The pitch is the step's rise against its horizontal length, so a flight along any heading pitches the
// same way; the heading and roll stay.
void Motion::PitchAlong(const Vector3& step) {
    const float horizontal = combat::Flat(step).magnitude();
    if (horizontal < 1e-7f && std::fabs(step.y) < 1e-7f) return;
    // A rise of 1 over a horizontal 1 gives -45: nose up is a negative pitch.
    const float pitch = -std::atan2(step.y, horizontal) * kRadToDeg;
    const Vector3 euler = transform()->localEulerAngles();
    transform()->SetLocalEulerAngles({pitch, euler.y, euler.z});
}

void Motion::FaceFlat() {
    if (!bullet || !bullet->GetBulletModel()) return;
    engine::Transform* model = bullet->GetBulletModel();
    model->SetRotation(combat::LookRotationOr(combat::Flat(bullet->direction), model->rotation()));
}

void Motion::StartJumpMotion(const Vector3& targetPositon, float speed, Action after) {
    StartRoutine(JumpDropMotion(targetPositon, speed, std::move(after), lookRotation_Jump, 0), "JumpDropMotion");
}

engine::Routine Motion::JumpDropMotion(Vector3 target, float speed, Action after, bool lookRotation, float height) {
    float t = 0;
    const Vector3 start = transform()->position();
    const float vx = (target.x - start.x) * 0.5f;
    const float vz = (target.z - start.z) * 0.5f;
    // These speeds make the path meet the target at t = 2, whatever the distance: y(2) = start.y +
    // 2 * vy - 2 * gravity = target.y. From (0, 0, 0) to (6, 0, 0) with gravity 9.8, vx is 3 and
    // vy 9.8; the top lies at t = 1, 4.9 high, and speed 4 finishes in 0.5 s. A higher speed runs
    // the same arc faster.
    const float vy = (target.y - start.y + 2 * gravity) * 0.5f;
    transform()->SetLocalRotation(
        combat::LookRotationOr((target - start).normalized(), transform()->localRotation()));
    co_await WaitForEndOfFrame();
    while (true) {
        while (Held()) co_await WaitForEndOfFrame();
        const Vector3 prev = transform()->position();
        t += Step() * speed;
        // The end test below follows each step, the first included, so a path not above height
        // after one step ends there. A target above height is flown through, and the object lands
        // beyond it.
        Vector3 position(start.x + t * vx, start.y + t * vy - 0.5f * gravity * t * t, start.z + t * vz);
        transform()->SetPosition(position);
        if (lookRotation) PitchAlong(position - prev);
        // A path that reaches the height exactly (a target on it) may miss it by rounding; it still ends.
        if (position.y <= height + kLandingSlack) {
            position.y = height;
            transform()->SetPosition(position);
            // The landing position is set before the action runs, since the action may start the
            // next hop from it.
            if (after) after();
            co_return;
        }
        co_await WaitForPhysicsStep();
    }
}

void Motion::PlayHopEffect() {
    Managers::EffectManager::GetManager()->PlayOneShot(Managers::EffectManager::ActionType::Howitzer_Double,
                                                       transform()->parent(), transform()->position(), false, false);
}

void Motion::StartJumpMotion_Double(const Vector3& targetPositon, float speed, Action after) {
    const Vector3 mid = (targetPositon + transform()->position()) * 0.5f;
    Action second = [this, targetPositon, speed, after = std::move(after)] {
        PlayHopEffect();
        StartRoutine(JumpDropMotion(targetPositon, speed, after, lookRotation_Jump, 0), "JumpDropMotion");
    };
    // The first hop ends at height 1, not on the ground. Fired from height 2 at a target at 0, it
    // ends on the midpoint, which lies at 1; a lower midpoint is not reached, as the path falls to
    // 1 before it. The second hop starts from where the first one stopped.
    StartRoutine(JumpDropMotion(mid, speed, std::move(second), lookRotation_Jump, 1), "JumpDropMotion");
}

void Motion::StartJumpMotion_Double_Split(const Vector3& targetPositon, float speed, Action after) {
    const Vector3 mid = (targetPositon + transform()->position()) * 0.5f;
    Action split = [this, targetPositon, speed, after = std::move(after)] {
        PlayHopEffect();
        const Vector3 here = transform()->position();
        const Vector3 v = targetPositon - here;
        // Both landing points lie as far from here as the target does: with angle 60 and 4 units
        // left to go, each is 4 units away, 60 degrees to one side.
        const Vector3 left = here + combat::TurnAboutUp(v, -angle);
        const Vector3 right = here + combat::TurnAboutUp(v, angle);
        if (bullet) {
            // The copy gets its move type and target before its own OnStart and flies a plain
            // single arc, so it does not split again. This object takes the other side.
            if (Bullet* copy = Bullet::Clone(bullet.get(), bullet->DmgInfo))
                copy->Init_RunTime(BaseProjectile::MoveType::Howitzer, left, Vector3::zero(), true);
        }
        StartRoutine(JumpDropMotion(right, speed, after, lookRotation_Jump, 0), "JumpDropMotion");
    };
    StartRoutine(JumpDropMotion(mid, speed, std::move(split), lookRotation_Jump, 1), "JumpDropMotion");
}

void Motion::StartJumpMotion_NoneTarget(const Vector3& dir, float speed, Action after) {
    StartRoutine(JumpDropMotion_NoneTarget(dir, speed, std::move(after), lookRotation_Jump),
                 "JumpDropMotion_NoneTarget");
}

engine::Routine Motion::JumpDropMotion_NoneTarget(Vector3 dir, float speed, Action after, bool lookRotation) {
    float t = 0;
    const float h0 = transform()->position().y;
    const float rise = 4;
    transform()->SetLocalRotation(combat::LookRotationOr(dir.normalized(), transform()->localRotation()));
    while (true) {
        while (Held()) co_await WaitForEndOfFrame();
        const float step = Step();
        t += step;
        const Vector3 prev = transform()->position();
        transform()->Translate(dir * step * speed, true);
        Vector3 position = transform()->position();
        // The height replaces whatever dir added upwards. Speed stretches the path without
        // changing its duration: from height 1 with gravity 9.8 the object tops out at about 1.41
        // after 0.2 s and lands after about 0.58 s, 5.8 units on at speed 10 with a level unit
        // dir.
        position.y = h0 + (t * rise - gravity * t * t);
        transform()->SetPosition(position);
        if (lookRotation) PitchAlong(position - prev);
        if (position.y <= 0) {
            position.y = 0;
            transform()->SetPosition(position);
            if (after) after();
            co_return;
        }
        co_await WaitForPhysicsStep();
    }
}

void Motion::StartFreeFallMotion(Action after) {
    StartRoutine(FreeFallMotion(std::move(after)), "FreeFallMotion");
}

engine::Routine Motion::FreeFallMotion(Action after) {
    float tau = 0;
    while (true) {
        while (Held()) co_await WaitForEndOfFrame();
        const float step = Step();
        // tau grows by step * step, so each shift is longer than the last by the same amount. With
        // gravity 9.8 and steps of 0.02, shift n is 0.00196 * n, about 2.5 units in all after 50
        // steps.
        tau += step * step;
        transform()->Translate(Vector3::down() * (tau * gravity * 0.5f));
        if (transform()->position().y <= 0) {
            if (after) after();
            co_return;
        }
        co_await WaitForPhysicsStep();
    }
}

void Motion::StartZigZagMotion(const Vector3& direction, float speed) {
    StartRoutine(ZigZagMotion(direction, speed), "ZigZagMotion");
}

engine::Routine Motion::ZigZagMotion(Vector3 direction, float speed) {
    float timer = 0;
    float sign = 1;
    bool first = true;
    Vector3 d = combat::TurnAboutUp(direction, -zigzagAngle);
    while (true) {
        while (Held()) co_await WaitForEndOfFrame();
        const float step = Step();
        timer += step;
        // The first leg lasts half a cycle so that the path swings evenly about the flight line:
        // with angle 45, cycle 1 and speed 10 it drifts 3.5 units to one side, and each full leg
        // then crosses 7 units to the other. No end is tested; the flight lasts as long as the
        // object.
        if (timer >= (first ? zigzagCycle * 0.5f : zigzagCycle)) {
            timer = 0;
            d = combat::TurnAboutUp(d, zigzagAngle * 2 * sign);
            sign = -sign;
            first = false;
        }
        transform()->Translate(d * speed * step);
        co_await WaitForPhysicsStep();
    }
}

// ---- Diractional_After_Cross_Motion -------------------------------------------------------------------

void Diractional_After_Cross_Motion::DeclareFields(engine::FieldTable<Diractional_After_Cross_Motion>& f) {
    f.Add("crossBullet", &Diractional_After_Cross_Motion::crossBullet)
        .Add("afterSpeed", &Diractional_After_Cross_Motion::afterSpeed)
        .Add("afterTimer", &Diractional_After_Cross_Motion::afterTimer)
        .Add("afterCount", &Diractional_After_Cross_Motion::afterCount);
}

// The flight ends in a burst or a removal, so the action is dropped.
void Diractional_After_Cross_Motion::StartRoutine(Action /*after*/) {
    bulletAfter = nullptr;
    Behaviour::StartRoutine(Fly(), "Diractional_After_Cross_Motion");
}

engine::Routine Diractional_After_Cross_Motion::Fly() {
    while (afterTimer > 0) {
        while (Held()) co_await WaitForEndOfFrame();
        const float step = Step();
        afterTimer -= step;
        if (bullet) {
            transform()->Translate(bullet->direction * bullet->Speed * step);
            FaceFlat();
        }
        co_await WaitForPhysicsStep();
    }
    if (bullet) {
        // Burst comes first, while the bullet still supplies direction and damage; it sets
        // isSplit, which keeps OnDestroyed from bursting again.
        Burst();
        engine::Destroy(bullet->sceneObject());
    }
}

void Diractional_After_Cross_Motion::OnDestroyed() {
    // Removed before the burst: a bullet that died or timed out bursts where it is; a cancelled one, or
    // one that went with its scene, does not.
    if (isSplit || !bullet) return;
    const BaseProjectile::Ending ending = bullet->ending();
    if (ending == BaseProjectile::Ending::Dead || ending == BaseProjectile::Ending::TimedOut) Burst();
}

void Diractional_After_Cross_Motion::Burst() {
    // Set before the checks, so a burst that finds no template is not tried again.
    isSplit = true;
    if (afterCount <= 0) return;
    const engine::Template* crossTemplate = engine::AssetRefs::Load(crossBullet);
    const Bullet* prototype = crossTemplate ? crossTemplate->root()->GetComponent<Bullet>() : nullptr;
    if (!prototype) {
        engine::Debug::LogError("The burst of " + sceneObject()->name() + " has no bullet template");
        return;
    }
    const float damage = bullet->DmgInfo ? bullet->DmgInfo->Damage : 0;
    // With 4 bullets the turns are 90, 180, 270 and 360, the last flying straight on. With 7 the
    // turn is 51, which leaves a gap of 54 degrees between the last bullet and the first.
    const int turn = 360 / afterCount;  // whole degrees, as the burst has always turned
    for (int i = 1; i <= afterCount; ++i) {
        // Only the damage is handed on, 5 each for 20 among 4; element and critical chance stay at
        // their defaults.
        auto record = Infos::DamageInfo::Create();
        record->Damage = damage / static_cast<float>(afterCount);
        const Vector3 dir = combat::TurnAboutUp(bullet->direction, static_cast<float>(turn * i));
        Bullet::Clone(bullet->transform()->parent(), dir, static_cast<engine::Transform*>(nullptr), prototype,
                      transform(), nullptr, 5, afterSpeed, record, bullet->sceneObject()->layer(), false);
    }
}

// ---- Diractional_Boomerang_Motion ---------------------------------------------------------------------

void Diractional_Boomerang_Motion::DeclareFields(engine::FieldTable<Diractional_Boomerang_Motion>& f) {
    f.Add("inversTimer", &Diractional_Boomerang_Motion::inversTimer)
        .Add("inversSpeed", &Diractional_Boomerang_Motion::inversSpeed);
}

void Diractional_Boomerang_Motion::StartRoutine(Action /*after*/) {
    bulletAfter = nullptr;
    Behaviour::StartRoutine(Fly(), "Diractional_Boomerang_Motion");
}

engine::Routine Diractional_Boomerang_Motion::Fly() {
    originPos = transform()->position();
    while (bullet) {
        while (Held()) co_await WaitForEndOfFrame();
        const float step = Step();
        transform()->Translate(bullet->direction * bullet->Speed * step);
        FaceFlat();
        if (!isBoomerang) {
            inversTimer -= step;
            if (inversTimer < 0) {
                isBoomerang = true;
                Behaviour::StartRoutine(AfterRetrunBack(), "AfterRetrunBack");
            }
        } else {
            const Vector3 home = bullet->BulletFiredPoint ? bullet->BulletFiredPoint->position() : originPos;
            const Vector3 position = transform()->position();
            // Pointing away from home: the braking's negative speed carries the bullet back.
            bullet->direction = -(home - position).normalized();
            if (Vector3::Distance(home, position) < 1) {
                // Cancelled rather than killed, so Bullet::OnDestroyed shows no hit effect.
                bullet->OnAnnulment();
                co_return;
            }
        }
        co_await WaitForPhysicsStep();
    }
}

// Brakes in ticks of game time until the speed, through zero and back, exceeds the outward speed.
engine::Routine Diractional_Boomerang_Motion::AfterRetrunBack() {
    if (!bullet) co_return;
    const float s0 = bullet->Speed;
    float timer = 0;
    double pending = kBrakeTick;  // the first tick at once
    while (bullet) {
        while (pending + 1e-6 >= kBrakeTick) {
            pending -= kBrakeTick;
            // Speed falls by a growing amount per tick. From 10 with inversSpeed 2, n ticks take
            // away n * (n + 1) / 60: the bullet stands at tick 24, and braking stops at tick 35
            // with a Speed of -11.
            timer += kBrakeTick * inversSpeed;
            bullet->Speed -= timer;
            if (std::fabs(bullet->Speed) > s0) co_return;
        }
        co_await WaitForEndOfFrame();
        // Braking during PauseBullet would be lost, because the Speed kept at its start is put
        // back at its end.
        if (!bullet->IsPause) pending += engine::Time::deltaTime();
    }
}
