#pragma once
// The player's robot: made from the built-in template "Base/RoboPlayer" and dressed with the part models of
// the account's current part set, bound to the template's one skeleton. In play the battle driver moves it,
// makes it aim and fire (the weapon's attack clip calls Fire_Weapon), dashes it on a fast swipe, declares
// it dead and revives it; every bullet, trap and area attack of the monsters hits it through SetHit. The
// lobby and the ranked screens show display robots built by LobbyPlayerInit.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "game/combat/unit.h"
#include "game/robot/weapon.h"

namespace engine {
class Animator;
class Collider;
class NavMeshAgent;
class SceneObject;
}  // namespace engine
namespace Infos {
class RoboPart;
}
class RoboStatus;
class SkillCtrl;
class SkillShadowClone;
class GuardObject;
class UIHpBar;

// A part set: one slot per RoboPartType (Arm_Left, the weapon, to Pet2); empty slots allowed.
using RoboParts = std::array<std::shared_ptr<Infos::RoboPart>, 6>;

class RoboPlayer : public Unit {
    KORVANE_COMPONENT(RoboPlayer, Unit)

public:
    RoboPlayer();
    ~RoboPlayer() override;
    static void DeclareFields(engine::FieldTable<RoboPlayer>& f);

    static constexpr const char* path = "Base/RoboPlayer";
    static constexpr const char* path_SetObject = "Models/RoboPart/";
    static constexpr int kPartSlots = 4;  // slots 0 to 3 carry part models; 4 and 5 are pets

    // ---- set on the template ----
    engine::Ref<engine::Transform> model;
    engine::Ref<engine::Transform> arm_left, arm_right, boby, leg;
    engine::Ref<engine::Transform> pet1, pet2;
    engine::Ref<engine::Transform> rootBone;
    engine::Ref<engine::Transform> bulletPoint;
    engine::Ref<engine::Transform> dummyHpbar;
    engine::Ref<engine::Transform> toeL, toeR;
    bool lobbySwpan = false;
    engine::Ref<engine::SceneObject> runEffect;  // a hidden object copied for each puff of dust
    engine::Ref<engine::SceneObject> dashEffect;
    engine::Ref<engine::Transform> spinePoint;
    float dashTimer = 0.3f;
    float dashPower = 2;
    float dashDealy = 0.1f;
    engine::Ref<engine::Transform> headPoint;
    engine::Ref<engine::Transform> abilitys;

    // ---- state ----
    bool Lobby = false;
    engine::Ref<Weapon> weapon;
    std::shared_ptr<SkillCtrl> skillCtrl;
    int32_t BattleLevel = 1;
    bool play = false;
    bool Power = false;
    bool IgnoreHit = false;
    bool Barrier = false;
    std::function<void()> ShieldAction;
    bool ExtraLife = false;
    std::shared_ptr<RoboStatus> Status;
    int32_t HitCount = 0;
    float MindCtrlRatio = 0;
    bool IsMindCtrl = false;
    bool WaterWalker = false;
    bool HitPlayer = false;
    bool IsCanClone = false;
    engine::Ref<GuardObject> GuardianObject;
    bool IsDash = false;
    bool revive_Defend = false;
    bool isLobbyInit = false;
    float playerMoveSpeed = 0;  // Move_spd percent of moveSpeed
    float applyMoveSpeed = 0;   // playerMoveSpeed × applyMoveRatio: what moves the robot
    float applyMoveRatio = 1;
    float alchemistRatio = 0;
    int32_t opBarrierHitCount = 0;
    bool isOpBarrier = false;
    bool ignoreHitAfter = false;
    std::vector<engine::Ref<engine::Transform>> baseBones;
    engine::Animator* animator = nullptr;  // on the robot's own object
    engine::Ref<engine::NavMeshAgent> navMesh;
    engine::Ref<UIHpBar> playerHpBar;
    engine::Ref<engine::SceneObject> setEffectObject;
    std::array<engine::Ref<engine::SceneObject>, 6> curParts;
    engine::Ref<engine::Transform> bulletTarget;
    engine::RoutineHandle barrierRoutine;
    std::vector<engine::RoutineHandle> colonyRoutines;  // one per ElementType value
    engine::RoutineHandle grenadeRoutine;
    engine::RoutineHandle slowMoveSpeed;
    engine::Ref<SkillShadowClone> skillShadow;
    float ignoreHitAfterTimer = 0;

