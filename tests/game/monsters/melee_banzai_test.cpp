// Bombers from their shipped templates: how each of the three causes sets the blast off (reach, touch,
// fuse), what a blast deals, what an exploded bomber leaves (nothing) against a killed one (a harmless blast
// and its drops), and the entry jump's fall.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "game/combat/splash_hit.h"
#include "game/monsters/melee_banzai.h"
#include "game/monsters/melee_fixture.h"

namespace {

using engine::Vector3;
using korvane_test::MeleeTest;

class MeleeBanzaiTest : public MeleeTest {
public:
    // A bomber of the kind at the origin with the robot standing `robotAt` units away on x: 1.2 is in its
    // reach (1.5) without touching it, 2 out of its reach but in its blast (2.5).
    MeleeBanzai* Bomber(const std::string& kind, float robotAt,
                        const std::function<void(MeleeBanzai&)>& adjust) {
        // The robot is moved before the bomber is made, so the bomber never sees it at its old
        // place.
        target->transform()->SetPosition({robotAt, 0, 0});
        return FromTemplate<MeleeBanzai>(kind, {}, adjust);
    }
    engine::Collision TouchOfRobot() {
        engine::Collision touch;
        touch.collider = RobotCollider();
        return touch;
    }
    int BlastsLeft() { return static_cast<int>(engine::FindObjectsOfType<SplashHit>().size()); }
};

// The checks reach the fixture through the reference they are handed, so the helpers and records
// they use have to be public.
TEST_F(MeleeBanzaiTest, WhatSetsABlastOffAndWhatABomberLeaves) {
    const struct {
        const char* what;
        std::function<void(MeleeBanzaiTest&)> check;
    } cases[] = {
        {"a fuse of 3 s ends 3 s after the first frame, through a 2-s stun and with the robot in reach",
         [](MeleeBanzaiTest& t) {
             engine::Ref<MeleeBanzai> m =
                 t.Bomber("MeleeBanzai", 1.2f, [](MeleeBanzai& k) { k.timebomb = 3; });
             EXPECT_TRUE(m->timebombBanzai);
             Frames(59);
             m->SetStun(2);
             const float gone = MeleeTest::RunUntil([&] { return !m; }, 6) + 1;
             // The 1 added above stands for the second run before the stun. A fuse that paused for
             // the 2 s stun would end near 5 s, and one cut short by the robot in reach would end
             // well before 3 s.
             EXPECT_NEAR(gone, 3, 0.05f);
             Frames(5);
             EXPECT_EQ(t.target->hits, std::vector<float>{100});
         }},
        {"a killed bomber leaves a harmless blast, its drops and a kill",
         [](MeleeBanzaiTest& t) {
             engine::Ref<MeleeBanzai> m = t.Bomber("MeleeBanzai", 2, [](MeleeBanzai& k) { k.coinCnt = 10; });
             m->SetHit(MeleeTest::Record(5000, Infos::ObjectType::Player));
             EXPECT_LT(MeleeTest::RunUntil([&] { return !m; }, 6), 6);
             // At 2 units the robot is inside the blast's 2.5, so an empty list shows that the
             // blast deals nothing, not that it missed.
             EXPECT_TRUE(t.target->hits.empty());
             EXPECT_EQ(t.battle->drops,
                       (std::vector<std::string>{"coins 10 gold 10 exp 1 later", "monster died"}));
             EXPECT_EQ(t.battle->KillMonsterCount, 1);
         }},
        {"an exploded bomber leaves none of the drops handed to it and counts no kill",
         [](MeleeBanzaiTest& t) {
             engine::Ref<MeleeBanzai> m = t.Bomber("MeleeBanzai", 1.2f, [](MeleeBanzai& k) {
                 k.coinCnt = 10;
                 k.AddDropItem(static_cast<Infos::ItemID>(1));
                 k.AddDropSkill();
                 k.AddHealingHeart(300);
             });
             EXPECT_LT(MeleeTest::RunUntil([&] { return !m; }, 3), 3);
             // Time for a late drop or a second hit to show up before the records are read.
             Frames(120);
             EXPECT_EQ(t.target->hits, std::vector<float>{100});
             EXPECT_TRUE(t.battle->drops.empty());
             EXPECT_EQ(t.battle->KillMonsterCount, 0);
         }},
        {"a touch explodes once, and a killing hit in the same step finds it gone",
         [](MeleeBanzaiTest& t) {
             engine::Ref<MeleeBanzai> m = t.Bomber("MeleeBanzai", 2, [](MeleeBanzai& k) { k.coinCnt = 10; });
             // At 2 units the robot is out of reach, so only these calls can set the blast off. No
             // frame runs between the two touches and the killing hit, so the bomber itself has to
             // ignore whatever follows the first touch.
             m->OnCollisionEnter(t.TouchOfRobot());
             m->OnCollisionEnter(t.TouchOfRobot());
             m->SetHit(MeleeTest::Record(5000, Infos::ObjectType::Player));
             EXPECT_EQ(t.BlastsLeft(), 1);
             Frames(120);
             EXPECT_FALSE(m);
             EXPECT_EQ(t.target->hits, std::vector<float>{100});
             EXPECT_TRUE(t.battle->drops.empty());
             EXPECT_EQ(t.battle->KillMonsterCount, 0);
             EXPECT_EQ(t.BlastsLeft(), 0) << "the blast's own timer ends it";
         }},
        {"at damage 100 the tracking bomber's blast deals 50",
         [](MeleeBanzaiTest& t) {
             engine::Ref<MeleeBanzai> m =
                 t.Bomber("MeleeTracking_Banzai", 1.2f, [](MeleeBanzai& k) { k.damage = 100; });
             EXPECT_LT(MeleeTest::RunUntil([&] { return !m; }, 3), 3);
             Frames(5);
             EXPECT_EQ(t.target->hits, std::vector<float>{50});
         }},
        {"a killed bomber's fuse never fires, though its object outlasts the fuse",
         [](MeleeBanzaiTest& t) {
             engine::Ref<MeleeBanzai> m = t.Bomber("MeleeBanzai", 2, [](MeleeBanzai& k) { k.timebomb = 1; });
             m->SetStun(3);
             Frames(1);
             m->SetHit(MeleeTest::Record(5000, Infos::ObjectType::Player));
             // Takes the object past its 1 s fuse while it is still dying; a blast from the fuse
             // would reach the robot at 2 units.
             Frames(60);
             EXPECT_TRUE(m) << "its death routine outlasts the fuse";
             EXPECT_LT(MeleeTest::RunUntil([&] { return !m; }, 8), 8);
             EXPECT_TRUE(t.target->hits.empty());
             EXPECT_EQ(t.battle->drops,
                       (std::vector<std::string>{"coins 10 gold 10 exp 1 later", "monster died"}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        battle->drops.clear();
        battle->KillMonsterCount = 0;
        target->hits.clear();
        c.check(*this);
        // A bomber that outlived a failed check would otherwise hit the robot or drop coins during
        // the next case.
        for (MeleeBanzai* left : engine::FindObjectsOfType<MeleeBanzai>())
            engine::Destroy(left->sceneObject());
        // BlastsLeft counts the blasts of the whole scene, so old ones get time to end before a
        // later case expects exactly 1.
        Frames(60);
    }
}

TEST_F(MeleeBanzaiTest, TheEntryJumpSinksBy588TimesTheStepSquaredAndSnapsToTheFloor) {
    for (const char* kind : {"MeleeBanzai", "MeleeTracking_Banzai"}) {
        SCOPED_TRACE(kind);
        // With no jump speed only the sinking is left to move the bomber, so the heights can be
        // compared step by step.
        engine::Ref<MeleeBanzai> m = FromTemplate<MeleeBanzai>(kind, {0, 2, 0}, [](MeleeBanzai& k) {
            k.jumpSwapn = true;
            k.jumpSpeed = 0;
        });
        const float step = 0.02f;  // a frame of one physics step
        // 60 x 9.8 x 0.02 x 0.02 = 0.2352 a step, the same each time and not growing as in free
        // fall. From a height of 2, nine such steps pass the floor (2.1168), well within the limit
        // of 20.
        const float sink = 60 * 9.8f * step * step;
        EXPECT_FALSE(m->myCollider->enabled());
        EXPECT_FALSE(m->nvAgent->enabled());
        float last = m->transform()->position().y;
        int steps = 0;
        while (!m->landing && steps < 20) {
            Frames(1, step);
            ++steps;
            const float y = m->transform()->position().y;
            if (m->landing) {
                EXPECT_EQ(y, 0);
                // Here last is still the height before this step: nine sinks from 2 would leave it
                // at -0.1168, and the landing step then sets exactly 0.
                EXPECT_LE(last, 0) << "it lands on the first step that finds it at or below 0";
            } else if (y != last) {
                EXPECT_NEAR(last - y, sink, 1e-4f) << "step " << steps;
                last = y;
            }
        }
        ASSERT_TRUE(m->landing);
        EXPECT_TRUE(m->myCollider->enabled());
        EXPECT_TRUE(m->nvAgent->enabled());
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

}  // namespace
