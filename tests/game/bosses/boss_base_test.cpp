// The boss base and the pattern scheme the bosses share: attack times from clip events, the hard mode's
// scaling, the gold event and the hearts by play type, the choice of sets (random, fixed, phase 2, empty
// sets skipped), taking patterns from sets, the mapping to states, and the two orders of Normal.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/bosses/boss_fixture.h"

namespace {

using engine::Vector3;
using korvane_test::BossTest;
using PlayType = Managers::PlayType;
using State = Monster::MonsterState;
using Sword = Boss_SwordBot::Pattern;
using Tv = Boss_TvGuygun::Pattern;

// Adds nothing to the shared boss fixture; it gives these tests a suite name of their own.
class BossBaseTest : public BossTest {};

TEST_F(BossBaseTest, AttackTimesAreTheClipsEventTimes) {
    // A clip without events has to give 0, an attack without delay, and an empty list of times.
    struct Case {
        const char* what;
        std::vector<float> events;
        float first;
    };
    for (const Case& c : {Case{"three events", {0.3f, 0.5f, 1.1f}, 0.3f}, Case{"no events", {}, 0}}) {
        SCOPED_TRACE(c.what);
        const engine::AnimationClip* clip = Clip(1.5f, c.events);
        EXPECT_FLOAT_EQ(BossMonster::GetAttackDelayTime(clip), c.first);
        EXPECT_EQ(BossMonster::GetAttackDelayTimes(clip), c.events);
    }
    // A missing clip is treated like one without events, so a boss with an unassigned clip can
    // still ask for its times.
    EXPECT_EQ(BossMonster::GetAttackDelayTime(nullptr), 0);
    EXPECT_TRUE(BossMonster::GetAttackDelayTimes(nullptr).empty());
}

TEST_F(BossBaseTest, TheHardModeScalesHpOnceAndEachBossItsOwnAttacks) {
    // The values are set before the boss starts, as its scaling happens there. Hit points take the
    // second hard-mode ratio: 10000 * 1.2 * 2 = 24000. Attacks take the first: 2 * 1.5 = 3 times
    // the base, so a moon cut of 100 becomes 300.
    auto* sword = ByHand<Boss_SwordBot>({}, [](Boss_SwordBot& b) {
        b.fullHp = 10000;
        b.HP_PowerRatio = 1.2f;
        b.ATK_PowerRatio = 2;
        b.SetHardModeRatios(1.5f, 2);
    });
    EXPECT_FLOAT_EQ(sword->fullHp, 24000);
    // Current hit points follow the scaled maximum; scaling after they were filled would leave the
    // boss starting at a fraction of its bar.
    EXPECT_FLOAT_EQ(sword->currentHp, 24000);
    EXPECT_FLOAT_EQ(sword->moonCut_Damage, 100 * 1.5f * 2);
    EXPECT_FLOAT_EQ(sword->baldo_Damage, 347 * 1.5f * 2);
    EXPECT_FLOAT_EQ(sword->jumpAttack_Damage, 644 * 1.5f * 2);
    EXPECT_FLOAT_EQ(sword->spiralAttack_Damage, 644 * 1.5f * 2);
    auto* tv = ByHand<Boss_TvGuygun>({}, [](Boss_TvGuygun& b) {
        b.fullHp = 10000;
        b.HP_PowerRatio = 1.2f;
        b.ATK_PowerRatio = 2;
        b.SetHardModeRatios(1.5f, 2);
    });
    // The second boss type repeats the same ratios, because each type scales its own damage fields
    // and could miss one.
    EXPECT_FLOAT_EQ(tv->fullHp, 24000);
    EXPECT_FLOAT_EQ(tv->doubleShotDamage, 362 * 3.0f);
    EXPECT_FLOAT_EQ(tv->dododoDamage, 362 * 3.0f);
    EXPECT_FLOAT_EQ(tv->teleportDamage, 168 * 3.0f);
    EXPECT_FLOAT_EQ(tv->circleDamage, 168 * 3.0f);
}

TEST_F(BossBaseTest, DeathStartsTheGoldEventAtTheCallAndDropsHeartsOutsideTheRankedMode) {
    // The ranked mode drops nothing even with the event flag set. In the other modes the event
    // comes before the hearts, and without the flag the hearts remain.
    struct Case {
        PlayType play;
        bool goldEvent;
        std::vector<std::string> atTheCall;
    };
    const Case cases[] = {
        {PlayType::BasicNormalMode, true, {"gold event", "2 hearts of 300 later"}},
        {PlayType::BasicHardMode, true, {"gold event", "2 hearts of 300 later"}},
        {PlayType::BasicNormalMode, false, {"2 hearts of 300 later"}},
        {PlayType::GlobalBattle, true, {}},
    };
    // The event hides the battle menu first: that is where it is seen.
    battle->hooks.ShowHudGroup = [this](const std::string& group, bool shown) {
        // The event is written into the same list as the drops, so one comparison checks their
        // order. The menu being shown again is not recorded.
        if (group == "menuPanel" && !shown) battle->drops.push_back("gold event");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.play)) + (c.goldEvent ? " with event" : " without"));
        battle->CurrentPlayType = c.play;
        battle->showGoldEvent = false;
        battle->drops.clear();
        // A counted reference, because the wait below ends when the boss object is destroyed and
        // the reference turns empty.
        engine::Ref<Boss_SwordBot> boss = ByHand<Boss_SwordBot>({2, 0, 3}, [&](Boss_SwordBot& b) {
            b.isGoldEvent = c.goldEvent;
            for (float& r : b.antenaSpawnHpRatios) r = 0;  // no antenna in the way
        });
        EXPECT_EQ(battle->showGoldEvent, c.goldEvent) << "announced on the first frame, in every mode";
        boss->SetHit(Record(5000, Infos::ObjectType::Player));
        // Checked with no frame in between: the drops belong to the killing hit itself and must
        // not wait for the animation.
        EXPECT_EQ(battle->drops, c.atTheCall) << "before the death animation";
        RunUntil([&] { return !boss; }, 5);
        ASSERT_FALSE(battle->drops.empty());
        // The death report comes last, once the animation has ended and the boss is removed.
        EXPECT_EQ(battle->drops.back(), "boss died");
        // The shower and its countdown are the stage clear's; they end here.
        battle->StopAllRoutines();
        // Routines still running would add entries to the list of the next case, and a time scale
        // left changed would alter its timing.
        area->StopAllRoutines();
        engine::Time::SetTimeScale(1);
    }
    battle->CurrentPlayType = PlayType::BasicNormalMode;
}

