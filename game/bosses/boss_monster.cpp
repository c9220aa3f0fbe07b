/*
 * Adds to Monster what bosses have in common: the events on start and death, firing on the monster
 * bullet layer, choosing attack patterns, and waiting on animator states or a clock. The pattern
 * helpers turn missing data into a harmless result such as -1, null, 0 or Normal and report it
 * through LogOnce, so a boss with incomplete assets idles or skips a shot. Firing and drops go
 * through the PlayManager found at the moment of the call, and are skipped when there is none.
 */
#include "game/bosses/boss_monster.h"

#include <algorithm>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_ref.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/combat/projectile.h"

using engine::Vector3;
using Managers::PlayManager;

std::span<const std::pair<const char*, BossMonster::PatternDir>> EnumEntries(BossMonster::PatternDir) {
    // Static storage keeps the returned span valid after the function returns.
    static constexpr std::pair<const char*, BossMonster::PatternDir> kEntries[] = {
        {"Left", BossMonster::PatternDir::Left},
        {"Right", BossMonster::PatternDir::Right},
    };
    return kEntries;
}

void BossMonster::DeclareFields(engine::FieldTable<BossMonster>& f) {
    f.Add("bossHpbar", &BossMonster::bossHpbar)
        .Add("normalClip", &BossMonster::normalClip)
        .Add("attackClips", &BossMonster::attackClips)
        .Add("isGoldEvent", &BossMonster::isGoldEvent)
        .Add("isHealingHeart", &BossMonster::isHealingHeart)
        .Add("healingHeartCount", &BossMonster::healingHeartCount);
}

void BossMonster::SetHit(const Infos::DamageInfoPtr& damageInfo) { Monster::SetHit(damageInfo); }

void BossMonster::OnStart() {
    // Set before Monster::OnStart so that the base start already runs with the boss flag on.
    Monster::BossMonster = true;  // the flag, not this class
    if (isGoldEvent)
        if (PlayManager* battle = PlayManager::FindExisting()) battle->ReadyGoldEvent();
    Monster::OnStart();
    // Health is filled after the base start, from whatever fullHp holds by then.
    currentHp = fullHp;
}

engine::Routine BossMonster::Die() {
    // This is a plain function returning the base routine, not a coroutine. The gold event and the
    // hearts therefore happen at the call itself, before the base death routine is handed back.
    PlayManager* battle = PlayManager::FindExisting();
    const PlayManager::PlayType play = battle ? battle->CurrentPlayType : PlayManager::PlayType::BasicNormalMode;
    if (battle && isGoldEvent &&
        (play == PlayManager::PlayType::BasicNormalMode || play == PlayManager::PlayType::BasicHardMode))
        battle->ShowGoldEvent();
    // Hearts drop in every mode except GlobalBattle, while the gold event above is limited to the
    // two basic modes. They appear at the target transform, or at the boss's own position when it
    // has none.
    if (battle && isHealingHeart && play != PlayManager::PlayType::GlobalBattle) {
        engine::Transform* at = GetTargetTransform();
        battle->DropHealingHearts(healingHeartCount, (at ? at : transform())->position(), kHeartHp, false);
    }
    return Monster::Die();
}

void BossMonster::SetHardModeRatios(float atk, float hp) {
    (void)atk;  // each boss scales its own attack values
    // Scales fullHp in place, so repeated calls multiply: 1000 with a ratio of 1.5 gives 1500, and
    // a second call 2250. It also refills the boss, so it belongs before the fight.
    fullHp *= hp;
    currentHp = fullHp;
}

void BossMonster::OnDestroyed() { Monster::OnDestroyed(); }

// The delay from the start of the clip to its first event; a missing clip gives 0, meaning no
// delay.
float BossMonster::GetAttackDelayTime(const engine::AnimationClip* clip) { return clip ? clip->firstEventTime() : 0; }

std::vector<float> BossMonster::GetAttackDelayTimes(const engine::AnimationClip* clip) {
    // One time per event, in the clip's order and measured from its start. A missing clip gives an
    // empty list, so callers must not assume a first element.
    std::vector<float> times;
    if (!clip) return times;
    for (const engine::AnimationEvent& e : clip->events()) times.push_back(e.time);
    return times;
}

