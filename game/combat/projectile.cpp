/*
 * Takes a projectile from launch to removal. Fire and the copying Clone make an instance and fill
 * in its run-time fields; OnStart then picks the flight by moveType, which either OnPhysicsStep or
 * the Motion component carries out. Contacts run the bullet's skills first, then deliver its
 * DmgInfo record to a unit or a relay and decide whether the bullet goes on. Endings are told
 * apart by destroyed, which makes a dying bullet ignore contacts, and ending_, which Motion reads.
 * OnDestroyed comes last and runs the end callbacks.
 */
#include "game/combat/projectile.h"

#include <algorithm>

#include "engine/assets/asset_ref.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/combat/combat_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/combat/collider_hit.h"
#include "game/combat/motion.h"
#include "game/combat/splash_hit.h"
#include "game/framework/effect_manager.h"
#include "game/monsters/monster.h"
#include "game/skills/bullet_skills.h"

using engine::Transform;
using engine::Vector3;
using MoveType = BaseProjectile::MoveType;

// The argument's value is unused; its type alone picks this overload. The table is static, so the
// returned span stays valid. A new move type needs an entry here, a case in StartFlight and a
// decision in DiesAtWalls.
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
    // Fire sets the layer on the root alone, so a separate collider object gets it here.
    projectileCollider->sceneObject()->SetLayer(sceneObject()->layer());
    // The aim is fixed once: an arc goes to where the target stood at launch. A target point given
    // to Fire survives, as bulletTarget is null then.
    if (bulletTarget) bulletTargetPosition = bulletTarget->position();
    startPos = transform()->position();
    StartFlight();
}

// The three callbacks mark the landing and differ in what follows: nothing more, death on the
// spot, or lying level until something else removes it.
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
            if (direction == Vector3::zero())
                engine::Debug::LogWarning("The projectile " + sceneObject()->name() +
                                          " has no direction; it stands where it is");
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
            if (HasTarget())
                motion->StartJumpMotion_Double(bulletTargetPosition, Speed, landAndDie);
            else
                StandWithoutTarget();
            break;
        case MoveType::Ground: {
            const Vector3 position = transform()->position();
            engine::RaycastHit hit;
            // The shot stays where this puts it: on the Default surface within 10 units below,
            // else at height 0.
            if (engine::Physics::Raycast(position, Vector3::down(), hit, 10, engine::LayerMask::GetMask({"Default"})))
                transform()->SetPosition(hit.point);
            else
                transform()->SetPosition({position.x, 0, position.z});
            break;
        }
        case MoveType::ZigZag:
            // Faced once here, since OnPhysicsStep returns early for this type; the routine copies
            // the direction, so later changes to it do not bend the path.
            FaceDirection();
            motion->StartZigZagMotion(direction, Speed);
            break;
        case MoveType::Howitzer_Double_Split:
            if (HasTarget())
                motion->StartJumpMotion_Double_Split(bulletTargetPosition, Speed, landAndDie);
            else
                StandWithoutTarget();
            break;
        case MoveType::Diractional_After_Cross:
        case MoveType::Diractional_Boomerang_Motion:
            // Both flights need their own Motion subclass: the base StartRoutine merely stores the
            // action, and the bullet would stand still.
            motion->StartRoutine(Motion::Action{});
            break;
    }
}

// A two-hop arc needs a target: it stands and waits for its lifetime, or is cancelled when it has none.
void BaseProjectile::StandWithoutTarget() {
    if (DestroyTime >= 0) return;
    engine::Debug::LogError("The projectile " + sceneObject()->name() + " has no target and no lifetime");
    OnAnnulment();
}

void BaseProjectile::OnPhysicsStep() {
    if (destroyed) return;
    const float step = combat::ScaledPhysicsStep();
    switch (moveType) {
        case MoveType::Diractional_Acc: {
            // The share of Speed climbs to 1 and stays there: from 0 with ZeroToSpeed 2, full
            // speed comes after 0.5 s.
            lerpRatio = std::min(lerpRatio + step * ZeroToSpeed, 1.0f);
            transform()->Translate(direction * (Speed * lerpRatio) * step, MovesInWorldAxes());
            break;
        }
        case MoveType::Howitzer:
            accTime += step;
            if (randing) OnDead(transform()->position());
            return;
        case MoveType::Diractional:
            transform()->Translate(direction * Speed * step, MovesInWorldAxes());
            break;
        default:
            return;
    }
    if (transform()->position().y < 0) {
        OnDead(transform()->position());
        return;
    }
    // Repeated on each step because LookAt_Slerp may be turning the direction.
    FaceDirection();
}

