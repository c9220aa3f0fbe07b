/*
 * Provides what the monster kinds share: start-up scaling and HP bar, the state loop, a private
 * clock, movement, stackable speed factors and the pause. Routine turns `state` into a name, runs
 * the routine registered under it to its end, and then reads `state` again. Cool times, timed
 * waits and movement take their time from GetDeltaTime, which returns 0 while isStop is set, so a
 * pause holds them without stopping their routines. OnStart has to run first, as it finds the
 * agent, animator and player; it does not start Routine itself, which is left to the kinds.
 */
#include "game/monsters/monster.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/combat/combat_math.h"
#include "game/data/robo_static.h"
#include "game/framework/utility_tool.h"
#include "game/robot/robo_player.h"

using engine::Transform;
using engine::Vector3;
using Managers::PlayManager;

std::span<const std::pair<const char*, MonsterPositionType>> EnumEntries(MonsterPositionType) {
    static constexpr std::pair<const char*, MonsterPositionType> kEntries[] = {
        {"Fly", MonsterPositionType::Fly},
        {"Ground", MonsterPositionType::Ground},
    };
    return kEntries;
}

std::span<const std::pair<const char*, Monster::MonsterState>> EnumEntries(Monster::MonsterState) {
    using S = Monster::MonsterState;
    // These names are also the keys under which Routine looks up state routines, so renaming one
    // disconnects the routine registered for it. Static storage keeps the returned span valid.
    static constexpr std::pair<const char*, S> kEntries[] = {
        {"Normal", S::Normal},
        {"Run", S::Run},
        {"Dash", S::Dash},
        {"Jump", S::Jump},
        {"Landing", S::Landing},
        {"Down", S::Down},
        {"Hit", S::Hit},
        {"AttackRange", S::AttackRange},
        {"AttackRange2", S::AttackRange2},
        {"AttackRange3", S::AttackRange3},
        {"AttackRange4", S::AttackRange4},
        {"AttackRange5", S::AttackRange5},
        {"AttackRange6", S::AttackRange6},
        {"AttackRange7", S::AttackRange7},
        {"Die", S::Die},
        {"Stun", S::Stun},
        {"End", S::End},
    };
    return kEntries;
}

const char* Monster::StateName(MonsterState state) {
    // The argument only selects the overload by its type; its value is compared in the loop.
    for (const auto& [name, value] : EnumEntries(state))
        if (value == state) return name;
    return "";
}

// Turns a slowdown into a multiplier: a ratio of 0.3 leaves 0.7 of the speed.
float Monster::CoolingFactor() { return 1 - RoboStatic::coolingSlowRatio; }

Monster::Monster() = default;
Monster::~Monster() = default;

void Monster::DeclareFields(engine::FieldTable<Monster>& f) {
    f.Add("currentHp", &Monster::currentHp)
        .Add("fullHp", &Monster::fullHp)
        .Add("damage", &Monster::damage)
        .Add("monsterDef", &Monster::monsterDef)
        .Add("coinCnt", &Monster::coinCnt)
        .Add("attackRange", &Monster::attackRange)
        .Add("attackCoolTime", &Monster::attackCoolTime)
        .Add("moveCoolTime", &Monster::moveCoolTime)
        .Add("playerRealizeRange", &Monster::playerRealizeRange)
        .Add("spiltChildMonster", &Monster::spiltChildMonster)
        .Add("aggroRatio", &Monster::aggroRatio)
        .Add("aggroTimer", &Monster::aggroTimer)
        .Add("timeScale", &Monster::timeScale)
        .Add("battleExp", &Monster::battleExp)
        .Add("attackClip", &Monster::attackClip)
        .Add("hitMotion_Target", &Monster::hitMotion_Target)
        .Add("positionType", &Monster::positionType)
        .Add("dummyHpbar", &Monster::dummyHpbar)
        .Add("deadEffect", &Monster::deadEffect)
        .Add("headPoint", &Monster::headPoint)
        .Add("deadDealy", &Monster::deadDealy)
        .Add("phaseMonster", &Monster::phaseMonster)
        .Add("spawnAniIgnore", &Monster::spawnAniIgnore)
        .Add("isKnockBack", &Monster::isKnockBack)
        .Add("knockBackRatio", &Monster::knockBackRatio)
        .Add("immunityFreeze", &Monster::immunityFreeze)
        .Add("hitMotionDelta", &Monster::hitMotionDelta)
        .Add("canAtk", &Monster::canAtk)
        .Add("canMove", &Monster::canMove)
        .Add("GlobalBattleScore", &Monster::GlobalBattleScore)
        .Add("ChildMonsters", &Monster::ChildMonsters)
        .Add("BossMonster", &Monster::BossMonster)
        .Add("monsterPower", &Monster::monsterPower)
        .Add("isActiveSkillIgnoreStun", &Monster::isActiveSkillIgnoreStun)
        .Add("HP_PowerRatio", &Monster::HP_PowerRatio)
        .Add("ATK_PowerRatio", &Monster::ATK_PowerRatio)
        .Add("Sturn_Ratio", &Monster::Sturn_Ratio)
        .Add("Boss_PatternIdx", &Monster::Boss_PatternIdx)
        .Add("state", &Monster::state);
}

