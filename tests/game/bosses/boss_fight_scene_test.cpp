// Chapter 1's bosses against the robot a battle builds, from the packed bundles: both templates load with
// every reference resolved and clip events that name their methods; placed by the layouts of stages 15 and
// 30 in their arenas, each boss runs every one of its patterns at the robot and dies to the robot's own
// fire. The gun boss's death clears its stage without a gold event; the sword boss's gold event ends the
// chapter with the result panel. Nothing may be logged as an error.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/battle/stage_gate.h"
#include "game/battle/stage_setter.h"
#include "game/battle/stage_gold_event.h"
#include "game/bosses/boss_swordbot.h"
#include "game/bosses/boss_tvguygun.h"
#include "game/combat/collider_check.h"
#include "game/combat/projectile.h"
#include "game/framework/effect_manager.h"
#include "game/monsters/buff_monster.h"
#include "game/monsters/fight_scene_fixture.h"

namespace {

using engine::Vector3;
using State = Monster::MonsterState;

class BossFightSceneTest : public korvane_test::FightSceneTest {
protected:
    void SetUp() override {
        FightSceneTest::SetUp();
        // The gold event hides the battle menu first: that is where it is seen.
        battle->hooks.ShowHudGroup = [this](const std::string& group, bool shown) {
            if (group == "menuPanel" && !shown) battle->drops.push_back("gold event");
        };
    }
    // Frames of 1/60 s until done holds or the seconds run out, the robot kept alive; once `fire` holds it
    // plays as a player does: it walks up to the standing antenna or else the boss, and fires at it from
    // 8 units (straight shots from farther off miss a boss on the move). Every state the boss was in is
    // noted.
    bool Fight(const engine::Ref<Monster>& boss, std::set<State>& ran, const std::function<bool()>& done,
               bool fire, float maxSeconds) {
        for (float t = 0; t < maxSeconds; t += 1.0f / 60) {
            if (done()) return true;
            if (boss && !boss->destroyed) ran.insert(boss->state);
            robot->Status->Hp = robot->Status->Full_hp;
            if (fire) {
                std::vector<BuffMonster*> antennas = engine::FindObjectsOfType<BuffMonster>();
                Monster* target = antennas.empty() ? boss.get() : antennas.front();
                if (target && !target->destroyed) {
                    engine::Transform* aim = target->GetTargetTransform();
                    const Vector3 delta = aim->position() - robot->transform()->position();
                    const engine::Vector2 direction = engine::Vector2(delta.x, delta.z).normalized();
                    if (engine::Vector2(delta.x, delta.z).magnitude() > 8)
                        robot->Move(direction);
                    else
                        robot->FireBullet(aim, direction);
                }
            }
            Frames(1);
        }
        return done();
    }
    static std::vector<std::string> Errors(const engine::LogCapture& log) {
        std::vector<std::string> errors;
        for (const engine::LogLine& line : log.Lines())
            if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
        return errors;
    }
    // Every event of the boss's attack clips calls a method it declares; the event names in clip order.
    static std::vector<std::string> EventsCallDeclaredMethods(BossMonster& boss) {
        std::vector<std::string> names;
        for (size_t i = 0; i < boss.attackClips.size(); ++i) {
            const engine::AnimationClip* clip = boss.attackClips[i].Get("test");
            EXPECT_NE(clip, nullptr) << i;
            if (!clip) continue;
            for (const engine::AnimationEvent& e : clip->events()) {
                EXPECT_TRUE(boss.HasMethod(e.functionName)) << e.functionName;
                names.push_back(e.functionName);
            }
        }
        return names;
    }
    static void ExpectStatesAndTriggers(Monster& boss, const std::vector<std::string>& names) {
        ASSERT_TRUE(boss.animator);
        const auto& controller = boss.animator->runtimeAnimatorController()->base();
        for (const char* state : {"Spawn", "Normal", "Die"}) EXPECT_GE(controller.FindState(state), 0) << state;
        for (const std::string& name : names) {
            bool trigger = false;
            for (const auto& p : controller.parameters()) trigger |= p.name == name;
            EXPECT_TRUE(trigger) << name;
            EXPECT_GE(controller.FindState(name), 0) << name;
        }
    }
    template <class Pattern>
    static std::set<Pattern> Used(std::initializer_list<const std::vector<Pattern>*> sets) {
        std::set<Pattern> used;
        for (const auto* set : sets) used.insert(set->begin(), set->end());
        return used;
    }
};

TEST_F(BossFightSceneTest, BothBossesLoadFromThePackedBundleWithEveryReference) {
    engine::LogCapture log;
    ASSERT_TRUE(Arena("L"));
    auto* sword = FromTemplate<Boss_SwordBot>("Boss_SwordBot", {-3, 0, 12});
    auto* tv = FromTemplate<Boss_TvGuygun>("Boss_TvGuygun", {3, 0, 12});
    ASSERT_TRUE(sword && tv);
    Frames(2);
    for (BossMonster* boss : {static_cast<BossMonster*>(sword), static_cast<BossMonster*>(tv)}) {
        SCOPED_TRACE(boss->name());
        EXPECT_TRUE(boss->CompareTag("Monsters"));
        EXPECT_TRUE(boss->myCollider && boss->headPoint && boss->hitMotion_Target && boss->dummyHpbar);
        EXPECT_TRUE(boss->Monster::BossMonster);
        EXPECT_TRUE(boss->normalClip.Get("test"));
    }
    EXPECT_TRUE(sword->isGoldEvent);
    EXPECT_FALSE(tv->isGoldEvent);

    // The sword boss.
    EXPECT_TRUE(sword->bulletPoint && sword->triggerCollider && sword->triggerColliderCheck &&
                sword->spiralColliderCheck);
    ASSERT_EQ(sword->buffEffects.size(), 1u);
    EXPECT_TRUE(sword->buffEffects[0]);
    EXPECT_TRUE(sword->BulletOf(sword->bulletObject));
    EXPECT_TRUE(engine::AssetRefs::Load(sword->jumpDecal));
    for (const auto* area : {&sword->landingEffect, &sword->spiralObject}) {
        const engine::Template* t = engine::AssetRefs::Load(*area);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->root()->GetComponent<ColliderCheck>());
    }
    const engine::Template* end = engine::AssetRefs::Load(sword->spiralDeadEffect);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->root()->GetComponent<DestoryEffect>());
    const engine::Template* antenna = engine::AssetRefs::Load(sword->antenaObject);
    ASSERT_TRUE(antenna);
    EXPECT_TRUE(antenna->root()->GetComponent<BuffMonster>());
    EXPECT_EQ(sword->antenaObjectHP, 500);
    ASSERT_EQ(sword->attackClips.size(), 9u);
    EXPECT_EQ(EventsCallDeclaredMethods(*sword),
              (std::vector<std::string>{"DrawLineRenderer", "FireMoon", "FireSpiral", "FireSpiral", "FireSpiral"}));
    ExpectStatesAndTriggers(*sword, {"AttackRange", "AttackRange2_1", "AttackRange2_2", "AttackRange3_1",
                                     "AttackRange3_2", "AttackRange3_3", "AttackRange4"});
    EXPECT_EQ((Used<Boss_SwordBot::Pattern>({&sword->patterns_1_1, &sword->patterns_1_2, &sword->patterns_1_3})).size(),
              4u);
    EXPECT_EQ(Used<Boss_SwordBot::Pattern>({&sword->patterns_2_1}).size(), 4u);
    // The dash trigger is deeper than one physics step of the dash.
    auto* dash = sword->triggerCollider->GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(dash);
    EXPECT_GT(dash->size().z, sword->baldoSpeed * engine::Time::fixedDeltaTime());

    // The gun boss.
    EXPECT_TRUE(tv->dododoPoint && tv->teleportPoint);
    EXPECT_EQ(tv->doubleShotPoints.size(), static_cast<size_t>(tv->doubleShot_Count));
    EXPECT_GT(tv->circleShotPoints.size(), 1u);
    for (const auto* bullet : {&tv->circleShot_Bullet, &tv->dododo_teleport_Bullet, &tv->doubleShot_Bullet})
        EXPECT_TRUE(tv->BulletOf(*bullet));
    ASSERT_EQ(tv->attackClips.size(), 5u);
    EXPECT_EQ(EventsCallDeclaredMethods(*tv).size(), 6u);
    EXPECT_EQ(tv->attackDealy_1s, (std::vector<float>{0.5f, 1.9f}));
    EXPECT_EQ(tv->attackDealy_4s.size(), 2u);
    EXPECT_GT(tv->attackDealy_3, 0);
    EXPECT_GT(tv->attackDealy_2_2, 0);
    ExpectStatesAndTriggers(*tv, {"Run", "AttackRange", "AttackRange2", "AttackRange2_Loop", "AttackRange2_Shot",
                                  "AttackRange3", "AttackRange4"});
    EXPECT_EQ((Used<Boss_TvGuygun::Pattern>({&tv->patterns_1, &tv->patterns_2})).size(), 5u);
    EXPECT_EQ(Errors(log), std::vector<std::string>{});
}

