#pragma once
// The base of every monster and boss. A monster never drives itself from a per-frame update: each state
// runs a resumable routine registered by the state's name (a kind's registration replaces its base's),
// chosen by the state loop. The base holds what every kind shares: the tuning a layout's monster record
// writes (Infos::MonsterData::SetMonster), its own clock, waits, movement, facing, aggro and cool times,
// pause and stun, hits, death and drops, knockback and the elemental crowd control.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/asset_slot.h"
#include "engine/core/template.h"
#include "engine/math/vector3.h"
#include "game/combat/unit.h"
#include "game/data/data_enums.h"

namespace engine {
class AnimationClip;
class CapsuleCollider;
class Collider;
class NavMeshAgent;
}  // namespace engine
class RoboPlayer;
class UIHpBar;

// Which position bonus of a hit applies.
enum class MonsterPositionType : int { Fly = 0, Ground = 1 };
std::span<const std::pair<const char*, MonsterPositionType>> EnumEntries(MonsterPositionType);

// The kinds of elemental crowd control; a monster has one slot for each.
enum class ElementCC : int { Cooling = 0, Toxic = 1, Stun = 2, End = 3 };

class Monster : public Unit {
    KORVANE_COMPONENT(Monster, Unit)

public:
    // The value names are also routine names and animation trigger names.
    enum class MonsterState : int {
        Normal = 0,
        Run = 1,
        Dash = 2,
        Jump = 3,
        Landing = 4,
        Down = 5,
        Hit = 6,
        AttackRange = 7,
        AttackRange2 = 8,
        AttackRange3 = 9,
        AttackRange4 = 10,
        AttackRange5 = 11,
        AttackRange6 = 12,
        AttackRange7 = 13,
        Die = 14,
        Stun = 15,
        End = 16,
    };
    friend std::span<const std::pair<const char*, MonsterState>> EnumEntries(MonsterState);
    static const char* StateName(MonsterState state);

    // The next monster number. Never reset, so no two monsters of a session share a number.
    inline static int serialNumber = 0;

    // A cooled monster's speeds and clock run at this factor.
    static float CoolingFactor();
    // How long the death routine waits for the animator to reach "Die" before it goes on without it.
    static constexpr float kDieStateWait = 2.0f;

    Monster();
    ~Monster() override;
    static void DeclareFields(engine::FieldTable<Monster>& f);

    // ---- tuning (template; a layout's record may overwrite the marked ones) ----
    float currentHp = 200;          // record
    float fullHp = 0;               // record; scaled on the first frame
    float damage = 100;             // record; scaled on the first frame
    float monsterDef = 0;           // record
    float coinCnt = 0;              // record; gold dropped on death
    float attackRange = 5;          // record
    float attackCoolTime = 5;       // record
    float moveCoolTime = 1;         // record
    float playerRealizeRange = 10;  // record; the distance at which it notices its target
    bool spiltChildMonster = false;
    float aggroRatio = 0.1f;  // share of the window's full HP to lose to lock on the robot
    float aggroTimer = 3;     // length of an aggro window on the monster clock
    float timeScale = 1;      // factor of the monster's clock
    float battleExp = 1;      // record; experience ratio handed over with the coins
    engine::AssetSlot<engine::AnimationClip> attackClip;
    engine::Ref<engine::Transform> hitMotion_Target;  // the part that wobbles when hit
    MonsterPositionType positionType = MonsterPositionType::Fly;
    engine::Ref<engine::Transform> dummyHpbar;  // the HP bar's anchor; the child "DummyHp" when unset
    engine::AssetRef<engine::Template> deadEffect;
    engine::Ref<engine::Transform> headPoint;  // where crowd-control effects appear
    float deadDealy = 0.8f;                    // scaled seconds between the drops and the removal
    bool phaseMonster = false;
    bool spawnAniIgnore = false;
    bool isKnockBack = true;
    float knockBackRatio = 1;
    bool immunityFreeze = false;
    float hitMotionDelta = 0.2f;

    // ---- taken on the first frame, run-time state ----
    engine::Ref<engine::CapsuleCollider> myCollider;
    float attackMotionTime = 0;
    float attackCoolTimeCacl = 0;
    float moveCoolTimeCacl = 0;
    bool canAtk = true;
    bool canMove = true;
    int hitCount = 0;
    engine::Ref<RoboPlayer> player;
    engine::Ref<engine::NavMeshAgent> nvAgent;
    engine::Ref<engine::Animator> animator;
    engine::Ref<UIHpBar> hpBar;
    std::optional<std::vector<Infos::ItemID>> dropItemIDs;
    int dropSkillCount = 0;
    int dropHealingHeart = 0;
    int dropHealingHeartValue = 0;
    int GlobalBattleScore = 0;  // record; the ranked score of the kill
    std::vector<engine::Ref<Monster>> ChildMonsters;
    bool BossMonster = false;
    int monsterNumber = 0;
    engine::Vector3 moveDir;
    engine::RoutineHandle hitMotion;
    engine::RoutineHandle movingRoutine;
    std::array<engine::RoutineHandle, 3> dotDamageRoutines{};  // one per ElementCC kind
    engine::RoutineHandle aggroCheck;
    engine::RoutineHandle pauseRoutine;
    bool immunityCoolingType = false;  // while set no crowd control is accepted
    bool monsterPower = false;         // invulnerable
    std::function<void()> freezeBefore;
    std::function<void()> freezeAfter;
    float aggroFullHp = 0;
    bool aggro = false;  // locked on the robot
    bool isActiveSkillIgnoreStun = false;
    bool isNvAgent = false;
    std::function<void()> DestoryBefore;  // run once just before the dead monster's object goes
    std::function<void()> DeadAfter;      // run when the monster's object is destroyed
    float HP_PowerRatio = 1;              // record (bosses)
    float ATK_PowerRatio = 1;             // record (bosses)
    float Sturn_Ratio = 1;                // factor on skills' stun chances
    int Boss_PatternIdx = -1;             // record (bosses)
    engine::Vector3 originHitScale{1, 1, 1};
    MonsterState state = MonsterState::Normal;