// ---- first frame and per-frame hooks -------------------------------------------------------------------

void Monster::OnStart() {
    Unit::OnStart();
    if (hitMotion_Target) originHitScale = hitMotion_Target->localScale();
    PlayManager* battle = PlayManager::FindExisting();
    if (battle) player = battle->RoboPlayer;
    nvAgent = GetComponent<engine::NavMeshAgent>();
    animator = GetComponent<engine::Animator>();
    attackCoolTimeCacl = attackCoolTime;
    moveCoolTimeCacl = moveCoolTime;
    if (const engine::AnimationClip* clip = attackClip.Get("the attack clip of " + name()))
        attackMotionTime = clip->length();
    // The shared counter moves on after each start, giving successive monsters different numbers.
    monsterNumber = serialNumber;
    ++serialNumber;

    // The battle options are added to the ratios before scaling: a ratio of 1 with an option of
    // 0.5 turns a damage of 100 into 150.
    if (RoboStatic::BattleOption_Monster_Atk != 0) ATK_PowerRatio += RoboStatic::BattleOption_Monster_Atk;
    if (RoboStatic::BattleOption_Monster_Health != 0)
        HP_PowerRatio += RoboStatic::BattleOption_Monster_Health;
    // Scales the fields in place, so this must happen once per monster. currentHp is then filled
    // from the scaled value, whatever the template held.
    fullHp *= HP_PowerRatio;
    damage *= ATK_PowerRatio;
    currentHp = fullHp;

    if (!dummyHpbar) dummyHpbar = transform()->Find("DummyHp");
    // A ranked battle takes precedence over BossMonster, so a boss there gets a created bar;
    // elsewhere a boss borrows the battle's bar, which is null without a battle.
    const bool ranked = battle && battle->CurrentPlayType == PlayManager::PlayType::GlobalBattle;
    if (ranked)
        hpBar = UIHpBar::CreateMonsterHpBar(currentHp, fullHp, myElementType);
    else if (BossMonster)
        hpBar = battle ? battle->bossHpbar : nullptr;
    else
        hpBar = UIHpBar::CreateMonsterHpBar(currentHp, fullHp);
    if (hpBar) hpBar->Hit_HpBar(fullHp, fullHp);

    StartRoutine(CalcCoolTime(), "CalcCoolTime");
    // Remembers whether the agent was in use at the start. The pause code touches the agent only
    // in that case, so it cannot switch on one that was meant to stay off.
    isNvAgent = nvAgent && nvAgent->enabled();
    myCollider = GetComponent<engine::CapsuleCollider>();
}

void Monster::OnLateUpdate() {
    if (hpBar && dummyHpbar) hpBar->UpdatePosition(dummyHpbar->position());
}

