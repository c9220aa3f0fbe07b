/*
 * Drives a sword boss as a loop between a resting routine and four attack routines. Normal takes
 * the next entry of the current pattern set and writes it to state; each attack routine sets its
 * animation trigger, waits out its clips and writes Normal back. The crescents and spirals are
 * released by clip events, so the routines of those two attacks hold just the timing. SetHit runs
 * beside the loop and steers it through shared fields: the pattern set and its index at half HP,
 * and buffPatternCycle while an antenna stands. Contact damage comes back through small callbacks
 * that differ in the damage they pass on.
 */
#include "game/bosses/boss_swordbot.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "game/battle/play_manager.h"
#include "game/combat/collider_check.h"
#include "game/monsters/buff_monster.h"
#include "game/monsters/bullet_line_renderer.h"

using engine::Vector3;
using Managers::PlayManager;

std::span<const std::pair<const char*, Boss_SwordBot::Pattern>> EnumEntries(Boss_SwordBot::Pattern) {
    using P = Boss_SwordBot::Pattern;
    // Must be static: the returned span does not own the entries and would dangle over a local
    // array.
    static constexpr std::pair<const char*, P> kEntries[] = {
        {"MoonCut", P::MoonCut}, {"JumpAttack", P::JumpAttack}, {"Baldo", P::Baldo}, {"CycleAttack", P::CycleAttack}};
    return kEntries;
}

namespace {
// Turns about the up axis, so a vertical part of forward is kept, not removed. The result has unit
// length, which makes it usable as a direction for lines and bullets alike.
Vector3 TurnedFlat(const Vector3& forward, float degrees) {
    return (engine::Quaternion::AngleAxis(degrees, Vector3::up()) * forward).normalized();
}
// Shared by the collision callback and the dash cast, so both agree on what ends a dash. A null
// object is no wall.
bool IsWallObject(const engine::SceneObject* o) { return o && (o->CompareTag("Wall") || o->CompareTag("Wall_Pass")); }
}  // namespace

// Routines and clip-event methods are registered under strings, so renaming one of these methods
// means checking the string, and whatever refers to it by that string, as well.
Boss_SwordBot::Boss_SwordBot() {
    RegisterRoutine("Normal", &Boss_SwordBot::Normal);
    RegisterRoutine("AttackRange", &Boss_SwordBot::AttackRange);
    RegisterRoutine("AttackRange2", &Boss_SwordBot::AttackRange2);
    RegisterRoutine("AttackRange3", &Boss_SwordBot::AttackRange3);
    RegisterRoutine("AttackRange4", &Boss_SwordBot::AttackRange4);
    RegisterMethod("DrawLineRenderer", &Boss_SwordBot::DrawLineRenderer);
    RegisterMethod("FireMoon", &Boss_SwordBot::FireMoon);
    RegisterMethod("FireSpiral", &Boss_SwordBot::FireSpiral);
}

// Running state such as patterns, patternIdx and buffPatternCycle is not listed here; it starts
// from the defaults in the class or from OnStart.
void Boss_SwordBot::DeclareFields(engine::FieldTable<Boss_SwordBot>& f) {
    f.Add("bulletPoint", &Boss_SwordBot::bulletPoint)
        .Add("bulletObject", &Boss_SwordBot::bulletObject)
        .Add("bulletSpd", &Boss_SwordBot::bulletSpd)
        .Add("line_StartWidth", &Boss_SwordBot::line_StartWidth)
        .Add("line_EndWidth", &Boss_SwordBot::line_EndWidth)
        .Add("angle", &Boss_SwordBot::angle)
        .Add("jumpDecal", &Boss_SwordBot::jumpDecal)
        .Add("landingEffect", &Boss_SwordBot::landingEffect)
        .Add("triggerCollider", &Boss_SwordBot::triggerCollider)
        .Add("triggerColliderCheck", &Boss_SwordBot::triggerColliderCheck)
        .Add("baldoSpeed", &Boss_SwordBot::baldoSpeed)
        .Add("spiralObject", &Boss_SwordBot::spiralObject)
        .Add("spiralDeadEffect", &Boss_SwordBot::spiralDeadEffect)
        .Add("spiralObjectTimer", &Boss_SwordBot::spiralObjectTimer)
        .Add("spiralColliderCheck", &Boss_SwordBot::spiralColliderCheck)
        .Add("antenaObject", &Boss_SwordBot::antenaObject)
        .Add("antenaObjectHP", &Boss_SwordBot::antenaObjectHP)
        .Add("buffPatternCycleRatio", &Boss_SwordBot::buffPatternCycleRatio)
        .Add("buffEffects", &Boss_SwordBot::buffEffects)
        .Add("patterns_1_1", &Boss_SwordBot::patterns_1_1)
        .Add("patterns_1_2", &Boss_SwordBot::patterns_1_2)
        .Add("patterns_1_3", &Boss_SwordBot::patterns_1_3)
        .Add("patterns_2_1", &Boss_SwordBot::patterns_2_1)
        .Add("patternCycle", &Boss_SwordBot::patternCycle)
        .Add("moonCut_Damage", &Boss_SwordBot::moonCut_Damage)
        .Add("baldo_Damage", &Boss_SwordBot::baldo_Damage)
        .Add("jumpAttack_Damage", &Boss_SwordBot::jumpAttack_Damage)
        .Add("spiralAttack_Damage", &Boss_SwordBot::spiralAttack_Damage);
}