    // ---- the overridden unit slots ----
    void SetHit(const Infos::DamageInfoPtr& damageInfo) override;
    void OnStart() override;
    void OnLateUpdate() override;
    void Knockback(const engine::Vector3& dir, float power) override;

    // ---- the monster's own slots, in order ----
    // The state loop; a kind starts it once from its own first-frame set-up.
    virtual engine::Routine Routine();
    virtual engine::Routine AggroRoutine();
    virtual engine::Routine CalcCoolTime();
    // The death routine: drops the loot and removes the object.
    virtual engine::Routine Die();
    void OnUpdate() override {}
    // Sets the animation trigger unless layer 0 is already in the state of that name.
    virtual void SetTrigger(std::string_view trigger);
    virtual void SetRandomMove();
    virtual void SetHardModeRatios(float atk, float hp) {
        (void)atk;
        (void)hp;
    }
    virtual void InitPause() {}
    virtual void ResetPause() {}
    void OnDestroyed() override;

    // ---- target ----
    engine::Transform* GetPlayerTransform();
    engine::Vector3 GetPlayerDir();
    engine::Vector3 GetPlayerDir(engine::Transform* from);
    bool CanAtkDistance();
    bool CanAtkStateFun();
    bool CanAtkStateFun(float range);

    // ---- clock ----
    // Inside a physics step, the step's real length; elsewhere the frame's real time; both times
    // timeScale, and 0 while stopped.
    float GetDeltaTime() const;
    engine::Routine WaitTimer(float time, std::function<void()> after);

    // ---- movement and facing ----
    void Moving(float speed, bool lookAtLerp, float timeRatio);
    void MovingLoop(float speed, bool lookAtLerp, float timeRatio);
    void MovingLoop_Stop();
    engine::Routine MovingRandDir_Timer(float maxTime);
    engine::Routine MovingTraking_Timer(float maxTime);
    void SetStopNvAgent(bool stop);
    void LookAtPlayer(float timeRatio, bool updateTarget);
    void LookAtPlayer_Direct();
    void LookAtPlayer_NvAgent_ByUpdate(float speed);
    void FocusPlayer(float focusTime, float angleSpeed);
    engine::Routine FocusRoutine(float focusTime, float angleSpeed);

    // What a speed factor multiplies.
    enum class SpeedScope {
        MoveAndAgentSpeed,          // moveSpeed and the agent's speed
        AgentSpeedAndAcceleration,  // the agent's speed and acceleration (a charge by agent)
    };
    // Multiplies the speeds of its scope by factor until RemoveSpeedFactor with the returned token.
    // Overlapping factors multiply; the speeds are always worked out from the values before the first
    // factor, so they return exactly when the last one ends.
    int AddSpeedFactor(float factor, SpeedScope scope = SpeedScope::MoveAndAgentSpeed);
    void RemoveSpeedFactor(int token);

    // ---- pause ----
    // Freezes the monster for that many real seconds; a new stun replaces a running one.
    virtual void SetStun(float time);
    void SetDebugPlayer(RoboPlayer* robot);

    // ---- hits, death, drops and crowd control ----
    void AddDropItem(Infos::ItemID id);
    void AddDropSkill() { ++dropSkillCount; }
    void AddHealingHeart(int hp) {
        ++dropHealingHeart;
        dropHealingHeartValue = hp;
    }
    void Die_Immediate();
    void HitMotion();
    void SetElementCC(ElementCC kind, float total, float cycle, const Infos::DamageInfoPtr& record,
                      float immunity);
    // A new record of one of the monster's own attacks.
    Infos::DamageInfoPtr DmgFunc(Infos::AtkType atkType, float dmg) const;
    // Hits other's unit when it is the robot's and alive.
    bool ColliderEnter(engine::Collider* other, float damage, Infos::AtkType atkType);
    static float GetClipDelayTime(const engine::AnimationClip* clip);

    // ---- plain get and set ----
    int GetGlobalBattleScore() const { return GlobalBattleScore; }
    void SetGlobalBattleScore(int value) { GlobalBattleScore = value; }
    int GetMonsterNumber() const { return monsterNumber; }
    MonsterState GetState() const { return state; }
    void SetState(MonsterState value) { state = value; }

protected:
    // Stops every routine of the monster, except the one this call runs in when it is one of them: that
    // one is stopped at its next wait.
    void StopMonsterRoutines();
    void StartDie();

private:
    engine::Routine PauseRoutine(float time);
    engine::Routine MovingLoopRoutine(float speed, bool lookAtLerp, float timeRatio);
    engine::Routine HitMotionRoutine();
    engine::Routine ImmunityRoutine(float immunity);
    engine::Routine ElementCCRoutine(ElementCC kind, float total, float cycle, Infos::DamageInfoPtr record);
    void EndPauseState();
    void ApplySpeedFactors();
    engine::SceneObject* PlayEffect(int actionType);  // an EffectManager::ActionType at the head point

    struct SpeedFactor {
        int token;
        float factor;
        SpeedScope scope;
    };
    std::vector<SpeedFactor> speedFactors_;
    int nextSpeedToken_ = 1;
    float unmodifiedMoveSpeed_ = 0;
    float unmodifiedAgentSpeed_ = 0;
    float unmodifiedAgentAcceleration_ = 0;
    bool loggedNoAnimator_ = false;
};