void Monster::OnDestroyed() {
    player = nullptr;
    if (hpBar) {
        PlayManager* battle = PlayManager::FindExisting();
        const bool ranked = battle && battle->CurrentPlayType == PlayManager::PlayType::GlobalBattle;
        // A shared bar outlives the monster and only the reference is dropped; other bars are
        // destroyed with it. If the battle has already gone, ranked is false and BossMonster
        // decides.
        const bool shared = ranked ? static_cast<bool>(hpBar->fadeSlider) : BossMonster;
        if (!shared) engine::Destroy(hpBar->sceneObject());
        hpBar = nullptr;
    }
    if (DeadAfter) DeadAfter();
}

// ---- state loop ----------------------------------------------------------------------------------------

engine::Routine Monster::Routine() {
    co_await engine::WaitForEndOfFrame();
    while (!destroyed) {
        // The battle may not have had its robot yet when OnStart ran, so the lookup is repeated
        // until it succeeds.
        if (!player)
            if (PlayManager* battle = PlayManager::FindExisting()) player = battle->RoboPlayer;
        const char* routineName = StateName(state);
        engine::RoutineHandle running;
        if (HasRoutine(routineName)) running = StartRoutine(std::string_view(routineName));
        // A state routine runs to its end before `state` is read again, so a change made meanwhile
        // takes effect only afterwards. The frame wait in the other branch keeps a state without a
        // routine from spinning this loop forever.
        if (running)
            co_await engine::WaitFor(running);
        else
            co_await engine::WaitForFrame();  // no routine, or one that ended at once: idle this frame
    }
    co_await engine::WaitForFrame();
}

void Monster::SetTrigger(std::string_view trigger) {
    if (!animator) return;
    // Lets routines ask for the same animation repeatedly without triggering it again. The check
    // works only where the trigger and the animator state share a name.
    if (animator->GetCurrentAnimatorStateInfo(0).IsName(trigger)) return;
    animator->SetTrigger(trigger);
}

void Monster::SetRandomMove() {
    engine::Random& random = engine::Random::Game();
    const float r1 = random.Range(-1.0f, 1.0f);
    const float r2 = random.Range(-1.0f, 1.0f);
    // Normalising makes the speed independent of the draws: 0.3 and 0.4 become (0.6, 0, 0.8).
    moveDir = Vector3(r1, 0, r2).normalized();
}

// ---- target --------------------------------------------------------------------------------------------

Transform* Monster::GetPlayerTransform() {
    if (!player) return nullptr;
    return player->GetPlayerTransform(GetTargetTransform(), aggro);
}

Vector3 Monster::GetPlayerDir() { return GetPlayerDir(transform()); }

// Yields the zero vector when either end is missing. The height difference is kept, so the
// direction is not flat.
Vector3 Monster::GetPlayerDir(Transform* from) {
    Transform* target = GetPlayerTransform();
    if (!target || !from) return Vector3::zero();
    return (target->position() - from->position()).normalized();
}

bool Monster::CanAtkDistance() {
    Transform* target = GetPlayerTransform();
    return target && GetTargetDist(target) <= playerRealizeRange;
}

bool Monster::CanAtkStateFun() { return CanAtkStateFun(attackRange); }

// Tests distance alone, with the limit itself counting as in reach; whether the attack has cooled
// down is for the caller to check through canAtk.
bool Monster::CanAtkStateFun(float range) {
    Transform* target = GetPlayerTransform();
    return target && GetTargetDist(target) <= range;
}

// ---- clock ---------------------------------------------------------------------------------------------

float Monster::GetDeltaTime() const {
    // Returning 0 here is what holds cool times, waits and movement during a pause.
    if (isStop) return 0;
    if (engine::Time::inPhysicsStep()) {
        // A step stands for fixedDeltaTime of game time; in real time that is longer when the game runs
        // slow, so loops stepped by physics keep their pace in real seconds at any frame rate.
        const float scale = engine::Time::timeScale();
        if (scale <= 0) return 0;
        // With a step of 0.02 s, a game speed of 0.5 and a monster timeScale of 1, this gives 0.04
        // s. The check above avoids dividing by 0.
        return engine::Time::fixedDeltaTime() / scale * timeScale;
    }
    // Frame time ignores the game's time scale and does not drop to 0 with it, which is why Moving
    // checks that scale for itself.
    return engine::Time::unscaledDeltaTime() * timeScale;
}