// ---- the pattern scheme ------------------------------------------------------------------------------------

TEST_F(BossBaseTest, SetsRunInTheirOrderAndAUsedUpSetIsDrawnAgain) {
    auto* boss = ByHand<Boss_TvGuygun>();
    // A fixed seed makes the draws the same on each run, so the check that both sets appear cannot
    // fail by chance.
    engine::Random::Game().Seed(5);
    // The sets differ in length, so the length of a run tells which set was drawn.
    const std::vector<Tv> first = {Tv::DoDoDoAttack, Tv::DoubleShot};
    const std::vector<Tv> second = {Tv::TeleportShot, Tv::CircleShot, Tv::Move};
    std::vector<Tv> patterns;
    int idx = 0;
    int draws = 0;
    std::vector<std::vector<Tv>> runs;
    for (int i = 0; i < 60; ++i) {
        // TakeNext calls the function when the current set is used up, which includes the empty
        // start. The first call therefore opens the first run before runs.back() is used.
        const auto next = Boss_TvGuygun::Patterns::TakeNext(patterns, idx, [&] {
            ++draws;
            runs.emplace_back();
            return Boss_TvGuygun::Patterns::Choose(*boss, {&first, &second});
        });
        ASSERT_TRUE(next);
        runs.back().push_back(*next);
    }
    runs.pop_back();  // the last run may be cut short
    std::set<size_t> lengths;
    for (const auto& run : runs) {
        EXPECT_TRUE(run == first || run == second) << "a set runs whole and in order";
        lengths.insert(run.size());
    }
    EXPECT_EQ(lengths, (std::set<size_t>{2, 3})) << "both sets are drawn";
    // The run removed above had its draw too, which accounts for the extra one.
    EXPECT_EQ(draws, static_cast<int>(runs.size()) + 1) << "one draw per set run";
}

TEST_F(BossBaseTest, AFixedChoiceTakesItsSetOrTheLastAndEmptySetsAreNeverChosen) {
    auto* boss = ByHand<Boss_TvGuygun>();
    struct Case {
        std::vector<size_t> sizes;
        int fixed;
        std::set<int> chosen;
    };
    // -1 draws at random among the sets that have entries. A fixed index past the end takes the
    // last set, so 5 of two gives 1. A fixed index on an empty set moves to one with entries:
    // sizes 0 and 3 with 0 give 1. If all are empty the answer is -1, which callers must not use
    // as an index.
    const Case cases[] = {
        {{2, 3}, 0, {0}}, {{2, 3}, 1, {1}}, {{2, 3}, 5, {1}}, {{2, 3}, -1, {0, 1}},
        {{0, 3}, -1, {1}}, {{0, 3}, 0, {1}},  {{0, 0}, -1, {-1}}, {{0, 0}, 1, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sizes[0]) + "," + std::to_string(c.sizes[1]) + " fixed " +
                     std::to_string(c.fixed));
        std::set<int> chosen;
        // One draw could show a single set by luck; forty collect the whole range of a random
        // choice and also show that a fixed one does not vary.
        for (int i = 0; i < 40; ++i) chosen.insert(boss->ChooseSet(c.sizes, c.fixed));
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST_F(BossBaseTest, EmptySetsAreLoggedOnceAndABossWithoutPatternsIdlesInNormal) {
    // Opened before the boss exists, since the errors may come as early as its start.
    engine::LogCapture log;
    auto* boss = FromTemplate<Boss_TvGuygun>("Boss_TvGuygun", {0, 0, 4}, [](Boss_TvGuygun& b) {
        b.patterns_1.clear();
        b.patterns_2.clear();
    });
    // Ten seconds give the boss many chances to look for a pattern. The count of three shows that
    // it does not log again on each attempt.
    Frames(600);
    EXPECT_EQ(boss->state, State::Normal);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3) << "each empty set once, and once that nothing is left";
}

