// The chasing kinds: the rush's charge speeds, aim, cooling and time limit; the tracker's stay hits, split
// and following strike; the charging tracker's wall, robot and open-floor charges, its agent and its close
// fight.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "game/monsters/melee_chasers.h"
#include "game/monsters/melee_fixture.h"

namespace {

using engine::Vector3;
using korvane_test::MeleeTest;
using State = Monster::MonsterState;

// Spawns real monsters against a robot that records its hits, steps the engine, and compares
// agent, animator and state with the expected course of a charge, strike or split. RunUntil gives
// back the time its condition took, so a result below the limit passed in shows that the condition
// was met, and the same number serves as a measured duration. Tests with several cases share one
// robot, so each pass clears its monsters and runs a frame before the next spawn. Values that
// shape a monster's start go in through the adjust callback, which runs before its first frame.
class MeleeChasersTest : public MeleeTest {
public:
    // A parent for monsters, so the pieces of a split are found beside the monster.
    engine::Transform* Parent() {
        // Made on first use. The test framework builds a new fixture for each test, so the pointer
        // starts out null and no parent is carried over from another test.
        if (!parent_) parent_ = engine::SceneObject::Create("MonsterParent")->transform();
        return parent_;
    }
    std::vector<MeleeTracking*> Pieces() {
        std::vector<MeleeTracking*> pieces;
        // The dying tracker hangs under the same parent as its pieces, so the spiltChildMonster
        // flag is what keeps it out of the list.
        for (int i = 0; i < Parent()->childCount(); ++i)
            if (auto* piece = Parent()->GetChild(i)->sceneObject()->GetComponent<MeleeTracking>();
                piece && piece->spiltChildMonster)
                pieces.push_back(piece);
        return pieces;
    }

private:
    engine::Transform* parent_ = nullptr;
};

// ---- MeleeRush -----------------------------------------------------------------------------------------

TEST_F(MeleeChasersTest, TheRushChargesFastWhereTheRobotStoodAndStrikesAtItsOwnSpeed) {
    Arena();
    target->transform()->SetPosition({0, 0, 13});
    engine::Ref<MeleeRush> m = FromTemplate<MeleeRush>("MeleeRush", {0, 0, 9}, [](MeleeRush& k) {
        // Known base values make the charge figures checkable: speed 3 becomes 15 and acceleration
        // 8 becomes 40, five times each.
        k.GetComponent<engine::NavMeshAgent>()->speed = 3;
        k.GetComponent<engine::NavMeshAgent>()->acceleration = 8;
    });
    ASSERT_TRUE(m);
    engine::NavMeshAgent* agent = m->nvAgent.get();
    ASSERT_LT(RunUntil([&] { return agent->speed > 3; }, 3), 3) << "never charged";
    EXPECT_FLOAT_EQ(agent->speed, 15);
    EXPECT_FLOAT_EQ(agent->acceleration, 40);
    // The aim is taken one physics step in; the robot moving on afterwards is not followed.
    const Vector3 stood(3, 0, 12);
    // Moved as soon as the raised speed is seen, before the aim is taken. The destination must
    // therefore become (3, 0, 12) and not the (0, 0, 13) where the robot stood when the charge was
    // decided.
    target->transform()->SetPosition(stood);
    RunUntil([&] { return Vector3::Distance(agent->destination(), stood) < 0.5f; }, 0.2f);
    EXPECT_LT(Vector3::Distance(agent->destination(), stood), 0.5f);
    // This second move comes after the aim. The destination is compared with the old spot again
    // once the strike has begun, so a charge that kept steering would fail there.
    target->transform()->SetPosition({-5, 0, 3});
    ASSERT_LT(RunUntil([&] { return m->InAnimatorState("AttackRange"); }, 4), 4);
    EXPECT_LT(Vector3::Distance(agent->destination(), stood), 0.5f);
    // Both agent values must be back by the time the strike plays, or the monster would go on
    // walking at charge speed afterwards.
    EXPECT_FLOAT_EQ(agent->speed, 3);
    EXPECT_FLOAT_EQ(agent->acceleration, 8);
}

TEST_F(MeleeChasersTest, ACoolingBegunInTheChargeOutlastsItAndThenTheRushRunsAtItsOwnSpeed) {
    Arena();
    target->transform()->SetPosition({0, 0, 13});
    engine::Ref<MeleeRush> m = FromTemplate<MeleeRush>("MeleeRush", {0, 0, 9}, [](MeleeRush& k) {
        k.GetComponent<engine::NavMeshAgent>()->speed = 3;
        k.GetComponent<engine::NavMeshAgent>()->acceleration = 8;
    });
    engine::NavMeshAgent* agent = m->nvAgent.get();
    ASSERT_LT(RunUntil([&] { return agent->speed > 3; }, 3), 3);
    // Cooling starts while the speed is already raised, so two changes to the same agent speed
    // overlap and end at different times.
    m->SetElementCC(ElementCC::Cooling, 3, 0, nullptr, 0);
    EXPECT_FLOAT_EQ(agent->speed, 15 * Monster::CoolingFactor());
    ASSERT_LT(RunUntil([&] { return m->InAnimatorState("AttackRange"); }, 6), 6);
    // The end of the charge has to go back to 3 times the factor. Putting back a plain 3 would
    // drop the cooling early, and leaving the speed alone would keep 15 times the factor.
    EXPECT_FLOAT_EQ(agent->speed, 3 * Monster::CoolingFactor()) << "still cooled after the charge";
    EXPECT_FLOAT_EQ(agent->acceleration, 8);
    // A timeScale of 1 marks the end of the cooling. The speed must then be 3: a cooling that
    // saved the speed it found and put it back would bring the charge's 15 again.
    RunUntil([&] { return m->timeScale == 1; }, 4);
    EXPECT_FLOAT_EQ(agent->speed, 3) << "and its own speed once the cooling is over";
    EXPECT_FLOAT_EQ(agent->acceleration, 8);
}

TEST_F(MeleeChasersTest, ARushChargeStrikesOnArrivalOrAfterThreeSecondsWhenItCannotArrive) {
    Arena();
    const struct {
        const char* what;
        Vector3 robot;
        Vector3 monster;
        bool limited;
    } cases[] = {
        {"reachable: strikes on arrival", {0, 0, 13}, {0, 0, 9}, false},
        // Behind the far wall: the agent gets as near as the floor allows and no nearer.
        {"off the floor: strikes after 3 s", {5, 0, 23}, {5, 0, 18.5f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target->transform()->SetPosition(c.robot);
        engine::Ref<MeleeRush> m = FromTemplate<MeleeRush>("MeleeRush", c.monster);
        // The clock for the charge starts here, when the agent outruns moveSpeed, so the spawn and
        // the decision before it don't count towards the measured time.
        ASSERT_LT(RunUntil([&] { return m->nvAgent->speed > m->moveSpeed; }, 3), 3);
        // The limit of 6 s lies well above the charge limit, so a charge that failed to time out
        // would show as a wrong duration.
        const float charge = RunUntil([&] { return m->InAnimatorState("AttackRange"); }, 6);
        if (c.limited) {
            EXPECT_NEAR(charge, MeleeRush::kChargeLimit, 0.1f);
        } else {
            EXPECT_LT(charge, 2);
        }
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

// ---- MeleeTracking -------------------------------------------------------------------------------------

TEST_F(MeleeChasersTest, TheTrackersStayVolumeHitsOnEntryAndThenEveryHalfSecond) {
    // Over 1.6 s a staying volume hits at entry and about 0.5, 1.0 and 1.5 s later, which makes
    // four. The remaining 0.1 s leaves room for frame rounding. The entering kind stops at the
    // first hit.
    const struct {
        MeleeMonster::ColliderAttackType type;
        size_t hits;  // in 1.6 s inside
    } cases[] = {{MeleeMonster::ColliderAttackType::Enter, 1}, {MeleeMonster::ColliderAttackType::Stay, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        target->hits.clear();
        // The robot waits far away while the monster spawns and its volume is switched on, so that
        // the later move is a true entry into a live volume.
        target->transform()->SetPosition({0, 0, -20});
        engine::Ref<MeleeTracking> m = FromTemplate<MeleeTracking>(
            "MeleeTracking", {20, 0, 0}, [&](MeleeTracking& k) { k.colliderAttackType = c.type; });
        ASSERT_TRUE(m && m->colliderCheck);
        m->SetStun(10);  // held still, its volume live as a strike frame leaves it
        Frames(2);
        m->AttackColliderOn();
        // The robot's capsule is centred 1 above its origin. Taking 1 off the height puts the
        // middle of the capsule at the origin of the volume's object.
        target->transform()->SetPosition(m->colliderCheck->transform()->position() - Vector3(0, 1, 0));
        // The 1.6 s are counted from the first hit, not from the move, so the delay before physics
        // reports the contact doesn't shift the count.
        RunUntil([&] { return !target->hits.empty(); }, 0.5f);
        Frames(96);  // 1.6 s
        EXPECT_EQ(target->hits.size(), c.hits);
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeChasersTest, ASplittingTrackerLeavesItsPiecesWhereItDiedAsOrdinaryMonsters) {
    const struct {
        const char* what;
        bool split;
        bool piece;  // a piece template is set
        size_t pieces;
    } cases[] = {
        {"three pieces", true, true, 3},
        {"no split", false, true, 0},
        {"a split without a piece template: logged, whole", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        const Vector3 at(2, 0.5f, -4);
        engine::Ref<MeleeTracking> m =
            FromTemplate<MeleeTracking>("MeleeTracking", at, [&](MeleeTracking& k) {
                k.transform()->SetParent(Parent(), true);
                k.split = c.split;
                // The count is 3 in all three cases, so that a result of 0 pieces comes from the
                // split flag or the empty template and not from the count.
                k.splitCnt = 3;
                if (!c.piece) k.splitObject = {};
            });
        ASSERT_TRUE(m);
        // phaseMonster follows the split flag alone: it is set in the third case too, although no
        // piece can be made there.
        EXPECT_EQ(m->phaseMonster, c.split);
        // A hit this large kills at once. The pieces are looked up with no frame in between, so
        // they must exist by the time SetHit returns.
        m->SetHit(Record(1e6f, Infos::ObjectType::Player));
        // Where they are made, before their bodies push each other apart.
        const std::vector<MeleeTracking*> pieces = Pieces();
        ASSERT_EQ(pieces.size(), c.pieces);
        for (MeleeTracking* piece : pieces) {
            const Vector3 p = piece->transform()->position();
            EXPECT_LE(std::abs(p.x - at.x), 0.1f);
            EXPECT_LE(std::abs(p.z - at.z), 0.1f);
            // Pieces may be scattered by up to 0.1 on x and z, but they keep the exact height of
            // the dead monster, here 0.5.
            EXPECT_EQ(p.y, at.y);
            EXPECT_FALSE(piece->split) << "a piece does not split again";
        }
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "no piece template"), c.split && !c.piece);
        // The Ref turns false once the monster is gone, so this waits out its death with the
        // pieces already in the world.
        RunUntil([&] { return !m; }, 4);
        EXPECT_FALSE(m);
        Frames(30);
        // The list is fetched again because the earlier one holds plain pointers, which would
        // dangle if a piece had been destroyed during these frames.
        for (MeleeTracking* piece : Pieces()) {
            EXPECT_TRUE(piece->hpBar) << "a piece ran its own first frame";
            EXPECT_FALSE(piece->destroyed);
            engine::Destroy(piece->sceneObject());
        }
        Frames(1);
    }
}

TEST_F(MeleeChasersTest, ATrackingStrikeFollowsTheRobotAStandingOneDoesNot) {
    Arena();
    for (const bool tracking : {true, false}) {
        SCOPED_TRACE(tracking ? "tracking" : "standing");
        target->transform()->SetPosition({0, 0, 10});
        engine::Ref<MeleeTracking> m =
            FromTemplate<MeleeTracking>("MeleeTracking", {0, 0, 8}, [&](MeleeTracking& k) {
                k.trackingAttack = tracking;
                // The robot stands 2 away, inside this reach of 3, so the strike starts without a
                // long approach.
                k.attackRange = 3;
            });
        ASSERT_LT(RunUntil([&] { return m->InAnimatorState("AttackRange"); }, 3), 3);
        const Vector3 before = m->nvAgent->destination();
        target->transform()->SetPosition({2, 0, 11});
        Frames(6);
        // After 0.1 s the tracking strike's agent must be heading for the robot's new place. The
        // standing strike must have its agent stopped and its destination left exactly as it was.
        EXPECT_EQ(Vector3::Distance(m->nvAgent->destination(), {2, 0, 11}) < 0.3f, tracking);
        EXPECT_EQ(m->nvAgent->isStopped(), !tracking);
        if (!tracking) {
            EXPECT_EQ(m->nvAgent->destination(), before);
        }
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

// ---- MeleeTrackingRush ---------------------------------------------------------------------------------

TEST_F(MeleeChasersTest, AChargeEndsAtAWallUnhurtOrAtTheRobotWithOneHitAndItsCloseFight) {
    Arena();
    const struct {
        const char* what;
        bool dodge;  // the robot steps aside once the charge stops steering
    } cases[] = {{"into the wall", true}, {"into the robot", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target->hits.clear();
        target->transform()->SetPosition({0, 0, 2});
        engine::Ref<MeleeTrackingRush> m =
            FromTemplate<MeleeTrackingRush>("MeleeTrackingRush", {0, 0, 6}, [](MeleeTrackingRush& k) {
                k.targetTrackingTime = 0.3f;
                // This reach decides what follows the charge. A robot that was hit is within 6, so
                // the close fight begins; one that dodged to z 15 is more than 13 from a monster
                // stopped below z 1.5, so it goes back to Normal.
                k.attackRange2 = 6;
            });
        ASSERT_TRUE(m);
        bool wanderedWithAgent = false;
        RunUntil(
            [&] {
                // Sampled on each step of the wait, since an agent switched on for a single
                // wandering step would be missed by a check at the end.
                wanderedWithAgent = wanderedWithAgent || (m->state == State::Run && m->nvAgent->enabled());
                return m->state == State::AttackRange;
            },
            3);
        ASSERT_EQ(m->state, State::AttackRange);
        EXPECT_FALSE(wanderedWithAgent) << "wanders with its agent off";
        ASSERT_LT(RunUntil([&] { return m->nvAgent->enabled(); }, 2), 2) << "steers by agent";
        // The agent going off marks the end of steering. A dodge before that would be followed, so
        // the robot must not move earlier. An early contact ends the wait as well.
        ASSERT_LT(RunUntil([&] { return !m->nvAgent->enabled() || m->collTarget; }, 2), 2);
        // The charge runs from z 6 towards z 0, so this spot lies behind the monster and leaves
        // its way to the near wall clear.
        if (c.dodge) target->transform()->SetPosition({5, 0, 15});
        ASSERT_LT(RunUntil([&] { return m->InAnimatorState("AttackRange_End"); }, 4), 4);
        EXPECT_TRUE(m->collTarget);
        if (c.dodge) {
            EXPECT_TRUE(target->hits.empty());
            EXPECT_LT(m->transform()->position().z, 1.5f) << "stopped at the near wall";
        } else {
            EXPECT_EQ(target->hits, std::vector<float>{m->damage}) << "one hit a charge";
            // The second contact is handed straight to the handler, so the check doesn't depend on
            // physics reporting another touch.
            m->OnCollisionEnter([&] {
                engine::Collision again;
                again.collider = RobotCollider();
                return again;
            }());
            EXPECT_EQ(target->hits.size(), 1u) << "a second contact in the same charge does nothing";
        }
        RunUntil([&] { return m->state != State::AttackRange; }, 2);
        EXPECT_EQ(m->state, c.dodge ? State::Normal : State::AttackRange2);
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeChasersTest, TheChargingTrackerWandersWithItsAgentOffUntilTheRobotIsInReach) {
    Arena();
    engine::Ref<MeleeTrackingRush> m = FromTemplate<MeleeTrackingRush>("MeleeTrackingRush", {0, 0, 10});
    const Vector3 start = m->transform()->position();
    int wanderingSteps = 0;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        // Only wandering steps are judged. The count of more than 30, half a second's worth, keeps
        // the agent check from passing because it never ran.
        if (m->state != State::Run) continue;
        ++wanderingSteps;
        EXPECT_FALSE(m->nvAgent->enabled());
    }
    EXPECT_GT(wanderingSteps, 30);
    EXPECT_GT(Vector3::Distance(start, m->transform()->position()), 1) << "it wandered";
    // Until now the robot stood at z -20, about 30 away. Placing it 4 ahead of the monster brings
    // it into reach, and the charge must begin within a second.
    target->transform()->SetPosition(m->transform()->position() + m->transform()->forward() * 4);
    EXPECT_LT(RunUntil([&] { return m->state == State::AttackRange; }, 1), 1);
}

TEST_F(MeleeChasersTest, AChargeMeetingNothingEndsThreeSecondsAfterItStopsSteering) {
    // No arena: nothing to hit.
    target->transform()->SetPosition({0, 0, 3});
    auto* m = ByHand<MeleeTrackingRush>({}, [](MeleeTrackingRush& k) {
        k.targetTrackingTime = 0.5f;
        k.attackRange = 5;
        k.moveSpeed = 2;
    });
    ASSERT_LT(RunUntil([&] { return m->state == State::AttackRange; }, 3), 3);
    // Taken far off once the charge has begun, so that no contact can end it and just the time
    // limit is left.
    target->transform()->SetPosition({50, 0, -50});
    // collTarget is also set when the time runs out with nothing touched, so it means the charge
    // is over and not that something was hit.
    const float charge = RunUntil([&] { return m->collTarget; }, 6);
    // The limit counts from the end of steering, so the 0.5 s of tracking set above are added to
    // it.
    EXPECT_NEAR(charge, m->targetTrackingTime + MeleeTrackingRush::kStraightChargeLimit, 0.1f);
    EXPECT_TRUE(target->hits.empty());
    EXPECT_GT(m->transform()->position().magnitude(), 5) << "it ran straight on";
}

TEST_F(MeleeChasersTest, TheCloseFightSwingsAtOnceAndCountsItsCoolDownOncePerPass) {
    Arena();
    target->transform()->SetPosition({0, 0, 9});
    engine::Ref<MeleeTrackingRush> m =
        FromTemplate<MeleeTrackingRush>("MeleeTrackingRush", {0, 0, 8}, [](MeleeTrackingRush& k) {
            // Starting in the close fight skips the charge. With canAtk false as well, the first
            // swing still has to come at once.
            k.state = Monster::MonsterState::AttackRange2;
            k.canAtk = false;
        });
    ASSERT_TRUE(m);
    std::vector<float> swings;
    float t = 0;
    bool swinging = false;
    while (t < 6) {
        Frames(1);
        t += 1.0f / 60;
        const bool now = m->InAnimatorState("AttackRange2");
        // Records the frame on which a swing starts. The animator stays in the state for many
        // frames, and without the comparison with the last frame each would count as a swing.
        if (now && !swinging) swings.push_back(t);
        swinging = now;
    }
    ASSERT_GE(swings.size(), 2u);
    EXPECT_LT(swings[0], 0.7f) << "the first swing after the spawn, at once";
    // The swing's own 0.8 s counts as one pass: the next swing waits the whole cool-down after it.
    EXPECT_GE(swings[1] - swings[0], 0.8f + m->attack2_CoolTime - 0.05f);
    target->transform()->SetPosition({0, 0, 16});
    RunUntil([&] { return m->state == State::Normal; }, 2);
    EXPECT_EQ(m->state, State::Normal) << "out of the close fight's reach";
}

}  // namespace
