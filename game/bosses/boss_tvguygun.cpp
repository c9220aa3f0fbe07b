/*
 * Drives a gun boss that alternates between a pause in Normal and one movement or attack routine,
 * each of which ends by writing Normal back to state. OnStart reads the firing moments from the
 * attack clips' events once, and the routines use them to time their shots, so a changed clip
 * changes the attack's rhythm without a change here. The attacks fire through Shoot, which gives
 * each bullet its own damage record. Two of them spread a number of shots evenly between an
 * opening and a closing event; the others aim anew for each shot or each corner of the stage.
 */
#include "game/bosses/boss_tvguygun.h"

#include <algorithm>

#include "engine/animation/animation_clip.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "game/battle/play_manager.h"
#include "game/battle/stage_gold_event.h"
#include "game/battle/stage_setter.h"
#include "game/framework/effect_manager.h"

using engine::Vector3;
using Managers::PlayManager;

std::span<const std::pair<const char*, Boss_TvGuygun::Pattern>> EnumEntries(Boss_TvGuygun::Pattern) {
    using P = Boss_TvGuygun::Pattern;
    // Static storage keeps the entries alive for the returned span, which does not own them.
    static constexpr std::pair<const char*, P> kEntries[] = {{"DoDoDoAttack", P::DoDoDoAttack},
                                                             {"DoubleShot", P::DoubleShot},
                                                             {"TeleportShot", P::TeleportShot},
                                                             {"CircleShot", P::CircleShot},
                                                             {"Move", P::Move}};
    return kEntries;
}

// The strings are the names the routines are looked up by, so they have to change together with
// whatever refers to them. Run performs the Move pattern.
Boss_TvGuygun::Boss_TvGuygun() {
    RegisterRoutine("Normal", &Boss_TvGuygun::Normal);
    RegisterRoutine("Run", &Boss_TvGuygun::Run);
    RegisterRoutine("AttackRange", &Boss_TvGuygun::AttackRange);
    RegisterRoutine("AttackRange2", &Boss_TvGuygun::AttackRange2);
    RegisterRoutine("AttackRange3", &Boss_TvGuygun::AttackRange3);
    RegisterRoutine("AttackRange4", &Boss_TvGuygun::AttackRange4);
}

void Boss_TvGuygun::DeclareFields(engine::FieldTable<Boss_TvGuygun>& f) {
    f.Add("circleShotPoints", &Boss_TvGuygun::circleShotPoints)
        .Add("circleShot_Bullet", &Boss_TvGuygun::circleShot_Bullet)
        .Add("dododoPoint", &Boss_TvGuygun::dododoPoint)
        .Add("dododo_teleport_Bullet", &Boss_TvGuygun::dododo_teleport_Bullet)
        .Add("doubleShotPoints", &Boss_TvGuygun::doubleShotPoints)
        .Add("doubleShot_Bullet", &Boss_TvGuygun::doubleShot_Bullet)
        .Add("teleportPoint", &Boss_TvGuygun::teleportPoint)
        .Add("doubleShot_Count", &Boss_TvGuygun::doubleShot_Count)
        .Add("doubleShot_Cycle", &Boss_TvGuygun::doubleShot_Cycle)
        .Add("doubleShot_Zoom_Angle_Speed", &Boss_TvGuygun::doubleShot_Zoom_Angle_Speed)
        .Add("doubleShotBulletSpeed", &Boss_TvGuygun::doubleShotBulletSpeed)
        .Add("dododoCount", &Boss_TvGuygun::dododoCount)
        .Add("dododoBulletSpeed", &Boss_TvGuygun::dododoBulletSpeed)
        .Add("teleportBulletSpeed", &Boss_TvGuygun::teleportBulletSpeed)
        .Add("teleportCycle", &Boss_TvGuygun::teleportCycle)
        .Add("teleportBulletCount", &Boss_TvGuygun::teleportBulletCount)
        .Add("teleportMaxAngle", &Boss_TvGuygun::teleportMaxAngle)
        .Add("circleShotCount", &Boss_TvGuygun::circleShotCount)
        .Add("circleBulletSpeed", &Boss_TvGuygun::circleBulletSpeed)
        .Add("movingTimer", &Boss_TvGuygun::movingTimer)
        .Add("patternCycle", &Boss_TvGuygun::patternCycle)
        .Add("patterns_1", &Boss_TvGuygun::patterns_1)
        .Add("patterns_2", &Boss_TvGuygun::patterns_2)
        .Add("doubleShotDamage", &Boss_TvGuygun::doubleShotDamage)
        .Add("dododoDamage", &Boss_TvGuygun::dododoDamage)
        .Add("teleportDamage", &Boss_TvGuygun::teleportDamage)
        .Add("circleDamage", &Boss_TvGuygun::circleDamage);
}