// The delta is taken off before each wait: 0.1 s at 0.04 s per frame goes 0.06, 0.02, -0.02 and so
// waits three times. A time of 0 or less runs `after` at once, without yielding.
engine::Routine Monster::WaitTimer(float time, std::function<void()> after) {
    while (time > 0) {
        time -= GetDeltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    if (after) after();
}

// Each countdown advances only while its flag is down and is reloaded when it expires. Clearing a
// flag that is already down therefore does not restart the wait, and a changed cool time applies
// from the next reload.
engine::Routine Monster::CalcCoolTime() {
    while (!destroyed) {
        if (!canAtk) {
            attackCoolTimeCacl -= GetDeltaTime();
            if (attackCoolTimeCacl <= 0) {
                canAtk = true;
                attackCoolTimeCacl = attackCoolTime;
            }
        }
        // A monster without speed does not regain canMove; the countdown keeps its value until
        // moveSpeed is above 0 again.
        if (!canMove && moveSpeed > 0) {
            moveCoolTimeCacl -= GetDeltaTime();
            if (moveCoolTimeCacl <= 0) {
                canMove = true;
                moveCoolTimeCacl = moveCoolTime;
            }
        }
        co_await engine::WaitForFrame();
    }
}

engine::Routine Monster::AggroRoutine() {
    aggroFullHp = fullHp;
    bool locked = false;
    float remaining = aggroTimer;
    while (remaining > 0) {
        co_await engine::WaitForPhysicsStep();
        remaining -= GetDeltaTime();
        // With fullHp 1000 and aggroRatio 0.3 the lock comes once HP falls below 700 within the
        // aggroTimer window. The threshold uses the full HP noted at the start of the window.
        if (!locked && currentHp < aggroFullHp - aggroFullHp * aggroRatio) {
            locked = true;
            aggro = true;
        }
    }
    aggroCheck = {};
    // Aggro outlasts the window only if the damage threshold was reached; otherwise it is cleared
    // here, even if it was set before.
    aggro = locked;
}

// ---- movement and facing -------------------------------------------------------------------------------

void Monster::Moving(float speed, bool lookAtLerp, float timeRatio) {
    // A paused battle (time scale 0) moves nothing, although the monster clock reads real time.
    if (isStop || engine::Time::timeScale() == 0) return;
    if (lookAtLerp)
        LookAt_Slerp(moveDir, aggro, timeRatio, nullptr);  // replaces the turn started before
    else if (moveDir != Vector3::zero())
        transform()->SetRotation(engine::Quaternion::LookRotation(moveDir));
    // moveDir is not normalised here, so its length scales the speed. A unit direction at speed 3
    // with a delta of 0.02 moves 0.06 units.
    transform()->Translate(moveDir * speed * GetDeltaTime(), true);
}

void Monster::MovingLoop(float speed, bool lookAtLerp, float timeRatio) {
    // Two loops at once would add their movement together, so the earlier one is stopped first.
    MovingLoop_Stop();
    movingRoutine = StartRoutine(MovingLoopRoutine(speed, lookAtLerp, timeRatio), "MovingLoop");
}

// Has no end of its own: it runs until MovingLoop_Stop or until the monster's routines are
// stopped. Each pass reads moveDir afresh, so the direction can be changed while it runs.
engine::Routine Monster::MovingLoopRoutine(float speed, bool lookAtLerp, float timeRatio) {
    while (true) {
        co_await engine::WaitForEndOfFrame();
        Moving(speed, lookAtLerp, timeRatio);
    }
}

void Monster::MovingLoop_Stop() {
    if (movingRoutine) StopRoutine(movingRoutine);
    movingRoutine = {};
}

// The direction is drawn once for the whole run. The time is on the monster clock, so a pause
// prolongs the run instead of using it up.
engine::Routine Monster::MovingRandDir_Timer(float maxTime) {
    moveDir = UtilityTool::Get().GetRandomDir_InStage(transform()->position(), 4).normalized();
    SetTrigger("Run");
    float t = 0;
    while (t < maxTime) {
        t += GetDeltaTime();
        Moving(moveSpeed, false, 1);
        co_await engine::WaitForPhysicsStep();
    }
}

engine::Routine Monster::MovingTraking_Timer(float maxTime) {
    SetTrigger("Run");
    if (nvAgent) nvAgent->SetStopped(false);
    float t = 0;
    while (t < maxTime) {
        t += GetDeltaTime();
        Transform* target = player ? player->GetTargetTransform() : nullptr;
        // Ends early when the target is lost or closer than the agent's stopping distance. Both
        // this exit and the timeout reach the line that stops the agent, so later agent movement
        // has to release it again.
        if (!target || !nvAgent || GetTargetDist(target) < nvAgent->stoppingDistance) break;
        nvAgent->SetDestination(target->position());
        co_await engine::WaitForPhysicsStep();
    }
    if (nvAgent) nvAgent->SetStopped(true);
}

void Monster::SetStopNvAgent(bool stop) {
    // During a pause the agent belongs to PauseRoutine, so requests are dropped, not stored.
    if (isStop || !nvAgent) return;
    nvAgent->SetStopped(stop);
    // Clearing the velocity keeps the agent from coasting on after the stop.
    if (stop) nvAgent->SetVelocity(Vector3::zero());
}

void Monster::LookAtPlayer(float timeRatio, bool updateTarget) {
    Transform* target = GetPlayerTransform();
    if (!target) return;
    LookAt_Slerp(GetTargetDir(target), aggro, timeRatio, updateTarget ? target : nullptr);
}

void Monster::LookAtPlayer_Direct() {
    Transform* target = GetPlayerTransform();
    if (!target) return;
    LookAt_Dir(GetTargetDir(target));
}

void Monster::LookAtPlayer_NvAgent_ByUpdate(float speed) {
    if (!nvAgent) return;
    const Vector3 offset = nvAgent->steeringTarget() - transform()->position();
    if (offset == Vector3::zero()) return;
    // Covers a fraction of the remaining turn: speed 10 at a 0.02 s frame gives 0.2. This uses the
    // engine's scaled frame time, not the monster clock.
    transform()->SetRotation(engine::Quaternion::Slerp(transform()->rotation(), engine::Quaternion::LookRotation(offset),
                                                       engine::Time::deltaTime() * speed));
}

void Monster::FocusPlayer(float focusTime, float angleSpeed) {
    StartRoutine(FocusRoutine(focusTime, angleSpeed), "FocusRoutine");
}

engine::Routine Monster::FocusRoutine(float focusTime, float angleSpeed) {
    // Held as a reference and checked on each pass, since the transform may go away while the
    // routine waits.
    engine::Ref<Transform> tr = GetTargetTransform();
    while (focusTime > 0) {
        co_await engine::WaitForPhysicsStep();
        focusTime -= GetDeltaTime();
        Transform* target = GetPlayerTransform();
        if (!tr || !target) continue;
        const Vector3 dir = GetTargetDir(target);
        const float side = Vector3::Dot(dir, tr->right());
        const float front = Vector3::Dot(dir, tr->forward());
        const float off = std::fabs(side) * 180;
        // The sideways part is also near 0 when the target is directly behind, so the forward part
        // is needed to tell that from facing it.
        if (off > 5 || front <= 0) {
            // The turn grows with the offset: a sideways part of 0.5 gives off = 90 and a step of
            // 3 * angleSpeed, while an offset of 30 or less uses 1 * angleSpeed. The step is per
            // physics step and is not multiplied by a time.
            const float step = std::max(1.0f, off / 30) * angleSpeed;
            tr->Rotate(Vector3(0, side > 0 ? step : -step, 0));
        }
    }
}

// ---- speed factors -------------------------------------------------------------------------------------

int Monster::AddSpeedFactor(float factor, SpeedScope scope) {
    // The unmodified values are taken only when no factor is active, as the live speeds already
    // contain the factors otherwise. A direct write to moveSpeed while factors are active is lost
    // at the next change of factors.
    if (speedFactors_.empty()) {
        unmodifiedMoveSpeed_ = moveSpeed;
        if (nvAgent) {
            unmodifiedAgentSpeed_ = nvAgent->speed;
            unmodifiedAgentAcceleration_ = nvAgent->acceleration;
        }
    }
    const int token = nextSpeedToken_++;
    speedFactors_.push_back({token, factor, scope});
    ApplySpeedFactors();
    return token;
}

void Monster::RemoveSpeedFactor(int token) {
    auto it = std::find_if(speedFactors_.begin(), speedFactors_.end(),
                           [token](const SpeedFactor& f) { return f.token == token; });
    // An unknown token is ignored, so removing the same factor twice does no harm.
    if (it == speedFactors_.end()) return;
    speedFactors_.erase(it);
    ApplySpeedFactors();
}

// Rebuilds the speeds from the unmodified values, so factors can be removed in any order without
// rounding drift, and an empty list restores the originals. With a base of 4 for both speeds, a
// 0.7 MoveAndAgentSpeed factor and a 1.5 factor of the other scope give moveSpeed 2.8, agent speed
// 4.2 and acceleration times 1.5.
void Monster::ApplySpeedFactors() {
    float move = 1;
    float agentSpeed = 1;
    float acceleration = 1;
    for (const SpeedFactor& f : speedFactors_) {
        agentSpeed *= f.factor;
        if (f.scope == SpeedScope::MoveAndAgentSpeed)
            move *= f.factor;
        else
            acceleration *= f.factor;
    }
    moveSpeed = unmodifiedMoveSpeed_ * move;
    if (nvAgent) {
        nvAgent->speed = unmodifiedAgentSpeed_ * agentSpeed;
        nvAgent->acceleration = unmodifiedAgentAcceleration_ * acceleration;
    }
}

// ---- pause ---------------------------------------------------------------------------------------------

void Monster::SetStun(float time) {
    if (!animator) return;
    // The handle is not cleared when a pause ends, so this also runs after a finished one, where
    // it restores values already in place.
    if (pauseRoutine.index != 0 || pauseRoutine.generation != 0) {
        // A pause started before, running or over: the new one replaces it without its end hook.
        isStop = false;
        if (isNvAgent && nvAgent) {
            nvAgent->SetEnabled(true);
            nvAgent->SetStopped(false);
        }
        animator->SetSpeed(1);
        // The new time replaces what was left: a 2 s stun given with 1 s remaining lasts 2 s, not
        // 3.
        StopRoutine(pauseRoutine);
    }
    pauseRoutine = StartRoutine(PauseRoutine(time), "PauseRoutine");
}

engine::Routine Monster::PauseRoutine(float time) {
    co_await engine::WaitForEndOfFrame();
    if (animator) animator->SetSpeed(0);
    isStop = true;
    InitPause();
    if (isNvAgent && nvAgent) {
        // The agent is stopped before it is disabled, and EndPauseState enables it before
        // releasing it, because a disabled agent cannot take such commands.
        nvAgent->SetStopped(true);
        nvAgent->SetEnabled(false);
    }
    float remaining = time;
    while (remaining > 0 && !destroyed) {
        // Counts real time directly: GetDeltaTime is 0 while isStop is set, so a wait on the
        // monster clock would not end.
        remaining -= engine::Time::unscaledDeltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    // Also reached when the monster is destroyed during the pause. The normal state is restored
    // before the ResetPause hook runs, so the hook sees a monster that is moving again.
    EndPauseState();
    ResetPause();
}

void Monster::EndPauseState() {
    isStop = false;
    if (isNvAgent && nvAgent) {
        nvAgent->SetEnabled(true);
        nvAgent->SetStopped(false);
    }
    if (animator) animator->SetSpeed(1);
}

// Ends the state loop, the cool times and a running pause along with everything else; nothing here
// starts them again.
void Monster::StopMonsterRoutines() { StopAllRoutines(); }

void Monster::SetDebugPlayer(RoboPlayer* robot) { player = robot; }
