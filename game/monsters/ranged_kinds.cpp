/*
 * Drives the shooting monsters' state routines, which hand over to one another through the shared
 * member state. A Normal routine weighs range, canAtk and, in some kinds, canMove or curShootCount
 * to choose the next state; an attack routine waits out its timing and writes Normal back. Firing
 * a volley also writes canAtk, and so decides whether a later Normal may start an attack. The
 * line-drawing kinds must finish AimWithLine before they fire, because it spends one attack of the
 * burst and leaves the result in lastOfBurst. The decals and the mole's shots come from
 * animation-event handlers while the attack routine merely waits.
 */
#include "game/monsters/ranged_kinds.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "game/battle/play_manager.h"
#include "game/monsters/bullet_decal.h"

using engine::Vector3;
using State = Monster::MonsterState;

namespace {
// A clip that can't be had counts as 0 seconds, so the mole's wait for it shrinks to nothing and
// the attack goes on.
float ClipLength(engine::AssetSlot<engine::AnimationClip>& clip, const std::string& owner) {
    const engine::AnimationClip* loaded = clip.Get(owner);
    return loaded ? loaded->length() : 0;
}
}  // namespace

// ---- the line-drawing shooters -------------------------------------------------------------------------

RangedLineShooter::RangedLineShooter() {
    // The cast picks the overload without arguments; the base's Fire(bool) is visible here too, so
    // the bare name would be ambiguous.
    RegisterMethod("Fire", static_cast<void (RangedLineShooter::*)()>(&RangedLineShooter::Fire));
    RegisterMethod("FireLineRenderer", &RangedLineShooter::FireLineRenderer);
}

void RangedLineShooter::DeclareFields(engine::FieldTable<RangedLineShooter>& f) {
    f.Add("bulletLine_duration", &RangedLineShooter::bulletLine_duration);
}

// The count drops before the test: with 1 attack left it becomes 0 and canAtk ends false, with 0
// left it becomes -1 and canAtk ends true.
void RangedLineShooter::Fire() {
    curShootCount -= 1;
    Fire(curShootCount < 0);
    state = State::Normal;
}

// The waits add up to about attackDelayTime, so the caller can fire as soon as this returns. With
// a delay of 0.5, a line delay of 0 and a duration of 0.7, the line grows for 0.35 seconds and is
// held for 0.15. It stays up until Fire removes it.
engine::Routine RangedLineShooter::AimWithLine() {
    co_await engine::WaitForPhysicsStep();
    SetTrigger("AttackRange");
    const float phase = attackDelayTime - attackLineDelayTime;
    const float grow = phase * bulletLine_duration;
    float timer = 0;
    LookAtPlayer_Direct();
    co_await WaitTimer(attackLineDelayTime, nullptr);
    while (timer <= grow) {
        timer += GetDeltaTime();
        // Turning comes before drawing because the line is laid along the monster's current
        // facing.
        LookAtPlayer_Direct();
        // The ratio can pass 1 slightly on the last turn of the loop, by at most one frame's time;
        // a growing time of 0 draws the full width at once.
        FireLineRender(grow > 0 ? timer / grow : 1);
        co_await engine::WaitForEndOfFrame();
    }
    co_await WaitTimer(phase * (1 - bulletLine_duration), nullptr);
    curShootCount -= 1;
    lastOfBurst = curShootCount < 0;
}

// The order sets the priority: an unfinished burst goes on without a new range or canAtk test,
// then comes a run, and a new burst starts only when no run is due. RunRandomly clears canMove,
// which lets the next pass reach the attack test.
engine::Routine RangedBasic::Normal() {
    co_await WaitSpawn();
    SetTrigger("Normal");
    if (curShootCount >= 1) {
        state = State::AttackRange;
    } else if (canMove && moveSpeed > 0) {
        state = State::Run;
    } else if (CanAtkStateFun() && canAtk) {
        curShootCount = shootCount;
        state = State::AttackRange;
    }
}

engine::Routine RangedBasic::Run() {
    return RunRandomly();
}

