/*
 * Gives three wandering melee kinds their state routines, which run one bout at a time and leave
 * the next state in `state` for the loop to read when they end. The flags canAtk and canMove link
 * them to the cool-time clock: a routine clears a flag to spend it, and CalcCoolTime raises it
 * again later. Straight movement goes through moveDir and Moving, while the projectile kind also
 * uses its navigation agent and has to switch it off and on between the two ways of moving.
 * Contact damage arrives separately, through collision callbacks or the attack volume.
 */
#include "game/monsters/melee_wanderers.h"

#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/assets/asset_ref.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/combat/collider_check.h"
#include "game/combat/fx_projectile.h"
#include "game/data/drop_tables.h"
#include "game/framework/utility_tool.h"
#include "game/robot/robo_player.h"

using engine::Vector3;

namespace {

// A flat direction of two uniform draws in [-1, 1], not normalised.
Vector3 RawRandomDir() {
    engine::Random& random = engine::Random::Game();
    const float r1 = random.Range(-1.0f, 1.0f);
    const float r2 = random.Range(-1.0f, 1.0f);
    return Vector3(r1, 0, r2);
}

}  // namespace

// ---- MeleeFly ------------------------------------------------------------------------------------------

void MeleeFly::DeclareFields(engine::FieldTable<MeleeFly>& f) {
    f.Add("moveDeltaSpeed", &MeleeFly::moveDeltaSpeed)
        .Add("monsterAttack", &MeleeFly::monsterAttack)
        .Add("triggerAttack", &MeleeFly::triggerAttack);
}

void MeleeFly::OnStart() {
    MeleeMonster::OnStart();
    BindAttackEnter();
}

// Without a player the state stays Normal and the loop comes round again. In reach, canMove is
// cleared on each pass, so the monster holds its place until canAtk returns instead of slipping
// into Run; once the robot leaves, the rest of the move cool time still has to pass before a
// glide.
engine::Routine MeleeFly::Normal() {
    co_await SpawnWait();
    if (!InAnimatorState("Normal")) SetTrigger("Normal");
    if (!player) co_return;
    if (CanAtkStateFun() && monsterAttack) {
        canMove = false;
        if (canAtk) state = MonsterState::AttackRange;
    } else if (canMove) {
        state = MonsterState::Run;
    }
}

engine::Routine MeleeFly::Run() {
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("Run")) SetTrigger("Run");
    if (CanAtkStateFun() && monsterAttack) {
        if (canAtk) state = MonsterState::AttackRange;
    } else if (canMove) {
        canMove = false;
        // The aim is taken once per glide. A pass that reaches the glide without this branch flies
        // on along the previous moveDir.
        moveDir = GetTargetDir(GetPlayerTransform());
    }
    // A glide is made even when the attack was chosen just now: the next decision is Normal's.
    float speed = moveSpeed;
    // The speed is a local copy, so a speed factor added during the glide does not alter it. With
    // moveSpeed 5 and moveDeltaSpeed 5 the glide takes about (5 - 0.1) / 5 = 0.98 s and covers
    // about 2.5 units. A pause makes the delta 0 and merely suspends it. moveDeltaSpeed must be
    // above 0 or the loop has no end.
    while (speed > kGlideEndSpeed) {
        co_await engine::WaitForPhysicsStep();
        speed -= GetDeltaTime() * moveDeltaSpeed;
        Moving(speed, false, 1);
    }
    co_await engine::WaitForPhysicsStep();
    state = MonsterState::Normal;
}

// This starts the strike and returns without waiting for the animation; damage comes from the
// attack volume bound in OnStart. The facing is set only when the animation is newly triggered.
engine::Routine MeleeFly::AttackRange() {
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("AttackRange")) {
        SetTrigger("AttackRange");
        if (engine::Transform* target = GetPlayerTransform()) transform()->LookAt(target->position());
    }
    // Spending canAtk starts the cool time, so Normal cannot choose another strike until
    // CalcCoolTime raises it.
    canAtk = false;
    state = MonsterState::Normal;
}

