/*
 * Supplies what the melee monsters share: the start of their loops, the hit handler, timed speed
 * bursts, and the steps from which concrete kinds build their states. The constructor registers
 * the state routines by name, OnStart launches the main loop and, if isRush is set, the rush loop
 * beside it, and OnUpdate adds the turning. A kind's Normal can await SpawnWait and then call
 * MeleeDecisionStep, whose choice of Run or AttackRange leads to MeleeChaseStep or to the kind's
 * own strike. The wall helpers redirect kinds that move by moveDir.
 */
#include "game/monsters/melee_monster.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/combat/collider_check.h"
#include "game/framework/effect_manager.h"
#include "game/robot/robo_player.h"

using engine::Vector3;

std::span<const std::pair<const char*, MeleeMonster::ColliderAttackType>> EnumEntries(
    MeleeMonster::ColliderAttackType) {
    using T = MeleeMonster::ColliderAttackType;
    static constexpr std::pair<const char*, T> kEntries[] = {{"Enter", T::Enter}, {"Stay", T::Stay}};
    return kEntries;
}

MeleeMonster::MeleeMonster() {
    // These are virtual functions, so a pointer to the base version still runs the override of the
    // concrete kind.
    RegisterRoutine("Normal", &MeleeMonster::Normal);
    RegisterRoutine("AttackRange", &MeleeMonster::AttackRange);
    RegisterRoutine("AttackRange2", &MeleeMonster::AttackRange2);
    RegisterRoutine("Run", &MeleeMonster::Run);
    RegisterMethod("AttackColliderOn", &MeleeMonster::AttackColliderOn);
    RegisterMethod("AttackColliderOff", &MeleeMonster::AttackColliderOff);
}

void MeleeMonster::DeclareFields(engine::FieldTable<MeleeMonster>& f) {
    f.Add("colliderCheck", &MeleeMonster::colliderCheck)
        .Add("colliderAttackType", &MeleeMonster::colliderAttackType)
        .Add("isRush", &MeleeMonster::isRush)
        .Add("rushCycle", &MeleeMonster::rushCycle)
        .Add("rushTimer", &MeleeMonster::rushTimer)
        .Add("rushSpeedRatio", &MeleeMonster::rushSpeedRatio)
        .Add("isLighting", &MeleeMonster::isLighting)
        .Add("sturnTimer", &MeleeMonster::sturnTimer)
        .Add("extraRotation", &MeleeMonster::extraRotation)
        .Add("extraRotationSpeed", &MeleeMonster::extraRotationSpeed);
}

// ---- hooks ---------------------------------------------------------------------------------------------

void MeleeMonster::OnStart() {
    Monster::OnStart();
    StartRoutine(Routine(), "Routine");
    if (isRush) StartRoutine(RushRoutine(), "RushRoutine");
}

void MeleeMonster::OnUpdate() {
    Monster::OnUpdate();
    if (extraRotation && nvAgent && nvAgent->enabled()) NvAgentExtraRotation();
}

void MeleeMonster::SetHardModeRatios(float atk, float hp) {
    Monster::SetHardModeRatios(atk, hp);
    // The ratios multiply the present values, so a second call compounds: a fullHp of 1000 with
    // 1.5 gives 1500, then 2250. currentHp is refilled to the new maximum.
    fullHp *= hp;
    damage *= atk;
    currentHp = fullHp;
}

void MeleeMonster::AttackColliderOn() {
    if (colliderCheck) colliderCheck->ColliderEnable(true);
}

void MeleeMonster::AttackColliderOff() {
    if (colliderCheck) colliderCheck->ColliderEnable(false);
}

// ---- the melee hit, the rush and the turn --------------------------------------------------------------

bool MeleeMonster::AttackEnter(engine::Collider* other) {
    // destroyed is tested first, so once it is set the volume does no more damage. The result
    // tells the caller whether the hit counted, and the lightning below follows only a hit that
    // did.
    if (destroyed || !ColliderEnter(other, damage, Infos::AtkType::Melee)) return false;
    if (!isLighting) return true;
    auto* robot = other->sceneObject()->GetComponent<RoboPlayer>();
    if (!robot) return true;
    robot->PausePlayer(sturnTimer);
    if (engine::Transform* head = robot->GetPlayerHeadTransform(nullptr, false))
        Managers::EffectManager::GetManager()->PlayOneShot(Managers::EffectManager::ActionType::LightningLoop,
                                                           head, head->position(), sturnTimer, false);
    return true;
}

engine::Routine MeleeMonster::RushRoutine() {
    // rushTimer is both the delay before the first burst and the length of each one; rushCycle is
    // the pause between. With 2 and 5, bursts run from 2 to 4 and from 9 to 11.
    co_await WaitTimer(rushTimer, nullptr);
    while (true) {
        const int burst = AddSpeedFactor(rushSpeedRatio);
        co_await WaitTimer(rushTimer, nullptr);
        RemoveSpeedFactor(burst);
        co_await WaitTimer(rushCycle, nullptr);
    }
}