TEST_F(BossBaseTest, PatternsMapToTheirStates) {
    // Patterns 0 to 3 become the states numbered 7 to 10, so the order of the pattern values has
    // to match the order of the attack states.
    for (int v = 0; v < 4; ++v) EXPECT_EQ(static_cast<int>(BossMonster::StateForPattern(v, 4, 4)), 7 + v);
    // The second argument is the number of attacks and the third the pattern that means moving. 4
    // is no attack but equals the third argument, so it gives Run, while 9 matches neither and
    // falls back to Normal.
    EXPECT_EQ(BossMonster::StateForPattern(4, 4, 4), State::Run);
    EXPECT_EQ(BossMonster::StateForPattern(9, 4, 4), State::Normal);
    EXPECT_EQ(BossMonster::StateForPattern(-1, 4), State::Normal);
    EXPECT_EQ(Boss_SwordBot::GetStateFormPattern(Sword::CycleAttack), State::AttackRange4);
    EXPECT_EQ(Boss_SwordBot::GetStateFormPattern(static_cast<Sword>(7)), State::Normal);
    EXPECT_EQ(Boss_TvGuygun::GetStateFormPattern(Tv::Move), State::Run);
    EXPECT_EQ(Boss_TvGuygun::GetStateFormPattern(Tv::DoubleShot), State::AttackRange2);
}

TEST_F(BossBaseTest, NormalWaitsOutTheSpawnThenPickFirstNamesTheAttackWhileWaiting) {
    // All the phase-1 sets hold the same single attack, so the expected state does not depend on
    // which set is drawn.
    auto* sword = FromTemplate<Boss_SwordBot>("Boss_SwordBot", {-3, 0, 4}, [](Boss_SwordBot& b) {
        b.patterns_1_1 = b.patterns_1_2 = b.patterns_1_3 = {Sword::Baldo};
    });
    auto* tv = FromTemplate<Boss_TvGuygun>("Boss_TvGuygun", {3, 0, 4}, [](Boss_TvGuygun& b) {
        b.patterns_1 = b.patterns_2 = {Tv::CircleShot};
    });
    auto spawning = [](Monster* m) { return m->animator->GetCurrentAnimatorStateInfo(0).IsName("Spawn"); };
    ASSERT_TRUE(spawning(sword));
    // Checked on every frame of the entrance, because a pattern taken early could be gone again by
    // its end.
    while (spawning(sword)) {
        EXPECT_EQ(sword->state, State::Normal) << "no pattern is taken while the entrance plays";
        EXPECT_EQ(tv->state, State::Normal);
        Frames(1);
    }
    // Three frames are enough for a boss that picks before its wait, and too few for the wait
    // itself to finish.
    Frames(3);
    EXPECT_EQ(sword->state, State::AttackRange3) << "pick first: the coming attack is named during the wait";
    EXPECT_EQ(tv->state, State::Normal) << "wait first: nothing is taken before the wait";
    // RunUntil returns the time it took, so a result below the limit means the state was reached.
    EXPECT_LT(RunUntil([&] { return tv->state == State::AttackRange4; }, 2), 2);
}

TEST_F(BossBaseTest, APhaseChangeMidSetTakesThePhaseTwoSetFromItsStart) {
    // The first entry of the phase-2 set does not occur in the phase-1 sets, so the state at the
    // end shows which set was used.
    auto* boss = ByHand<Boss_SwordBot>({}, [](Boss_SwordBot& b) {
        b.patterns_1_1 = b.patterns_1_2 = b.patterns_1_3 = {Sword::MoonCut, Sword::JumpAttack, Sword::Baldo};
        b.patterns_2_1 = {Sword::CycleAttack, Sword::MoonCut};
        for (float& r : b.antenaSpawnHpRatios) r = 0;
    });
    // Any index but 0 would do: left as it was, it would make the new set start at its second
    // entry.
    boss->patternIdx = 1;  // half-way through a phase-1 set
    // 0.6 is still above the threshold, which pins the change to the hit that reaches one half.
    HitTo(*boss, 0.6f);
    EXPECT_FALSE(boss->checkPhase2);
    HitTo(*boss, 0.5f);
    EXPECT_TRUE(boss->checkPhase2) << "at half HP";
    EXPECT_EQ(boss->patterns, boss->patterns_2_1);
    EXPECT_EQ(boss->patternIdx, 0);
    // Running Normal by itself means the state change that follows comes from this routine taking
    // a pattern.
    RunAlone(*boss, &Boss_SwordBot::Normal);
    RunUntil([&] { return boss->state != State::Normal; }, 3);
    EXPECT_EQ(boss->state, State::AttackRange4) << "the first entry of the phase-2 set";
}

}  // namespace