    // ---- building ----
    // The battle robot from the built-in template, under parent at startingPoint (or the origin).
    static RoboPlayer* Create(engine::Transform* parent, engine::Transform* startingPoint);
    void Init(bool isLobby);
    // Builds a display robot once.
    void LobbyPlayerInit();
    // Rebuilds parts, the weapon's clip and the stats from the current part set.
    void InitReset();
    const RoboParts& SetUpParts();
    // Appends every transform under t to baseBones, depth first, parents before children.
    void FindBone(engine::Transform* t);
    void SetUpEffectObjects(const RoboParts& partSet, const std::string& pilotName);
    // Swaps one displayed part (lobby and ranked screens).
    void ChangePart(int32_t roboPartType, const std::string& partName, const std::string& itemID, int32_t partSetIdx,
                    bool partSetChange, bool isPartSetEffect);
    // The battle driver's tests stand in for these (and for Move to ResetPosition below).
    virtual void CheckPilotSkill();
    virtual void SetAniState(const std::string& triggerName);
    virtual bool GetAniState(const std::string& stateName);
    engine::Transform* GetModelTransform() { return model.get(); }
    // Shows the hit points on the robot's bar.
    virtual void ResetHpBar();
    // A developer robot with almost endless hit points.
    static RoboPlayer* Create_Debug(engine::Transform* parent, engine::Transform* startingPoint);
    void Init_Debug();

    // ---- animation events ----
    void RunEffectR();
    void RunEffectL();
    void OnDashEffect();
    void OffDashEffect();
    void Fire_Weapon();

    // ---- in play ----
    // One physics step of walking along the stick.
    virtual void Move(const engine::Vector2& direction);
    virtual void FireBullet(engine::Transform* target, const engine::Vector2& direction);
    virtual void Dash(const engine::Vector3& dir);
    void SetHit(const Infos::DamageInfoPtr& damageInfo) override;
    bool BarrrierEnterAction(engine::Collider* other);
    virtual void Die();
    virtual void Revive();
    virtual void ResetPosition(const engine::Vector3& pos);
    void PausePlayer(float timer);
    // Slows the robot's movement to ratio for timer seconds, replacing a running slow.
    virtual void SetSlowBeam(float ratio, float timer);
    void SetUpTemporaryMoveSpeed(float ratio);
    void SetUpMoveSpeedStat(float moveSpeed_Stat);
    // What a monster, trap or turning unit standing at dst aims at (aggro: it insists on the robot or its
    // clone over the ranked guardian).
    virtual engine::Transform* GetPlayerTransform(engine::Transform* dst, bool aggro);
    engine::Transform* GetPlayerHeadTransform(engine::Transform* dst, bool aggro);

    void OnStart() override;
    void OnLateUpdate() override;

    // ---- what the stat model writes and calls ----
    // Why the robot walks through "Wall_Pass" walls: the part option or the wall-walker skill.
    enum class WallWalkerReason { Option = 0, Skill = 1 };
    // True while any reason holds.
    bool WallWalker() const;
    // Sets or clears one reason. While any holds, the layers "Player" and "Wall_Pass" do not collide; when
    // the last one ends, the pair is as it was before the first.
    void SetWallWalker(WallWalkerReason reason, bool on);
    // Every reason ends; the battle robot's destruction does this too.
    void ReleaseWallWalker();

    // The routines of the options 325 and 329, started while the stat model is built, with the running
    // sum of 325 and 329's own value.
    virtual void Option_Barrier_None_Hit(float value) { (void)value; }
    virtual void Option_Start_powerover_second(float value) { (void)value; }
    // The 3-second attack-speed boost at a stage start.
    virtual void Option_Start_cwal_Routine(float rato) { (void)rato; }
    // Stops every routine the two calls above started (the stat model is being rebuilt).
    virtual void StopOptionRoutines() {}
    // Calls a shadow clone; the next is allowed after delayTime seconds.
    virtual void StartShadowClone(float delayTime) { (void)delayTime; }
    // The ranked mode's damage factor for shots of that element.
    virtual float AddElementRatio(Infos::ElementType element) {
        (void)element;
        return 0;
    }

protected:
    void OnDestroyed() override { ReleaseWallWalker(); }

private:
    void ApplyWallPass(bool ignore);
    engine::Transform* SlotAnchor(int slot) const;
    std::vector<engine::Transform*> BoneList() const;
    // The slot 0 model's Weapon replaces the current one, whose object goes.
    void TakeWeapon(engine::SceneObject* weaponModel);
    void SetUpWeaponClip(float rpm);
    void BuildStatus(bool attachRobot);
    void ShowHp();
    void ShowHit(const Infos::DamageInfoPtr& damageInfo) { Unit::SetHit(damageInfo); }
    engine::Vector3 CameraRelative(const engine::Vector2& d) const;
    bool PlayBarrier(const char* effectName, float lifeTime);

    engine::Routine DashRoutine(engine::Vector2 dir);
    engine::Routine IgnoreHitAfterRoutine();
    engine::Routine ReviveDefendRoutine(float seconds);
    engine::Routine PausePlayerRoutine(float timer);
    engine::Routine SlowBeamRoutine(float timer);

    std::array<bool, 2> wallWalkerReasons_{};
    bool wallPassIgnoredBefore_ = false;  // the pair's setting before the first reason
    bool debugHp_ = false;                // the developer robot's endless hit points
};
