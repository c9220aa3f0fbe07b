#pragma once
// The base of every boss, and the pattern scheme the bosses share. A boss marks itself as a boss on its
// first frame (shared boss bar, boss kill, no knockback or head shots), announces the stage's gold event,
// starts it and drops healing hearts when it dies (neither in the ranked mode), scales its HP in the hard
// mode, reads attack timings from its clips' events and fires on the monster-bullet layer.
//
// The pattern scheme: a boss holds sets of attack patterns; its Normal takes the next pattern of the set in
// use (drawing a new set when it is used up), maps it to the state whose routine performs it, and waits its
// pattern cycle between attacks. BossPatterns<Pattern> holds the parts every boss shares.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_slot.h"
#include "game/monsters/monster.h"

namespace engine {
class AnimationClip;
}
class Bullet;
class Skill;

class BossMonster : public Monster {
    KORVANE_COMPONENT(BossMonster, Monster)

public:
    enum class PatternDir : int { Left = 0, Right = 1 };
    friend std::span<const std::pair<const char*, PatternDir>> EnumEntries(PatternDir);

    // A wait on an animator state (the entrance, a wind-up) gives up after this many scaled seconds.
    static constexpr float kAnimatorStateWait = 5;
    static constexpr int kHeartHp = 300;

    static void DeclareFields(engine::FieldTable<BossMonster>& f);

    engine::Ref<UIHpBar> bossHpbar;  // kept for bosses that hand the shared bar on
    engine::AssetSlot<engine::AnimationClip> normalClip;
    std::vector<engine::AssetSlot<engine::AnimationClip>> attackClips;
    bool isGoldEvent = false;
    bool isHealingHeart = true;
    int healingHeartCount = 2;

    void SetHit(const Infos::DamageInfoPtr& damageInfo) override;
    void OnStart() override;
    // The gold event and the hearts happen at the call; the result is the monster's death routine.
    engine::Routine Die() override;
    void SetHardModeRatios(float atk, float hp) override;
    void OnDestroyed() override;

    // The time of the clip's first event, 0 without events or clip.
    static float GetAttackDelayTime(const engine::AnimationClip* clip);
    // Every event time of the clip, in order; empty without events or clip.
    static std::vector<float> GetAttackDelayTimes(const engine::AnimationClip* clip);

    using SkillList = std::vector<std::shared_ptr<Skill>>;
    Bullet* FireBullet(engine::Transform* target, const engine::Vector3& dir, const Bullet* bulletObject,
                       const engine::Vector3& bulletPoint, float destroyShootEffectDelay, float bulletSpeed,
                       const Infos::DamageInfoPtr& DmgFunc, const SkillList* skillLst, bool rotation);
    Bullet* FireBullet(engine::Transform* target, const engine::Vector3& dir, const Bullet* bulletObject,
                       engine::Transform* bulletPoint, float destroyShootEffectDelay, float bulletSpeed,
                       const Infos::DamageInfoPtr& DmgFunc, const SkillList* skillLst, bool rotation);
    Bullet* FireBullet(const engine::Vector3& target, const engine::Vector3& dir, const Bullet* bulletObject,
                       engine::Transform* bulletPoint, float destroyShootEffectDelay, float bulletSpeed,
                       const Infos::DamageInfoPtr& DmgFunc, const SkillList* skillLst, bool rotation);

    // ---- the pattern scheme's shared parts ----
    // The set to use among sets of these sizes: with fixedIdx >= 0 the one at that index (the last when
    // beyond), otherwise one drawn uniformly. Empty sets are never chosen (a fixed empty set falls back to
    // the draw); -1 when every set is empty. Each kind of trouble is logged once per boss.
    int ChooseSet(std::span<const size_t> sizes, int fixedIdx);
    // The state that performs attack pattern v of `attacks` attack patterns: 7 + v; moveValue maps to Run;
    // anything else to Normal.
    static MonsterState StateForPattern(int v, int attacks, int moveValue = -1);

    // The bullet on a bullet template; nullptr, logged once per template, when it has none.
    const Bullet* BulletOf(const engine::AssetRef<engine::Template>& bulletTemplate);
    // The loaded attack clip; nullptr, logged once, when the boss has none at i.
    const engine::AnimationClip* AttackClip(size_t i);
    float AttackClipLength(size_t i);

protected:
    // Waits, end of frame by end of frame, until the boss clock counted into `elapsed` reaches `until`. A
    // run of shots paced on one running count keeps its pace, where chained waits each lose a frame.
    engine::Routine WaitClock(float& elapsed, float until);
    // Waits, end of frame by end of frame, while layer 0's state is `name`.
    engine::Routine WaitWhileState(std::string name);
    // Waits, frame by frame, until layer 0's state is `name`.
    engine::Routine WaitUntilState(std::string name);
    // Logs message once for this boss under key.
    void LogOnce(const std::string& key, const std::string& message, bool warning = false);
    bool InState(std::string_view name) const;
    // The battle driver's bullet parent, or nullptr.
    static engine::Transform* BulletParent();

private:
    engine::Routine WaitOnState(std::string name, bool whileIn);
    std::vector<std::string> logged_;
};

// The pattern sets of a boss whose patterns are of type Pattern.
template <class Pattern>
struct BossPatterns {
    using Set = std::vector<Pattern>;

    // Random (with a fixed choice when fixedIdx >= 0) among sets; an empty set when every set is empty.
    static Set Choose(BossMonster& boss, std::initializer_list<const Set*> sets, int fixedIdx = -1) {
        std::vector<size_t> sizes;
        std::vector<const Set*> all(sets);
        for (const Set* s : all) sizes.push_back(s ? s->size() : 0);
        const int i = boss.ChooseSet(sizes, fixedIdx);
        return i < 0 ? Set{} : *all[static_cast<size_t>(i)];
    }
    // From sets: the next pattern of `patterns`, choosing a new set with `next` when it is used up; none
    // when the new set is empty too.
    static std::optional<Pattern> TakeNext(Set& patterns, int& patternIdx, const std::function<Set()>& next) {
        if (patternIdx < 0 || static_cast<size_t>(patternIdx) >= patterns.size()) {
            patterns = next();
            patternIdx = 0;
        }
        if (patterns.empty()) return std::nullopt;
        return patterns[static_cast<size_t>(patternIdx++)];
    }
    // Cycling: one set, started again from its first pattern when used up; none when it is empty.
    static std::optional<Pattern> TakeCycling(const Set& patterns, int& patternIdx) {
        if (patterns.empty()) return std::nullopt;
        if (patternIdx < 0 || static_cast<size_t>(patternIdx) >= patterns.size()) patternIdx = 0;
        return patterns[static_cast<size_t>(patternIdx++)];
    }
};