// ---- set-up, hits, death -------------------------------------------------------------------------------

void Boss_SwordBot::OnStart() {
    // The base start-up runs first, then the damages are scaled in place. Running this twice would
    // scale them twice.
    BossMonster::OnStart();
    moonCut_Damage *= ATK_PowerRatio;
    baldo_Damage *= ATK_PowerRatio;
    jumpAttack_Damage *= ATK_PowerRatio;
    spiralAttack_Damage *= ATK_PowerRatio;
    StartRoutine(Routine(), "Routine");
    state = MonsterState::Normal;
    patterns = GetPhasePattern();
    bulletParent = BulletParent();
    // The default of buffPatternCycle is replaced by the declared patternCycle here; without this
    // line Normal would pause for the default until the first SetBuff call.
    buffPatternCycle = patternCycle;
    if (triggerColliderCheck)
        triggerColliderCheck->enterTriggerAction = [this](engine::Collider* c) { return ColliderCheck_Baldo(c); };
    if (spiralColliderCheck)
        spiralColliderCheck->enterTriggerAction = [this](engine::Collider* c) { return ColliderCheck_Spiral(c); };
}

// Multiplies the current values, so calls compound: with atk 1.5 a moonCut_Damage of 100 becomes
// 150, and a second call would make it 225.
void Boss_SwordBot::SetHardModeRatios(float atk, float hp) {
    BossMonster::SetHardModeRatios(atk, hp);
    moonCut_Damage *= atk;
    baldo_Damage *= atk;
    jumpAttack_Damage *= atk;
    spiralAttack_Damage *= atk;
}

// The base handles the hit first, so the ratio below is taken from the HP left afterwards. The
// fullHp test keeps the division from running on zero.
void Boss_SwordBot::SetHit(const Infos::DamageInfoPtr& damageInfo) {
    BossMonster::SetHit(damageInfo);
    if (fullHp <= 0) return;
    const float r = currentHp / fullHp;
    // The checkPhase2 flag makes this a one-time switch. It must be set before GetPhasePattern,
    // which reads it to choose the set. The index goes back to 0 so the new set starts at its
    // first pattern; an attack already under way is not cut short here.
    if (!checkPhase2 && r <= 0.5f) {
        checkPhase2 = true;
        patterns = GetPhasePattern();
        patternIdx = 0;
    }
    // A dead boss places no antenna: one would keep the finished stage open.
    if (destroyed) return;
    // One hit from 80 % to 40 % is below both 0.75 and 0.5, yet uses up just the first threshold;
    // the second is taken by the next call that gets this far. The comparison is strict, so at
    // exactly 50 % phase 2 begins but the 0.5 antenna does not appear yet.
    for (size_t k = 0; k < antenaSpawnHpRatios.size(); ++k) {
        if (r < antenaSpawnHpRatios[k] && !isAntenaSpwans[k]) {
            isAntenaSpwans[k] = true;
            SpawnAntenna();
            SetBuff(true);
            break;  // at most one antenna per hit
        }
    }
}