namespace {
int MonsterBulletLayer() { return engine::LayerMask::NameToLayer("MonsterBullet"); }
}  // namespace

// The three overloads differ in whether target and muzzle are given as transforms or fixed
// positions. All return null when nothing was fired, so callers must test the result before using
// the bullet.
Bullet* BossMonster::FireBullet(engine::Transform* target, const Vector3& dir, const Bullet* bulletObject,
                                const Vector3& bulletPoint, float destroyShootEffectDelay, float bulletSpeed,
                                const Infos::DamageInfoPtr& DmgFunc, const SkillList* skillLst, bool rotation) {
    PlayManager* battle = PlayManager::FindExisting();
    if (!battle || !bulletObject) return nullptr;
    return battle->FireAddSkillBullet(target, dir, bulletObject, bulletPoint, skillLst, destroyShootEffectDelay,
                                      bulletSpeed, DmgFunc, MonsterBulletLayer(), rotation);
}

Bullet* BossMonster::FireBullet(engine::Transform* target, const Vector3& dir, const Bullet* bulletObject,
                                engine::Transform* bulletPoint, float destroyShootEffectDelay, float bulletSpeed,
                                const Infos::DamageInfoPtr& DmgFunc, const SkillList* skillLst, bool rotation) {
    PlayManager* battle = PlayManager::FindExisting();
    if (!battle || !bulletObject || !bulletPoint) return nullptr;
    return battle->FireAddSkillBullet(target, dir, bulletObject, bulletPoint, skillLst, destroyShootEffectDelay,
                                      bulletSpeed, DmgFunc, MonsterBulletLayer(), rotation);
}

Bullet* BossMonster::FireBullet(const Vector3& target, const Vector3& dir, const Bullet* bulletObject,
                                engine::Transform* bulletPoint, float destroyShootEffectDelay, float bulletSpeed,
                                const Infos::DamageInfoPtr& DmgFunc, const SkillList* skillLst, bool rotation) {
    PlayManager* battle = PlayManager::FindExisting();
    if (!battle || !bulletObject || !bulletPoint) return nullptr;
    return battle->FireAddSkillBullet(target, dir, bulletObject, bulletPoint, skillLst, destroyShootEffectDelay,
                                      bulletSpeed, DmgFunc, MonsterBulletLayer(), rotation);
}

// ---- the pattern scheme ----------------------------------------------------------------------------------

int BossMonster::ChooseSet(std::span<const size_t> sizes, int fixedIdx) {
    // Holds the indices of the usable sets, so the random draw below cannot land on an empty one.
    // With sizes 2, 0 and 3 it becomes 0 and 2.
    std::vector<int> filled;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] > 0)
            filled.push_back(static_cast<int>(i));
        else
            LogOnce("empty set " + std::to_string(i),
                    name() + ": pattern set " + std::to_string(i) + " is empty and is never chosen");
    if (filled.empty()) {
        LogOnce("no set", name() + " has no pattern to run: it stays idle");
        return -1;
    }
    if (fixedIdx >= 0) {
        // A fixed index beyond the end is lowered to the last set: 5 with three sets becomes 2. If
        // that set is empty the choice falls back to the random draw, as it does for a negative
        // index.
        const int chosen = std::min(fixedIdx, static_cast<int>(sizes.size()) - 1);
        if (sizes[static_cast<size_t>(chosen)] > 0) return chosen;
    }
    return filled[static_cast<size_t>(engine::Random::Game().Range(0, static_cast<int>(filled.size())))];
}

Monster::MonsterState BossMonster::StateForPattern(int v, int attacks, int moveValue) {
    // Attack values map to consecutive states from AttackRange on, and the bound against Die keeps
    // them from running into the death state. With 3 attacks and moveValue 3, values 0 to 2
    // attack, 3 runs and 4 is Normal. Attacks are tested first, so a moveValue below the attack
    // count has no effect; a negative one turns moving off.
    if (v >= 0 && v < attacks && 7 + v < static_cast<int>(MonsterState::Die))
        return static_cast<MonsterState>(static_cast<int>(MonsterState::AttackRange) + v);
    if (moveValue >= 0 && v == moveValue) return MonsterState::Run;
    return MonsterState::Normal;
}

