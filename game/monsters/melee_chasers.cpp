/*
 * Runs three melee monsters as coroutines, one per state: a routine works until its condition
 * changes, stores the next state in state and returns. Normal chooses between moving and striking,
 * Run moves until the robot is in reach, and AttackRange carries out the strike and then clears
 * canAtk, which keeps Normal from choosing another until it is set again. The routines share
 * canAtk, canMove and the navigation agent, so a change one makes to them carries into the next.
 * Hits arrive beside the routines, through callbacks bound in OnStart or through body collisions.
 */
#include "game/monsters/melee_chasers.h"

#include "engine/animation/animation_clip.h"
#include "engine/assets/asset_ref.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/combat/collider_check.h"
#include "game/framework/utility_tool.h"
#include "game/robot/robo_player.h"

using engine::Vector3;

// ---- MeleeRush -----------------------------------------------------------------------------------------

void MeleeRush::DeclareFields(engine::FieldTable<MeleeRush>& f) {
    f.Add("suddenAttackRatio", &MeleeRush::suddenAttackRatio);
}

void MeleeRush::OnStart() {
    MeleeMonster::OnStart();
    BindAttackEnter();
}

engine::Routine MeleeRush::Normal() {
    co_await SpawnWait();
    extraRotation = true;
    MeleeDecisionStep();
}

engine::Routine MeleeRush::Run() {
    co_await MeleeChaseStep();
}

engine::Routine MeleeRush::AttackRange() {
    // A speed factor, not a saved and restored speed: a cooling that begins or ends during the charge
    // keeps its own share.
    const int charge = AddSpeedFactor(suddenAttackRatio, SpeedScope::AgentSpeedAndAcceleration);
    co_await engine::WaitForPhysicsStep();
    // Set once and not refreshed in the loop, so the robot can step out of the charge. With no
    // target the agent keeps the destination it already had.
    if (engine::Transform* target = GetPlayerTransform(); target && nvAgent)
        nvAgent->SetDestination(target->position());
    float charging = 0;
    // The distance is taken to the agent's own destination, not to the robot, so the charge ends
    // at the chosen spot. With steps of 0.02 on the monster clock, the limit of 3 ends a blocked
    // charge after about 150 passes.
    while (player && nvAgent && GetTargetDist(nvAgent->destination()) >= nvAgent->stoppingDistance &&
           charging < kChargeLimit) {
        co_await engine::WaitForPhysicsStep();
        charging += GetDeltaTime();
    }
    if (!InAnimatorState("AttackRange")) {
        SetTrigger("AttackRange");
        if (engine::Transform* target = GetPlayerTransform()) transform()->LookAt(target->position());
        SetStopNvAgent(true);
    }
    // No path returns between adding the factor and this line, so a lost robot or a timed-out
    // charge gives the speed back too. It comes off before the strike's wait, so only the charge
    // is fast.
    RemoveSpeedFactor(charge);
    co_await WaitTimer(attackMotionTime, nullptr);
    SetStopNvAgent(false);
    canAtk = false;
    state = MonsterState::Normal;
}

// ---- MeleeTracking -------------------------------------------------------------------------------------

void MeleeTracking::DeclareFields(engine::FieldTable<MeleeTracking>& f) {
    f.Add("split", &MeleeTracking::split)
        .Add("splitObject", &MeleeTracking::splitObject)
        .Add("splitCnt", &MeleeTracking::splitCnt)
        .Add("trackingAttack", &MeleeTracking::trackingAttack);
}

void MeleeTracking::OnStart() {
    phaseMonster = split;
    if (colliderAttackType == ColliderAttackType::Stay && colliderCheck) {
        // The relay calls a stay action on entry and then once per its stay cycle.
        colliderCheck->stayTriggerAction = [this](engine::Collider* other) { return AttackEnter(other); };
    } else if (colliderAttackType == ColliderAttackType::Enter) {
        BindAttackEnter();
    } else if (!colliderCheck) {
        engine::Debug::LogError(name() + " has no attack volume (colliderCheck) and cannot strike");
    }
    MeleeMonster::OnStart();
}

engine::Routine MeleeTracking::Normal() {
    co_await SpawnWait();
    MeleeDecisionStep();
}

engine::Routine MeleeTracking::Run() {
    co_await MeleeChaseStep();
}