void Boss_SwordBot::SpawnAntenna() {
    const engine::Template* prototype = engine::AssetRefs::Load(antenaObject);
    if (!prototype) {
        LogOnce("antenna", name() + " has no antenna template: its buff threshold passes without one");
        return;
    }
    PlayManager* battle = PlayManager::FindExisting();
    engine::SceneObject* made = engine::Instantiate(*prototype, transform()->parent());
    // The antenna goes to the stage centre, or to the world origin when no battle driver exists.
    made->transform()->SetPosition(battle ? battle->GetStageCenterPos() : Vector3::zero());
    auto* antenna = made->GetComponent<BuffMonster>();
    if (!antenna) {
        LogOnce("antenna kind", name() + ": the antenna template holds no BuffMonster");
        return;
    }
    antenna->BuffTarget = this;
    // Antenna HP follows the boss's HP ratio: 8000 with a ratio of 1.5 gives 12000. currentHp is
    // set from the result so that it starts full.
    antenna->fullHp = antenaObjectHP * HP_PowerRatio;
    antenna->currentHp = antenna->fullHp;
    // The callback belongs to the antenna, which may outlive the boss, so it holds a checked
    // reference instead of a bare this.
    engine::Ref<Boss_SwordBot> self(this);
    antenna->After = [self] {
        if (self) self->AntennaDied();
    };
    ++liveAntennas_;
}

// With two antennas standing, the first death lowers the count to 1 and the buff stays; the second
// brings it to 0 and ends it. The guard keeps the count from going negative.
void Boss_SwordBot::AntennaDied() {
    if (liveAntennas_ > 0) --liveAntennas_;
    // The buff lasts while any antenna stands.
    if (liveAntennas_ == 0) SetBuff(false);
}

void Boss_SwordBot::SetBuff(bool flag) {
    monsterPower = flag;
    for (const auto& effect : buffEffects)
        if (effect) effect->SetActive(flag);
    // With patternCycle 1 and a ratio of 0.3 the pause shrinks to 0.7 s. The value is read when
    // Normal begins its pause, so a pause already running keeps its old length.
    buffPatternCycle = flag ? patternCycle * (1 - buffPatternCycleRatio) : patternCycle;
}

engine::Routine Boss_SwordBot::Die() { return BossMonster::Die(); }

// An attack halted between drawing its lines and firing would leave them in the scene, since
// FireMoon is what normally removes them.
void Boss_SwordBot::ResetPause() {
    BossMonster::ResetPause();
    DestroyLines();
}

void Boss_SwordBot::OnDestroyed() {
    BossMonster::OnDestroyed();
    // Spirals are parented to the bullet parent, not to the boss, so they have to be removed by
    // hand. Entries of spirals that already ended stay in the list, hence the test on each one.
    for (const auto& spiral : spiralObjects)
        if (spiral) engine::Destroy(spiral.get());
    spiralObjects.clear();
    DestroyLines();
}

void Boss_SwordBot::DestroyLines() {
    for (auto& line : bulletLineRenderers) {
        if (line) engine::Destroy(line->sceneObject());
        // Clearing the slot lets DrawLineRenderer and repeated calls of this method treat it as
        // empty.
        line = nullptr;
    }
}

// The flag latches on a wall contact at any time, not just in a dash, which is why AttackRange3
// clears it before it starts.
void Boss_SwordBot::OnCollisionEnter(const engine::Collision& collision) {
    if (!isCollWall && IsWallObject(collision.sceneObject())) isCollWall = true;
}

// ---- patterns ------------------------------------------------------------------------------------------

std::vector<Boss_SwordBot::Pattern> Boss_SwordBot::GetPhasePattern() {
    if (checkPhase2) return Patterns::Choose(*this, {&patterns_2_1});
    return Patterns::Choose(*this, {&patterns_1_1, &patterns_1_2, &patterns_1_3});
}

// The enum values matter here: Baldo is 2 and so gives state 7 + 2 = 9. Reordering Pattern would
// pair patterns with other routines.
Monster::MonsterState Boss_SwordBot::GetStateFormPattern(Pattern pattern) {
    return StateForPattern(static_cast<int>(pattern), 4);
}

void Boss_SwordBot::SwitchOff(engine::Behaviour* check) {
    if (check) check->sceneObject()->SetActive(false);
}

