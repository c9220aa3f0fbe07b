// The gun boss from its shipped template: the burst's pace from its clip events, the teleport's corners
// and fans, the fixed set choice, the rings from every muzzle, and what it does with too few events,
// muzzles or no stage area; and the constructor's defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "game/bosses/boss_fixture.h"
#include "game/combat/projectile.h"

namespace {

using engine::Vector3;
using korvane_test::BossTest;
using P = Boss_TvGuygun::Pattern;

// Runs the boss's attack routines one at a time in a stepped scene and judges them from outside,
// by counting bullets, reading positions and searching the log. Boss() builds the boss from its
// template, lets it live for a while and then stops its own routines, so the attack a test starts
// through RunAlone is the one being measured. ShotTimes steps the frames of such a routine and
// turns the growing bullet count into times. Tests that need just fields or plain calculations add
// the component to an empty object or use ByHand instead.
class TvGuygunTest : public BossTest {
public:
    // Values that must be in place before the boss's first frames, such as its clips, go in
    // through adjust; setting them on the returned boss comes after 70 frames have run. The result
    // can be null, so tests assert it before use.
    Boss_TvGuygun* Boss(const Vector3& at = {}, const std::function<void(Boss_TvGuygun&)>& adjust = nullptr) {
        auto* boss = FromTemplate<Boss_TvGuygun>("Boss_TvGuygun", at, adjust);
        if (!boss) return nullptr;
        Frames(70);
        boss->StopAllRoutines();
        return boss;
    }
    // The seconds from now at which the count of flying bullets rose, one entry per bullet.
    std::vector<float> ShotTimes(engine::RoutineHandle h, float maxSeconds) {
        std::vector<float> times;
        // Bullets already in the air are the baseline and get no entry. That includes any fired
        // while the routine was being started, because the handle is made before this body runs.
        int seen = Bullets();
        float t = 0;
        while (h.IsRunning() && t < maxSeconds) {
            Frames(1);
            t += 1.0f / 60;
            // Three bullets in one frame give three equal times. A falling count does not lower
            // seen, so if bullets vanished during the attack, as many later shots would go
            // unrecorded.
            for (int now = Bullets(); seen < now; ++seen) times.push_back(t);
        }
        return times;
    }
};

TEST_F(TvGuygunTest, TheConstructorGivesTheDefaults) {
    auto* boss = engine::SceneObject::Create("Boss")->AddComponent<Boss_TvGuygun>();
    EXPECT_EQ(boss->doubleShot_Count, 3);
    EXPECT_EQ(boss->doubleShot_Cycle, 1);
    EXPECT_EQ(boss->doubleShot_Zoom_Angle_Speed, 20);
    EXPECT_EQ(boss->doubleShotBulletSpeed, 8);
    EXPECT_EQ(boss->dododoCount, 14);
    EXPECT_EQ(boss->dododoBulletSpeed, 8);
    EXPECT_EQ(boss->teleportBulletSpeed, 8);
    EXPECT_FLOAT_EQ(boss->teleportCycle, 0.2f);
    EXPECT_EQ(boss->teleportBulletCount, 8);
    EXPECT_EQ(boss->teleportMaxAngle, 90);
    EXPECT_EQ(boss->circleShotCount, 20);
    EXPECT_EQ(boss->circleBulletSpeed, 8);
    EXPECT_EQ(boss->movingTimer, 1);
    EXPECT_EQ(boss->patternCycle, 1);
    EXPECT_EQ(boss->doubleShotDamage, 362);
    EXPECT_EQ(boss->dododoDamage, 362);
    EXPECT_EQ(boss->teleportDamage, 168);
    EXPECT_EQ(boss->circleDamage, 168);
}

TEST_F(TvGuygunTest, TheBurstsFourteenBulletsLeaveEveryTenthOfASecondFromItsFirstEvent) {
    robot->transform()->SetPosition({0, 0, 10});
    Boss_TvGuygun* boss = Boss();
    ASSERT_TRUE(boss);
    ASSERT_EQ(boss->attackDealy_1s, (std::vector<float>{0.5f, 1.9f}));
    const std::vector<float> times = ShotTimes(RunAlone(*boss, &Boss_TvGuygun::AttackRange), 5);
    ASSERT_EQ(times.size(), 14u);
    // The last bullet, k = 13, is due at 0.5 + 1.3 = 1.8 s, just before the second event at 1.9 s.
    // The tolerance of 0.04 s is a little over two frames and does not grow with k, so a drifting
    // pace fails.
    for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], 0.5f + 0.1f * k, 0.04f) << k;
}