engine::Routine MeleeTracking::AttackRange() {
    engine::Ref<engine::Transform> target = GetPlayerTransform();
    // Closes the distance first, since the robot may have moved out of reach after the state was
    // chosen. The target is tested again after each wait because it can disappear in between.
    while (true) {
        if (!player || !target) {
            state = MonsterState::Normal;
            co_return;
        }
        if (GetTargetDist(target.get()) < attackRange) break;
        if (!InAnimatorState("Run")) SetTrigger("Run");
        extraRotation = true;
        if (!isStop && nvAgent) nvAgent->SetDestination(target->position());
        co_await engine::WaitForPhysicsStep();
    }
    if (!InAnimatorState("AttackRange")) {
        SetTrigger("AttackRange");
        // A standing strike fixes its direction once. extraRotation has to go off with it, or
        // OnUpdate would keep turning the body toward the agent's steering point and undo
        // LookAt_Dir.
        if (!trackingAttack) {
            SetStopNvAgent(true);
            extraRotation = false;
            LookAt_Dir(GetTargetDir(target.get()));
        }
    }
    if (!trackingAttack) {
        co_await WaitTimer(attackMotionTime, nullptr);
    } else {
        float remaining = attackMotionTime;
        while (remaining > 0) {
            co_await engine::WaitForPhysicsStep();
            remaining -= GetDeltaTime();
            if (engine::Transform* now = GetPlayerTransform(); now && !isStop && nvAgent)
                nvAgent->SetDestination(now->position());
        }
    }
    SetStopNvAgent(false);
    canAtk = false;
    state = MonsterState::Normal;
}

engine::Routine MeleeTracking::Die() {
    // Die is a plain function, not a coroutine, so Split runs at the call itself; with a co_await
    // in this body it would depend on when the routine is resumed.
    Split();
    return Monster::Die();
}

void MeleeTracking::Split() {
    if (!split) return;
    const engine::Template* piece = engine::AssetRefs::Load(splitObject);
    if (!piece) {
        engine::Debug::LogError(name() + " splits but has no piece template (splitObject \"" +
                                splitObject.path + "\"); it dies whole");
        return;
    }
    const Vector3 p = transform()->position();
    engine::Random& random = engine::Random::Game();
    for (int i = 0; i < splitCnt; ++i) {
        engine::SceneObject* made = engine::Instantiate(*piece, transform()->parent());
        made->transform()->SetLocalRotation(transform()->rotation());
        // Whole steps of a hundredth: a draw of -7 shifts the piece by -0.07, so each piece
        // appears within 0.1 of the dead monster on x and on z, at its height.
        const int a = random.Range(-10, 10);
        const int b = random.Range(-10, 10);
        made->transform()->SetPosition({p.x + a * 0.01f, p.y, p.z + b * 0.01f});
        if (auto* monster = made->GetComponent<Monster>()) monster->spiltChildMonster = true;
    }
}

// ---- MeleeTrackingRush ---------------------------------------------------------------------------------

void MeleeTrackingRush::DeclareFields(engine::FieldTable<MeleeTrackingRush>& f) {
    f.Add("targetTrackingTime", &MeleeTrackingRush::targetTrackingTime)
        .Add("attackRange2", &MeleeTrackingRush::attackRange2)
        .Add("attack2_CoolTime", &MeleeTrackingRush::attack2_CoolTime)
        .Add("attack2_Damage", &MeleeTrackingRush::attack2_Damage)
        .Add("attack2_clip", &MeleeTrackingRush::attack2_clip)
        .Add("collTarget", &MeleeTrackingRush::collTarget);
}

bool MeleeTrackingRush::Attack2Enter(engine::Collider* other) {
    return PlainMeleeHit(other, attack2_Damage);
}

void MeleeTrackingRush::OnStart() {
    // The attack volume serves only the second attack. The charge deals its damage through
    // OnCollisionEnter, when the body itself meets the robot.
    BindAttackVolume([this](engine::Collider* other) { return Attack2Enter(other); });
    MeleeMonster::OnStart();
}

engine::Routine MeleeTrackingRush::Normal() {
    co_await SpawnWait();
    extraRotation = true;
    if (!InAnimatorState("Normal")) SetTrigger("Normal");
    if (player && CanAtkStateFun()) {
        canMove = false;
        state = canAtk ? MonsterState::AttackRange : MonsterState::Normal;
    } else if (canMove) {
        state = MonsterState::Run;
    }
}

engine::Routine MeleeTrackingRush::Run() {
    if (nvAgent) nvAgent->SetEnabled(false);
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("Run")) SetTrigger("Run");
    while (true) {
        if (canMove) {
            canMove = false;
            moveDir = UtilityTool::Get().GetRandomDir_InStage(transform()->position(), 4);
        }
        if (CanAtkStateFun()) {
            state = canAtk ? MonsterState::AttackRange : MonsterState::Run;
            co_await engine::WaitForPhysicsStep();
            co_return;
        }
        Moving(moveSpeed, true, 2);
        co_await engine::WaitForPhysicsStep();
    }
}

