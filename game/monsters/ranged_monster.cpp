/*
 * Gives shooting monsters their shot timing, aiming line and bullet volleys. OnStart takes the
 * timing from the attack clip and only then starts the state routine. Fire(bool) removes the line,
 * picks a pattern by angleType, which sends each direction through BulletFire, and finally writes
 * canAtk. Patterns and line both start from the monster's forward direction, so a caller has to
 * turn the monster first. The line is held in bulletLineRenderer, and firing, death and removal
 * all drop it.
 */
#include "game/monsters/ranged_monster.h"

#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_ref.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/line_renderer.h"
#include "game/battle/play_manager.h"
#include "game/combat/projectile.h"
#include "game/monsters/bullet_line_renderer.h"

using engine::Vector3;
using Managers::PlayManager;

// The argument only selects the overload by its type; its value is ignored.
std::span<const std::pair<const char*, RangedMonster::BulletAngleType>> EnumEntries(
    RangedMonster::BulletAngleType) {
    using T = RangedMonster::BulletAngleType;
    // Static storage keeps the returned span valid after the call.
    static constexpr std::pair<const char*, T> kEntries[] = {
        {"Circle", T::Circle},
        {"Diagonal", T::Diagonal},
        {"Diagonal_Center", T::Diagonal_Center},
    };
    return kEntries;
}

// These are pointers to virtual members, so calling through them reaches the kind's own override
// and the kinds needn't register their routines again.
RangedMonster::RangedMonster() {
    RegisterRoutine("Normal", &RangedMonster::Normal);
    RegisterRoutine("AttackRange", &RangedMonster::AttackRange);
    RegisterRoutine("Run", &RangedMonster::Run);
}

// The two attack delays and curShootCount are left out of the table: OnStart and the kinds set
// them at run time.
void RangedMonster::DeclareFields(engine::FieldTable<RangedMonster>& f) {
    f.Add("bulletPoint", &RangedMonster::bulletPoint)
        .Add("bulletObject", &RangedMonster::bulletObject)
        .Add("bulletSpeed", &RangedMonster::bulletSpeed)
        .Add("destroyShootEffectDelay", &RangedMonster::destroyShootEffectDelay)
        .Add("bulletCount", &RangedMonster::bulletCount)
        .Add("shootCount", &RangedMonster::shootCount)
        .Add("multiShotCount", &RangedMonster::multiShotCount)
        .Add("multiShotCycle", &RangedMonster::multiShotCycle)
        .Add("diagonalAngle", &RangedMonster::diagonalAngle)
        .Add("angleType", &RangedMonster::angleType)
        .Add("isBulletLine", &RangedMonster::isBulletLine)
        .Add("bulletLineCnt", &RangedMonster::bulletLineCnt)
        .Add("isBulletLine_Width", &RangedMonster::isBulletLine_Width)
        .Add("lineWidth_Max", &RangedMonster::lineWidth_Max);
}

// ---- first frame, death and removal --------------------------------------------------------------------

void RangedMonster::OnStart() {
    Monster::OnStart();
    // Without its attack clip a ranged monster keeps the default timing and says which template lacks it.
    if (const engine::AnimationClip* clip = attackClip.loaded()) {
        const std::vector<engine::AnimationEvent>& events = clip->events();
        // Events at 0.2 and 0.9 start the line at 0.2 and the shot at 0.9; later events don't
        // matter here. A single event at 0.6 is the shot, and the line delay stays as it was. A
        // clip without events changes neither.
        if (events.size() >= 2) {
            attackLineDelayTime = events[0].time;
            attackDelayTime = events[1].time;
        } else if (events.size() == 1) {
            attackDelayTime = events[0].time;
        }
    } else if (attackClip.ref().empty()) {  // a reference that names nothing was logged by the base
        engine::Debug::LogError(name() +
                                ": a ranged monster without an attack clip; it shoots on the default timing");
    }
    BulletPrototype();  // says once which template lacks its bullet
    freezeBefore = [this] { DestroyLine(); };
    // Started last, so the clip's timing is in place before an attack can read it.
    StartRoutine(Routine(), "Routine");
}

// This is a plain function, not a coroutine: the line goes at the moment of the call, before the
// returned routine takes its first step.
engine::Routine RangedMonster::Die() {
    DestroyLine();
    return Monster::Die();
}

void RangedMonster::OnDestroyed() {
    // Covers a monster removed without dying; after Die the line is already gone and this does
    // nothing.
    DestroyLine();
    Monster::OnDestroyed();
}

