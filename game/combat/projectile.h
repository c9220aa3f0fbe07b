#pragma once
// Projectiles. BaseProjectile flies: it holds the flight settings, moves straight or hands the flight
// to its trajectory (Motion), and dies or is cancelled. Bullet is the projectile that hits: it carries
// the hit record and can be fired from a template or copied from a live bullet. The template gives the
// move type, effects, model and delays; the firer gives the rest through Bullet::Clone.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/math/vector3.h"
#include "game/combat/damage_info.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine
class Motion;
class Skill;
class Skill_BulletTransform;

class BaseProjectile : public engine::Behaviour {
    KORVANE_COMPONENT(BaseProjectile, engine::Behaviour)

public:
    enum class MoveType : int {
        Diractional = 0,
        Howitzer = 1,
        Gravity = 2,
        Howitzer_Double = 3,
        Ground = 4,
        Diractional_Acc = 5,
        ZigZag = 6,
        Howitzer_Double_Split = 7,
        Howitzer_Mine = 8,
        Diractional_After_Cross = 9,
        Diractional_Boomerang_Motion = 10,
    };
    friend std::span<const std::pair<const char*, MoveType>> EnumEntries(MoveType);

    // How the projectile's object came to be removed; a removal by anyone else (or a scene unload) is
    // None.
    enum class Ending { None, Dead, TimedOut, Annulled };

    static void DeclareFields(engine::FieldTable<BaseProjectile>& f);

    // ---- from the template ----
    MoveType moveType = MoveType::Diractional;
    engine::AssetRef<engine::Template> hitEffect;
    engine::AssetRef<engine::Template> shootEffect;
    engine::Ref<engine::Transform> projectileCollider;  // turned to face the flight; own transform when unset
    float destoryDealyTime = 0;                         // seconds from dying to removal
    bool permanentPiercing = false;
    engine::Ref<Motion> motion;
    std::string audioClipName;
    float ZeroToSpeed = 1;  // Diractional_Acc: fraction of full speed gained per second

    // ---- set at run time ----
    bool randing = false;    // the trajectory has landed
    bool destroyed = false;  // dying or cancelled: no longer moves
    bool isRotationY = false;
    float accTime = 0;  // seconds of flight, Howitzer only
    int hitUnitHashCode = 0;
    engine::Ref<engine::Transform> bulletTarget;
    engine::Vector3 bulletTargetPosition;
    engine::Ref<engine::Transform> BulletFiredPoint;
    bool ignoreTarget = false;  // aim at bulletTargetPosition even without a target object
    Infos::DamageInfoPtr DmgInfo;
    bool IsPause = false;
    float Speed = 0;
    float DestroyTime = 0;
    engine::Vector3 direction;

    // ---- the overridable slots ----
    void OnStart() override;        // picks the flight by moveType
    void OnPhysicsStep() override;  // the straight flights
    // Cancels: removed at once, without hit effect.
    virtual void OnAnnulment();
    virtual void DelayAction(float timer, std::function<void()> after);
    virtual void DestoryDealy(float timer);
    // Dies where it hit: removed after destoryDealyTime, with its hit effect.
    virtual void OnDead(const engine::Vector3& hitPosition);
    virtual void OnHitEffect(const engine::Vector3& hitPosition);

    // Turns the flight direction toward dir, a timeRatio-th of the way per second of game time; the
    // facing follows on the next physics step. A new turn replaces a running one.
    void LookAt_Slerp(const engine::Vector3& dir, float timeRatio);

    engine::Transform* GetBulletModel() const { return projectileCollider.get(); }
    engine::Vector3 GetBulletTargetPos() const { return bulletTargetPosition; }
    bool HasTarget() const { return bulletTarget.get() != nullptr || ignoreTarget; }
    Ending ending() const { return ending_; }

protected:
    // Turns projectileCollider along direction (flat unless isRotationY); nothing for a zero direction.
    void FaceDirection();
    // The straight moves follow the projectile's own axes unless facing turns the root itself.
    bool MovesInWorldAxes() const { return projectileCollider.get() == transform(); }
    // Lifetimes and delayed actions count real time, but stand still while the game or the projectile
    // is paused.
    bool LifetimeRuns() const { return !IsPause && engine::Time::timeScale() > 0; }

private:
    void StartFlight();
    void StandWithoutTarget();

    engine::RoutineHandle lookAtSlerpRoutine;