void MeleeFly::OnCollisionEnter(const engine::Collision& collision) {
    engine::SceneObject* other = collision.sceneObject();
    // Body contact is independent of the attack volume and of canAtk: each new contact with the
    // robot hurts it, but staying in contact does not.
    if (!triggerAttack || destroyed || !other || !other->CompareTag("Player")) return;
    Unit* unit = other->GetComponent<Unit>();
    if (!unit) return;
    // A bare record: no attacker, no element, only the damage.
    Infos::DamageInfoPtr touch = Infos::DamageInfo::Create();
    touch->AtkType = Infos::AtkType::Melee;
    touch->DmgType = Infos::DamageType::Basic;
    touch->Damage = damage;
    unit->SetHit(touch);
}

// ---- MeleeNoneTarget -----------------------------------------------------------------------------------

void MeleeNoneTarget::DeclareFields(engine::FieldTable<MeleeNoneTarget>& f) {
    f.Add("boundingMove", &MeleeNoneTarget::boundingMove)
        .Add("monsterBounding", &MeleeNoneTarget::monsterBounding)
        .Add("lookAtSlerp", &MeleeNoneTarget::lookAtSlerp)
        .Add("slerpTimeRatio", &MeleeNoneTarget::slerpTimeRatio)
        .Add("isHealingHeartDrone", &MeleeNoneTarget::isHealingHeartDrone);
}

void MeleeNoneTarget::OnStart() {
    MeleeMonster::OnStart();
    // The length is kept as drawn and Moving multiplies by it, so draws of 0.3 and 0.4 give a
    // first leg at half of moveSpeed. A bounce replaces it with a unit direction.
    moveDir = RawRandomDir();
}

// Runs once in the ordinary course: Run leaves `state` alone, so the loop keeps restarting Run
// from here on.
engine::Routine MeleeNoneTarget::Normal() {
    co_await engine::WaitForPhysicsStep();
    if (!spawnAniIgnore)
        while (InAnimatorState("Spawn")) co_await engine::WaitForPhysicsStep();
    state = MonsterState::Run;
}

// One call covers a single physics step, or one pause with its turn; the loop supplies the
// repetition.
engine::Routine MeleeNoneTarget::Run() {
    co_await engine::WaitForPhysicsStep();
    if (boundingMove) {
        if (!InAnimatorState("Run")) SetTrigger("Run");
        Moving(moveSpeed, lookAtSlerp, slerpTimeRatio);
        co_return;
    }
    // canMove means here that the move cool time has run out and a rest is due, not that the
    // monster may start moving. Until then the last line of the routine keeps it going straight.
    if (canMove) {
        if (!InAnimatorState("Normal")) SetTrigger("Normal");
        co_await engine::WaitForSeconds(1);
        if (!InAnimatorState("Run")) SetTrigger("Run");
        // Cleared after the one-second rest, so the next straight leg gets the full move cool
        // time.
        canMove = false;
        moveDir = RawRandomDir().normalized();
        Moving(0, lookAtSlerp, slerpTimeRatio);  // turns only
        co_return;
    }
    Moving(moveSpeed, lookAtSlerp, slerpTimeRatio);
}

void MeleeNoneTarget::OnTriggerEnter(engine::Collider* other) {
    if (!destroyed) ColliderEnter(other, damage, Infos::AtkType::Melee);
}

// Shared by the enter and stay callbacks, so that whatever starts a bounce also counts toward the
// stuck turn.
bool MeleeNoneTarget::Bounces(const engine::Collision& collision) const {
    engine::SceneObject* other = collision.sceneObject();
    return IsWall(collision) || (monsterBounding && other && other->CompareTag("Monsters"));
}

// A bounce restarts the timer that OnCollisionStay runs up. If the monster is still pressed
// against something after kStuckTurnTime, StuckTurn picks a random direction, which frees it from
// corners where reflections lead back into a wall. The one timer serves all contacts together.
void MeleeNoneTarget::OnCollisionEnter(const engine::Collision& collision) {
    if (Bounces(collision)) WallBounce(collision, timer);
}

