// The melee base: the speed bursts of a rushing monster (with a stun and a cooling running over them), the
// hard-mode ratios, the melee hit with its lightning freeze, the turn toward the agent's steering point and
// the bare kind's idling.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/quaternion.h"
#include "game/monsters/melee_fixture.h"

namespace {

using engine::Vector3;
using korvane_test::MeleeTest;

class MeleeMonsterTest : public MeleeTest {};

// A target tagged "Player" that is not the robot, writing down the damage it takes.
class PlainTarget : public Unit {
    KORVANE_COMPONENT(PlainTarget, Unit)

public:
    void SetHit(const Infos::DamageInfoPtr& d) override { hits.push_back(d->Damage); }
    std::vector<float> hits;
};

struct SpeedRun {
    float speed;
    float seconds;
};

// Runs 60-fps frames for that long, calling during(t) before each, and gives moveSpeed's runs of equal
// value in order, each with how long it lasted (the last one cut at the end).
std::vector<SpeedRun> SpeedRuns(Monster* m, float seconds, const std::function<void(float)>& during) {
    std::vector<SpeedRun> runs;
    const float frame = 1.0f / 60;
    for (float t = 0; t < seconds; t += frame) {
        if (during) during(t);
        engine::Engine::Get().RunFrames(1, frame);
        if (runs.empty() || std::fabs(runs.back().speed - m->moveSpeed) > 1e-4f)
            runs.push_back({m->moveSpeed, 0});
        runs.back().seconds += frame;
    }
    return runs;
}

TEST_F(MeleeMonsterTest, TheRushBurstsOnTheMonsterClockAndKeepsOtherSpeedFactors) {
    const float cooled = Monster::CoolingFactor();
    const struct {
        const char* what;
        std::function<void(MeleeMonster&, float)> during;
        std::vector<SpeedRun> expected;  // speed and length of each run; the last is cut
    } cases[] = {
        {"plain: 2 for 1 s, 3 for 1 s, 2 for 3 s, 3 for 1 s",
         nullptr,
         {{2, 1}, {3, 1}, {2, 3}, {3, 1}, {2, 0.5f}}},
        {"a 2-s stun in the first burst lengthens it by 2 s",
         [](MeleeMonster& m, float t) {
             if (std::fabs(t - 1.5f) < 0.008f) m.SetStun(2);
         },
         {{2, 1}, {3, 3}, {2, 3}, {3, 0.5f}}},
        {"a cooling over the end of a burst keeps its share, and the speed is whole again after it",
         [](MeleeMonster& m, float t) {
             if (std::fabs(t - 1.5f) < 0.008f) m.SetElementCC(ElementCC::Cooling, 1.5f, 0, nullptr, -1);
         },
         // Cooled, the clock runs at the factor too: 0.5 s of burst left takes 1.25 s.
         {{2, 1}, {3, 0.5f}, {3 * cooled, 1.25f}, {2 * cooled, 0.25f}, {2, 2.9f}, {3, 0.3f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = ByHand<MeleeMonster>({}, [](MeleeMonster& k) {
            k.isRush = true;
            k.moveSpeed = 2;
            k.sceneObject()->AddComponent<engine::NavMeshAgent>()->speed = 4;
        });
        float total = 0;
        for (const SpeedRun& r : c.expected) total += r.seconds;
        const std::vector<SpeedRun> runs =
            SpeedRuns(m, total, c.during ? [&](float t) { c.during(*m, t); } : std::function<void(float)>());
        ASSERT_EQ(runs.size(), c.expected.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_NEAR(runs[i].speed, c.expected[i].speed, 1e-4f) << "run " << i;
            EXPECT_NEAR(runs[i].seconds, c.expected[i].seconds, 0.06f) << "run " << i;
        }
        // The agent's speed moves with moveSpeed.
        EXPECT_NEAR(m->nvAgent->speed / 4, m->moveSpeed / 2, 1e-4f);
    }
}

TEST_F(MeleeMonsterTest, TheSetUpScalesByTheHardModeAndTheBareKindIdlesInNormal) {
    auto* hard = ByHand<MeleeMonster>({}, [](MeleeMonster& k) {
        k.fullHp = 100;
        k.damage = 10;
        k.SetHardModeRatios(2, 3);
    });
    EXPECT_EQ(hard->fullHp, 300);
    EXPECT_EQ(hard->currentHp, 300);
    EXPECT_EQ(hard->damage, 20);

    auto* bare = ByHand<MeleeMonster>({3, 0, 0});
    bare->player = target;
    target->transform()->SetPosition({3, 0, 1});  // in reach: the bare kind still does nothing
    Frames(180);
    EXPECT_EQ(bare->state, Monster::MonsterState::Normal);
    EXPECT_TRUE(bare->animator->GetCurrentAnimatorStateInfo(0).IsName("Normal")) << "past its spawn";
    EXPECT_EQ(bare->transform()->position(), Vector3(3, 0, 0));
    EXPECT_TRUE(target->hits.empty());
}

TEST_F(MeleeMonsterTest, AMeleeHitDamagesLiveTargetsAndFreezesOnlyTheRobot) {
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    other->SetTag("Player");
    auto* otherCollider = other->AddComponent<engine::SphereCollider>();
    auto* plain = other->AddComponent<PlainTarget>();
    engine::SceneObject* wall = engine::SceneObject::Create("Wall");
    wall->SetTag("Wall");
    auto* wallCollider = wall->AddComponent<engine::BoxCollider>();
    wall->AddComponent<PlainTarget>();

    auto* m = ByHand<MeleeMonster>({}, [](MeleeMonster& k) {
        k.damage = 40;
        k.isLighting = true;
        k.sturnTimer = 1.5f;
    });
    const struct {
        const char* what;
        engine::Collider* other;
        bool attackerDestroyed;
        bool hit;
    } cases[] = {
        {"a unit not tagged \"Player\"", wallCollider, false, false},
        {"by a destroyed attacker", RobotCollider(), true, false},
        {"a unit that is not the robot: damage only", otherCollider, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m->destroyed = c.attackerDestroyed;
        EXPECT_EQ(m->AttackEnter(c.other), c.hit);
        m->destroyed = false;
    }
    EXPECT_EQ(plain->hits, std::vector<float>{40});
    EXPECT_TRUE(target->hits.empty());
    EXPECT_FALSE(target->isStop);

    // The robot: damage, a freeze of sturnTimer, the lightning at its head as long; a second hit in the
    // freeze starts a second freeze and a second effect.
    engine::Transform* head = target->headPoint.get();
    ASSERT_TRUE(m->AttackEnter(RobotCollider()));
    Frames(1);
    EXPECT_TRUE(target->isStop);
    EXPECT_EQ(head->childCount(), 1);
    Frames(30);
    ASSERT_TRUE(m->AttackEnter(RobotCollider()));
    Frames(1);
    EXPECT_EQ(head->childCount(), 2);
    EXPECT_EQ(target->hits, (std::vector<float>{40, 40}));
    // The first freeze releases the robot at 1.5 s; the first effect goes with it.
    const float freed = MeleeTest::RunUntil([&] { return !target->isStop; }, 5) + 32 / 60.0f;
    EXPECT_NEAR(freed, 1.5f, 0.05f);
    Frames(2);
    EXPECT_EQ(head->childCount(), 1);
    Frames(40);
    EXPECT_EQ(head->childCount(), 0);
}

TEST_F(MeleeMonsterTest, TheExtraRotationTurnsOnlyWithAnEnabledAgent) {
    const engine::Quaternion side = engine::Quaternion::Euler(0, 90, 0);
    const struct {
        const char* what;
        bool agentEnabled;
        bool turnsToIdentity;
    } cases[] = {
        {"disabled agent: no turn", false, false},
        // Off any mesh the agent steers to where it stands.
        {"steering point at its own position: toward the identity rotation", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = ByHand<MeleeMonster>({}, [&](MeleeMonster& k) {
            k.extraRotation = true;
            k.transform()->SetRotation(side);
            k.sceneObject()->AddComponent<engine::NavMeshAgent>()->SetEnabled(c.agentEnabled);
        });
        Frames(60);
        const engine::Quaternion expected = c.turnsToIdentity ? engine::Quaternion::identity() : side;
        EXPECT_LT(engine::Quaternion::Angle(m->transform()->rotation(), expected), 1.0f);
    }
}

}  // namespace