    engine::Vector3 startPos;
    float lerpRatio = 0;
    Ending ending_ = Ending::None;
};

class Bullet : public BaseProjectile {
    KORVANE_COMPONENT(Bullet, BaseProjectile)

public:
    static void DeclareFields(engine::FieldTable<Bullet>& f);

    // ---- from the template ----
    float knockBackPower = 0.5f;  // the template's power; a tenth of it pushes
    bool onceDamage = false;      // handles at most one collision

    // ---- set at run time ----
    std::vector<std::shared_ptr<Skill_BulletTransform>> Skills;  // the bullet's own skill copies
    std::function<void(Bullet&)> CallFrameAction;                // after every physics step
    std::function<void()> DeadAfterAction;                       // once, at removal
    std::function<void(const engine::Vector3&)> DeadAfterAction_DestoryPosition;  // once, at removal
    bool IsPiercing = false;
    float PiercingRatio = 0;  // fraction of the damage lost per pierce
    bool IsHitDead = false;
    engine::Vector3 startPos;  // the origin of knockback directions
    int preMonsterCord = 0;
    std::optional<std::vector<engine::Ref<Bullet>>> childBullets;
    bool isOnceDamage = false;

    using SkillList = std::vector<std::shared_ptr<Skill>>;

    // Fires a new bullet from the template bulletObject under bulletParent, from the fire point, along
    // bulletDir at bulletTarget, in layer layerMask (rotation: the facing follows the vertical too). The
    // bullet keeps its own full copy of DmgFunc, so nothing that befalls it reaches the firer's record.
    static Bullet* Clone(engine::Transform* bulletParent, const engine::Vector3& bulletDir,
                         engine::Transform* bulletTarget, const Bullet* bulletObject, engine::Transform* bulletPoint,
                         const SkillList* bulletSkillDatas, float destoryTime, float speed, const Infos::DamageInfoPtr& DmgFunc, int layerMask,
                         bool rotation);
    // The same from a point; BulletFiredPoint stays none.
    static Bullet* Clone(engine::Transform* bulletParent, const engine::Vector3& bulletDir,
                         engine::Transform* bulletTarget, const Bullet* bulletObject, const engine::Vector3& bulletPoint,
                         const SkillList* bulletSkillDatas, float destoryTime, float speed, const Infos::DamageInfoPtr& DmgFunc, int layerMask,
                         bool rotation);
    // The same aimed at a point (ignoreTarget set).
    static Bullet* Clone(engine::Transform* bulletParent, const engine::Vector3& bulletDir,
                         const engine::Vector3& bulletTarget, const Bullet* bulletObject,
                         engine::Transform* bulletPoint, const SkillList* bulletSkillDatas, float destoryTime,
                         float speed,
                         const Infos::DamageInfoPtr& DmgFunc, int layerMask, bool rotation);
    // A copy of the live bullet protoType where it is now, with an independent Clone of dmgInfo.
    static Bullet* Clone(Bullet* protoType, const Infos::DamageInfoPtr& dmgInfo);

    // Prepares a bullet that has not started yet.
    void Init_RunTime(MoveType type, const engine::Vector3& target, const engine::Vector3& dir, bool ignoreFlag);
    void AddChildBullet(Bullet* newBullet);
    // The registered children; none when nothing was registered.
    const std::vector<engine::Ref<Bullet>>* GetChildBullets() const {
        return childBullets ? &*childBullets : nullptr;
    }

    // Stops the bullet for timer seconds of game time (Speed 0, lifetime held), then restores Speed.
    void PauseBullet(float timer);
    // The push a monster it hits gets.
    float effectiveKnockBackPower() const { return knockBackForce_; }

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDestroyed() override;  // the removal actions

private:
    struct FirePoint {
        engine::Vector3 position;
        engine::Transform* transform = nullptr;  // none when fired from a point
    };
    static Bullet* Fire(engine::Transform* bulletParent, const engine::Vector3& bulletDir,
                        engine::Transform* bulletTarget, std::optional<engine::Vector3> targetPoint,
                        const Bullet* bulletObject, FirePoint point, const SkillList* skills, float destoryTime,
                        float speed,
                        const Infos::DamageInfoPtr& DmgFunc, int layerMask, bool rotation);
    template <class Hook>
    void ForEachSkill(Hook hook);

    float knockBackForce_ = 0;
};