TEST_F(BossFightSceneTest, TheGunBossOfStageFifteenRunsEveryPatternAndItsDeathClearsTheStage) {
    engine::LogCapture log;
    battle->chapter = 1;
    battle->stage = 16;
    battle->maxStage = 31;
    engine::Ref<Monster> boss = PlaceFromChapterOne("Boss_TvGuygun", {0, 0, 3}, "Chapter1_Boss_15");
    ASSERT_TRUE(boss);
    battle->StageSetter = engine::FindObjectOfType<StageSetter>();
    ASSERT_TRUE(battle->StageSetter && battle->StageSetter->goldEvent);
    const float hp = boss->fullHp;
    EXPECT_EQ(hp, 2500);
    std::set<State> ran;
    const std::set<State> all = {State::AttackRange, State::AttackRange2, State::AttackRange3, State::AttackRange4,
                                 State::Run};
    auto seenAll = [&] {
        for (State s : all)
            if (!ran.count(s)) return false;
        return true;
    };
    ASSERT_TRUE(Fight(boss, ran, seenAll, false, 120)) << "every pattern runs";
    // The teleport stood it in the real arena, away from the walls.
    const auto& area = *battle->StageSetter->goldEvent;
    for (const Vector3& corner : static_cast<Boss_TvGuygun*>(boss.get())->TeleportCorners()) {
        EXPECT_GT(corner.x, area.minX);
        EXPECT_LT(corner.x, area.maxX);
        EXPECT_GT(corner.z, area.minZ);
        EXPECT_LT(corner.z, area.maxZ);
    }
    ASSERT_TRUE(Fight(boss, ran, [&] { return !boss || boss->destroyed; }, true, 150))
        << "it dies to the robot's fire";
    ASSERT_TRUE(Fight(boss, ran, [&] { return !boss; }, false, 5));
    EXPECT_EQ(std::count(battle->drops.begin(), battle->drops.end(), "gold event"), 0);
    EXPECT_FALSE(battle->showGoldEvent);
    EXPECT_EQ(battle->drops.back(), "boss died");
    battle->StartRoutine(battle->ClearStageRoutine(std::nullopt, 15), "ClearStageRoutine");
    StageGate* gate = battle->StageSetter->gate.get();
    ASSERT_TRUE(gate);
    EXPECT_TRUE(Fight(boss, ran, [&] { return gate->OpenGate(); }, false, 8)) << "the stage is cleared";
    EXPECT_EQ(Errors(log), std::vector<std::string>{});
}

