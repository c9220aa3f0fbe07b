// The sword boss from its shipped template: the crescent volley and its aiming lines, the spirals' path
// and end, Normal's wait (shorter while buffed, untouched by a stun), the dash that stops at the first wall
// on its path or after its limit, the antennas at 75, 50 and 25 % HP and the buff they keep, and the jump
// onto the robot with its shock area; and the constructor's defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "game/bosses/boss_fixture.h"
#include "game/combat/collider_check.h"
#include "game/combat/projectile.h"
#include "game/monsters/bullet_line_renderer.h"

namespace {

using engine::Vector3;
using korvane_test::BossTest;
using P = Boss_SwordBot::Pattern;

// Exercises single attacks of the sword boss apart from its state loop and checks what they leave
// in the scene: bullets, spirals and landing effects under the bullet parent, antennas under the
// monster parent. Boss() places the shipped boss, plays its entrance and stops its routines, so
// the next attack is the one a test starts. A test then calls an attack method directly, or starts
// one state's routine with RunAlone and times it with Lasts. Scene time stands still between the
// calls that run frames, so results that need a frame, such as a destroyed object's empty
// reference, are read after one.
class SwordBotTest : public BossTest {
public:
    // The shipped boss at `at`, its state loop stopped once the entrance has played; without the gold
    // event, whose countdown would end the battle under a later test step.
    Boss_SwordBot* Boss(const Vector3& at = {}, const std::function<void(Boss_SwordBot&)>& adjust = nullptr) {
        // The test's own adjust runs after the gold event is switched off and before the first
        // frame, so its values are in place when the boss starts and would win over this one.
        auto* boss = FromTemplate<Boss_SwordBot>("Boss_SwordBot", at, [&](Boss_SwordBot& b) {
            b.isGoldEvent = false;
            if (adjust) adjust(b);
        });
        if (!boss) return nullptr;
        // With the frame FromTemplate has run this makes 71 frames, about 1.18 s. The routines are
        // stopped only afterwards, since stopping them earlier would cut the entrance short.
        Frames(70);
        boss->StopAllRoutines();
        return boss;
    }
    // Distance on the ground plane: height is dropped, so a boss in the air above the robot counts
    // as standing on it.
    static float Flat(const Vector3& a, const Vector3& b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }
};

TEST_F(SwordBotTest, TheConstructorGivesTheDefaults) {
    // A bare object that runs no frame, so the values are the constructor's own. The shipped
    // template overrides some of them: its antennas have 500 HP, not 8000.
    auto* boss = engine::SceneObject::Create("Boss")->AddComponent<Boss_SwordBot>();
    EXPECT_EQ(boss->bulletSpd, 20);
    EXPECT_EQ(boss->line_StartWidth, 2);
    EXPECT_EQ(boss->line_EndWidth, 2);
    EXPECT_EQ(boss->angle, 15);
    EXPECT_EQ(boss->baldoSpeed, 230);
    EXPECT_EQ(boss->spiralObjectTimer, 12);
    EXPECT_EQ(boss->antenaObjectHP, 8000);
    EXPECT_FLOAT_EQ(boss->buffPatternCycleRatio, 0.3f);
    EXPECT_EQ(boss->patternCycle, 1);
    EXPECT_EQ(boss->antenaSpawnHpRatios, (std::array<float, 3>{0.75f, 0.5f, 0.25f}));
    EXPECT_EQ(boss->moonCut_Damage, 100);
    EXPECT_EQ(boss->baldo_Damage, 347);
    EXPECT_EQ(boss->jumpAttack_Damage, 644);
    EXPECT_EQ(boss->spiralAttack_Damage, 644);
    EXPECT_FALSE(boss->isGoldEvent);
    EXPECT_TRUE(boss->isHealingHeart);
    EXPECT_EQ(boss->healingHeartCount, 2);
}

TEST_F(SwordBotTest, TheVolleyFansOutAtFifteenDegreesAndEachBulletLastsFiveSeconds) {
    robot->transform()->SetPosition({0, 0, 12});
    Boss_SwordBot* boss = Boss({}, [](Boss_SwordBot& b) { b.bulletSpd = 20; });
    ASSERT_TRUE(boss);
    // The fan is measured from the boss's facing, so the turn it made towards the robot during the
    // entrance is undone. Facing yaw 0, the three bullets leave at -15, 0 and 15 degrees, and -15
    // reads as 345.
    boss->transform()->SetRotation(engine::Quaternion::identity());
    boss->FireMoon();
    EXPECT_EQ(BulletYaws(), (std::vector<int>{345, 0, 15}));
    // Other effects can hang under the bullet parent too, so children without a Bullet are passed
    // over.
    for (int i = 0; i < battle->bulletParent->childCount(); ++i)
        if (auto* b = battle->bulletParent->GetChild(i)->sceneObject()->GetComponent<Bullet>()) {
            EXPECT_EQ(b->Speed, 20);
            EXPECT_EQ(b->sceneObject()->layer(), engine::LayerMask::NameToLayer("MonsterBullet"));
        }
    // Brackets the 5 s lifetime: 290 frames are 4.83 s, when all three must still fly, and 20 more
    // make 5.17 s.
    Frames(290);
    EXPECT_EQ(Bullets(), 3);
    Frames(20);
    EXPECT_EQ(Bullets(), 0) << "removed after 5 s";
}

TEST_F(SwordBotTest, TheAimingLinesGoWithTheVolleyAndWithAPause) {
    Boss_SwordBot* boss = Boss();
    ASSERT_TRUE(boss);
    // Counts the entries that still point at a live line, so the list may keep its length while
    // its references empty.
    auto lines = [&] {
        int n = 0;
        for (const auto& line : boss->bulletLineRenderers) n += line ? 1 : 0;
        return n;
    };
    boss->DrawLineRenderer();
    EXPECT_EQ(lines(), 3);
    // Kept apart from the boss's list: the list is already empty of lines when FireMoon returns,
    // while the line's object is checked a frame later.
    engine::Ref<BulletLineRenderer> first = boss->bulletLineRenderers[0];
    boss->FireMoon();
    EXPECT_EQ(lines(), 0);
    Frames(1);
    EXPECT_FALSE(first) << "its object is gone";
    EXPECT_EQ(Bullets(), 3) << "the bullets fire as the lines go";
    boss->DrawLineRenderer();
    first = boss->bulletLineRenderers[0];
    // The stun lasts 12 frames and the test runs 30, so the check falls after the pause has ended,
    // not during it.
    boss->SetStun(0.2f);
    Frames(30);
    EXPECT_EQ(lines(), 0) << "the end of a pause removes them";
    EXPECT_FALSE(first);
}

TEST_F(SwordBotTest, ASpiralCirclesOutwardFromWhereItWasReleasedAndEndsAtTwelveSeconds) {
    Boss_SwordBot* boss = Boss({2, 0, 3});
    ASSERT_TRUE(boss);
    // Read back rather than taken as (2, 0, 3), because the boss has run its entrance frames since
    // it was placed.
    const Vector3 p = boss->transform()->position();
    boss->FireSpiral();
    ASSERT_EQ(boss->spiralObjects.size(), 1u);
    engine::Ref<engine::SceneObject> spiral = boss->spiralObjects[0];
    boss->transform()->SetPosition({-5, 0, -5});  // the spiral keeps its own centre
    float t = 1.0f / 60;  // the release counted the frame it was made in
    float farthest = 0;
    // Five frames beyond 12 s bound the loop, so a spiral that is never removed fails the check
    // below instead of hanging the test.
    for (int frame = 1; frame <= 12 * 60 + 5 && spiral; ++frame) {
        Frames(1);
        // The spiral can go during the frame just run, and its transform must not be touched after
        // that.
        if (!spiral) break;
        t += 1.0f / 60;
        const Vector3 at = spiral->transform()->position();
        farthest = std::max(farthest, Flat(at, p));
        // Every two seconds the position is compared with a circle whose radius is 0.1 + 2t and
        // whose angle is 2t radians, starting towards +z. At frame 120, t is 2.017 s, so the
        // radius is 4.13.
        if (frame % 120 == 0) {
            SCOPED_TRACE(t);
            EXPECT_NEAR(Flat(at, p), 0.1f + 2 * t, 0.05f);
            EXPECT_NEAR(at.x, p.x + std::sin(2 * t) * (0.1f + 2 * t), 0.1f);
            EXPECT_NEAR(at.z, p.z + std::cos(2 * t) * (0.1f + 2 * t), 0.1f);
        }
    }
    EXPECT_FALSE(spiral) << "gone at 12 s";
    // The radius formula gives 0.1 + 2 * 12 = 24.1 at the end. The last position seen may be a
    // frame earlier, about 0.03 shorter, which the tolerance covers.
    EXPECT_NEAR(farthest, 24.1f, 0.1f);
    bool endEffect = false;
    for (int i = 0; i < battle->bulletParent->childCount(); ++i)
        endEffect |= battle->bulletParent->GetChild(i)->sceneObject()->name() == "Boss_SwordBot_SpiralEnd";
    EXPECT_TRUE(endEffect) << "its end effect stands where it ended";
}

TEST_F(SwordBotTest, NormalWaitsOneSecondOrSevenTenthsBuffedAndAStunDoesNotLengthenIt) {
    // The cycle is pinned to 1 s so that the expected waits do not depend on the template's value.
    // A buff ratio of 0.3, the constructor's default, then leaves 0.7 s.
    Boss_SwordBot* boss = Boss({}, [](Boss_SwordBot& b) { b.patternCycle = 1; });
    ASSERT_TRUE(boss);
    EXPECT_NEAR(Lasts(RunAlone(*boss, &Boss_SwordBot::Normal)), 1, 0.05f);
    boss->SetBuff(true);
    EXPECT_NEAR(Lasts(RunAlone(*boss, &Boss_SwordBot::Normal)), 0.7f, 0.05f);
    boss->SetBuff(false);
    engine::RoutineHandle h = RunAlone(*boss, &Boss_SwordBot::Normal);
    // The stun starts after the wait has begun and is three times as long. If the wait stood still
    // during it, the routine would last about 4 s.
    boss->SetStun(3);
    EXPECT_NEAR(Lasts(h), 1, 0.05f);
}

// At the constructor's 230 units a second a dash covers about 3.8 units in a 1/60 s frame, while
// the wall is 0.5 thick. Comparing positions frame by frame could therefore step right over it,
// which is the failure this test catches.
TEST_F(SwordBotTest, TheDashStopsAtTheFirstWallOnItsPathEvenAThinOneOrOneItStandsAgainst) {
    Wall("Thin", {0, 1, 3}, {16, 4, 0.5f});  // its near face at z 2.75
    // From afar, and pressed against the wall as the last dash left it (a cast from inside would miss it).
    for (const bool touching : {false, true}) {
        SCOPED_TRACE(touching ? "touching" : "from afar");
        // The robot stands beyond the wall, so the dash aimed at it has to cross the wall's plane.
        robot->transform()->SetPosition({0, 0, 30});
        Boss_SwordBot* boss = Boss({0, 0, -6});
        ASSERT_TRUE(boss);
        if (touching) {
            // It has stood there a while, a little into the wall (held there: physics would push it out),
            // so the contact with the wall began before this dash.
            boss->GetComponent<engine::Rigidbody>()->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
            // Puts the boss's front 0.05 past the near face: its centre is one radius short of z
            // 2.75, plus 0.05.
            boss->transform()->SetPosition({0, 0, 2.75f - boss->myCollider->radius() + 0.05f});
            Frames(10);
        }
        // The dash changes the boss's layer while it runs, so the value from before is kept to
        // prove it is restored.
        const int layer = boss->sceneObject()->layer();
        EXPECT_LT(Lasts(RunAlone(*boss, &Boss_SwordBot::AttackRange3)), 5);
        const float z = boss->transform()->position().z;
        EXPECT_LT(z, 2.75f) << "never through the wall";
        EXPECT_GT(z, 0.5f) << "it dashed up to it";
        EXPECT_TRUE(boss->isCollWall);
        EXPECT_EQ(boss->sceneObject()->layer(), layer) << "its layer is back";
        EXPECT_FALSE(boss->triggerCollider->activeSelf());
        // Removed at once, not at the end of a frame, so the first boss is out of the way when the
        // second one is placed at the same spot.
        engine::DestroyImmediate(boss->sceneObject());
    }
}

TEST_F(SwordBotTest, AWallTouchedInTheWindUpEndsTheDashAtOnce) {
    robot->transform()->SetPosition({0, 0, 30});
    Boss_SwordBot* boss = Boss({0, 0, -6});
    ASSERT_TRUE(boss);
    engine::RoutineHandle h = RunAlone(*boss, &Boss_SwordBot::AttackRange3);
    // Twelve frames are 0.2 s, still inside the wind-up. Setting the flag by hand stands for a
    // wall contact there: the dash must honour a flag raised before it moves, not clear it as it
    // sets off.
    Frames(12);
    boss->isCollWall = true;
    Lasts(h);
    EXPECT_NEAR(boss->transform()->position().z, -6, 0.01f);
}

TEST_F(SwordBotTest, ADashThatMeetsNoWallEndsAfterThreeSecondsWithAWarning) {
    engine::LogCapture log;
    robot->transform()->SetPosition({0, 0, 30});
    Boss_SwordBot* boss = Boss({0, 0, -6});
    ASSERT_TRUE(boss);
    const int layer = boss->sceneObject()->layer();
    engine::RoutineHandle h = RunAlone(*boss, &Boss_SwordBot::AttackRange3);
    // The 10 s cap lies above the upper bound of 6, so a dash that never ends fails that check.
    // The lower bound of 3.5 leaves room for the wind-up on top of the 3 s limit.
    const float took = Lasts(h, 10);
    EXPECT_GT(took, 3.5f);
    EXPECT_LT(took, 6);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "met no wall"));
    EXPECT_EQ(boss->sceneObject()->layer(), layer);
}