const Bullet* BossMonster::BulletOf(const engine::AssetRef<engine::Template>& bulletTemplate) {
    // An empty reference is not loaded at all. The bullet is looked for on the template's root
    // object only, and the path in the log key gives each template its own report.
    const engine::Template* prototype = bulletTemplate.empty() ? nullptr : engine::AssetRefs::Load(bulletTemplate);
    const Bullet* bullet = prototype ? prototype->root()->GetComponent<Bullet>() : nullptr;
    if (!bullet)
        LogOnce("bullet " + bulletTemplate.path,
                name() + ": the bullet template \"" + bulletTemplate.path + "\" holds no bullet; nothing is fired");
    return bullet;
}

const engine::AnimationClip* BossMonster::AttackClip(size_t i) {
    // An index past the list and an unset clip both end as null, so AttackClipLength gives 0 and
    // the delay helpers report no events.
    const engine::AnimationClip* clip =
        i < attackClips.size() ? attackClips[i].Get("attack clip " + std::to_string(i) + " of " + name()) : nullptr;
    if (!clip)
        LogOnce("clip " + std::to_string(i),
                name() + " has no attack clip " + std::to_string(i) + ": its length is 0 and it has no events");
    return clip;
}

float BossMonster::AttackClipLength(size_t i) {
    const engine::AnimationClip* clip = AttackClip(i);
    return clip ? clip->length() : 0;
}

// ---- waits and small helpers ---------------------------------------------------------------------------

bool BossMonster::InState(std::string_view stateName) const {
    // Looks at animator layer 0 only. Without an animator the boss is in no state.
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(stateName);
}

// Returns at once if the state has not been entered yet. After triggering an animation, wait with
// WaitUntilState first and then with this.
engine::Routine BossMonster::WaitWhileState(std::string stateName) { return WaitOnState(std::move(stateName), true); }

engine::Routine BossMonster::WaitUntilState(std::string stateName) { return WaitOnState(std::move(stateName), false); }

engine::Routine BossMonster::WaitOnState(std::string stateName, bool whileIn) {
    float waited = 0;
    // One loop serves both waits: it goes on while being in the state equals whileIn. A missing
    // animator ends it immediately. The name is taken by value because the routine needs it after
    // the caller has moved on.
    while (animator && InState(stateName) == whileIn) {
        // Caps the wait, so a state that is missing or never left cannot hold up the boss's
        // pattern for good.
        if (waited >= kAnimatorStateWait) {
            engine::Debug::LogWarning(name() + (whileIn ? " stayed in" : " never reached") + " its animator state \"" +
                                      stateName + "\"; it goes on without it");
            break;
        }
        if (whileIn)
            co_await engine::WaitForEndOfFrame();
        else
            co_await engine::WaitForFrame();
        waited += engine::Time::deltaTime();
    }
}

engine::Routine BossMonster::WaitClock(float& elapsed, float until) {
    // The clock belongs to the caller and must outlive the routine. Sharing it over several waits
    // keeps later moments exact: if waiting for 0.5 ends at 0.52, a following wait for 1.2 lasts
    // only 0.68 more.
    while (elapsed < until) {
        co_await engine::WaitForEndOfFrame();
        elapsed += GetDeltaTime();
    }
}

void BossMonster::LogOnce(const std::string& key, const std::string& message, bool warning) {
    // Each boss keeps its own keys, so the same problem is reported once per boss, not once per
    // frame. Warnings and errors share the list, so keys need distinct prefixes such as "clip" or
    // "bullet".
    if (std::find(logged_.begin(), logged_.end(), key) != logged_.end()) return;
    logged_.push_back(key);
    if (warning)
        engine::Debug::LogWarning(message);
    else
        engine::Debug::LogError(message);
}

engine::Transform* BossMonster::BulletParent() {
    PlayManager* battle = PlayManager::FindExisting();
    // Null without a battle, so callers have to cope with having no parent.
    return battle ? battle->bulletParent.get() : nullptr;
}