// The ratios multiply the present values, so a second call compounds them. A fullHp of 200 with a
// ratio of 1.5 becomes 300, and currentHp is refilled to 300 whatever it was before.
void RangedMonster::SetHardModeRatios(float atk, float hp) {
    fullHp *= hp;
    damage *= atk;
    currentHp = fullHp;
}

// Destroys the whole scene object that carries the line, not just the component. Clearing the
// reference makes repeated calls harmless and tells FireLineRender to create a new line next time.
void RangedMonster::DestroyLine() {
    if (bulletLineRenderer) engine::Destroy(bulletLineRenderer->sceneObject());
    bulletLineRenderer = nullptr;
}

// ---- the base's routines and the kinds' shared steps ---------------------------------------------------

engine::Routine RangedMonster::Normal() {
    co_await engine::WaitForPhysicsStep();
}
engine::Routine RangedMonster::AttackRange() {
    co_await engine::WaitForPhysicsStep();
}
engine::Routine RangedMonster::Run() {
    co_await engine::WaitForPhysicsStep();
}

// Without an animator the answer is false, so WaitSpawn doesn't wait for a spawn that can't play.
bool RangedMonster::InAnimatorState(std::string_view stateName) const {
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(stateName);
}

engine::Routine RangedMonster::WaitSpawn() {
    // This step is taken even when no spawn is playing, so a Normal that chooses nothing still
    // lets time pass.
    co_await engine::WaitForPhysicsStep();
    while (InAnimatorState("Spawn")) co_await engine::WaitForPhysicsStep();
}

engine::Routine RangedMonster::AttackWhenInRange() {
    co_await WaitSpawn();
    SetTrigger("Normal");
    // Out of range, state is left untouched. Run is never chosen here, so the kinds that use this
    // needn't override it.
    if (CanAtkStateFun()) state = canAtk ? MonsterState::AttackRange : MonsterState::Normal;
}

engine::Routine RangedMonster::RunRandomly() {
    co_await engine::WaitForPhysicsStep();
    SetTrigger("Run");
    SetRandomMove();
    // A run lasts moveSpeed / 5 seconds of monster time, then the move cool time starts.
    float left = moveSpeed;
    // A moveSpeed of 3 runs for 0.6 seconds. At 0 the loop is skipped and the routine goes
    // straight back to Normal.
    while (left > 0) {
        left -= GetDeltaTime() * 5;
        Moving(moveSpeed, false, 1);
        co_await engine::WaitForPhysicsStep();
    }
    canMove = false;
    state = MonsterState::Normal;
}

// While time is running this returns without suspending, so a volley isn't delayed. Await it right
// before Fire: a pause that begins after the check isn't noticed.
engine::Routine RangedMonster::WaitForPlay() {
    while (engine::Time::timeScale() == 0) co_await engine::WaitForEndOfFrame();
}

// ---- aiming line and volleys ---------------------------------------------------------------------------

void RangedMonster::FireLineRender(float widthRatio) {
    if (!isBulletLine || isStop) return;
    engine::Transform* start = bulletPoint ? bulletPoint.get() : transform();
    if (!bulletLineRenderer) {
        PlayManager* battle = PlayManager::FindExisting();
        bulletLineRenderer = BulletLineRenderer::Create(battle ? battle->bulletParent.get() : nullptr, start,
                                                        transform(), bulletLineCnt);
    } else {
        bulletLineRenderer->Refresh(start->position(), transform()->forward().normalized(), bulletLineCnt,
                                    false);
    }
    if (isBulletLine_Width && bulletLineRenderer && bulletLineRenderer->LineRenderer()) {
        bulletLineRenderer->LineRenderer()->SetStartWidth(lineWidth_Max * widthRatio);
        bulletLineRenderer->LineRenderer()->SetEndWidth(lineWidth_Max * widthRatio);
    }
}

void RangedMonster::Fire(bool endShootCheck) {
    if (isBulletLine) DestroyLine();
    switch (angleType) {
        case BulletAngleType::Diagonal_Center:
            DiagonalAngleFire_AfterCenter();
            break;
        case BulletAngleType::Diagonal:
            DiagonalAngleFire();
            break;
        case BulletAngleType::Circle:
            CircleAngleFire();
            break;
    }
    // Written even when no bullet came out, so a monster without a bullet template goes through
    // the same attack cycle.
    canAtk = endShootCheck;
}

