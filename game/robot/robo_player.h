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
class Monster;
class Bullet;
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
    // Why the robot crosses "Floor_Pass" floors: the water-walker skill. The same switch as the walls' for
    // the layers "Player" and "Floor_Pass".
    enum class FloorWalkerReason { Skill = 0 };
    bool FloorWalker() const;
    void SetFloorWalker(FloorWalkerReason reason, bool on);
    void ReleaseFloorWalker();

    // The routines of the options 325 and 329, started while the stat model is built, with the running
    // sum of 325 and 329's own value.
    // After afterTimer seconds without a damaging hit the next hit is blocked; runs for the robot's life.
    virtual void Option_Barrier_None_Hit(float afterTimer);
    // Ten minutes after the stat model was built the robot is invulnerable for afterTimer seconds.
    virtual void Option_Start_powerover_second(float afterTimer);
    void Option_Barrier_None_Hit_Routine(float afterTimer) { Option_Barrier_None_Hit(afterTimer); }
    void Option_Start_powerover_second_Routine(float afterTimer) { Option_Start_powerover_second(afterTimer); }
    // Stops every routine the two calls above started (the stat model is being rebuilt).
    virtual void StopOptionRoutines();
    // Attack speed + rato percent for the first 3 seconds of a stage.
    virtual void Option_Start_cwal_Routine(float rato);

    // ---- skill effects ----
    // A healing heart's heal, or a level-up's (which counts the level-up recovery instead of the recovery).
    void SetUpHealingHeart(float heal, bool isLevelHealing);
    // Heals ratio of the maximum: a kill's vampire heal (abiltySkill) plainly, the healing pack with the
    // recovery, the healing fever and the battle's recovery option, and its effect.
    void SetUpHealRatio(float ratio, bool abiltySkill);
    void HealingFull();
    // Raises the maximum and the current hit points by the fraction hpPercent (negative to take it back).
    void SetUpHpBooster(float hpPercent);
    // Every cycle seconds a barrier stands for barrierCycle seconds.
    void SetUpBarrier(float cycle, float barrierCycle);
    // Ends the periodic barrier, a standing one included.
    void ReleaseBarrier();
    // Every cycle seconds (first at once), with randFire percent chance while monsters live, a copy of
    // prototype lands near a random monster, turned at random, hitting through enterTriggerAction. One
    // colony per element: a new one replaces the running one.
    void StartColony(float cycle, const engine::SceneObject* prototype, float randposDelta, float randFire,
                     std::function<bool(engine::Collider*)> enterTriggerAction, Infos::ElementType elementType);
    void ReleaseColony(Infos::ElementType elementType);
    // Every cycle seconds (first at once) while monsters live, a copy of prototype flies forward from the
    // weapon, each with its own copy of damageInfo.
    void StartGrenade(float cycle, float bulletSpeed, const Bullet* prototype, Infos::DamageInfoPtr damageInfo);
    void ReleaseGrenade();
    // Calls a shadow clone when none lives and the cool-down allows; the next is allowed delayTime seconds
    // after it falls.
    virtual void StartShadowClone(float delayTime);
    // The head-shot chance (ratio percent) of the robot's shots and its pets'.
    void SetUpHeadShot(float ratio, bool flag);
    // The extra damage ratio of element skills: the pilot's element passive for its own element, plus the
    // alchemist ratio.
    virtual float AddElementRatio(Infos::ElementType element);
    void SetAlchemistRatio(float alchmeistRatioInput) { alchemistRatio = alchmeistRatioInput; }

protected:
    void OnDestroyed() override {
        ReleaseWallWalker();
        ReleaseFloorWalker();
    }
    // The battle's live monsters, which colonies and grenades aim at.
    virtual std::vector<Monster*> BattleMonsters() const;
    // A new shadow clone at the robot with hp hit points; afterAction runs when it falls.
    virtual SkillShadowClone* MakeShadowClone(std::function<void()> afterAction, float hp);

private:
    void ApplyWallPass(bool ignore);
    // Switches the collision of "Player" with layer off (ignore) or back to what it was before.
    static void ApplyLayerPass(const char* layer, bool ignore, bool& ignoredBefore);
    engine::Transform* SlotAnchor(int slot) const;
    std::vector<engine::Transform*> BoneList() const;
    // The slot 0 model's Weapon replaces the current one, whose object goes.
    void TakeWeapon(engine::SceneObject* weaponModel);
    void SetUpWeaponClip(float rpm);
    void BuildStatus(bool attachRobot);
    void ShowHp();
    void ShowHit(const Infos::DamageInfoPtr& damageInfo) { Unit::SetHit(damageInfo); }
    engine::Vector3 CameraRelative(const engine::Vector2& d) const;
    // The barrier effect standing for lifeTime seconds, or none, logged, when it does not load.
    engine::SceneObject* PlayBarrier(const char* effectName, float lifeTime);

    engine::Routine DashRoutine(engine::Vector2 dir);
    engine::Routine IgnoreHitAfterRoutine();
    engine::Routine ReviveDefendRoutine(float seconds);
    engine::Routine PausePlayerRoutine(float timer);
    engine::Routine SlowBeamRoutine(float timer);
    engine::Routine BarrierRoutine(float cycle, float barrierCycle);
    engine::Routine ColonyRoutine(float cycle, engine::Ref<engine::SceneObject> prototype, float randposDelta,
                                  float randFire, std::function<bool(engine::Collider*)> enterTriggerAction);
    engine::Routine GrenadeRoutine(float cycle, float bulletSpeed, engine::Ref<Bullet> prototype,
                                   Infos::DamageInfoPtr damageInfo);
    engine::Routine CloneCoolDownRoutine(float delayTime);
    engine::Routine BarrierNoneHitRoutine(float afterTimer);
    engine::Routine PowerOverRoutine(float afterTimer);
    engine::Routine StartCwalRoutine(float rato);
    // Stops the routine in handle, if any, and clears it.
    void StopAndClear(engine::RoutineHandle& handle);

    std::array<bool, 2> wallWalkerReasons_{};
    bool wallPassIgnoredBefore_ = false;  // the pair's setting before the first reason
    std::array<bool, 1> floorWalkerReasons_{};
    bool floorPassIgnoredBefore_ = false;
    bool debugHp_ = false;                // the developer robot's endless hit points
    std::vector<engine::RoutineHandle> optionRoutines_;
    engine::Ref<engine::SceneObject> barrierObject_;  // the periodic barrier standing now
};