void MeleeNoneTarget::OnCollisionStay(const engine::Collision& collision) {
    if (Bounces(collision)) StuckTurn(timer);
}

// An ordinary function, not a coroutine: the hearts drop during the call itself, and the base
// routine is handed back for the caller to run. A co_await added here would change that timing and
// rule out the plain return.
engine::Routine MeleeNoneTarget::Die() {
    DropDroneHearts();
    return Monster::Die();
}

void MeleeNoneTarget::DropDroneHearts() {
    if (!isHealingHeartDrone) return;
    auto* battle = Managers::PlayManager::FindExisting();
    const Infos::D_DropStageTable* table = Infos::PlayerInfo::Get().DropStageTable.get();
    if (!battle || !table) {
        engine::Debug::LogWarning(name() + ": a healing drone without " +
                                  (battle ? "the drop-stage table" : "a battle") + " drops no hearts");
        return;
    }
    const int chapter = battle->chapter;
    // The first row of the current chapter decides and later rows for it are ignored. A dropCount
    // of 2 asks for two hearts of 300 each.
    for (const Infos::DropHealingHeart_Drone& row : table->Entities_DropHealingHeart_Drone) {
        if (row.chapter != chapter) continue;
        battle->DropHealingHearts(row.dropCount, transform()->position(), kDroneHeartHealing, false);
        return;
    }
    engine::Debug::LogWarning(name() + ": no healing-drone row for chapter " + std::to_string(chapter) +
                              "; it drops no hearts");
}

// ---- MeleeProjectile -----------------------------------------------------------------------------------

void MeleeProjectile::DeclareFields(engine::FieldTable<MeleeProjectile>& f) {
    f.Add("attack2_Damage", &MeleeProjectile::attack2_Damage)
        .Add("attack2_clip", &MeleeProjectile::attack2_clip)
        .Add("projectile", &MeleeProjectile::projectile)
        .Add("projectile_Speed", &MeleeProjectile::projectile_Speed)
        .Add("projectile_DeadTimer", &MeleeProjectile::projectile_DeadTimer)
        .Add("projectile_PatchTimer", &MeleeProjectile::projectile_PatchTimer)
        .Add("projectile_PatchCycle", &MeleeProjectile::projectile_PatchCycle)
        .Add("attack2_Point", &MeleeProjectile::attack2_Point);
}

bool MeleeProjectile::MeleeEnter(engine::Collider* other) {
    return PlainMeleeHit(other, damage);
}

void MeleeProjectile::OnStart() {
    // Binds its own hit in place of AttackEnter, so isLighting has no effect on this kind's
    // strike.
    BindAttackVolume([this](engine::Collider* other) { return MeleeEnter(other); });
    MeleeMonster::OnStart();
    attack2_dealy = GetClipDelayTime(attack2_clip.Get("the shot clip of " + name()));
}

// In reach it waits in Normal for canAtk; out of reach, or without a player, it waits for canMove.
// The distance test matters only here, since Run goes to the attack from anywhere.
engine::Routine MeleeProjectile::Normal() {
    co_await SpawnWait();
    extraRotation = true;
    if (!InAnimatorState("Normal")) SetTrigger("Normal");
    if (player) {
        if (CanAtkStateFun()) {
            canMove = false;
            state = canAtk ? MonsterState::AttackRange : MonsterState::Normal;
        } else {
            state = canMove ? MonsterState::Run : MonsterState::Normal;
        }
    } else if (canMove) {
        state = MonsterState::Run;
    }
}

