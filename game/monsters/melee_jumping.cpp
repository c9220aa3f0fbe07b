/*
 * Carries three melee monsters off the ground and back. MeleeJumping falls once, inside its first
 * Normal, then uses the chase and decision steps of the base class. MeleeJumpingNoneTarget treats
 * each hop as its attack and passes a wall hit from the collision callback to the next hop through
 * collWall and nextMoveDir. MeleeJumpingRush hands its leap to a Motion component and waits for
 * the callback that sets landing. While a body falls or leaps its agent is disabled, and it is
 * enabled again on landing.
 */
#include "game/monsters/melee_jumping.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "game/combat/collider_check.h"
#include "game/combat/motion.h"
#include "game/framework/utility_tool.h"
#include "game/robot/robo_player.h"

using engine::Vector3;

// ---- MeleeJumping --------------------------------------------------------------------------------------

void MeleeJumping::DeclareFields(engine::FieldTable<MeleeJumping>& f) {
    f.Add("landing", &MeleeJumping::landing);
}

void MeleeJumping::OnStart() {
    BindAttackEnter();
    MeleeMonster::OnStart();
}

std::optional<float> MeleeJumping::FloorDistance(const Vector3& p) {
    // Starting above p and taking the lift off again allows a result below zero: with p 0.5 under
    // the floor the ray travels 0.5 and the answer is -0.5, which still counts as landed.
    const Vector3 origin = p + Vector3(0, kRayLift, 0);
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(origin, Vector3::down(), engine::Physics::kInfinity,
                                     engine::Physics::kAllLayers, engine::QueryTriggerInteraction::Ignore)) {
        // Its own colliders can lie under the raised origin and would otherwise read as a floor
        // right below it.
        if (hit.collider && hit.collider->transform()->IsChildOf(transform())) continue;
        return hit.distance - kRayLift;
    }
    return std::nullopt;
}

void MeleeJumping::Land(const Vector3& p) {
    landing = true;
    transform()->SetPosition({p.x, 0, p.z});
    if (nvAgent) nvAgent->SetEnabled(true);
}

engine::Routine MeleeJumping::Normal() {
    co_await SpawnWait();
    // Once landing is set, later passes leave the agent on and skip the fall loop.
    if (!landing && nvAgent) nvAgent->SetEnabled(false);
    co_await engine::WaitForPhysicsStep();
    while (!landing) {
        const float dt = GetDeltaTime();
        transform()->Translate(transform()->forward() * dt * moveSpeed, true);
        const Vector3 p = transform()->position();
        if (const std::optional<float> below = FloorDistance(p)) {
            noFloorTime_ = 0;
            // At a step of 0.02 the fall is 294 * 0.0004, about 0.118 per step, at constant speed;
            // a monster clock at half speed gives a quarter of that. One step can exceed the
            // landing gap: from 0.11 above the floor it ends about 0.008 below, and the next pass
            // finds a negative distance and lands.
            transform()->SetPosition({p.x, p.y - kFallFactor * dt * dt, p.z});
            if (*below < kLandingGap) Land(p);
        } else {
            // Without a floor it only glides and does not fall. A single hit resets the count, so
            // the limit needs an unbroken run of misses.
            noFloorTime_ += dt;
            if (noFloorTime_ >= kNoFloorLimit) {
                engine::Debug::LogWarning(name() + " found no floor below it and lands where it is");
                Land(p);
            }
        }
        co_await engine::WaitForPhysicsStep();
    }
    MeleeDecisionStep();
}

engine::Routine MeleeJumping::Run() {
    co_await MeleeChaseStep();
}

engine::Routine MeleeJumping::AttackRange() {
    while (true) {
        engine::Transform* target = GetPlayerTransform();
        // A missing robot also ends the approach, and the strike then plays out on the spot.
        if (!player || !target || GetTargetDist(target) < attackRange) break;
        if (!InAnimatorState("Run")) SetTrigger("Run");
        if (!isStop && nvAgent) nvAgent->SetDestination(target->position());
        co_await engine::WaitForPhysicsStep();
    }
    if (!InAnimatorState("AttackRange")) {
        SetTrigger("AttackRange");
        LookAtPlayer_Direct();
        SetStopNvAgent(true);
    }
    co_await WaitTimer(attackMotionTime, nullptr);
    SetStopNvAgent(false);
    canAtk = false;
    state = MonsterState::Normal;
}

// ---- MeleeJumpingNoneTarget ----------------------------------------------------------------------------

void MeleeJumpingNoneTarget::DeclareFields(engine::FieldTable<MeleeJumpingNoneTarget>& f) {
    f.Add("collWall", &MeleeJumpingNoneTarget::collWall)
        .Add("nextMoveDir", &MeleeJumpingNoneTarget::nextMoveDir);
}

void MeleeJumpingNoneTarget::OnStart() {
    MeleeMonster::OnStart();
    BindAttackEnter();
    moveDir = UtilityTool::Get().GetRandomDir_InStage(transform()->position(), 4);
}

engine::Routine MeleeJumpingNoneTarget::Normal() {
    co_await SpawnWait();
    if (!InAnimatorState("Normal")) SetTrigger("Normal");
    state = canAtk ? MonsterState::AttackRange : MonsterState::Normal;
}