engine::Routine MeleeTrackingRush::AttackRange() {
    if (!player) {
        state = MonsterState::Normal;
        co_return;
    }
    // Cleared before the wind-up because wandering into a wall sets it too. A contact during the
    // wind-up sets it again, and the charge loop is then skipped.
    collTarget = false;
    if (!InAnimatorState("AttackRange")) SetTrigger("AttackRange");
    co_await engine::WaitForSeconds(attackMotionTime);  // the wind-up runs on the game's time
    float t = 0;
    if (nvAgent) nvAgent->SetEnabled(true);
    while (!collTarget) {
        co_await engine::WaitForPhysicsStep();
        if (collTarget) break;
        t += GetDeltaTime();
        // With the default 2 and a limit of 3, the charge steers while t is below 2, runs straight
        // from 2 to 5 and gives up at 5. moveDir is refreshed while steering, so the straight part
        // keeps the last bearing to the robot.
        if (t < targetTrackingTime) {
            engine::Transform* target = GetPlayerTransform();
            if (target && !isStop && nvAgent) nvAgent->SetDestination(target->position());
            if (target) moveDir = GetTargetDir(target);
        } else if (t < targetTrackingTime + kStraightChargeLimit) {
            if (nvAgent) nvAgent->SetEnabled(false);
            Moving(nvAgent ? nvAgent->speed : moveSpeed, false, 1);
        } else {
            collTarget = true;  // ends as a wall hit would: no damage
        }
    }
    if (nvAgent && nvAgent->enabled()) {
        SetStopNvAgent(true);
        nvAgent->SetEnabled(false);
    }
    if (!InAnimatorState("AttackRange_End")) SetTrigger("AttackRange_End");
    co_await WaitTimer(kImpactRecovery, nullptr);
    canAtk = false;
    canMove = true;
    state = CanAtkStateFun(attackRange2) ? MonsterState::AttackRange2 : MonsterState::Normal;
    co_await engine::WaitForFrame();
}

void MeleeTrackingRush::OnCollisionEnter(const engine::Collision& collision) {
    engine::SceneObject* other = collision.sceneObject();
    if (!other) return;
    const bool robot = other->CompareTag("Player");
    if (!robot && !IsWall(collision)) return;
    // collTarget is still false only until the first contact of a charge, so one charge damages
    // the robot at most once. A wall contact skips this branch and ends the charge without damage.
    if (!collTarget && state == MonsterState::AttackRange && robot) {
        AttackEnter(collision.collider);
    } else if (state == MonsterState::Run) {
        moveDir = BounceDir(collision);
    }
    collTarget = true;
}

engine::Routine MeleeTrackingRush::AttackRange2() {
    if (nvAgent) {
        nvAgent->SetEnabled(true);
        nvAgent->SetStopped(false);
    }
    extraRotation = false;
    attack2Ready = true;
    attack2Cool = attack2_CoolTime;
    const engine::AnimationClip* swing = attack2_clip.Get("the second attack's clip of " + name());
    while (true) {
        // The count also runs while the swing is ready. If each pass reads 0.02, a cool time of 2
        // lasts about 100 passes, and the long wait for the clip counts as one of them.
        attack2Cool -= GetDeltaTime();
        if (attack2Cool < 0) {
            attack2Ready = true;
            attack2Cool = attack2_CoolTime;
        }
        if (!CanAtkStateFun(attackRange2)) {
            state = MonsterState::Normal;
            co_return;
        }
        engine::Transform* target = GetPlayerTransform();
        // Two distances matter: attackRange2 decides whether the fight goes on, and the agent's
        // stoppingDistance is the reach of a swing. Without an agent that reach is 0 and no swing
        // happens.
        const float stopping = nvAgent ? nvAgent->stoppingDistance : 0;
        if (target && stopping > GetTargetDist(target)) {
            if (attack2Ready) {
                attack2Ready = false;
                LookAt_Dir(GetTargetDir(target));
                SetTrigger("AttackRange2");
                co_await WaitTimer(swing ? swing->length() : 0, nullptr);
            } else {
                SetTrigger("Normal");
                co_await engine::WaitForEndOfFrame();
            }
        } else {
            SetTrigger("Run");
            if (target && !isStop && nvAgent) nvAgent->SetDestination(target->position());
            co_await engine::WaitForPhysicsStep();
        }
        co_await engine::WaitForPhysicsStep();
    }
}
