#include "game/combat/projectile.h"

#include <algorithm>

#include "engine/assets/asset_ref.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/combat/combat_math.h"
#include "game/combat/motion.h"

using engine::Transform;
using engine::Vector3;
using MoveType = BaseProjectile::MoveType;

std::span<const std::pair<const char*, MoveType>> EnumEntries(MoveType) {
    static constexpr std::pair<const char*, MoveType> kEntries[] = {
        {"Diractional", MoveType::Diractional},
        {"Howitzer", MoveType::Howitzer},
        {"Gravity", MoveType::Gravity},
        {"Howitzer_Double", MoveType::Howitzer_Double},
        {"Ground", MoveType::Ground},
        {"Diractional_Acc", MoveType::Diractional_Acc},
        {"ZigZag", MoveType::ZigZag},
        {"Howitzer_Double_Split", MoveType::Howitzer_Double_Split},
        {"Howitzer_Mine", MoveType::Howitzer_Mine},
        {"Diractional_After_Cross", MoveType::Diractional_After_Cross},
        {"Diractional_Boomerang_Motion", MoveType::Diractional_Boomerang_Motion},
    };
    return kEntries;
}

// ---- BaseProjectile ---------------------------------------------------------------------------------

void BaseProjectile::DeclareFields(engine::FieldTable<BaseProjectile>& f) {
    f.Add("moveType", &BaseProjectile::moveType)
        .Add("hitEffect", &BaseProjectile::hitEffect)
        .Add("shootEffect", &BaseProjectile::shootEffect)
        .Add("projectileCollider", &BaseProjectile::projectileCollider)
        .Add("destoryDealyTime", &BaseProjectile::destoryDealyTime)
        .Add("permanentPiercing", &BaseProjectile::permanentPiercing)
        .Add("motion", &BaseProjectile::motion)
        .Add("audioClipName", &BaseProjectile::audioClipName)
        .Add("ZeroToSpeed", &BaseProjectile::ZeroToSpeed);
}

void BaseProjectile::OnStart() {
    if (!projectileCollider) projectileCollider = transform();
    projectileCollider->sceneObject()->SetLayer(sceneObject()->layer());
    if (bulletTarget) bulletTargetPosition = bulletTarget->position();
    startPos = transform()->position();
    StartFlight();
}

void BaseProjectile::StartFlight() {
    const auto land = [this] { randing = true; };
    const auto landAndDie = [this] {
        randing = true;
        OnDead(transform()->position());
    };
    const auto landAndLie = [this] {
        randing = true;
        transform()->SetRotation(engine::Quaternion::identity());
    };
    const bool needsMotion = moveType != MoveType::Diractional && moveType != MoveType::Diractional_Acc &&
                             moveType != MoveType::Ground;
    if (needsMotion && !motion) {
        engine::Debug::LogError("The projectile " + sceneObject()->name() + " has no trajectory for its move type");
        return;
    }
    switch (moveType) {
        case MoveType::Diractional:
        case MoveType::Diractional_Acc:
            FaceDirection();
            break;
        case MoveType::Howitzer:
        case MoveType::Howitzer_Mine: {
            std::function<void()> after = moveType == MoveType::Howitzer ? std::function<void()>(landAndDie)
                                                                         : std::function<void()>(landAndLie);
            if (HasTarget())
                motion->StartJumpMotion(bulletTargetPosition, Speed, after);
            else
                motion->StartJumpMotion_NoneTarget(direction, Speed, after);
            break;
        }
        case MoveType::Gravity:
            motion->StartFreeFallMotion(land);
            break;
        case MoveType::Howitzer_Double:
            if (HasTarget()) motion->StartJumpMotion_Double(bulletTargetPosition, Speed, landAndDie);
            break;
        case MoveType::Ground: {
            const Vector3 position = transform()->position();
            engine::RaycastHit hit;
            if (engine::Physics::Raycast(position, Vector3::down(), hit, 10, engine::LayerMask::GetMask({"Default"})))
                transform()->SetPosition(hit.point);
            else
                transform()->SetPosition({position.x, 0, position.z});
            break;
        }
        case MoveType::ZigZag:
            FaceDirection();
            motion->StartZigZagMotion(direction, Speed);
            break;
        case MoveType::Howitzer_Double_Split:
            if (HasTarget()) motion->StartJumpMotion_Double_Split(bulletTargetPosition, Speed, landAndDie);
            break;
        case MoveType::Diractional_After_Cross:
        case MoveType::Diractional_Boomerang_Motion:
            motion->StartRoutine(Motion::Action{});
            break;
    }
}