void MeleeMonster::NvAgentExtraRotation() {
    if (!nvAgent) return;
    const Vector3 dir = nvAgent->steeringTarget() - transform()->position();
    // A zero vector gives LookRotation no direction, so the goal falls back to identity. Each
    // frame covers a share of the remaining angle: a speed of 5 at 0.02 turns a tenth of it.
    const engine::Quaternion goal =
        dir == Vector3::zero() ? engine::Quaternion::identity() : engine::Quaternion::LookRotation(dir);
    transform()->SetRotation(engine::Quaternion::Slerp(transform()->rotation(), goal,
                                                       extraRotationSpeed * engine::Time::deltaTime()));
}

// ---- idle state routines -------------------------------------------------------------------------------

engine::Routine MeleeMonster::Normal() {
    bool spawning = true;
    while (spawning) {
        spawning = InAnimatorState("Spawn");
        co_await engine::WaitForPhysicsStep();
    }
}

engine::Routine MeleeMonster::IdleStep() {
    // A state that a kind does not implement leaves state alone and still waits one step, so
    // running it over and over does not spin.
    co_await engine::WaitForPhysicsStep();
}
engine::Routine MeleeMonster::AttackRange() {
    return IdleStep();
}
engine::Routine MeleeMonster::AttackRange2() {
    return IdleStep();
}
engine::Routine MeleeMonster::Run() {
    return IdleStep();
}

// ---- shared steps --------------------------------------------------------------------------------------

void MeleeMonster::BindAttackEnter() {
    if (!colliderCheck) {
        engine::Debug::LogError(name() + " has no attack volume (colliderCheck) and cannot strike");
        return;
    }
    BindAttackVolume([this](engine::Collider* other) { return AttackEnter(other); });
}

void MeleeMonster::BindAttackVolume(std::function<bool(engine::Collider*)> hit) {
    if (colliderCheck) colliderCheck->enterTriggerAction = std::move(hit);
}

bool MeleeMonster::PlainMeleeHit(engine::Collider* other, float dmg) {
    return !destroyed && ColliderEnter(other, dmg, Infos::AtkType::Melee);
}

bool MeleeMonster::InAnimatorState(std::string_view stateName) {
    // False without an animator, so waits for "Spawn" to end do not hang.
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(stateName);
}

engine::Routine MeleeMonster::SpawnWait() {
    // This first wait is the only certain one in a Normal that just goes on to MeleeDecisionStep,
    // so it is needed even when there is no spawn animation.
    co_await engine::WaitForPhysicsStep();
    while (InAnimatorState("Spawn")) co_await engine::WaitForPhysicsStep();
}

void MeleeMonster::MeleeDecisionStep() {
    if (!InAnimatorState("Normal")) {
        SetStopNvAgent(true);
        SetTrigger("Normal");
    }
    // Returns with the agent still stopped if the Normal animation was just triggered, so the
    // monster stays put without a robot.
    if (!player) return;
    if (CanAtkStateFun()) {
        canMove = false;
        state = canAtk ? MonsterState::AttackRange : MonsterState::Normal;
    } else if (canMove) {
        state = MonsterState::Run;
    }
    SetStopNvAgent(false);
}

engine::Routine MeleeMonster::MeleeChaseStep() {
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("Run")) SetTrigger("Run");
    while (true) {
        if (CanAtkStateFun()) {
            state = canAtk ? MonsterState::AttackRange : MonsterState::Normal;
            co_await engine::WaitForPhysicsStep();
            co_return;
        }
        if (!player) {
            canMove = false;
            state = MonsterState::Normal;
            co_await engine::WaitForPhysicsStep();
            co_return;
        }
        if (!isStop && nvAgent)
            if (engine::Transform* target = GetPlayerTransform()) nvAgent->SetDestination(target->position());
        co_await engine::WaitForPhysicsStep();
    }
}

bool MeleeMonster::IsWall(const engine::Collision& collision) {
    engine::SceneObject* other = collision.sceneObject();
    return other && (other->CompareTag("Wall") || other->CompareTag("Wall_Pass"));
}

Vector3 MeleeMonster::BounceDir(const engine::Collision& collision) const {
    const Vector3 forward = transform()->forward().normalized();
    if (collision.contactCount == 0) return Vector3(forward.x, 0, forward.z).normalized();
    // Forward (0.6, 0, 0.8) against a wall with normal (-1, 0, 0) becomes (-0.6, 0, 0.8). Clearing
    // y afterwards keeps a sloped contact from sending the monster up or down.
    Vector3 bounced = Vector3::Reflect(forward, collision.GetContact(0).normal);
    bounced.y = 0;
    return bounced.normalized();
}

void MeleeMonster::WallBounce(const engine::Collision& collision, float& stuckTimer) {
    moveDir = BounceDir(collision);
    stuckTimer = 0;
}

void MeleeMonster::StuckTurn(float& stuckTimer) {
    // Repeated calls during a lasting contact add up until the limit is passed; the random move
    // then gets the monster out of a corner where bouncing alone did not free it.
    stuckTimer += engine::Time::deltaTime();
    if (stuckTimer <= kStuckTurnTime) return;
    SetRandomMove();
    stuckTimer = 0;
}