engine::Routine RangedBasic::AttackRange() {
    co_await AimWithLine();
    const bool end = lastOfBurst;
    const bool multiShot = multiShotCount > 1;
    for (int shot = 0; shot < (multiShot ? multiShotCount : 1); ++shot) {
        co_await WaitForPlay();
        Fire(end);
        // The wait follows the last volley too: 3 volleys at 0.2 seconds add 0.6 seconds before
        // the recovery wait below.
        if (multiShot) co_await WaitTimer(multiShotCycle, nullptr);
    }
    co_await WaitTimer(attackMotionTime - attackDelayTime, nullptr);
    state = State::Normal;
    co_await engine::WaitForFrame();
}

engine::Routine RangedTraking::Normal() {
    co_await WaitSpawn();
    // Nothing is decided until the animator has really reached Normal; until then a pass only sets
    // the trigger and leaves state alone.
    if (!InAnimatorState("Normal")) {
        SetTrigger("Normal");
        co_return;
    }
    if (!player) co_return;
    const bool inRange = CanAtkStateFun();
    if (inRange && canAtk)
        state = State::AttackRange;
    else if (!inRange && canMove)
        state = State::Run;
}

// One pass is a single physics step. State stays Run until an attack is possible, so the
// destination follows the target from pass to pass.
engine::Routine RangedTraking::Run() {
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("Run")) {
        SetTrigger("Run");
        canMove = false;
        if (nvAgent) nvAgent->SetStopped(false);
    }
    if (!isStop && nvAgent)
        if (engine::Transform* target = GetPlayerTransform()) nvAgent->SetDestination(target->position());
    if (CanAtkStateFun() && canAtk) {
        // The agent is halted before the attack so that it doesn't go on walking during it; the
        // next entry into Run releases it.
        if (nvAgent) nvAgent->SetStopped(true);
        state = State::AttackRange;
    }
}

// It never sets curShootCount before an attack, so every attack ends with canAtk set: the attack cool
// time never holds it back.
engine::Routine RangedTraking::AttackRange() {
    co_await AimWithLine();
    co_await WaitForPlay();
    // One volley per attack: multiShotCount plays no part in this kind.
    Fire(lastOfBurst);
    co_await WaitTimer(attackMotionTime - attackDelayTime, nullptr);
    state = State::Normal;
}

// ---- the fixed kind ------------------------------------------------------------------------------------

RangedFixed::RangedFixed() {
    RegisterMethod("FireBulletDecal", &RangedFixed::FireBulletDecal);
}

void RangedFixed::DeclareFields(engine::FieldTable<RangedFixed>& f) {
    f.Add("bullet_Decal", &RangedFixed::bullet_Decal);
}

void RangedFixed::OnStart() {
    // The decals deal the damage as placed: before the first frame's battle-option and power ratios.
    if (bullet_Decal)
        bullet_Decal->SetDecalDamage(damage);
    else
        engine::Debug::LogError(
            name() + ": a fixed ranged monster without its decal launcher; it attacks without decals");
    RangedMonster::OnStart();
}

engine::Routine RangedFixed::Normal() {
    co_await WaitSpawn();
    SetTrigger("Normal");
    // With a shootCount of 1 or more this branch takes over from the second attack on; a
    // shootCount of 0 sends each pass through the range test below.
    if (curShootCount > 0) {
        state = State::AttackRange;
    } else if (CanAtkStateFun() && canAtk) {
        curShootCount = shootCount;
        state = State::AttackRange;
    }
}

engine::Routine RangedFixed::Run() {
    return RunRandomly();
}  // its Normal never chooses it

// curShootCount is never lowered here: once it has decided to attack it attacks back to back, one attack
// per attack clip, in range or not.
engine::Routine RangedFixed::AttackRange() {
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("AttackRange")) {
        LookAtPlayer(2, true);
        SetTrigger("AttackRange");
    }
    co_await WaitTimer(attackMotionTime, nullptr);
    // This kind never calls Fire(bool), which clears canAtk for the others, so it is cleared by
    // hand.
    canAtk = false;
    state = State::Normal;
}

void RangedFixed::FireBulletDecal() {
    if (bullet_Decal) bullet_Decal->FireDecal();
}