engine::Routine MeleeProjectile::Run() {
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("Run")) SetTrigger("Run");
    // Moving shifts the transform directly, and an enabled agent would work against it. FollowUp
    // switches the agent on again for the chase.
    if (nvAgent) nvAgent->SetEnabled(false);
    while (true) {
        if (canMove) {
            canMove = false;
            moveDir = UtilityTool::Get().GetRandomDir_InStage(transform()->position(), 4);
        }
        // The wandering ends when the attack has cooled down, whatever the distance. Until then a
        // new direction is drawn each time the move cool time runs out.
        if (canAtk) {
            state = MonsterState::AttackRange;
            co_await engine::WaitForPhysicsStep();
            co_return;
        }
        Moving(moveSpeed, true, 2);
        co_await engine::WaitForPhysicsStep();
    }
}

// The living projectile chooses the phase. After a successful Shoot `state` is still AttackRange,
// so the loop comes straight back and takes FollowUp; once the projectile is gone, the next attack
// shoots again.
engine::Routine MeleeProjectile::AttackRange() {
    if (!player) {
        state = MonsterState::Normal;
        co_return;
    }
    if (!shot_Projectile)
        co_await Shoot();
    else
        co_await FollowUp();
}

engine::Routine MeleeProjectile::Shoot() {
    const engine::Template* shell = projectile.empty() ? nullptr : engine::AssetRefs::Load(projectile);
    const FxProjectile_Patch* prototype = shell ? shell->root()->GetComponent<FxProjectile_Patch>() : nullptr;
    // Without a template or muzzle point the attack is spent as if made, so retries come at the
    // pace of the cool time, and the error is logged once per monster.
    if (!prototype || !attack2_Point) {
        if (!loggedNoShot_)
            engine::Debug::LogError(name() + " cannot shoot: " +
                                    (!prototype ? "no projectile template \"" + projectile.path + "\""
                                                : std::string("no attack2_Point")));
        loggedNoShot_ = true;
        canAtk = false;
        state = MonsterState::Normal;
        co_await engine::WaitForFrame();
        co_return;
    }
    if (!InAnimatorState("AttackRange2")) SetTrigger("AttackRange2");
    co_await WaitTimer(attack2_dealy, nullptr);
    // The player is looked up again because it may have gone during the wait for the shot's
    // moment.
    engine::Transform* aim = player ? player->GetTargetTransform() : nullptr;
    shot_Projectile = FxProjectile_Patch::Clone_Patch(
        prototype, GetPlayerDir(), attack2_Point->position(), projectile_Speed, projectile_DeadTimer, aim,
        projectile_PatchTimer, projectile_PatchCycle, attack2_Damage);
    canAtk = false;
    const engine::AnimationClip* clip = attack2_clip.Get("the shot clip of " + name());
    // Waits out the rest of the clip: with a length of 1.2 and a delay of 0.4, the two waits add
    // up to 1.2 s. A result of 0 or less ends at once, and the frame wait below still yields.
    co_await WaitTimer((clip ? clip->length() : 0) - attack2_dealy, nullptr);
    co_await engine::WaitForFrame();
}

engine::Routine MeleeProjectile::FollowUp() {
    engine::Ref<engine::Transform> target = GetPlayerTransform();
    // Set before the loop so that both exits, the strike and a lost target, lead back to Normal.
    state = MonsterState::Normal;
    if (nvAgent) nvAgent->SetEnabled(true);
    // The attack cool time is not asked here: it only gates the way back in through Normal and Run.
    while (player && target) {
        const float stopping = nvAgent ? nvAgent->stoppingDistance : 0;
        if (GetTargetDist(target.get()) < stopping) {
            if (!InAnimatorState("AttackRange")) SetTrigger("AttackRange");
            // The cool time starts with the strike and so runs alongside its animation.
            canAtk = false;
            co_await WaitTimer(attackMotionTime, nullptr);
            co_await engine::WaitForFrame();
            co_return;
        }
        if (!InAnimatorState("Run")) SetTrigger("Run");
        extraRotation = true;
        // PauseRoutine disables the agent while isStop is set, so no destination is given then.
        if (!isStop && nvAgent) nvAgent->SetDestination(target->position());
        co_await engine::WaitForPhysicsStep();
    }
}