engine::Routine Boss_SwordBot::Normal() {
    // Holds the first attack back until the entrance animation is over.
    co_await WaitWhileState("Spawn");
    SetTrigger("Normal");
    // A set of three patterns is used at indexes 0, 1 and 2; at 3 a new set is drawn.
    if (patternIdx >= static_cast<int>(patterns.size())) {
        patterns = GetPhasePattern();
        patternIdx = 0;
    }
    // Both contact areas are switched off on the way back to rest, so one left on by an attack
    // that was cut short does not go on hitting between attacks.
    SwitchOff(spiralColliderCheck.get());
    SwitchOff(triggerColliderCheck.get());
    if (!patterns.empty()) {
        // The next attack is settled before the pause. If SetHit swaps the set during the pause,
        // this choice still stands and the new set counts from the one after it.
        state = GetStateFormPattern(patterns[static_cast<size_t>(patternIdx)]);
        ++patternIdx;
    }
    // Scaled game time: a stun of the boss does not lengthen the pause between attacks.
    co_await engine::WaitForSeconds(buffPatternCycle);
}

// ---- the crescent attack -------------------------------------------------------------------------------

engine::Routine Boss_SwordBot::AttackRange() {
    // The boss turns to the robot once, at the start. The clip events read its forward later, so
    // the aiming lines and the bullets share this direction.
    LookAtPlayer_Direct();
    SetTrigger("AttackRange");
    co_await WaitTimer(AttackClipLength(0), nullptr);
    state = MonsterState::Normal;
    co_await engine::WaitForFrame();
}

void Boss_SwordBot::DrawLineRenderer() {
    if (!bulletPoint) return;
    const Vector3 forward = transform()->forward();
    // k - 1 gives -1, 0 and 1, so with angle 15 the lines point at -15, 0 and 15 degrees, matching
    // the fan in FireMoon. A line left in a slot is destroyed before the slot is reused.
    for (int k = 0; k < bulletCount; ++k) {
        auto& slot = bulletLineRenderers[static_cast<size_t>(k)];
        if (slot) engine::Destroy(slot->sceneObject());
        slot = BulletLineRenderer::Create(bulletParent.get());
        if (slot)
            slot->DrawLineRenderer(bulletPoint->position(), TurnedFlat(forward, angle * static_cast<float>(k - 1)),
                                   line_StartWidth, line_EndWidth);
    }
}

void Boss_SwordBot::FireMoon() {
    // The lines go first, ahead of the early return, so they vanish even when there is no bullet
    // to fire. The three bullets share one damage record.
    DestroyLines();
    const Infos::DamageInfoPtr record = DmgFunc(Infos::AtkType::Ranged, moonCut_Damage);
    const Bullet* bullet = BulletOf(bulletObject);
    if (!bullet || !bulletPoint) return;
    const Vector3 forward = transform()->forward();
    for (int i = -1; i <= 1; ++i)
        FireBullet(nullptr, TurnedFlat(forward, angle * static_cast<float>(i)), bullet, bulletPoint->position(),
                   kMoonLifetime, bulletSpd, record, nullptr, false);
}

// ---- the jump ------------------------------------------------------------------------------------------

engine::Routine Boss_SwordBot::AttackRange2() {
    LookAtPlayer_Direct();
    ignoreTarget = true;
    // The layer is remembered before it is changed, because it has to be put back on landing.
    const int layer = sceneObject()->layer();
    sceneObject()->SetLayer(engine::LayerMask::NameToLayer("Ignore Raycast"));
    SetTrigger("AttackRange2_1");
    co_await WaitTimer(AttackClipLength(1), nullptr);

    // The target is read after the take-off clip, so the robot can still move the landing point
    // until then and has kJumpWait seconds to leave it afterwards.
    engine::Transform* target = GetPlayerTransform();
    if (!target) LogOnce("jump target", name() + " has no robot to jump on: it lands where it stands", true);
    // Takes x and z from the robot but keeps the boss's own height, so a robot standing higher or
    // lower does not lift or sink the boss.
    const Vector3 at = target ? Vector3(target->position().x, transform()->position().y, target->position().z)
                              : transform()->position();
    engine::Ref<engine::SceneObject> marker;
    if (const engine::Template* decal = engine::AssetRefs::Load(jumpDecal)) {
        marker = engine::Instantiate(*decal, bulletParent.get());
        marker->transform()->SetPosition(at);
    }
    // The body moves to the landing point before the wait, not after it; the marker shows where it
    // already is.
    transform()->SetPosition(at);
    co_await WaitTimer(kJumpWait, nullptr);

    if (marker) engine::Destroy(marker.get());
    if (const engine::Template* landing = engine::AssetRefs::Load(landingEffect)) {
        engine::SceneObject* shock = engine::Instantiate(*landing, bulletParent.get());
        shock->transform()->SetPosition(transform()->position());
        // The shock area hits as a monster bullet and reports its contacts to ColliderCheck, which
        // applies the jump damage.
        shock->SetLayer(engine::LayerMask::NameToLayer("MonsterBullet"));
        if (auto* check = shock->GetComponent<::ColliderCheck>())
            check->enterTriggerAction = [this](engine::Collider* c) { return ColliderCheck(c); };
    }
    SetTrigger("AttackRange2_2");
    ignoreTarget = false;
    sceneObject()->SetLayer(layer);
    co_await WaitTimer(AttackClipLength(2), nullptr);
    state = MonsterState::Normal;
    co_await engine::WaitForFrame();
}