// ---- the jumping kind ----------------------------------------------------------------------------------

void RangedJumping::DeclareFields(engine::FieldTable<RangedJumping>& f) {
    f.Add("jump", &RangedJumping::jump);
}

void RangedJumping::OnStart() {
    RangedMonster::OnStart();
    // Without a jump clip jumpTime keeps its default of 1 second.
    if (const engine::AnimationClip* clip = jump.Get(name() + " jump")) jumpTime = clip->length();
}

engine::Routine RangedJumping::Normal() {
    return AttackWhenInRange();
}

engine::Routine RangedJumping::AttackRange() {
    co_await engine::WaitForPhysicsStep();
    SetTrigger("Jump");
    engine::Random& random = engine::Random::Game();
    engine::Transform* target = GetPlayerTransform();
    Vector3 d;
    // Out of range or without a target the jump goes in a random flat direction; in range it goes
    // toward the target, with up to 0.5 of scatter on x and z before normalizing.
    if (!target || GetTargetDist(target) > attackRange) {
        // Two statements rather than two constructor arguments, whose evaluation order C++ leaves
        // open; this way x takes the first draw.
        const float r1 = random.Range(-1.0f, 1.0f);
        const float r2 = random.Range(-1.0f, 1.0f);
        d = Vector3(r1, 0, r2).normalized();
    } else {
        const float r1 = random.Range(-0.5f, 0.5f);
        const float r2 = random.Range(-0.5f, 0.5f);
        d = (GetTargetDir(target) + Vector3(r1, 0, r2)).normalized();
    }
    float t = 0;
    while (t <= jumpTime) {
        const float dt = GetDeltaTime();
        t += dt;
        transform()->Translate(Vector3(d.x, 0, d.z) * moveSpeed * dt, true);
        co_await engine::WaitForPhysicsStep();
    }
    SetTrigger("AttackRange");
    LookAtPlayer_Direct();
    co_await WaitTimer(attackDelayTime, nullptr);
    co_await WaitForPlay();
    Fire(false);
    // The remainder is taken from the cool time, not the motion time, so the monster stays in this
    // state until the cool time has run out.
    co_await WaitTimer(attackCoolTime - attackDelayTime, nullptr);
    state = State::Normal;
}

// ---- the mole ------------------------------------------------------------------------------------------

RangedMole::RangedMole() {
    RegisterMethod("Fire_Event", &RangedMole::Fire_Event);
}

void RangedMole::DeclareFields(engine::FieldTable<RangedMole>& f) {
    f.Add("jump", &RangedMole::jump)
        .Add("landing", &RangedMole::landing)
        .Add("randomAngleRange", &RangedMole::randomAngleRange);
}

engine::Routine RangedMole::Normal() {
    return AttackWhenInRange();
}  // as the jumping kind's

engine::Routine RangedMole::AttackRange() {
    co_await engine::WaitForPhysicsStep();
    SetTrigger("Jump");
    co_await WaitTimer(ClipLength(jump, name() + " jump"), nullptr);
    SetTrigger("Landing");
    // It resurfaces anywhere in the arena, wherever the target stands.
    if (Managers::PlayManager* battle = Managers::PlayManager::FindExisting())
        transform()->SetPosition(battle->GetStageRandomPos());
    co_await WaitTimer(ClipLength(landing, name() + " landing"), nullptr);
    SetTrigger("AttackRange");
    LookAtPlayer_Direct();
    co_await WaitTimer(attackClip.loaded() ? attackClip.loaded()->length() : 0,
                       nullptr);  // Fire_Event fires meanwhile
    state = State::Normal;
    // Cleared here as well, so an attack clip that fired no event still counts as an attack.
    canAtk = false;
}

// Volleys follow the body's facing, so turning the body spreads the shots: by default up to 5
// degrees to either side. Facing the target anew first keeps the turns of successive events from
// adding up.
void RangedMole::Fire_Event() {
    LookAtPlayer_Direct();
    const float turn = engine::Random::Game().Range(-randomAngleRange, randomAngleRange);
    transform()->Rotate(Vector3(0, turn, 0));
    Fire(false);
}