void BaseProjectile::FaceDirection() {
    if (direction == Vector3::zero() || !projectileCollider) return;
    // Without isRotationY a direction of (1, 1, 0) is shown as (1, 0, 0): the projectile climbs
    // but looks level.
    const Vector3 look(direction.x, isRotationY ? direction.y : 0, direction.z);
    projectileCollider->SetRotation(combat::LookRotationOr(look, projectileCollider->rotation()));
}

// Cancels without a hit effect: destroyed stops Bullet::OnDestroyed from showing one, and Annulled
// stops the ring burst in Motion. The bullet's end callbacks still run. Unlike OnDead, it replaces
// an ending already recorded.
void BaseProjectile::OnAnnulment() {
    destroyed = true;
    ending_ = Ending::Annulled;
    engine::Destroy(sceneObject());
}

// The effect shows now, while the object lingers for destoryDealyTime; destroyed must be set at
// once so that contacts in between are ignored. The first ending recorded is kept.
void BaseProjectile::OnDead(const Vector3& hitPosition) {
    destroyed = true;
    if (ending_ == Ending::None) ending_ = Ending::Dead;
    engine::Destroy(sceneObject(), destoryDealyTime);
    OnHitEffect(hitPosition);
}

namespace {
void SetLayerInHierarchy(Transform* root, int layer) {
    root->sceneObject()->SetLayer(layer);
    for (int i = 0; i < root->childCount(); ++i) SetLayerInHierarchy(root->GetChild(i), layer);
}
}  // namespace

void BaseProjectile::OnHitEffect(const Vector3& hitPosition) {
    const engine::Template* effectTemplate = engine::AssetRefs::Load(hitEffect);
    Transform* parent = transform()->parent();
    if (!effectTemplate || !parent) return;
    engine::SceneObject* effect = engine::Instantiate(*effectTemplate, parent);
    if (!effect) return;
    // The splash takes the firer's side from the projectile; the shared template stays as it is.
    SetLayerInHierarchy(effect->transform(), sceneObject()->layer());
    if (auto* splash = effect->GetComponent<SplashHit>()) {
        // Passes on the unit struck directly, so that the splash can leave it out;
        // OnCollisionEnter must set the id before it calls for the effect.
        splash->dontTargetHashCode = hitUnitHashCode;
        splash->Init(DmgInfo, 0.5f, 0.2f, nullptr);
    }
    const Vector3 here = transform()->position();
    // A zero hitPosition stands for none and uses the projectile's own. Otherwise the height stays
    // the projectile's: a hit at (3, 2, 5) by one at height 1 shows at (3, 1, 5).
    effect->transform()->SetPosition(hitPosition == Vector3::zero() ? here
                                                                     : Vector3(hitPosition.x, here.y, hitPosition.z));
    if (!effect->GetComponent<DestoryEffect>()) engine::Destroy(effect, 1);
}

void BaseProjectile::LookAt_Slerp(const Vector3& dir, float timeRatio) {
    StopRoutine(lookAtSlerpRoutine);
    // The lambda captures nothing: its arguments are copied into the routine, whereas captures
    // would vanish with the temporary lambda while the routine still runs.
    lookAtSlerpRoutine = StartRoutine(
        [](BaseProjectile* self, Vector3 from, Vector3 to, float ratio) -> engine::Routine {
            float t = 0;
            while (t < 1) {
                // The turn takes 1 / ratio seconds, 0.5 s at ratio 2; the ratio must be positive
                // or the loop never ends.
                t += combat::ScaledPhysicsStep() * ratio;
                self->direction = combat::SlerpDirection(from, to, std::min(t, 1.0f));
                co_await engine::WaitForPhysicsStep();
            }
        }(this, direction, dir, timeRatio),
        "LookAt_Slerp_Routine");
}

void BaseProjectile::DestoryDealy(float timer) {
    StartRoutine(
        [](BaseProjectile* self, float remaining) -> engine::Routine {
            while (remaining > 0) {
                // Lifetime is counted in unscaled time, so slow motion does not stretch it, and it
                // stands still while LifetimeRuns says no.
                if (self->LifetimeRuns()) remaining -= engine::Time::unscaledDeltaTime();
                if (remaining > 0) co_await engine::WaitForEndOfFrame();
            }
            // This path leaves destroyed alone, which is how Bullet::OnDestroyed knows to show the
            // hit effect for a timed-out bullet.
            if (self->ending_ == Ending::None) self->ending_ = Ending::TimedOut;
            engine::Destroy(self->sceneObject());
        }(this, timer),
        "DestoryDealyRoutine");
}