void Boss_TvGuygun::OnStart() {
    BossMonster::OnStart();
    doubleShotDamage *= ATK_PowerRatio;
    dododoDamage *= ATK_PowerRatio;
    teleportDamage *= ATK_PowerRatio;
    circleDamage *= ATK_PowerRatio;
    // The first set is chosen before the main routine starts, so Normal finds patterns ready on
    // its first pass.
    patterns = GetPhasePattern();
    StartRoutine(Routine(), "Routine");
    state = MonsterState::Normal;
    // The indexing with [0] here, and with [0] and [1] in the routines, relies on EventTimes
    // filling up missing entries.
    attackDealy_1s = EventTimes(0, 2);
    attackDealy_2_2 = EventTimes(4, 1)[0];
    attackDealy_3 = EventTimes(2, 1)[0];
    attackDealy_4s = EventTimes(3, 2);
}

// Scales the damages in place, so repeated calls multiply: two calls with 1.5 give 2.25 times the
// damage.
void Boss_TvGuygun::SetHardModeRatios(float atk, float hp) {
    BossMonster::SetHardModeRatios(atk, hp);
    doubleShotDamage *= atk;
    dododoDamage *= atk;
    teleportDamage *= atk;
    circleDamage *= atk;
}

// Returns at least one time, and at least two when needed is 2 or more; it does not fill up beyond
// two. For a 1.5 s clip and needed 2, a single event at 0.4 gives {0.4, 1.5} and no event gives
// {0, 1.5}. Without a clip the result is {0, 0}.
std::vector<float> Boss_TvGuygun::EventTimes(size_t i, size_t needed) {
    const engine::AnimationClip* clip = AttackClip(i);
    std::vector<float> times = GetAttackDelayTimes(clip);
    // A missing clip is left out of this message because AttackClip has already logged it.
    if (times.size() < needed && clip)
        LogOnce("events " + std::to_string(i), name() + ": attack clip " + std::to_string(i) + " has " +
                                                   std::to_string(times.size()) + " events of the " +
                                                   std::to_string(needed) + " its attack times need");
    if (times.empty()) times.push_back(0);
    if (times.size() < 2 && needed >= 2) times.push_back(clip ? clip->length() : 0);
    return times;
}

// A Boss_PatternIdx of 0 or more pins the choice to one set; a negative one leaves it to the draw.
std::vector<Boss_TvGuygun::Pattern> Boss_TvGuygun::GetPhasePattern() {
    return Patterns::Choose(*this, {&patterns_1, &patterns_2}, Boss_PatternIdx);
}

// Move is passed on its own because it is no attack: it maps to Run, while the four attacks map to
// 7 up to 10.
Monster::MonsterState Boss_TvGuygun::GetStateFormPattern(Pattern pattern) {
    return StateForPattern(static_cast<int>(pattern), 4, static_cast<int>(Pattern::Move));
}

void Boss_TvGuygun::Shoot(const engine::AssetRef<engine::Template>& bullet, const Vector3& from, const Vector3& dir,
                          float speed, float damage) {
    // Without a usable bullet template the shot is dropped, but the calling routine keeps its
    // timing.
    const Bullet* prototype = BulletOf(bullet);
    if (!prototype) return;
    Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
    record->AtkType = Infos::AtkType::Ranged;
    record->Damage = damage;
    FireBullet(nullptr, dir, prototype, from, kBulletLifetime, speed, record, nullptr, false);
}

// ---- routines ------------------------------------------------------------------------------------------

engine::Routine Boss_TvGuygun::Normal() {
    co_await WaitWhileState("Spawn");
    SetTrigger("Normal");
    // The pause comes before the choice, so the pattern is picked at the last moment. With no
    // pattern to take, state stays Normal and the boss goes on resting.
    co_await WaitTimer(patternCycle, nullptr);
    const auto next = Patterns::TakeNext(patterns, patternIdx, [this] { return GetPhasePattern(); });
    if (next) state = GetStateFormPattern(*next);
    co_await engine::WaitForFrame();
}

