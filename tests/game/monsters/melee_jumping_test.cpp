// The jumping kinds: the drop-in's fall, landing and agent; reach at exactly attackRange; the hopper's
// hops, wall bounces and hop length; the jumping rush's wandering, stuck turn and leap; and the attack
// volumes, live only in a strike except the hopper's.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/physics/collision.h"
#include "game/monsters/melee_fixture.h"
#include "game/monsters/melee_jumping.h"

namespace {

using engine::Vector3;
using korvane_test::MeleeTest;
using State = Monster::MonsterState;

// Checks the jumping monsters in two ways: shipped templates in the arena show whole falls, leaps
// and strikes, while bare monsters and hand-made wall contacts isolate one rule at a time. The
// contacts go straight into OnCollisionEnter and OnCollisionStay, so their number and normals are
// exact and need no physics. Directions, ranges and random seeds are fixed beforehand, which lets
// a result be compared with a computed value. RunUntil's time is used both as proof that something
// happened and as a measured duration.
class MeleeJumpingTest : public MeleeTest {
public:
    // A contact with an object tagged "Wall" whose normal is n.
    engine::Collision WallTouch(const Vector3& n) {
        // One wall serves the whole test. It sits 50 below the floor, so the monsters don't run
        // into it and it matters just as the collider named in a contact.
        if (!wall_) {
            engine::SceneObject* o = engine::SceneObject::Create("Wall");
            o->SetTag("Wall");
            o->transform()->SetPosition({0, -50, 0});
            wall_ = o->AddComponent<engine::BoxCollider>();
        }
        engine::Collision touch;
        touch.collider = wall_;
        touch.contactCount = 1;
        touch.contacts[0].normal = n;
        return touch;
    }

private:
    engine::Collider* wall_ = nullptr;
};

TEST_F(MeleeJumpingTest, TheDropInFallsGlidingLandsAndOnlyThenSteers) {
    Arena();
    const struct {
        const char* what;
        float height;
        bool floor;
    } cases[] = {
        {"from 3 up: 294 dt^2 a step while gliding, a snap below 0.1", 3, true},
        {"on the floor: lands on its first falling step", 0, true},
        {"with no floor below: lands where it is after 3 s of falling", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Beyond the arena's side wall there is no floor.
        const Vector3 at(c.floor ? 0 : 40, c.height, 8);
        engine::Ref<MeleeJumping> m = FromTemplate<MeleeJumping>("MeleeJumping", at);
        const float step = 0.02f;
        // With the factor of 294 named in the first case, a step of 0.02 s drops 0.1176. From 3
        // up, 25 steps leave 0.06, which is under the landing gap, so the next step snaps to the
        // floor after about half a second.
        const float drop = MeleeJumping::kFallFactor * step * step;
        const float glide = m->moveSpeed * step;
        // The same step length is passed to each call while the monster spawns and falls, because
        // the expected drop and glide are worked out from it.
        RunUntil([&] { return !m->InAnimatorState("Spawn"); }, 2, step);
        Frames(2, step);  // the spawn wait's last step and the first falling step
        if (c.height == 0) {
            EXPECT_TRUE(m->landing) << "landed on its first falling step";
        }
        Vector3 last = m->transform()->position();
        float falling = 0;
        // The 5 s bound ends the loop if the monster never lands, and the assertion after it then
        // fails. The case that starts on the floor has already landed and skips the loop.
        while (!m->landing && falling < 5) {
            EXPECT_FALSE(m->nvAgent->enabled()) << "no agent while in the air";
            EXPECT_EQ(m->state, State::Normal) << "no decision while in the air";
            Frames(1, step);
            falling += step;
            const Vector3 p = m->transform()->position();
            // The forward glide goes on at moveSpeed in each falling step, the landing step
            // included, and with or without a floor below.
            EXPECT_NEAR(p.z - last.z, glide, 1e-4f);
            if (!m->landing && c.floor) {
                EXPECT_NEAR(last.y - p.y, drop, 1e-4f);
            }
            if (!m->landing && !c.floor) {
                EXPECT_EQ(p.y, last.y) << "no fall without a floor below";
            }
            // The landing height is exactly 0 in both falls. Without a floor the monster holds its
            // height of 2 until the limit and is put at 0 on the landing step.
            if (m->landing) {
                EXPECT_EQ(p.y, 0);
            }
            if (m->landing && c.floor) {
                // last is still the position before the landing step, so this shows that the snap
                // began from inside the gap and did not cut a longer fall short.
                EXPECT_LT(last.y, MeleeJumping::kLandingGap);
            }
            last = p;
        }
        ASSERT_TRUE(m->landing);
        if (!c.floor) {
            // Two steps of tolerance, 0.04 s, cover the two frames run before the count began.
            EXPECT_NEAR(falling, MeleeJumping::kNoFloorLimit, 2 * step);
        }
        EXPECT_TRUE(m->nvAgent->enabled());
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeJumpingTest, ATargetExactlyAtAttackRangeIsInReachForTheDecisionButNotForTheStrike) {
    auto* m = ByHand<MeleeJumping>({}, [](MeleeJumping& k) {
        // Marked as landed before its first frame, so this bare monster skips the fall and goes on
        // to its decisions.
        k.landing = true;
        k.attackRange = 2;
    });
    // The distance equals attackRange exactly. The decision counts 2 as within 2, while the strike
    // wants less than 2, so the monster enters AttackRange but keeps running.
    target->transform()->SetPosition({2, 0, 0});
    RunUntil([&] { return m->state == State::AttackRange; }, 2);
    ASSERT_EQ(m->state, State::AttackRange) << "the decision step takes the exact range as reach";
    Frames(60);
    EXPECT_TRUE(m->InAnimatorState("Run")) << "the strike keeps closing in";
    // canAtk still being true after a second shows that no strike was spent. At 1.9 the strike
    // goes through, canAtk drops and the state returns to Normal.
    EXPECT_TRUE(m->canAtk);
    target->transform()->SetPosition({1.9f, 0, 0});
    EXPECT_LT(RunUntil([&] { return !m->canAtk; }, 2), 2) << "struck once nearer";
    EXPECT_EQ(m->state, State::Normal);
}

TEST_F(MeleeJumpingTest, TheHopperBouncesItsNextHopOffAWallAndEndsALoopingHop) {
    auto* m = ByHand<MeleeJumpingNoneTarget>({}, [](MeleeJumpingNoneTarget& k) {
        k.moveSpeed = 1;
        k.attackCoolTime = 0.5f;
    });
    m->moveDir = Vector3(1, 0, 0);
    bool ran = false;
    // Steps through this helper so that a Run state or animation on any single frame is remembered
    // for the check at the end.
    auto frame = [&] {
        Frames(1);
        ran = ran || m->state == State::Run || m->InAnimatorState("Run");
    };
    float waited = 0;
    while (!m->InAnimatorState("Jump") && waited < 3) frame(), waited += 1.0f / 60;
    ASSERT_TRUE(m->InAnimatorState("Jump"));
    EXPECT_NEAR(m->transform()->forward().x, 1, 1e-3f);
    // Moving along (1, 0, 0) into a normal of (-1, 0, 0) reflects to (-1, 0, 0). The result waits
    // in nextMoveDir, and the current hop keeps its direction.
    m->OnCollisionEnter(WallTouch({-1, 0, 0}));
    // The hop runs parallel to this second wall, so reflecting the current direction off it would
    // give (1, 0, 0) again and overwrite the bounce. The first contact of a hop has to win.
    m->OnCollisionEnter(WallTouch({0, 0, 1}));  // a second hit in the same hop
    EXPECT_TRUE(m->collWall);
    EXPECT_NEAR(Vector3::Distance(m->nextMoveDir, {-1, 0, 0}), 0, 1e-4f);
    // The shared controller's "Jump" loops: the hop ends after twice its clip.
    float hop = 0;
    while (m->InAnimatorState("Jump") && m->state == State::AttackRange && hop < 5) frame(), hop += 1.0f / 60;
    EXPECT_NEAR(hop, 2, 0.1f);
    // At speed 1 a hop of 2 s covers about 2, so passing 1.5 rules out a turn in mid-hop.
    EXPECT_GT(m->transform()->position().x, 1.5f) << "the hop went on in its old direction";
    waited = 0;
    while (!(m->state == State::AttackRange && m->InAnimatorState("Jump")) && waited < 5)
        frame(), waited += 1.0f / 60;
    // Two frames let the new hop take over the stored direction, turn the monster and clear
    // collWall, so that the next wall can count again.
    Frames(2);
    EXPECT_NEAR(Vector3::Distance(m->moveDir, {-1, 0, 0}), 0, 1e-4f) << "the next hop takes the bounce";
    EXPECT_NEAR(m->transform()->forward().x, -1, 1e-3f);
    EXPECT_FALSE(m->collWall);
    // Even with canMove set, four more seconds must pass without Run: this kind gets about by
    // hopping.
    m->canMove = true;
    for (int i = 0; i < 240; ++i) frame();
    EXPECT_FALSE(ran) << "never Run";
}

// The time against a wall adds up over stay contacts and a bounce sets it to zero. At 1/60 s a
// step, 29 stays make 0.48 s and 32 make 0.53 s. The last case totals 40 stays, or 0.67 s, but no
// stretch is longer than 0.33 s.
TEST_F(MeleeJumpingTest, TheJumpingRushTurnsWhenStuckOnAWallAndABounceStartsTheTimeAgain) {
    const struct {
        const char* what;
        int stays;             // steps against the wall after a bounce
        int staysAfterBounce;  // another bounce, then this many steps; 0 for none
        bool turned;
    } cases[] = {
        {"just under 0.5 s against the wall: still the bounce", 29, 0, false},
        {"past 0.5 s: a new direction", 32, 0, true},
        {"a bounce between starts the time again", 20, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = ByHand<MeleeJumpingRush>({0, 0, 10});
        m->OnCollisionEnter(WallTouch({0, 0, -1}));
        Vector3 bounce = m->moveDir;
        EXPECT_EQ(m->collTimer, 0);
        // No frame runs between these calls, so the contacts alone can change the timer or the
        // direction.
        for (int i = 0; i < c.stays; ++i) m->OnCollisionStay(WallTouch({0, 0, -1}));
        if (c.staysAfterBounce > 0) {
            m->OnCollisionEnter(WallTouch({-1, 0, 0}));
            EXPECT_EQ(m->collTimer, 0);
            // The second bounce changes moveDir by itself, so the comparison has to start from the
            // direction after it.
            bounce = m->moveDir;
            for (int i = 0; i < c.staysAfterBounce; ++i) m->OnCollisionStay(WallTouch({-1, 0, 0}));
        }
        EXPECT_EQ(m->moveDir != bounce, c.turned);
        if (c.turned) {
            EXPECT_NEAR(m->moveDir.magnitude(), 1, 1e-4f);
        }
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeJumpingTest, TheJumpingRushWandersUnnormalisedAndLeapsWhereTheRobotStood) {
    Arena();
    target->transform()->SetPosition({0, 0, 12});
    // Its first direction is the two raw draws, not normalised.
    engine::Random draws;
    // A generator with the same seed gives the same numbers, so these two draws predict the
    // monster's, x first and then z. The game's generator is seeded right before the spawn, and
    // another draw ahead of the direction would break the match.
    draws.Seed(5);
    const float r1 = draws.Range(-1.0f, 1.0f);
    const float r2 = draws.Range(-1.0f, 1.0f);
    engine::Random::Game().Seed(5);
    engine::Ref<MeleeJumpingRush> m =
        FromTemplate<MeleeJumpingRush>("MeleeJumpingRush", {0, 0, 8}, [](auto& k) { k.attackRange = 6; });
    EXPECT_EQ(m->moveDir, Vector3(r1, 0, r2));
    RunUntil([&] { return m->InAnimatorState("Jump"); }, 3);
    ASSERT_TRUE(m->InAnimatorState("Jump"));
    const Vector3 stood = target->transform()->position();
    // The leap's aim is fixed when the jump starts. Moving the robot now must not bend it, and the
    // landing is compared with the old spot.
    target->transform()->SetPosition({5, 0, 3});
    m->SetStun(3);  // the leap flies on regardless
    const float leap = RunUntil([&] { return m->landing; }, 3);
    // The flight time follows from jumpSpeed and not from the distance: a jumpSpeed of 2 would
    // give 1 s.
    EXPECT_NEAR(leap, 2 / m->jumpSpeed, 0.1f);
    EXPECT_NEAR(m->transform()->position().x, stood.x, 0.15f);
    EXPECT_NEAR(m->transform()->position().z, stood.z, 0.15f);
    EXPECT_EQ(m->transform()->position().y, 0);
}

TEST_F(MeleeJumpingTest, AJumpingRushWithoutMotionLogsAndWaitsOutItsCoolTime) {
    auto* m = ByHand<MeleeJumpingRush>({});
    target->transform()->SetPosition({2, 0, 0});
    // The attack is spent although no leap can happen. The monster returns to Normal on its exact
    // starting point, with landing still false.
    EXPECT_LT(RunUntil([&] { return !m->canAtk; }, 3), 3);
    EXPECT_EQ(m->state, State::Normal);
    EXPECT_FALSE(m->landing);
    EXPECT_EQ(m->transform()->position(), Vector3(0, 0, 0));
}

TEST_F(MeleeJumpingTest, AttackVolumesAreLiveInStrikesOnlyExceptTheHoppers) {
    Arena();
    const struct {
        const char* kind;
        bool alwaysLive;
    } cases[] = {{"MeleeJumping", false}, {"MeleeJumpingRush", false}, {"MeleeJumpingNoneTarget", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        target->hits.clear();
        target->transform()->SetPosition({0, 0, -20});
        engine::Ref<MeleeMonster> m = FromTemplate<MeleeMonster>(c.kind, {0, 0, 8});
        ASSERT_TRUE(m->colliderCheck);
        auto* volume = m->colliderCheck->GetComponent<engine::Collider>();
        // Looked at one frame after the spawn, before any strike, so a live volume here can't be
        // the work of an attack.
        EXPECT_EQ(volume->enabled(), c.alwaysLive);
        if (!c.alwaysLive) {
            // The robot inside the volume while it spawns: no hit; then the strike hits it once.
            target->transform()->SetPosition(m->colliderCheck->transform()->position() - Vector3(0, 1, 0));
            // A third of a second inside the volume during the spawn must leave no hit. The robot
            // then stays where it is, so the first strike finds it there and has to record its
            // damage exactly once.
            Frames(20);
            EXPECT_TRUE(target->hits.empty());
            EXPECT_LT(RunUntil([&] { return !target->hits.empty(); }, 5), 5);
            EXPECT_EQ(target->hits, std::vector<float>{m->damage});
        }
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

}  // namespace