void BaseProjectile::OnPhysicsStep() {
    if (destroyed) return;
    const float step = combat::ScaledPhysicsStep();
    switch (moveType) {
        case MoveType::Diractional_Acc: {
            lerpRatio = std::min(lerpRatio + step * ZeroToSpeed, 1.0f);
            transform()->Translate(direction * (Speed * lerpRatio) * step);
            break;
        }
        case MoveType::Howitzer:
            accTime += step;
            if (randing) OnDead(transform()->position());
            return;
        case MoveType::Diractional:
            // A whole step of flight whatever the time scale (a paused game runs no steps).
            transform()->Translate(direction * Speed * engine::Time::fixedDeltaTime());
            break;
        default:
            return;
    }
    if (transform()->position().y < 0) {
        OnDead(transform()->position());
        return;
    }
    FaceDirection();
}

void BaseProjectile::FaceDirection() {
    if (direction == Vector3::zero() || !projectileCollider) return;
    const Vector3 look(direction.x, isRotationY ? direction.y : 0, direction.z);
    projectileCollider->SetRotation(combat::LookRotationOr(look, projectileCollider->rotation()));
}

void BaseProjectile::OnAnnulment() {
    destroyed = true;
    ending_ = Ending::Annulled;
    engine::Destroy(sceneObject());
}

void BaseProjectile::OnDead(const Vector3& hitPosition) {
    destroyed = true;
    if (ending_ == Ending::None) ending_ = Ending::Dead;
    engine::Destroy(sceneObject(), destoryDealyTime);
    OnHitEffect(hitPosition);
}

// The hit effect and its splash come with the bullets' hits.
void BaseProjectile::OnHitEffect(const Vector3& /*hitPosition*/) {}

void BaseProjectile::DestoryDealy(float timer) {
    StartRoutine(
        [](BaseProjectile* self, float remaining) -> engine::Routine {
            // Real time, stopped while the projectile is paused.
            while (remaining > 0) {
                if (!self->IsPause) remaining -= engine::Time::unscaledDeltaTime();
                if (remaining > 0) co_await engine::WaitForEndOfFrame();
            }
            if (self->ending_ == Ending::None) self->ending_ = Ending::TimedOut;
            engine::Destroy(self->sceneObject());
        }(this, timer),
        "DestoryDealyRoutine");
}

void BaseProjectile::DelayAction(float timer, std::function<void()> after) {
    StartRoutine(
        [](BaseProjectile* self, float remaining, std::function<void()> action) -> engine::Routine {
            while (remaining > 0) {
                if (!self->IsPause) remaining -= engine::Time::unscaledDeltaTime();
                co_await engine::WaitForEndOfFrame();
            }
            if (action) action();
        }(this, timer, std::move(after)),
        "DealyActionRoutine");
}

// ---- Bullet -----------------------------------------------------------------------------------------

void Bullet::DeclareFields(engine::FieldTable<Bullet>& f) {
    f.Add("knockBackPower", &Bullet::knockBackPower).Add("onceDamage", &Bullet::onceDamage);
}

Bullet* Bullet::Fire(Transform* bulletParent, const Vector3& bulletDir, Transform* bulletTarget,
                     std::optional<Vector3> targetPoint, const Bullet* bulletObject, FirePoint point, float speed,
                     const Infos::DamageInfoPtr& DmgFunc, int layerMask, bool rotation) {
    if (!bulletObject) {
        engine::Debug::LogError("A bullet fired without a bullet template");
        return nullptr;
    }
    if (!DmgFunc) {
        engine::Debug::LogError("The bullet " + bulletObject->sceneObject()->name() + " fired without a damage record");
        return nullptr;
    }
    Bullet* bullet = engine::Instantiate(bulletObject, bulletParent);
    if (!bullet) return nullptr;
    bullet->transform()->SetPosition(point.position);
    bullet->BulletFiredPoint = point.transform;
    bullet->bulletTarget = bulletTarget;
    if (targetPoint) {
        bullet->bulletTargetPosition = *targetPoint;
        bullet->ignoreTarget = true;
    }
    bullet->direction = bulletDir;
    bullet->Speed = speed;
    // The bullet's own record: pierce decay, criticals and receivers' changes stay with this bullet.
    bullet->DmgInfo = DmgFunc->FullCopy();
    bullet->sceneObject()->SetLayer(layerMask);
    bullet->isRotationY = rotation;
    if (const engine::Template* effect = engine::AssetRefs::Load(bulletObject->shootEffect)) {
        engine::SceneObject* shot = engine::Instantiate(*effect, bulletParent);
        shot->transform()->SetPosition(point.position);
        shot->transform()->SetLocalRotation(combat::LookRotationOr(bulletDir, shot->transform()->localRotation()));
        engine::Destroy(shot, 1);
    }
    return bullet;
}