// ---- the dash ------------------------------------------------------------------------------------------

engine::Routine Boss_SwordBot::AttackRange3() {
    // A wall touched since the last dash would otherwise end this one before its first step.
    isCollWall = false;
    LookAtPlayer_Direct();
    co_await engine::WaitForEndOfFrame();
    SetTrigger("AttackRange3_1");
    // Waits until the wind-up state is really playing, so the clip length below is counted from
    // its start and not from the moment of the trigger.
    co_await WaitUntilState("AttackRange3_1");
    const int layer = sceneObject()->layer();
    sceneObject()->SetLayer(engine::LayerMask::NameToLayer("MonsterNoneColl"));
    co_await WaitTimer(AttackClipLength(6), nullptr);

    SetTrigger("AttackRange3_2");
    // The direction is fixed once, after the wind-up, and flattened before it is normalized. The
    // routine does not aim again after its first line, so the robot can use the wind-up to step
    // out of the path.
    moveDir = transform()->forward();
    moveDir.y = 0;
    moveDir = moveDir.normalized();
    if (triggerCollider) triggerCollider->SetActive(true);
    float dashed = 0;
    while (true) {
        // Running out of time is treated as a wall contact, so both endings share the exit below
        // that restores the layer and switches the trigger off.
        if (!isCollWall && dashed >= kDashLimit) {
            LogOnce("dash limit", name() + "'s dash met no wall in its time and ends where it is", true);
            isCollWall = true;
        }
        if (isCollWall) {
            // A dash trigger that the animator has not consumed would stay set and could start the
            // dash state again after the stop.
            if (animator) animator->ResetTrigger("AttackRange3_2");
            SetTrigger("AttackRange3_3");
            if (triggerCollider) triggerCollider->SetActive(false);
            sceneObject()->SetLayer(layer);
            co_await WaitTimer(AttackClipLength(8), nullptr);
            break;
        }
        // Moves once per physics step. The wall flag is tested at the top of the loop, so a step
        // that reaches a wall is the last one.
        co_await engine::WaitForPhysicsStep();
        dashed += GetDeltaTime();
        DashStep();
    }
    state = MonsterState::Normal;
    co_await engine::WaitForFrame();
}

void Boss_SwordBot::DashStep() {
    if (isStop || engine::Time::timeScale() == 0) return;
    // At 230 units per second, a step of 0.02 s covers 4.6 units.
    const float length = baldoSpeed * GetDeltaTime();
    if (length <= 0) return;
    // A step is longer than a thin wall is thick: find the wall on the path before moving through it.
    // The cast starts a radius behind the body: a sphere cast misses a wall it starts in, and a boss that
    // stopped against a wall (its last dash) touches it.
    const float radius = myCollider ? myCollider->radius() : 0.5f;
    // The 0.05 lifts the sphere just above the level of the boss's origin, so that it does not
    // scrape a floor at that height.
    const Vector3 origin = transform()->position() + Vector3(0, radius + 0.05f, 0) - moveDir * radius;
    const int walls = engine::LayerMask::GetMask({"Wall", "Wall_Pass"});
    float nearest = length;
    bool hitWall = false;
    engine::RaycastHit hit;
    if (engine::Physics::SphereCast(origin, radius, moveDir, hit, length + radius, walls,
                                    engine::QueryTriggerInteraction::Ignore) &&
        hit.collider && IsWallObject(hit.collider->sceneObject())) {
        // The cast starts one radius back, so that radius is taken off again. With radius 0.5, a
        // hit at distance 3.5 allows a move of 3; a hit at 0.5 or less means the wall is already
        // touched and the move is 0.
        nearest = std::max(0.0f, hit.distance - radius);
        hitWall = true;
    }
    if (nearest > 0) transform()->SetRotation(engine::Quaternion::LookRotation(moveDir));
    transform()->Translate(moveDir * nearest, true);
    if (hitWall) isCollWall = true;
}