// The table fixes the rules at the edges. A hit that crosses two thresholds, as 100 to 40 % does,
// brings one antenna; the next hit brings the second, though the buff keeps it from costing HP. At
// exactly 50 % phase 2 begins but no antenna comes, so the antenna needs HP below the threshold. A
// fatal hit crosses all three and brings none.
TEST_F(SwordBotTest, AntennasAppearAtTheirThresholdsOneAHitAndTheBuffLastsWhileAnyStands) {
    struct Step {
        char op;  // h: a hit to `share`, k: the oldest antenna is killed
        // Read by hits only; steps that kill an antenna leave it at 0.
        float share;
        size_t antennas;
        bool buffed;
        // Once set it stays set: no later step of a case expects it to fall back, even when the
        // last antenna dies.
        bool phase2;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"100 to 60", {{'h', 0.6f, 1, true, false}}},
        {"60 to 40 after the first died",
         {{'h', 0.7f, 1, true, false}, {'k', 0, 0, false, false}, {'h', 0.4f, 1, true, true}}},
        {"100 to 40, then an ignored hit", {{'h', 0.4f, 1, true, true}, {'h', 0.3f, 2, true, true}}},
        {"exactly half", {{'h', 0.6f, 1, true, false}, {'k', 0, 0, false, false}, {'h', 0.5f, 0, false, true}}},
        {"the fatal hit", {{'h', 0.8f, 0, false, false}, {'h', 0, 0, false, true}}},
        {"two alive",
         {{'h', 0.4f, 1, true, true},
          {'h', 0.3f, 2, true, true},
          {'k', 0, 1, true, true},
          {'k', 0, 0, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Antennas outlive their boss, so those left by the case before are cleared first;
        // otherwise they would be counted in this one.
        for (BuffMonster* a : Antennas()) engine::Destroy(a->sceneObject());
        Frames(1);
        Boss_SwordBot* boss = Boss({3, 0, 3});
        ASSERT_TRUE(boss);
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(++n);
            if (s.op == 'h') {
                const float before = boss->currentHp;
                HitTo(*boss, s.share);
                // A hit adds at most one antenna, so two right after it mean one was already
                // standing and the boss was buffed when hit. The first hit of a case is not held
                // to this, because it lands before the buff and does cost HP.
                if (boss->monsterPower && Antennas().size() > 1) {
                    EXPECT_EQ(boss->currentHp, before) << "ignored";
                }
            } else {
                std::vector<BuffMonster*> standing = Antennas();
                ASSERT_FALSE(standing.empty());
                // The front entry is the oldest, as Antennas lists the parent's children in order.
                // The damage is far above an antenna's HP, so one hit kills it.
                standing.front()->SetHit(Record(1e6f, Infos::ObjectType::Player));
            }
            Frames(2);
            EXPECT_EQ(Antennas().size(), s.antennas);
            EXPECT_EQ(boss->monsterPower, s.buffed);
            EXPECT_EQ(boss->checkPhase2, s.phase2);
            EXPECT_NEAR(boss->buffPatternCycle, s.buffed ? 0.7f : 1.0f, 1e-5f);
        }
        // After the fatal hit the boss is already marked destroyed and on its way out, so only a
        // surviving one is removed here.
        if (!boss->destroyed) engine::Destroy(boss->sceneObject());
        Frames(1);
    }
}

TEST_F(SwordBotTest, AnAntennaStandsAtTheArenasCentreWithTheBossesRatioOfItsHp) {
    // The ratio is set before the first frame. With the shipped 500 HP the antenna gets 750. The
    // hit is a share of the boss's full HP, so it passes the 75 % threshold whatever that total
    // is.
    Boss_SwordBot* boss = Boss({3, 0, 3}, [](Boss_SwordBot& b) { b.HP_PowerRatio = 1.5f; });
    ASSERT_TRUE(boss);
    HitTo(*boss, 0.7f);
    Frames(2);
    ASSERT_EQ(Antennas().size(), 1u);
    BuffMonster* antenna = Antennas()[0];
    EXPECT_FLOAT_EQ(antenna->fullHp, boss->antenaObjectHP * 1.5f);
    EXPECT_FLOAT_EQ(antenna->currentHp, antenna->fullHp);
    EXPECT_EQ(antenna->transform()->position(), battle->GetStageCenterPos());
    EXPECT_EQ(antenna->BuffTarget.get(), boss);
    EXPECT_TRUE(boss->buffEffects.at(0)->activeSelf());
}

TEST_F(SwordBotTest, SpiralsGoOnThroughTheDeathAndAntennasOutliveTheBoss) {
    // Held by Ref, since the boss is destroyed during the test and a plain pointer could not tell.
    engine::Ref<Boss_SwordBot> boss = Boss({3, 0, 3});
    ASSERT_TRUE(boss);
    boss->FireSpiral();
    engine::Ref<engine::SceneObject> spiral = boss->spiralObjects.at(0);
    HitTo(*boss, 0.7f);
    Frames(2);
    ASSERT_EQ(Antennas().size(), 1u);
    engine::Ref<BuffMonster> antenna = Antennas()[0];
    // The spiral and the antenna must both exist before this, because the test follows what
    // becomes of each: the spiral lives until the boss's object is removed, the antenna beyond it.
    boss->Die_Immediate();
    const Vector3 before = spiral->transform()->position();
    Frames(10);
    ASSERT_TRUE(spiral);
    EXPECT_GT(Vector3::Distance(spiral->transform()->position(), before), 0.1f) << "it circles on while the boss dies";
    RunUntil([&] { return !boss; }, 5);
    ASSERT_FALSE(boss);
    Frames(1);
    EXPECT_FALSE(spiral) << "the boss's removal takes its spirals";
    ASSERT_TRUE(antenna) << "the antenna stands on";
    EXPECT_FALSE(antenna->destroyed);
    antenna->SetHit(Record(1e6f, Infos::ObjectType::Player));  // its action finds no boss
    RunUntil([&] { return !antenna; }, 5);
    EXPECT_FALSE(antenna);
}

TEST_F(SwordBotTest, TheJumpLandsOnTheRobotAndItsShockHitsOnTheMonsterBulletLayer) {
    robot->transform()->SetPosition({3, 0, 4});
    // The shock's trigger action takes a collider, so the robot is given one to pass in below.
    auto* body = robot->sceneObject()->AddComponent<engine::CapsuleCollider>();
    Boss_SwordBot* boss = Boss({-2, 0, -2});
    ASSERT_TRUE(boss);
    engine::RoutineHandle h = RunAlone(*boss, &Boss_SwordBot::AttackRange2);
    // No frame has run since the routine was started, so the flag is up from the very beginning of
    // the jump.
    EXPECT_TRUE(boss->ignoreTarget);
    // Ends when the boss stands over the robot on the ground plane, at any height, so the next
    // wait is timed from that moment.
    RunUntil([&] { return Flat(boss->transform()->position(), {3, 0, 4}) < 0.01f; }, 2);
    const float landedAt = RunUntil(
        [&] {
            for (int i = 0; i < battle->bulletParent->childCount(); ++i)
                if (battle->bulletParent->GetChild(i)->sceneObject()->name() == "Boss_SwordBot_Landing") return true;
            return false;
        },
        3);
    EXPECT_NEAR(landedAt, Boss_SwordBot::kJumpWait, 0.05f) << "1.2 s after it stood over the robot";
    engine::SceneObject* shock = nullptr;
    for (int i = 0; i < battle->bulletParent->childCount(); ++i)
        if (battle->bulletParent->GetChild(i)->sceneObject()->name() == "Boss_SwordBot_Landing")
            shock = battle->bulletParent->GetChild(i)->sceneObject();
    ASSERT_NE(shock, nullptr);
    EXPECT_EQ(shock->layer(), engine::LayerMask::NameToLayer("MonsterBullet"));
    auto* check = shock->GetComponent<ColliderCheck>();
    ASSERT_TRUE(check && check->enterTriggerAction);
    // The action is called directly instead of waiting for physics to report an overlap; it
    // returns true when the hit counts.
    EXPECT_TRUE(check->enterTriggerAction(body)) << "the shock hits the robot";
    Lasts(h);
    EXPECT_FALSE(boss->ignoreTarget);
    EXPECT_EQ(boss->sceneObject()->layer(), engine::LayerMask::NameToLayer("Monster"));
}

TEST_F(SwordBotTest, AJumpWithNoRobotStaysWhereItIs) {
    engine::LogCapture log;
    Boss_SwordBot* boss = Boss({-2, 0, -2});
    ASSERT_TRUE(boss);
    // Both ways to the robot are cut, the boss's own reference and the battle's, after the
    // entrance has run with them in place.
    boss->player = nullptr;
    battle->RoboPlayer = nullptr;
    Lasts(RunAlone(*boss, &Boss_SwordBot::AttackRange2));
    EXPECT_LT(Flat(boss->transform()->position(), {-2, 0, -2}), 0.01f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no robot to jump on"));
}

}  // namespace