void BaseProjectile::DelayAction(float timer, std::function<void()> after) {
    StartRoutine(
        [](BaseProjectile* self, float remaining, std::function<void()> action) -> engine::Routine {
            while (remaining > 0) {
                if (self->LifetimeRuns()) remaining -= engine::Time::unscaledDeltaTime();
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

// The shared path of the launching Clone overloads. It fills the run-time fields before OnStart
// reads them, and on a missing template or record it logs an error and returns null.
Bullet* Bullet::Fire(Transform* bulletParent, const Vector3& bulletDir, Transform* bulletTarget,
                     std::optional<Vector3> targetPoint, const Bullet* bulletObject, FirePoint point,
                     const SkillList* skills, float destoryTime, float speed, const Infos::DamageInfoPtr& DmgFunc,
                     int layerMask, bool rotation) {
    if (!bulletObject) {
        engine::Debug::LogError("A bullet fired without a bullet template");
        return nullptr;
    }
    if (!DmgFunc) {
        engine::Debug::LogError("The bullet " + bulletObject->sceneObject()->name() + " fired without a damage record");
        return nullptr;
    }
    if (!bulletParent)
        engine::Debug::LogWarning("The bullet " + bulletObject->sceneObject()->name() +
                                  " fired without a parent; it is placed at the scene root");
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
    // Despite its name, layerMask is a single layer number, not a bit mask.
    bullet->sceneObject()->SetLayer(layerMask);
    bullet->isRotationY = rotation;
    bullet->DestroyTime = destoryTime;
    if (skills) {
        bullet->Skills.reserve(skills->size());
        for (const auto& skill : *skills) {
            // Each bullet gets its own skill copies. An empty entry or one of the wrong kind
            // leaves a null slot, which ForEachSkill skips.
            std::shared_ptr<Skill> copy = skill ? skill->Clone() : nullptr;
            auto transformSkill = std::dynamic_pointer_cast<Skill_BulletTransform>(copy);
            if (copy && !transformSkill)
                engine::Debug::LogError("The bullet " + bulletObject->sceneObject()->name() +
                                        " was given a skill that does not ride on bullets");
            bullet->Skills.push_back(std::move(transformSkill));
        }
    }
    // A negative lifetime means no timed removal.
    if (destoryTime >= 0) bullet->DestoryDealy(destoryTime);
    if (const engine::Template* effect = engine::AssetRefs::Load(bulletObject->shootEffect)) {
        engine::SceneObject* shot = engine::Instantiate(*effect, bulletParent);
        shot->transform()->SetPosition(point.position);
        shot->transform()->SetLocalRotation(combat::LookRotationOr(bulletDir, shot->transform()->localRotation()));
        engine::Destroy(shot, 1);
    }
    return bullet;
}

Bullet* Bullet::Clone(Transform* bulletParent, const Vector3& bulletDir, Transform* bulletTarget,
                      const Bullet* bulletObject, Transform* bulletPoint, const SkillList* bulletSkillDatas,
                      float destoryTime, float speed, const Infos::DamageInfoPtr& DmgFunc, int layerMask,
                      bool rotation) {
    if (!bulletPoint) {
        engine::Debug::LogError("A bullet fired without a fire point");
        return nullptr;
    }
    // The fire point's transform is kept so that a boomerang can follow it home while the firer
    // moves.
    return Fire(bulletParent, bulletDir, bulletTarget, std::nullopt, bulletObject, {bulletPoint->position(), bulletPoint},
                bulletSkillDatas, destoryTime, speed, DmgFunc, layerMask, rotation);
}

Bullet* Bullet::Clone(Transform* bulletParent, const Vector3& bulletDir, Transform* bulletTarget,
                      const Bullet* bulletObject, const Vector3& bulletPoint, const SkillList* bulletSkillDatas,
                      float destoryTime, float speed, const Infos::DamageInfoPtr& DmgFunc, int layerMask,
                      bool rotation) {
    // A bare position leaves BulletFiredPoint null; a boomerang then returns to where it started.
    return Fire(bulletParent, bulletDir, bulletTarget, std::nullopt, bulletObject, {bulletPoint, nullptr},
                bulletSkillDatas, destoryTime, speed, DmgFunc, layerMask, rotation);
}

Bullet* Bullet::Clone(Transform* bulletParent, const Vector3& bulletDir, const Vector3& bulletTarget,
                      const Bullet* bulletObject, Transform* bulletPoint, const SkillList* bulletSkillDatas,
                      float destoryTime, float speed, const Infos::DamageInfoPtr& DmgFunc, int layerMask,
                      bool rotation) {
    if (!bulletPoint) {
        engine::Debug::LogError("A bullet fired without a fire point");
        return nullptr;
    }
    return Fire(bulletParent, bulletDir, nullptr, bulletTarget, bulletObject, {bulletPoint->position(), bulletPoint},
                bulletSkillDatas, destoryTime, speed, DmgFunc, layerMask, rotation);
}

Bullet* Bullet::Clone(Bullet* protoType, const Infos::DamageInfoPtr& dmgInfo) {
    if (!protoType || !dmgInfo) {
        engine::Debug::LogError("A bullet copied without its bullet or its damage record");
        return nullptr;
    }
    Bullet* bullet = engine::Instantiate(protoType, protoType->transform()->parent());
    if (!bullet) return nullptr;
    // Clone, not FullCopy: a critical of the original is undone and the copy rolls for itself.
    bullet->DmgInfo = dmgInfo->Clone();
    bullet->Speed = protoType->Speed;
    bullet->direction = protoType->direction;
    bullet->DestroyTime = protoType->DestroyTime;
    bullet->destoryDealyTime = protoType->destoryDealyTime;
    bullet->isRotationY = protoType->isRotationY;
    // The copy's run-time state starts fresh (only template fields are copied); its skills are its own,
    // without the counting kind and without the skills that spawn copies, whatever their row's rule.
    if (!protoType->Skills.empty()) {
        bullet->Skills.reserve(protoType->Skills.size());
        for (const auto& skill : protoType->Skills) {
            std::shared_ptr<Skill_BulletTransform> copy;
            // Without this filter a copy could spawn further copies in its turn.
            if (skill && skill->overlapType != Skill::OverlapType::Counting && !skill->SpawnsBullets())
                copy = std::dynamic_pointer_cast<Skill_BulletTransform>(skill->Clone());
            bullet->Skills.push_back(std::move(copy));
        }
    }
    // The copy gets the full lifetime again, not what the original has left.
    if (bullet->DestroyTime >= 0) bullet->DestoryDealy(bullet->DestroyTime);
    return bullet;
}

// Call it before OnStart, which chooses and aims the flight from these fields; a move type set
// later starts no trajectory.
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

template <class Hook>
void Bullet::ForEachSkill(Hook hook) {
    // A hook may add skills; the ones present when it started run.
    const size_t count = Skills.size();
    // Goes by index because a hook that adds skills may move the vector's storage; the second test
    // covers a hook that removes some.
    for (size_t i = 0; i < count && i < Skills.size(); ++i) {
        // The local shared_ptr keeps the skill alive even if its hook takes it out of Skills.
        if (std::shared_ptr<Skill_BulletTransform> skill = Skills[i]) hook(*skill);
    }
}

void Bullet::OnStart() {
    BaseProjectile::OnStart();
    ForEachSkill([this](Skill_BulletTransform& skill) { skill.CallInit(*this); });
    // Worked out after the skills, so a knockBackPower changed by them counts; 5 becomes 0.5.
    knockBackForce_ = knockBackPower * 0.1f;
    // Taken again, since a Ground shot has been moved down by now; knockback is measured from this
    // point.
    startPos = transform()->position();
}

void Bullet::OnPhysicsStep() {
    BaseProjectile::OnPhysicsStep();
    // Hooks see the position after the move, and keep running while the bullet waits for removal.
    ForEachSkill([this](Skill_BulletTransform& skill) { skill.CallFrame(*this); });
    if (CallFrameAction) CallFrameAction(*this);
}

void Bullet::PauseBullet(float timer) {
    StartRoutine(
        [](Bullet* self, float seconds) -> engine::Routine {
            const float kept = self->Speed;
            self->Speed = 0;
            self->IsPause = true;
            co_await engine::WaitForSeconds(seconds);
            self->IsPause = false;
            self->Speed = kept;
        }(this, timer),
        "PauseRoutine");
}

void Bullet::OnTriggerEnter(engine::Collider* other) {
    if (destroyed) return;  // dying: it waits out its removal delay untouchable
    ForEachSkill([&](Skill_BulletTransform& skill) { skill.CallTrigger(*this, other); });
}

namespace {
// The straight flights end at walls; the arcs, falls, ground shots, mines and boomerangs pass them.
bool DiesAtWalls(MoveType type) {
    switch (type) {
        case MoveType::Diractional:
        // This single arc does end at walls, unlike the two-hop ones.
        case MoveType::Howitzer:
        case MoveType::Diractional_Acc:
        case MoveType::ZigZag:
        case MoveType::Diractional_After_Cross:
            return true;
        default:
            return false;
    }
}
}  // namespace

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
    if (destroyed) return;
    engine::SceneObject* hitObject = collision.sceneObject();
    if (!hitObject) return;
    const Vector3 hitPoint = collision.contactCount > 0 ? collision.GetContact(0).point : transform()->position();
    // The first contact uses up the single chance, whatever it is with; later ones are ignored
    // entirely.
    if (onceDamage) {
        if (isOnceDamage) return;
        isOnceDamage = true;
    }
    bool bouncesOffWalls = false;
    bool stillBouncing = false;
    ForEachSkill([&](Skill_BulletTransform& skill) {
        if (dynamic_cast<Skill_BoundingWall*>(&skill)) bouncesOffWalls = true;
        // Asked before the skill handles the contact, because handling it may use up a bounce.
        if (auto* bounding = dynamic_cast<Skill_Bounding*>(&skill)) stillBouncing = !bounding->EndBounding();
        skill.CallCollision(*this, collision);
    });

    if (hitObject->CompareTag("Wall") || hitObject->CompareTag("Wall_Pass")) {
        // A wall that does not kill falls through; with neither Unit nor ColliderHit on it, the
        // method returns below without damage.
        if (!bouncesOffWalls && DiesAtWalls(moveType)) {
            OnDead(hitPoint);
            return;
        }
    } else if (hitObject->CompareTag("Monster_Animate")) {
        OnDead(hitPoint);
        return;
    }

    Unit* unit = hitObject->GetComponent<Unit>();
    if (unit && unit->destroyed) unit = nullptr;
    ColliderHit* relay = nullptr;
    if (!unit) {
        relay = hitObject->GetComponent<ColliderHit>();
        if (relay && relay->destroyed) relay = nullptr;
    }
    if (!unit && !relay) return;

    // Rolled at each contact that can take damage. A success stays in the record, so a piercing
    // bullet that turned critical stays so for later targets.
    DmgInfo->CheckingCritical();
    if (unit) {
        if (auto* monster = dynamic_cast<Monster*>(unit)) {
            // Remembers just the last monster: in the order A, A, B, A a piercing bullet skips the
            // second A but hits the last. permanentPiercing lifts the check.
            if (monster->GetInstanceID() == preMonsterCord && IsPiercing && !permanentPiercing) return;
            preMonsterCord = monster->GetInstanceID();
            monster->Knockback((monster->transform()->position() - startPos).normalized(), knockBackForce_);
        }
        unit->SetHit(DmgInfo);
        hitUnitHashCode = unit->GetInstanceID();
    } else {
        relay->SetHit(DmgInfo);
    }
    // Runs before the piercing loss below, so these hooks see the record as the target left it.
    ForEachSkill([&](Skill_BulletTransform& skill) { skill.CallCollision_After(*this, collision); });

    // A bullet goes on in three cases: piercing, permanentPiercing without any loss, or a bounce
    // left, which shows no effect here. Otherwise this hit is its end.
    if (IsPiercing) {
        // With PiercingRatio 0.3 a damage of 100 falls to 70 and then 49; the target just hit got
        // the value before the cut.
        if (!permanentPiercing) DmgInfo->SetDecreaseDamage(PiercingRatio);
        OnHitEffect(hitPoint);
    } else if (permanentPiercing) {
        OnHitEffect(hitPoint);
    } else if (!stillBouncing) {
        OnDead(hitPoint);
    }
    // IsHitDead ends even a piercing bullet; the destroyed test keeps a bullet that just died from
    // dying twice.
    if (IsHitDead && !destroyed) OnDead(hitPoint);
}

void Bullet::OnDestroyed() {
    // Each callback is taken out before it runs, so it cannot run a second time. They run for
    // every ending, cancelled ones too.
    if (auto action = std::exchange(DeadAfterAction, nullptr)) action();
    if (auto action = std::exchange(DeadAfterAction_DestoryPosition, nullptr)) action(transform()->position());
    // A bullet removed without dying (its lifetime ran out) still bursts where it is.
    if (!destroyed) OnHitEffect(transform()->position());
}
