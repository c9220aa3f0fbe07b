// The flying, wandering and shooting kinds: the flyer's glide, its glide before a strike and its bare body
// contact; the wanderer's walk, stand and turn, its bounces and the drone's hearts; the shooter's one
// projectile at a time, its shot moment and a shooter that cannot shoot.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/engine.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collision.h"
#include "game/combat/fx_projectile.h"
#include "game/monsters/melee_fixture.h"
#include "game/monsters/melee_wanderers.h"

namespace {

using engine::Vector3;
using korvane_test::MeleeTest;
using State = Monster::MonsterState;

// A unit tagged "Player" that keeps the records it is hit with.
class RecordKeeper : public Unit {
    KORVANE_COMPONENT(RecordKeeper, Unit)

public:
    // Keeping the whole record, and not just its damage, lets a test read the attack type, element
    // and attacker once the contact is over.
    void SetHit(const Infos::DamageInfoPtr& damageInfo) override { records.push_back(damageInfo); }
    std::vector<Infos::DamageInfoPtr> records;
};

// The battle driver's own heart spread, with every heart's place written down.
class HeartBattle : public korvane_test::DropBattle {
    KORVANE_COMPONENT(HeartBattle, korvane_test::DropBattle)

public:
    // Two versions run in turn: DropBattle's first, for the entry the drone test reads in drops,
    // then PlayManager's, named outright to get the real spread. The spread hands its single
    // hearts to the override below, which is how their places become known.
    void DropHealingHearts(int count, const Vector3& position, int healingHP, bool immediately) override {
        korvane_test::DropBattle::DropHealingHearts(count, position, healingHP, immediately);
        Managers::PlayManager::DropHealingHearts(count, position, healingHP, immediately);
    }
    // Only the place is kept. The base version is not called, so this override itself puts no
    // heart into the scene.
    void DropHealingHeart(const Vector3& position, int, bool) override { hearts.push_back(position); }
    std::vector<Vector3> hearts;
};

class MeleeWanderersTest : public MeleeTest {
public:
    // A contact with an object of that tag whose normal is n.
    engine::Collision Touch(const char* tag, const Vector3& n) {
        // The object stands 50 units down so that physics makes no contact of its own with a
        // monster near the origin; the tests hand the returned contact to the collision methods
        // themselves. The contact only points at the collider, which belongs to the new object.
        engine::SceneObject* o = engine::SceneObject::Create(tag);
        o->SetTag(tag);
        o->transform()->SetPosition({0, -50, 0});
        engine::Collision touch;
        touch.collider = o->AddComponent<engine::BoxCollider>();
        touch.contactCount = 1;
        touch.contacts[0].normal = n;
        return touch;
    }
};

// ---- MeleeFly ------------------------------------------------------------------------------------------

TEST_F(MeleeWanderersTest, AGlideSlowsFromMoveSpeedUntilItNearlyStops) {
    // With physics steps of 0.02 s and a loss of 5 per second, the speed falls by 0.1 a step. From
    // 5 that is 49 steps (0.98 s) down to 0.1, and 4.9 + 4.8 + ... + 0.1 = 122.5, times 0.02,
    // gives the 2.45 covered. A moveSpeed of 0.1 starts at the stopping speed, so there is no
    // glide.
    const struct {
        float moveSpeed;
        float seconds;   // of gliding
        float distance;  // covered
    } cases[] = {{5, 0.98f, 2.45f}, {0.1f, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moveSpeed);
        auto* m = ByHand<MeleeFly>({0, 0, 0}, [&](MeleeFly& k) {
            k.moveSpeed = c.moveSpeed;
            k.moveDeltaSpeed = 5;
        });
        // The start is read only once Run has begun, so the time spent in the spawn and in Normal
        // counts neither as glide time nor as distance.
        RunUntil([&] { return m->state == State::Run; }, 2);
        const Vector3 start = m->transform()->position();
        const float run = RunUntil([&] { return m->state != State::Run; }, 3);
        // The glide plus a physics step before and after it.
        EXPECT_NEAR(run, c.seconds + 0.04f, 0.05f);
        EXPECT_NEAR(Vector3::Distance(start, m->transform()->position()), c.distance, 0.1f);
        EXPECT_EQ(m->state, State::Normal);
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeWanderersTest, AFlyerInReachAsAGlideStartsStillGlidesAlongItsOldWayAndStrikesAfter) {
    auto* m = ByHand<MeleeFly>({0, 0, 0}, [](MeleeFly& k) {
        k.moveSpeed = 5;
        // If the glide covers about 2.45 along x, as in the test above, it ends about 3.2 from the
        // target at (0, 0, 2), which is inside 4. A shorter reach could leave the flyer with
        // nothing to strike afterwards.
        k.attackRange = 4;  // still in reach where the glide ends
        k.moveDir = Vector3(1, 0, 0);
    });
    RunUntil([&] { return m->state == State::Run; }, 2);
    ASSERT_EQ(m->state, State::Run);
    target->transform()->SetPosition({0, 0, 2});  // in reach now, with the attack ready
    // Seeded with the current state so that back() is valid at the first comparison; after that
    // only changes are added, which gives the order of states without their lengths.
    std::vector<State> states{m->state};
    RunUntil(
        [&] {
            if (states.back() != m->state) states.push_back(m->state);
            // The wait ends on the animator and not on state, because state passes through
            // AttackRange twice. Only the second time leads to the strike's animation, and by then
            // state reads Normal again, hence the last entry expected below.
            return m->InAnimatorState("AttackRange");
        },
        3);
    EXPECT_GT(m->transform()->position().x, 2) << "glided along its old direction";
    EXPECT_EQ(states, (std::vector<State>{State::Run, State::AttackRange, State::Normal, State::AttackRange,
                                          State::Normal}))
        << "the glide's choice of attack is replaced by Normal, which then attacks";
}

TEST_F(MeleeWanderersTest, AFlyersBodyContactIsABareMeleeRecord) {
    const struct {
        const char* what;
        bool triggerAttack;
        bool unit;
        size_t records;
    } cases[] = {{"with triggerAttack", true, true, 1},
                 {"without triggerAttack", false, true, 0},
                 {"an object without a unit", true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = ByHand<MeleeFly>({0, 0, 0}, [&](MeleeFly& k) {
            k.triggerAttack = c.triggerAttack;
            k.damage = 70;
            // A monster with an element of its own makes the None expected below meaningful: the
            // contact record must not take the monster's element over.
            k.myElementType = Infos::ElementType::Fire;
        });
        engine::Collision touch = Touch("Player", {0, 0, -1});
        // The keeper goes on the collider's own object, where the contact leads. In the case
        // without a unit the object has the right tag but nothing that can take a hit, and the
        // contact must simply pass.
        RecordKeeper* keeper = c.unit ? touch.collider->sceneObject()->AddComponent<RecordKeeper>() : nullptr;
        m->OnCollisionEnter(touch);
        // This has to be an ASSERT, since the block below reads records[0].
        ASSERT_EQ(keeper ? keeper->records.size() : 0, c.records);
        if (c.records > 0) {
            const Infos::DamageInfo& d = *keeper->records[0];
            EXPECT_EQ(d.AtkType, Infos::AtkType::Melee);
            EXPECT_EQ(d.DmgType, Infos::DamageType::Basic);
            // Compared with the monster's damage and not with 70, because the set-up may scale the
            // value written in the lambda.
            EXPECT_FLOAT_EQ(d.Damage, m->damage);
            EXPECT_EQ(d.Atker, Infos::ObjectType::None) << "no attacker";
            EXPECT_EQ(d.DmgElementType, Infos::ElementType::None) << "no element";
            EXPECT_EQ(d.BasicAtk, 0);
        }
        // The frame after Destroy lets the old flyer go before the next case puts another one on
        // the same spot.
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

// ---- MeleeNoneTarget -----------------------------------------------------------------------------------

TEST_F(MeleeWanderersTest, AWandererStandsASecondTurnsAndWalksStraightForItsMoveCoolTime) {
    // A walk of 1.5 s differs clearly from the 1-s stand, so with a tolerance of 0.15 s the two
    // lengths cannot be mistaken for each other.
    auto* m = ByHand<MeleeNoneTarget>({0, 0, 0}, [](MeleeNoneTarget& k) {
        k.moveSpeed = 2;
        k.moveCoolTime = 1.5f;
    });
    // Spans of standing and of walking, each with the direction walked, sampled every 5 frames (a frame
    // without a physics step moves nothing).
    struct Span {
        bool walking;
        float seconds;
        Vector3 dir;
    };
    std::vector<Span> spans;
    Vector3 last = m->transform()->position();
    // 96 samples of 5 frames are 8 s. A stand and a walk take 2.5 s together, so about three
    // rounds fit, enough for the five spans asked for below.
    for (int i = 0; i < 12 * 8; ++i) {
        Frames(5);
        const Vector3 p = m->transform()->position();
        const bool walking = Vector3::Distance(p, last) > 1e-4f;
        // The first sample opens a span, and so does each change between standing and walking;
        // other samples only lengthen the current one.
        if (spans.empty() || spans.back().walking != walking) spans.push_back({walking, 0, {}});
        spans.back().seconds += 5.0f / 60;
        if (walking) spans.back().dir = (p - last).normalized();
        last = p;
    }
    ASSERT_GE(spans.size(), 5u);
    // The first span is the spawn and the first stand; after it they alternate.
    for (size_t i = 1; i + 1 < spans.size(); ++i) {
        SCOPED_TRACE(i);
        // The loop leaves out the last span because the end of the sampling cuts it short.
        // Sampling every 5 frames can misplace a change by about 0.08 s, which the tolerance of
        // 0.15 s allows for.
        EXPECT_NEAR(spans[i].seconds, spans[i].walking ? m->moveCoolTime : 1.0f, 0.15f);
    }
    EXPECT_NEAR(m->moveDir.magnitude(), 1, 1e-4f) << "a turn takes a normalised direction";
    // Spans alternate and the first is a stand, so 1 and 3 are the first two walks. The earlier
    // check for five spans keeps both indices valid.
    EXPECT_GT(Vector3::Distance(spans[1].dir, spans[3].dir), 1e-3f) << "each walk goes a new way";
}

TEST_F(MeleeWanderersTest, AWandererBouncesOffWallsAndOffMonstersOnlyWhenAskedAndTurnsWhenStuck) {
    // At 0.02 s a step, 32 stays make 0.64 s, just past the 0.5 s after which a stuck wanderer
    // turns. The 40 stays against a monster make 0.8 s, so that case shows that without
    // monsterBounding even a long contact changes nothing.
    const struct {
        const char* what;
        const char* tag;
        bool monsterBounding;
        int stays;  // physics steps still touching after the contact
        bool bounced;
        bool turned;
    } cases[] = {
        {"a wall", "Wall", false, 0, true, false},
        {"another monster with monsterBounding", "Monsters", true, 0, true, false},
        {"another monster without: pushes on", "Monsters", false, 40, false, false},
        {"stuck on a wall past 0.5 s", "Wall", false, 32, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = ByHand<MeleeNoneTarget>({0, 0, 0},
                                          [&](MeleeNoneTarget& k) { k.monsterBounding = c.monsterBounding; });
        // Facing +x against a normal of -x is a head-on hit. Mirroring d as d - 2(d·n)n gives (1,
        // 0, 0) + 2(-1, 0, 0) = (-1, 0, 0), straight back, which is the bounce checked below.
        m->transform()->SetRotation(engine::Quaternion::LookRotation({1, 0, 0}));
        const Vector3 before = m->moveDir;
        const engine::Collision touch = Touch(c.tag, {-1, 0, 0});
        m->OnCollisionEnter(touch);
        // Taken between the contact and the stays, so that a turn from being stuck is told apart
        // from the bounce. No frame runs from here to the last check, so the wanderer's own walk
        // cannot change moveDir in between.
        const Vector3 bounce = m->moveDir;
        EXPECT_EQ(Vector3::Distance(bounce, {-1, 0, 0}) < 1e-4f, c.bounced);
        if (!c.bounced) {
            EXPECT_EQ(bounce, before);
        }
        for (int i = 0; i < c.stays; ++i) m->OnCollisionStay(touch);
        EXPECT_EQ(m->moveDir != bounce, c.turned);
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeWanderersTest, TheDroneDropsItsChaptersHeartsBeforeItsOrdinaryDrops) {
    // The battle driver's own spread of hearts, to see where they fall.
    engine::DestroyImmediate(battle->sceneObject());
    auto* hearts =
        engine::SceneObject::Create(Managers::PlayManager::StaticType().name)->AddComponent<HeartBattle>();
    hearts->RoboPlayer = target;
    // The fixture's pointer has to follow, or it would still refer to the battle destroyed above.
    battle = hearts;
    Frames(1);
    // The counts differ by chapter, so 3 hearts prove that the row of chapter 2 was used, and
    // chapter 5 has no row to find.
    korvane_test::SetTable(Infos::PlayerInfo::Get().DropStageTable,
                           R"({"Entities_DropHealingHeart_Drone": [{"chapter": 1, "dropCount": 1},
                                                                  {"chapter": 2, "dropCount": 3}]})");
    const struct {
        const char* what;
        int chapter;
        bool drone;
        size_t hearts;
    } cases[] = {{"chapter 2", 2, true, 3},
                 {"a chapter without a row: logged", 5, true, 0},
                 {"not a drone", 2, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        hearts->chapter = c.chapter;
        hearts->drops.clear();
        hearts->hearts.clear();
        const Vector3 at(1, 0, 6);
        engine::Ref<MeleeNoneTarget> m = FromTemplate<MeleeNoneTarget>(
            "HealingHeartDrone", at, [&](MeleeNoneTarget& k) { k.isHealingHeartDrone = c.drone; });
        ASSERT_TRUE(m);
        EXPECT_EQ(m->positionType, MonsterPositionType::Fly);
        EXPECT_FALSE(m->nvAgent) << "the drone has no agent";
        // Read before the hit, because the monster no longer exists when the hearts are checked.
        // The Ref turns empty on its destruction, which is what the wait below looks for.
        const Vector3 died = m->transform()->position();
        m->SetHit(Record(1e6f, Infos::ObjectType::Player));
        RunUntil([&] { return !m; }, 4);
        ASSERT_EQ(hearts->hearts.size(), c.hearts);
        for (const Vector3& heart : hearts->hearts) {
            EXPECT_LE(std::abs(heart.x - died.x), 0.5f);
            EXPECT_LE(std::abs(heart.z - died.z), 0.5f);
        }
        ASSERT_FALSE(hearts->drops.empty());
        if (c.hearts > 0) {
            EXPECT_EQ(hearts->drops.front(), "3 hearts of 300 later") << "the hearts come first";
        } else {
            EXPECT_EQ(hearts->drops.front(), "monster died");
        }
        // An equality, so it works both ways: the warning must come for a drone without a row, and
        // must stay away for a drone with one and for a monster that is no drone.
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "no healing-drone row"), c.drone && c.hearts == 0);
    }
}

// ---- MeleeProjectile -----------------------------------------------------------------------------------

TEST_F(MeleeWanderersTest, AShooterKeepsOneProjectileAndStrikesWhileItLivesWhateverItsCoolTime) {
    Arena();
    const struct {
        const char* what;
        float coolTime;
        size_t minShots, maxShots;
    } cases[] = {
        {"a short cool time: strikes while the shot lives, then shoots again", 0.5f, 2, 10},
        {"a long cool time: the strike after the shot comes all the same", 30, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target->hits.clear();
        target->transform()->SetPosition({0, 0, 9.5f});
        engine::Ref<MeleeProjectile> m =
            FromTemplate<MeleeProjectile>("MeleeProjectile", {0, 0, 12}, [&](MeleeProjectile& k) {
                // The run below lasts 12 s. A cool time of 30 s outlasts it, so exactly one shot
                // is possible, and a strike seen in that case cannot have waited for the cool
                // time.
                k.attackCoolTime = c.coolTime;
                k.projectile_DeadTimer = 5;
                k.projectile_PatchTimer = 4;
            });
        ASSERT_TRUE(m);
        std::vector<engine::Ref<FxProjectile_Patch>> shots;
        int strikesWhileFlying = 0;
        bool striking = false;
        bool wanderedWithAgent = false;
        for (int i = 0; i < 60 * 12; ++i) {
            Frames(1);
            // A shot counts as new when it is another object than the last one kept. The list
            // holds Refs, which turn empty when their projectile is destroyed, so each earlier
            // entry must be empty by the time a new shot appears.
            if (m->shot_Projectile && (shots.empty() || shots.back().get() != m->shot_Projectile.get())) {
                for (const auto& earlier : shots)
                    EXPECT_FALSE(earlier) << "a new shot only once the last is gone";
                shots.push_back(m->shot_Projectile);
            }
            const bool now = m->InAnimatorState("AttackRange");
            // Only the frame in which the animator enters the strike is counted, so a strike
            // lasting many frames adds one.
            if (now && !striking && m->shot_Projectile) ++strikesWhileFlying;
            striking = now;
            wanderedWithAgent = wanderedWithAgent || (m->state == State::Run && m->nvAgent->enabled());
        }
        EXPECT_GE(shots.size(), c.minShots);
        EXPECT_LE(shots.size(), c.maxShots);
        EXPECT_GE(strikesWhileFlying, 1);
        EXPECT_FALSE(wanderedWithAgent) << "wanders with its agent off";
        EXPECT_FALSE(target->hits.empty()) << "the projectile and the strikes hurt the robot";
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeWanderersTest, TheShotLeavesAtTheClipsFirstEventOrAtItsStartWithoutOne) {
    Arena();
    // Declared outside the loop because the monsters are given only a raw pointer to it; the clip
    // has to outlive them.
    auto bare = std::make_unique<engine::AnimationClip>();
    bare->SetLength(0.9f);
    const struct {
        const char* what;
        bool events;
        float delay;
    } cases[] = {{"the shipped clip's event", true, 0.3f}, {"a clip without events", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target->transform()->SetPosition({0, 0, 8});
        engine::Ref<MeleeProjectile> m =
            FromTemplate<MeleeProjectile>("MeleeProjectile", {0, 0, 12}, [&](MeleeProjectile& k) {
                if (!c.events) k.attack2_clip.Set(bare.get());
            });
        EXPECT_FLOAT_EQ(m->attack2_dealy, c.delay);
        // RunUntil returns the time it waited, so a result below its limit of 4 means the state
        // was reached. The next wait therefore starts with the attack animation and measures the
        // delay of the shot alone.
        ASSERT_LT(RunUntil([&] { return m->InAnimatorState("AttackRange2"); }, 4), 4);
        EXPECT_NEAR(RunUntil([&] { return static_cast<bool>(m->shot_Projectile); }, 2), c.delay, 0.06f);
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeWanderersTest, AShooterWithoutProjectileOrShotPointLogsAndWaitsOutItsCoolTime) {
    // The flag says which half remains: true keeps the shot point and takes the projectile away,
    // false does the reverse.
    for (const bool point : {false, true}) {
        SCOPED_TRACE(point ? "without a projectile" : "without a shot point");
        engine::LogCapture log;
        target->transform()->SetPosition({0, 0, 2});
        engine::Ref<MeleeProjectile> m =
            FromTemplate<MeleeProjectile>("MeleeProjectile", {0, 0, 0}, [&](MeleeProjectile& k) {
                k.attackCoolTime = 0.5f;
                if (point)
                    k.projectile = {};
                else
                    k.attack2_Point = nullptr;
            });
        // With a cool time of 0.5 s, three seconds leave room for several attempts, which gives
        // the single log line counted below its meaning.
        Frames(60 * 3);
        ASSERT_TRUE(m) << "no crash";
        EXPECT_FALSE(m->shot_Projectile);
        int told = 0;
        for (const engine::LogLine& line : log.Lines())
            told +=
                line.level == engine::LogLevel::Error && line.text.find("cannot shoot") != std::string::npos;
        EXPECT_EQ(told, 1) << "logged once, however often it tries";
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

}  // namespace