TEST_F(BossFightSceneTest, TheSwordBossOfStageThirtyRunsEveryPatternAndItsGoldEventEndsTheChapter) {
    engine::LogCapture log;
    RoboResources::SetBundle("dropitem", korvane_test::OpenShippedBundle("dropitem"));  // the shower's coins
    // The coins fly into the display under the interface's safe area.
    engine::SceneObject* canvas = engine::SceneObject::Find("Canvas");
    ASSERT_TRUE(canvas);
    engine::SceneObject::Create("SafeArea")->transform()->SetParent(canvas->transform());
    battle->chapter = 1;
    battle->stage = 31;  // the stage after the one loaded, as the loader leaves it
    battle->maxStage = 31;
    std::vector<std::string> results;
    battle->hooks.CreateRewardPanel = [&](int chapter, int stage, Managers::PlayType, bool allClear) {
        results.push_back(std::to_string(chapter) + "-" + std::to_string(stage) +
                          (allClear ? " all clear" : ""));
    };
    // No display stands here; the start-up has stored the voice language, so the clear line plays.
    battle->hooks.SetHudText = [](const std::string&, const std::optional<std::string>&) {};
    engine::Preferences::SetString("VoiceLanguage", "en");
    engine::Ref<Monster> boss = PlaceFromChapterOne("Boss_SwordBot", {0, 0, 3}, "Chapter1_Boss_30");
    ASSERT_TRUE(boss);
    battle->StageSetter = engine::FindObjectOfType<StageSetter>();
    ASSERT_TRUE(battle->StageSetter && battle->StageSetter->goldEvent);
    EXPECT_EQ(boss->fullHp, 5000);
    // Dashes and jumps keep the boss inside the arena's walls.
    const StageGoldEvent& area = *battle->StageSetter->goldEvent;
    float outside = 0;
    auto track = [&] {
        if (!boss) return;
        const Vector3 at = boss->transform()->position();
        outside = std::max({outside, area.minX - at.x, at.x - area.maxX, area.minZ - at.z, at.z - area.maxZ});
    };
    std::set<State> ran;
    auto seenAll = [&] {
        track();
        for (State s : {State::AttackRange, State::AttackRange2, State::AttackRange3, State::AttackRange4})
            if (!ran.count(s)) return false;
        return true;
    };
    ASSERT_TRUE(Fight(boss, ran, seenAll, false, 120)) << "every pattern runs";
    auto dead = [&] {
        track();
        return !boss || boss->destroyed;
    };
    ASSERT_TRUE(Fight(boss, ran, dead, true, 300)) << "it dies to the robot's fire";
    EXPECT_LT(outside, 1.0f) << "the boss left the arena";
    EXPECT_TRUE(Fight(boss, ran, [&] { return !results.empty(); }, false, 15)) << "the result panel opens";
    EXPECT_EQ(results, std::vector<std::string>{"1-30 all clear"});
    EXPECT_EQ(std::count(battle->drops.begin(), battle->drops.end(), "gold event"), 1);
    EXPECT_EQ(Errors(log), std::vector<std::string>{});
}

}  // namespace