TEST_F(TvGuygunTest, ATeleportFanSpansMinusFortyFiveToThirtyThreeAndThreeQuarterDegrees) {
    auto* boss = engine::SceneObject::Create("Boss")->AddComponent<Boss_TvGuygun>();
    const std::vector<float> eight = boss->TeleportFanAngles();
    ASSERT_EQ(eight.size(), 8u);
    // The step is 90 / 8 = 11.25 degrees. An even fan is lopsided: k = 0 gives -45, k = 4 gives 0
    // and k = 7 gives 33.75.
    for (size_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(eight[k], -45 + 11.25f * k);
    boss->teleportBulletCount = 7;
    const std::vector<float> seven = boss->TeleportFanAngles();
    ASSERT_EQ(seven.size(), 7u) << "an odd count fires all its bullets";
    // With 7 bullets the step is 90 / 7, about 12.86 degrees, and the fan runs three steps to
    // either side of 0, from about -38.57 to 38.57.
    EXPECT_FLOAT_EQ(seven.front(), -3 * 90.0f / 7);
    EXPECT_FLOAT_EQ(seven.back(), 3 * 90.0f / 7);
}

TEST_F(TvGuygunTest, TheTeleportVisitsTheFourCornersInOrderStoodInFromTheWalls) {
    robot->transform()->SetPosition({0, 0, 0});
    Boss_TvGuygun* boss = Boss({0, 0, 4});
    ASSERT_TRUE(boss);
    const std::vector<Vector3> corners = boss->TeleportCorners();
    const float r = boss->myCollider->radius();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], Vector3(-8 + r, 0, -8 + r));
    EXPECT_EQ(corners[1], Vector3(-8 + r, 0, 8 - r));
    EXPECT_EQ(corners[2], Vector3(8 - r, 0, -8 + r));
    EXPECT_EQ(corners[3], Vector3(8 - r, 0, 8 - r));
    engine::RoutineHandle h = RunAlone(*boss, &Boss_TvGuygun::AttackRange3);
    std::vector<Vector3> visited;
    std::vector<int> fans;
    while (h.IsRunning()) {
        Frames(1);
        const Vector3 at = boss->transform()->position();
        // A move of over 0.5 counts as a new stop. The first frame is recorded whatever the
        // position, so the boss must have left {0, 0, 4} by then or the list would hold a fifth
        // place.
        if (visited.empty() || Vector3::Distance(visited.back(), at) > 0.5f) {
            visited.push_back(at);
            // This is the count on arrival, before the corner's own fan, so fans[i + 1] - fans[i]
            // is what corner i fired. The last corner has no next arrival, which is why one more
            // count is added after the loop.
            fans.push_back(Bullets());
        }
    }
    fans.push_back(Bullets());
    ASSERT_EQ(visited.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_LT(Vector3::Distance(visited[i], corners[i]), 0.05f) << i;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(fans[i + 1] - fans[i], 8) << "one fan of 8 per corner";
    EXPECT_LT(Vector3::Distance(boss->transform()->position(), {8, 0, 8}), 1.2f) << "it stays in the last";
}

TEST_F(TvGuygunTest, WithoutAStageAreaTheFansAreFiredInPlace) {
    engine::LogCapture log;
    Boss_TvGuygun* boss = Boss({1, 0, 2});
    ASSERT_TRUE(boss);
    // The area is taken away after the boss has started, so the attack itself has to cope with its
    // absence. It still fires its four fans of 8, which makes 32.
    battle->StageSetter->goldEvent = nullptr;
    Lasts(RunAlone(*boss, &Boss_TvGuygun::AttackRange3));
    EXPECT_LT(Vector3::Distance(boss->transform()->position(), {1, 0, 2}), 0.01f);
    EXPECT_EQ(Bullets(), 32);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no area to teleport in"));
}