engine::Routine Boss_TvGuygun::Run() {
    co_await MovingRandDir_Timer(movingTimer);
    state = MonsterState::Normal;
    co_await engine::WaitForFrame();
}

engine::Routine Boss_TvGuygun::AttackRange() {
    // The shots fall between these two events: open is when firing starts and close is when the
    // last interval ends.
    const float open = attackDealy_1s[0];
    const float close = attackDealy_1s[1];
    if (open > 0)
        LookAtPlayer(1 / open, false);
    else
        LookAtPlayer_Direct();  // no time to turn in: face the robot at once
    SetTrigger("AttackRange");
    co_await WaitTimer(open, nullptr);
    // With open 0.5, close 2.5 and four shots the interval is 0.5, so shots fall 0, 0.5, 1 and 1.5
    // s after open. A count of zero skips the division.
    const float cycle = dododoCount > 0 ? (close - open) / static_cast<float>(dododoCount) : 0;
    float elapsed = 0;
    for (int i = 0; i < dododoCount; ++i) {
        // Each shot waits for its due time on one running count, so an overshoot in one wait
        // shortens the next instead of adding up.
        co_await WaitClock(elapsed, cycle * static_cast<float>(i));
        if (dododoPoint) Shoot(dododo_teleport_Bullet, dododoPoint->position(), GetForwardDir(dododoPoint.get()),
                               dododoBulletSpeed, dododoDamage);
    }
    // Waits out the interval after the last shot, which brings the count to close - open.
    co_await WaitClock(elapsed, cycle * static_cast<float>(dododoCount));
    co_await WaitTimer(AttackClipLength(0) - open, nullptr);
    state = MonsterState::Normal;
    co_await engine::WaitForFrame();
}

engine::Routine Boss_TvGuygun::AttackRange2() {
    SetTrigger("AttackRange2");
    LookAtPlayer_Direct();
    // The wind-up clip plays once; the aim and shot below repeat for each bullet.
    co_await WaitTimer(AttackClipLength(1), nullptr);
    for (int i = 0; i < doubleShot_Count; ++i) {
        SetTrigger("AttackRange2_Loop");
        // Aiming goes on for the same doubleShot_Cycle that is waited out below, so the boss
        // follows the robot until the shot trigger.
        FocusPlayer(doubleShot_Cycle, doubleShot_Zoom_Angle_Speed);
        co_await WaitTimer(doubleShot_Cycle, nullptr);
        SetTrigger("AttackRange2_Shot");
        co_await WaitTimer(attackDealy_2_2, nullptr);
        engine::Transform* muzzle = nullptr;
        if (!doubleShotPoints.empty()) {
            // With two muzzles and three shots the indexes are 0, 1 and 1. The clamp keeps a count
            // larger than the list from reading past its end; the empty list is handled apart,
            // since size() - 1 would wrap around.
            const size_t at = std::min(static_cast<size_t>(i), doubleShotPoints.size() - 1);
            if (static_cast<size_t>(i) >= doubleShotPoints.size())
                LogOnce("double muzzles", name() + " has " + std::to_string(doubleShotPoints.size()) +
                                              " double-shot muzzles for " + std::to_string(doubleShot_Count) +
                                              " shots: the last one fires the rest");
            muzzle = doubleShotPoints[at].get();
        } else {
            LogOnce("no double muzzle", name() + " has no double-shot muzzle: the double shots fire nothing");
        }
        // The bullet starts at the muzzle but flies along the body's forward, so a muzzle's own
        // rotation does not affect its path.
        if (muzzle)
            Shoot(doubleShot_Bullet, muzzle->position(), GetForwardDir(transform()), doubleShotBulletSpeed,
                  doubleShotDamage);
        co_await WaitTimer(AttackClipLength(4), nullptr);
    }
    state = MonsterState::Normal;
    co_await engine::WaitForFrame();
}

// Returns the four corners at height 0, or an empty list when the stage has no gold event area,
// which the caller must handle.
std::vector<Vector3> Boss_TvGuygun::TeleportCorners() {
    PlayManager* battle = PlayManager::FindExisting();
    if (!battle || !battle->StageSetter || !battle->StageSetter->goldEvent) return {};
    const StageGoldEvent& area = *battle->StageSetter->goldEvent;
    // The area's corners lie on the wall faces; standing there, physics would push the body back out.
    const float r = myCollider ? myCollider->radius() : 0.5f;
    // Each corner is pulled inward by the body's radius: with minX -10 and a radius of 0.5 the
    // boss stands at -9.5.
    return {{area.minX + r, 0, area.minZ + r},
            {area.minX + r, 0, area.maxZ - r},
            {area.maxX - r, 0, area.minZ + r},
            {area.maxX - r, 0, area.maxZ - r}};
}