namespace {
Vector3 Turned(const Vector3& forward, float degrees) {
    return (engine::Quaternion::AngleAxis(degrees, Vector3::up()) * forward).normalized();
}
}  // namespace

void RangedMonster::CircleAngleFire() {
    const int n = bulletCount;
    // Also guards the division below against a count of 0.
    if (n < 1) return;
    // For 7 bullets the step is 51, the last one leaves at 306 degrees and 54 remain to the first.
    const int step = 360 / n;  // whole degrees: 7 bullets leave a wider last gap
    const Vector3 forward = transform()->forward();
    for (int i = 0; i < n; ++i) BulletFire(Turned(forward, static_cast<float>(step * i)));
}

// An odd count puts one bullet straight ahead and equal numbers on both sides. A bulletCount of 4
// becomes 3, and with a diagonalAngle of 20 the bullets leave at -20, 0 and 20 degrees.
void RangedMonster::DiagonalAngleFire() {
    if (bulletCount > 0 && bulletCount % 2 == 0) bulletCount -= 1;
    const int half = bulletCount / 2;
    const Vector3 forward = transform()->forward();
    for (int i = -half; i <= half; ++i) BulletFire(Turned(forward, diagonalAngle * static_cast<float>(i)));
}

void RangedMonster::DiagonalAngleFire_AfterCenter() {
    if (bulletCount > 0 && bulletCount % 2 == 0) bulletCount -= 1;
    // The meeting point is measured to the robot itself but laid toward the monster's target, which is
    // the shadow clone while one stands.
    engine::Transform* robot = player ? player->GetTargetTransform() : nullptr;
    // With the robot 20 away, half is 10: the meeting point lies 10 ahead, and each bullet bends
    // toward it once it is more than 5 from where the monster stood.
    const float half = 0.5f * (robot ? GetTargetDist(robot) : 0.0f);
    const Vector3 origin = transform()->position();
    const Vector3 center = origin + GetPlayerDir() * half;
    const int count = bulletCount / 2;
    const Vector3 forward = transform()->forward();
    for (int i = -count; i <= count; ++i) {
        Bullet* bullet = BulletFire(Turned(forward, diagonalAngle * static_cast<float>(i)));
        if (!bullet) continue;
        // Everything is captured by value because the action runs on later frames, after this
        // call's locals are gone. The meeting point therefore stays where it was at firing, and
        // turned is separate for each bullet.
        bullet->CallFrameAction = [origin, center, half, turned = false](Bullet& b) mutable {
            if (turned) return;  // each bullet turns once
            const Vector3 at = b.transform()->position();
            if (Vector3::Distance(at, origin) <= half * 0.5f) return;
            Vector3 toward = (center - at).normalized();
            // Flattened so that the turn stays level even when the bullet and the meeting point
            // differ in height.
            toward.y = 0;
            b.LookAt_Slerp(toward, 2);
            turned = true;
        };
    }
}

// Only the template's root is searched for the Bullet. BulletFire calls this for each bullet, so
// the flag limits the message to one per monster.
const Bullet* RangedMonster::BulletPrototype() {
    const engine::Template* prototype =
        bulletObject.empty() ? nullptr : engine::AssetRefs::Load(bulletObject);
    const Bullet* bullet = prototype ? prototype->root()->GetComponent<Bullet>() : nullptr;
    if (!bullet && !missingBulletLogged_) {
        missingBulletLogged_ = true;
        engine::Debug::LogError(name() + ": a ranged monster without a bullet template \"" +
                                bulletObject.path + "\"; it fires nothing");
    }
    return bullet;
}

// Callers must expect null. The damage is worked out per bullet, from the value damage has at that
// moment.
Bullet* RangedMonster::BulletFire(const Vector3& dir) {
    const Bullet* prototype = BulletPrototype();
    PlayManager* battle = PlayManager::FindExisting();
    if (!prototype || !battle) return nullptr;
    // Looked up once, by the first bullet to get this far, and shared by all ranged monsters
    // afterwards.
    static const int kLayer = engine::LayerMask::NameToLayer("MonsterBullet");
    return battle->FireAddSkillBullet(
        GetPlayerTransform(), dir, prototype, bulletPoint ? bulletPoint.get() : transform(), nullptr,
        destroyShootEffectDelay, bulletSpeed, DmgFunc(Infos::AtkType::Ranged, damage), kLayer, false);
}