// ---- the spin and its spirals --------------------------------------------------------------------------

engine::Routine Boss_SwordBot::AttackRange4() {
    // This attack does not aim. One trigger covers three clips in a row, so their lengths are
    // added up; FireSpiral comes from a clip event meanwhile.
    SetTrigger("AttackRange4");
    co_await WaitTimer(AttackClipLength(3) + AttackClipLength(4) + AttackClipLength(5), nullptr);
    state = MonsterState::Normal;
    co_await engine::WaitForFrame();
}

void Boss_SwordBot::FireSpiral() {
    const engine::Template* prototype = engine::AssetRefs::Load(spiralObject);
    if (!prototype) {
        LogOnce("spiral", name() + " has no spiral template: the spin releases nothing");
        return;
    }
    engine::SceneObject* go = engine::Instantiate(*prototype, bulletParent.get());
    go->transform()->SetPosition(bulletPoint ? bulletPoint->position() : transform()->position());
    go->SetLayer(engine::LayerMask::NameToLayer("MonsterBullet"));
    // Remembered so that OnDestroyed can remove spirals still circling.
    spiralObjects.push_back(go);
    auto* check = go->GetComponent<::ColliderCheck>();
    if (check) check->enterTriggerAction = [this](engine::Collider* c) { return ColliderCheck_Spiral(c); };
    // The spiral's routine runs on the spiral, so it goes on while the boss dies; it keeps the boss's clock
    // and ends with the boss's object, whose removal takes the spiral with it.
    if (check)
        check->StartRoutine(SpiralRoutine(go), "SpiralRoutine");
    else
        StartRoutine(SpiralRoutine(go), "SpiralRoutine");
}

engine::Routine Boss_SwordBot::SpiralRoutine(engine::Ref<engine::SceneObject> go) {
    engine::Ref<Boss_SwordBot> self(this);
    // The centre is taken once, so the spiral circles the place of its release even if the boss
    // moves on.
    const Vector3 p = transform()->position();
    float t = 0;
    float radius = 0.1f;
    while (t < spiralObjectTimer) {
        if (!self || !go) co_return;
        const float dt = GetDeltaTime();
        t += dt;
        // The radius is 0.1 + 2t and the angle 2t radians, so one turn takes about 3.14 s. After
        // 12 s the spiral is about 24 units out, having made nearly four turns.
        radius += dt * 2;
        go->transform()->SetPosition({p.x + std::sin(2 * t) * radius, p.y, p.z + std::cos(2 * t) * radius});
        co_await engine::WaitForEndOfFrame();
    }
    if (!self || !go) co_return;
    // The end effect takes the spiral's last position, so it must be made before the spiral is
    // destroyed.
    if (const engine::Template* effect = engine::AssetRefs::Load(spiralDeadEffect)) {
        engine::SceneObject* end = engine::Instantiate(*effect, bulletParent.get());
        end->transform()->SetPosition(go->transform()->position());
    }
    engine::Destroy(go.get());
}

// ---- contacts ------------------------------------------------------------------------------------------

bool Boss_SwordBot::ColliderCheck_Baldo(engine::Collider* other) {
    return ColliderEnter(other, baldo_Damage, Infos::AtkType::Melee);
}
bool Boss_SwordBot::ColliderCheck(engine::Collider* other) {
    return ColliderEnter(other, jumpAttack_Damage, Infos::AtkType::Melee);
}
// Serves both the boss's own spin area and the released spirals, so the two deal the same damage.
bool Boss_SwordBot::ColliderCheck_Spiral(engine::Collider* other) {
    return ColliderEnter(other, spiralAttack_Damage, Infos::AtkType::Melee);
}