engine::Routine MeleeJumpingNoneTarget::AttackRange() {
    co_await engine::WaitForPhysicsStep();
    // The bounce noted since the last hop began replaces the random direction drawn at its end.
    if (collWall) {
        moveDir = nextMoveDir;
        collWall = false;
    }
    LookAt_Dir(moveDir);
    if (!InAnimatorState("Jump")) SetTrigger("Jump");
    // Gives the animator time to enter "Jump"; read too early, the loop below would take the hop
    // as finished.
    co_await engine::WaitForEndOfFrame();
    // The hop lasts while "Jump" plays, and at most twice its clip, so a looping clip still ends it.
    float hopTime = 0;
    float hopLimit = 0;
    while (true) {
        const bool jumping = InAnimatorState("Jump");
        // Taken once, on the first pass that sees "Jump": a state 0.8 long allows a hop of 1.6. If
        // that state has not been entered by then, the loop ends on its first pass.
        if (jumping && hopLimit == 0) hopLimit = 2 * animator->GetCurrentAnimatorStateInfo(0).length;
        if (!jumping || hopTime >= hopLimit) break;
        Moving(moveSpeed, false, 1);
        co_await engine::WaitForPhysicsStep();
        hopTime += GetDeltaTime();
    }
    moveDir = UtilityTool::Get().GetRandomDir_InStage(transform()->position(), 4);
    canAtk = false;
    state = MonsterState::Normal;
}

void MeleeJumpingNoneTarget::OnCollisionEnter(const engine::Collision& collision) {
    // Only the first wall of a hop counts; the flag stays up until the next hop has used the
    // bounce.
    if (collWall || !IsWall(collision)) return;
    nextMoveDir = BounceDir(collision);
    collWall = true;
}

// ---- MeleeJumpingRush ----------------------------------------------------------------------------------

void MeleeJumpingRush::DeclareFields(engine::FieldTable<MeleeJumpingRush>& f) {
    f.Add("freeMove", &MeleeJumpingRush::freeMove)
        .Add("motion", &MeleeJumpingRush::motion)
        .Add("jumpSpeed", &MeleeJumpingRush::jumpSpeed);
}

void MeleeJumpingRush::OnStart() {
    MeleeMonster::OnStart();
    BindAttackEnter();
    // Not normalised: the first stretch may run slower than moveSpeed.
    engine::Random& random = engine::Random::Game();
    const float r1 = random.Range(-1.0f, 1.0f);
    const float r2 = random.Range(-1.0f, 1.0f);
    moveDir = Vector3(r1, 0, r2);
}

engine::Routine MeleeJumpingRush::Normal() {
    co_await SpawnWait();
    if (!InAnimatorState("Normal")) SetTrigger("Normal");
    if (!player) co_return;
    if (CanAtkStateFun()) {
        canMove = false;
        state = canAtk ? MonsterState::AttackRange : MonsterState::Normal;
    } else if (canMove) {
        state = MonsterState::Run;
    }
}

engine::Routine MeleeJumpingRush::Run() {
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("Run")) SetTrigger("Run");
    while (!CanAtkStateFun()) {
        if (freeMove) Moving(moveSpeed, false, 1);
        co_await engine::WaitForPhysicsStep();
    }
    state = canAtk ? MonsterState::AttackRange : MonsterState::Normal;
    co_await engine::WaitForPhysicsStep();
}

engine::Routine MeleeJumpingRush::AttackRange() {
    co_await engine::WaitForPhysicsStep();
    engine::Transform* target = GetPlayerTransform();
    if (!player || !target) {
        state = MonsterState::Normal;
        co_return;
    }
    if (!motion) {
        if (!loggedNoMotion_)
            engine::Debug::LogError(name() +
                                    " has no Motion and cannot leap; it waits out its attack cool time");
        loggedNoMotion_ = true;
        canAtk = false;
        state = MonsterState::Normal;
        co_return;
    }
    if (!InAnimatorState("Jump")) SetTrigger("Jump");
    // Cleared before the leap starts, so that the wait below ends through this leap's callback and
    // not through an earlier one. That wait has no time limit of its own.
    landing = false;
    if (nvAgent) nvAgent->SetEnabled(false);
    // The leap flies on the trajectory component's own clock: a stun does not hold it.
    motion->StartRoutine(
        motion->JumpDropMotion(
            target->position(), jumpSpeed, [this] { landing = true; }, motion->lookRotation_Jump, 0),
        "JumpDropMotion");
    while (!landing) co_await engine::WaitForPhysicsStep();
    if (nvAgent) nvAgent->SetEnabled(true);
    if (!InAnimatorState("Landing")) {
        SetTrigger("Landing");
        LookAtPlayer_Direct();
    }
    co_await WaitTimer(attackMotionTime, nullptr);
    canAtk = false;
    state = MonsterState::Normal;
}

void MeleeJumpingRush::OnCollisionEnter(const engine::Collision& collision) {
    // The bounce also zeroes collTimer, so time against one wall is not carried over to the next;
    // OnCollisionStay adds to it while contact lasts.
    if (freeMove && IsWall(collision)) WallBounce(collision, collTimer);
}

void MeleeJumpingRush::OnCollisionStay(const engine::Collision& collision) {
    if (freeMove && IsWall(collision)) StuckTurn(collTimer);
}