TEST_F(TvGuygunTest, AFixedIndexChoosesItsSet) {
    struct Case {
        int idx;
        bool first;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{7, false}}) {
        SCOPED_TRACE(c.idx);
        auto* boss = ByHand<Boss_TvGuygun>({}, [&](Boss_TvGuygun& b) {
            b.patterns_1 = {P::DoubleShot};
            b.patterns_2 = {P::CircleShot, P::Move};
            b.Boss_PatternIdx = c.idx;
        });
        // Ten draws tell a fixed choice from a random one: an even pick between two sets would
        // agree ten times running about once in 1024.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(boss->GetPhasePattern(), c.first ? boss->patterns_1 : boss->patterns_2);
    }
}

TEST_F(TvGuygunTest, RingsFireFromEveryMuzzleWithTheScaledDamage) {
    Boss_TvGuygun* boss = Boss({}, [](Boss_TvGuygun& b) {
        b.circleDamage = 168;
        b.ATK_PowerRatio = 1.5f;
    });
    ASSERT_TRUE(boss);
    const size_t muzzles = boss->circleShotPoints.size();
    ASSERT_GT(muzzles, 1u);
    std::vector<float> damages;
    // The times are thrown away; the call serves to step the frames until the rings end or 6 s
    // pass.
    for (const float t : ShotTimes(RunAlone(*boss, &Boss_TvGuygun::AttackRange4), 6)) (void)t;
    for (int i = 0; i < battle->bulletParent->childCount(); ++i)
        if (auto* b = battle->bulletParent->GetChild(i)->sceneObject()->GetComponent<Bullet>())
            damages.push_back(b->DmgInfo->Damage);
    EXPECT_EQ(damages.size(), 20 * muzzles);
    for (float d : damages) EXPECT_FLOAT_EQ(d, 168 * 1.5f);
}

TEST_F(TvGuygunTest, MissingEventTimesAreTheClipsStartAndEndAndLoggedOnce) {
    engine::LogCapture log;
    engine::AnimationClip* burst = Clip(2, {});
    engine::AnimationClip* rings = Clip(2.5f, {0.4f});
    Boss_TvGuygun* boss = Boss({}, [&](Boss_TvGuygun& b) {
        b.attackClips[0].Set(burst);
        b.attackClips[3].Set(rings);
        b.attackClips[4] = engine::AssetSlot<engine::AnimationClip>();  // no single-shot clip at all
    });
    ASSERT_TRUE(boss);
    // The burst needs two times and its clip has none, so it gets the start, 0, and the length, 2.
    // The ring clip keeps its one event at 0.4 and gets its length, 2.5, as the second.
    EXPECT_EQ(boss->attackDealy_1s, (std::vector<float>{0, 2}));
    EXPECT_EQ(boss->attackDealy_4s, (std::vector<float>{0.4f, 2.5f}));
    EXPECT_EQ(boss->attackDealy_2_2, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "attack clip 0 has 0 events"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "attack clip 3 has 1 events"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no attack clip 4"));
    const int errors = log.Count(engine::LogLevel::Error);
    Lasts(RunAlone(*boss, &Boss_TvGuygun::AttackRange));
    EXPECT_EQ(Bullets(), 14) << "a first time of 0 turns at once and fires";
    Lasts(RunAlone(*boss, &Boss_TvGuygun::AttackRange2));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), errors) << "logged once";
}

TEST_F(TvGuygunTest, DoubleShotsBeyondTheMuzzlesFireFromTheLastAndNoneWithoutMuzzles) {
    engine::LogCapture log;
    Boss_TvGuygun* boss = Boss({}, [](Boss_TvGuygun& b) {
        b.doubleShot_Count = 5;
        b.doubleShot_Cycle = 0.1f;
    });
    ASSERT_TRUE(boss);
    Lasts(RunAlone(*boss, &Boss_TvGuygun::AttackRange2));
    EXPECT_EQ(Bullets(), 5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the last one fires the rest"));
    ClearBullets();
    // The muzzles go after the first run's bullets are cleared, since Bullets() would otherwise
    // still count those five.
    boss->doubleShotPoints.clear();
    Lasts(RunAlone(*boss, &Boss_TvGuygun::AttackRange2));
    EXPECT_EQ(Bullets(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no double-shot muzzle"));
}

}  // namespace