std::vector<float> Boss_TvGuygun::TeleportFanAngles() const {
    std::vector<float> angles;
    if (teleportBulletCount <= 0) return angles;
    // Dividing by the count, not by count - 1, makes the fan narrower than teleportMaxAngle. Five
    // bullets over 60 degrees are 12 apart and run from -24 to 24; four are 15 apart and run from
    // -30 to 15, one step further to the negative side.
    const float step = teleportMaxAngle / static_cast<float>(teleportBulletCount);
    const int h = teleportBulletCount / 2;
    // k from -h to count - h - 1: an odd count fires all its bullets.
    for (int k = -h; k <= teleportBulletCount - h - 1; ++k) angles.push_back(step * static_cast<float>(k));
    return angles;
}

engine::Routine Boss_TvGuygun::AttackRange3() {
    std::vector<Vector3> corners = TeleportCorners();
    if (corners.empty()) {
        LogOnce("no area", name() + ": the stage has no area to teleport in; the fans are fired in place", true);
        // Four copies of the present position keep the loop below unchanged: the boss fires the
        // same four fans without moving.
        corners.assign(4, transform()->position());
    }
    auto* effects = Managers::EffectManager::GetManager();
    for (const Vector3& corner : corners) {
        SetTrigger("AttackRange3");
        if (effects) {
            // The first effect marks the place being left, so it has to be played before the
            // position changes; the second marks the arrival.
            effects->PlayOneShot(Managers::EffectManager::ActionType::MonsterSpawn, BulletParent(),
                                 transform()->position(), false, false);
            effects->PlayOneShot(Managers::EffectManager::ActionType::MonsterSpawn, BulletParent(), corner, false,
                                 false);
        }
        transform()->SetPosition(corner);
        // Faces the robot after the jump, since the direction from the old place would be wrong at
        // the new corner.
        LookAtPlayer_Direct();
        co_await WaitTimer(attackDealy_3, nullptr);
        // Direction and muzzle are read once after the wait and shared by the whole fan, which
        // keeps its bullets evenly spread around one axis.
        const Vector3 forward = transform()->forward();
        const Vector3 from = teleportPoint ? teleportPoint->position() : transform()->position();
        for (float degrees : TeleportFanAngles())
            Shoot(dododo_teleport_Bullet, from,
                  (engine::Quaternion::AngleAxis(degrees, Vector3::up()) * forward).normalized(), teleportBulletSpeed,
                  teleportDamage);
        // Waits for the rest of the clip plus the gap between jumps. With a 1.2 s clip, an event
        // at 0.4 and a gap of 0.5 this is 1.3 s, so each corner takes 1.7 s.
        co_await WaitTimer(AttackClipLength(2) - attackDealy_3 + teleportCycle, nullptr);
    }
    state = MonsterState::Normal;
    co_await engine::WaitForFrame();
}

engine::Routine Boss_TvGuygun::AttackRange4() {
    LookAtPlayer(1, false);
    SetTrigger("AttackRange4");
    const float open = attackDealy_4s[0];
    const float close = attackDealy_4s[1];
    co_await WaitTimer(open, nullptr);
    // The same even spacing as in AttackRange, except that each beat is a volley: with three beats
    // and eight points set, 24 bullets leave in all. Each one flies along its own point's forward.
    const float cycle = circleShotCount > 0 ? (close - open) / static_cast<float>(circleShotCount) : 0;
    float elapsed = 0;
    for (int i = 0; i < circleShotCount; ++i) {
        co_await WaitClock(elapsed, cycle * static_cast<float>(i));
        for (const auto& point : circleShotPoints)
            if (point) Shoot(circleShot_Bullet, point->position(), GetForwardDir(point.get()), circleBulletSpeed,
                             circleDamage);
    }
    co_await WaitClock(elapsed, cycle * static_cast<float>(circleShotCount));
    state = MonsterState::Normal;
    // Plays out the part of the clip after close. If the clip lacks a second event, close is the
    // clip's length and nothing is left to wait for.
    co_await WaitTimer(AttackClipLength(3) - close, nullptr);
    co_await engine::WaitForFrame();
}