Bullet* Bullet::Clone(Transform* bulletParent, const Vector3& bulletDir, Transform* bulletTarget,
                      const Bullet* bulletObject, Transform* bulletPoint, float destoryTime, float speed,
                      const Infos::DamageInfoPtr& DmgFunc, int layerMask, bool rotation) {
    if (!bulletPoint) {
        engine::Debug::LogError("A bullet fired without a fire point");
        return nullptr;
    }
    Bullet* bullet = Fire(bulletParent, bulletDir, bulletTarget, std::nullopt, bulletObject,
                          {bulletPoint->position(), bulletPoint}, speed, DmgFunc, layerMask, rotation);
    if (bullet) bullet->DestroyTime = destoryTime;
    return bullet;
}

Bullet* Bullet::Clone(Transform* bulletParent, const Vector3& bulletDir, Transform* bulletTarget,
                      const Bullet* bulletObject, const Vector3& bulletPoint, float destoryTime, float speed,
                      const Infos::DamageInfoPtr& DmgFunc, int layerMask, bool rotation) {
    Bullet* bullet = Fire(bulletParent, bulletDir, bulletTarget, std::nullopt, bulletObject, {bulletPoint, nullptr},
                          speed, DmgFunc, layerMask, rotation);
    if (bullet) bullet->DestroyTime = destoryTime;
    return bullet;
}

Bullet* Bullet::Clone(Transform* bulletParent, const Vector3& bulletDir, const Vector3& bulletTarget,
                      const Bullet* bulletObject, Transform* bulletPoint, float destoryTime, float speed,
                      const Infos::DamageInfoPtr& DmgFunc, int layerMask, bool rotation) {
    if (!bulletPoint) {
        engine::Debug::LogError("A bullet fired without a fire point");
        return nullptr;
    }
    Bullet* bullet = Fire(bulletParent, bulletDir, nullptr, bulletTarget, bulletObject,
                          {bulletPoint->position(), bulletPoint}, speed, DmgFunc, layerMask, rotation);
    if (bullet) bullet->DestroyTime = destoryTime;
    return bullet;
}

Bullet* Bullet::Clone(Bullet* protoType, const Infos::DamageInfoPtr& dmgInfo) {
    if (!protoType || !dmgInfo) {
        engine::Debug::LogError("A bullet copied without its bullet or its damage record");
        return nullptr;
    }
    Bullet* bullet = engine::Instantiate(protoType, protoType->transform()->parent());
    if (!bullet) return nullptr;
    bullet->DmgInfo = dmgInfo->Clone();
    bullet->Speed = protoType->Speed;
    bullet->direction = protoType->direction;
    bullet->DestroyTime = protoType->DestroyTime;
    bullet->destoryDealyTime = protoType->destoryDealyTime;
    bullet->isRotationY = protoType->isRotationY;
    return bullet;
}

void Bullet::Init_RunTime(MoveType type, const Vector3& target, const Vector3& dir, bool ignoreFlag) {
    moveType = type;
    bulletTargetPosition = target;
    direction = dir;
    ignoreTarget = ignoreFlag;
}

void Bullet::AddChildBullet(Bullet* newBullet) {
    if (!childBullets) childBullets.emplace();
    childBullets->push_back(newBullet);
}

void Bullet::OnStart() {
    BaseProjectile::OnStart();
    knockBackPower *= 0.1f;
    startPos = transform()->position();
}

void Bullet::OnDestroyed() {
    if (auto action = std::exchange(DeadAfterAction, nullptr)) action();
    if (auto action = std::exchange(DeadAfterAction_DestoryPosition, nullptr)) action(transform()->position());
    // A bullet removed without dying (its lifetime ran out) still bursts where it is.
    if (!destroyed) OnHitEffect(transform()->position());
}
