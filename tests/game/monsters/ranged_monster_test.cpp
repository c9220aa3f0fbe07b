// The shooting monsters from their shipped templates: the attack timing read from the attack clip, the
// volley shapes, the hard-mode ratios, and each kind's routine: the basic kind's run, burst and aimed
// attack, the tracking kind that never cools down, the jumping kind's jump, the mole's resurfacing, the
// fixed kind's decals, and a volley falling due while the battle is paused.
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"
#include "game/monsters/bullet_decal.h"
#include "game/monsters/bullet_line_renderer.h"
#include "game/monsters/ranged_fixture.h"
#include "game/monsters/ranged_kinds.h"
#include "game/skills/skill_shadow_clone.h"

namespace {

using engine::Vector3;
using korvane_test::RangedTest;
using State = Monster::MonsterState;

// These tests place a monster from its shipped template, set the fields its first frame will read,
// and then step frames while its own routine moves, aims and fires. Shots are observed through the
// children of the battle's bullet parent. Fired adds up instances over the whole test and has to
// be called while the bullets still exist, whereas BulletYaws and Bullets see only those standing
// at that moment. RunUntil gives the seconds it took, or its limit if the condition never came, so
// a result below the limit means success.
class RangedMonsterTest : public RangedTest {
public:
    // Bullets fired so far, counted by instance.
    int Fired() {
        // The set ignores a bullet seen before, so calling this every frame is harmless. A bullet
        // that comes and goes between two calls is missed, which is why long runs call it on each
        // frame.
        for (int i = 0; i < battle->bulletParent->childCount(); ++i) {
            engine::SceneObject* o = battle->bulletParent->GetChild(i)->sceneObject();
            if (o->GetComponent<Bullet>()) fired_.insert(o->GetInstanceID());
        }
        return static_cast<int>(fired_.size());
    }
    // A basic monster that stands still and out of reach of the robot, after its first frame.
    RangedBasic* IdleBasic() {
        auto* m = Place<RangedBasic>("RangedBasic");
        m->moveSpeed = 0;
        Frames(1);
        return m;
    }

private:
    std::set<int> fired_;
};

TEST_F(RangedMonsterTest, TheAttackTimingComesFromTheAttackClipsEvents) {
    const struct {
        const char* what;
        bool clip;
        std::vector<float> events;
        // With two events the first starts the line and the second the shot. A single event is the
        // shot, with no wait for the line, and without events the shot falls at 0.5 s. The motion
        // time is the clip's length, or 0 without a clip.
        float line, shot, motion;
    } cases[] = {
        {"two events", true, {0.4f, 0.9f}, 0.4f, 0.9f, 1.5f},
        {"one event", true, {0.6f}, 0, 0.6f, 1.5f},
        {"no events", true, {}, 0, 0.5f, 1.5f},
        {"no clip: logged, default timing, no motion time", false, {}, 0, 0.5f, 0},
    };
    for (const auto& c : cases) {
        // A capture for each case keeps an error from one case out of the next one's check.
        engine::LogCapture log;
        auto* m = Place<RangedBasic>("RangedBasic");
        // The template brings its own clip, so it is taken out first; otherwise the case without a
        // clip would test the shipped one.
        m->attackClip = {};
        if (c.clip) m->attackClip.Set(Clip(1.5f, c.events));
        Frames(1);
        EXPECT_FLOAT_EQ(m->attackLineDelayTime, c.line) << c.what;
        EXPECT_FLOAT_EQ(m->attackDelayTime, c.shot) << c.what;
        EXPECT_FLOAT_EQ(m->attackMotionTime, c.motion) << c.what;
        // The error must name the kind when the clip is missing, and must be absent in the other
        // cases.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "RangedBasic"), !c.clip) << c.what;
        engine::Destroy(m->sceneObject());
        Frames(1);
    }

    // Without a bullet template the template is named once and nothing is fired.
    engine::LogCapture log;
    auto* m = Place<RangedBasic>("RangedBasic");
    m->bulletObject = {};
    m->moveSpeed = 0;
    Frames(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "without a bullet template"));
    // Both ways of firing are tried, the whole volley and the single bullet. The error count below
    // must still be 1 afterwards, so neither attempt logs again.
    m->Fire(true);
    EXPECT_EQ(m->BulletFire({0, 0, 1}), nullptr);
    Frames(1);
    EXPECT_EQ(Bullets(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(RangedMonsterTest, VolleyShapesAndTheCountsTheyLeave) {
    using A = RangedMonster::BulletAngleType;
    // Yaws are measured from +z, so the left bullet of a fan with 20-degree steps, at -20, reads
    // 340. With a count of 0 the circle fires nothing, but the fan still fires its middle bullet.
    const struct {
        A shape;
        int count;
        std::vector<int> yaws;
        int countAfter;
    } cases[] = {
        {A::Circle, 4, {0, 90, 180, 270}, 4},
        {A::Circle, 7, {0, 51, 102, 153, 204, 255, 306}, 7},  // whole degrees: a 54-degree last gap
        {A::Circle, 0, {}, 0},
        {A::Diagonal, 4, {340, 0, 20}, 3},  // an even count is lowered for good
        {A::Diagonal, 3, {340, 0, 20}, 3},
        {A::Diagonal, 0, {0}, 0},
    };
    RangedBasic* m = IdleBasic();
    for (const auto& c : cases) {
        m->angleType = c.shape;
        m->bulletCount = c.count;
        // The flag is raised again for each case, so finding it lowered afterwards is the work of
        // this volley and not of the one before.
        m->canAtk = true;
        m->Fire(false);
        EXPECT_EQ(BulletYaws(), c.yaws) << static_cast<int>(c.shape) << " " << c.count;
        EXPECT_EQ(m->bulletCount, c.countAfter);
        EXPECT_FALSE(m->canAtk) << "even an empty volley starts the cool time";
        // The yaws are read from every bullet standing, so leftovers would be counted into the
        // next case.
        ClearBullets();
    }
    // With true the volley leaves the flag as it is, so the cool time does not start.
    m->Fire(true);
    EXPECT_TRUE(m->canAtk);
}

TEST_F(RangedMonsterTest, ABendingFanMeasuresToTheRobotButBendsTowardTheClone) {
    // The meeting point lies half the distance to the robot itself (8 here, so 4 out), but in the
    // direction of the monster's target, which is the shadow clone while one stands.
    robot->transform()->SetPosition({0, 0, 8});
    engine::SceneObject* clone = engine::SceneObject::Create("Clone");
    clone->transform()->SetPosition({20, 0, 0});
    robot->skillShadow = clone->AddComponent<SkillShadowClone>();
    RangedBasic* m = IdleBasic();
    m->attackRange = 0;  // it fires only the volley below
    m->angleType = RangedMonster::BulletAngleType::Diagonal_Center;
    // The even count drops to 1, which leaves only the middle bullet of the fan and makes its path
    // easy to follow.
    m->bulletCount = 2;
    m->Fire(false);
    EXPECT_EQ(m->bulletCount, 1) << "the fan's count adjustment";
    // The bullet leaves toward +z although the clone stands at +x, so any sideways flight seen
    // later comes from the bend.
    ASSERT_EQ(BulletYaws(), std::vector<int>{0});
    Bullet* bullet = battle->bulletParent->GetChild(0)->sceneObject()->GetComponent<Bullet>();
    Frames(90);
    ASSERT_TRUE(bullet);
    // Past 2 units out it turned back toward (4, 0, 0); toward the robot it would have flown straight on.
    EXPECT_GT(bullet->direction.x, 0.5f);
    EXPECT_LT(bullet->direction.z, 0);
}

TEST_F(RangedMonsterTest, HardModeRatiosScaleTheTemplateBeforeTheFirstFrame) {
    auto* m = Place<RangedBasic>("RangedBasic");
    m->fullHp = 400;
    m->damage = 20;
    m->SetHardModeRatios(1.5f, 2);
    // The second ratio is for health, 400 * 2 = 800, and fills the current health too; the first
    // is for damage, 20 * 1.5 = 30.
    EXPECT_FLOAT_EQ(m->fullHp, 800);
    EXPECT_FLOAT_EQ(m->currentHp, 800);
    EXPECT_FLOAT_EQ(m->damage, 30);
    RoboStatic::BattleOption_Monster_Health = 0.5f;
    Frames(1);
    // The option adds half of the health already scaled, 800 * 1.5 = 1200. Adding half of the
    // template's 400 would give only 1000.
    EXPECT_FLOAT_EQ(m->fullHp, 1200) << "the first frame's ratios come on top";
    EXPECT_FLOAT_EQ(m->damage, 30);
}

TEST_F(RangedMonsterTest, TheBasicKindRunsMoveSpeedOverFiveSecondsThenWaitsItsMoveCoolTime) {
    auto* m = Place<RangedBasic>("RangedBasic");
    m->moveSpeed = 3;
    m->moveCoolTime = 1;
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return m->state == State::Run; }, 5) < 5);
    const Vector3 from = m->transform()->position();
    // The run lasts a fifth of moveSpeed in seconds, 3 / 5 = 0.6, and covers 3 * 0.6 = 1.8 units.
    // The flag falls when the run ends, so it marks both the duration and the start of the wait
    // measured below.
    const float ran = RunUntil([&] { return !m->canMove; }, 5);
    EXPECT_NEAR(ran, 0.6f, 0.05f);
    EXPECT_NEAR(Vector3::Distance(m->transform()->position(), from), 1.8f, 0.15f) << "moveSpeed² / 5";
    EXPECT_EQ(m->state, State::Normal);
    EXPECT_NEAR(RunUntil([&] { return m->canMove; }, 5), 1, 0.05f);
}

TEST_F(RangedMonsterTest, ABurstOfThreeAttacksOfTwoVolleysFiresSixThenCoolsDown) {
    robot->transform()->SetPosition({0, 0, 6});
    auto* m = Place<RangedBasic>("RangedBasic");
    m->moveSpeed = 0;
    m->shootCount = 3;
    m->multiShotCount = 2;
    m->multiShotCycle = 0.2f;
    m->bulletCount = 1;
    // Three attacks of two volleys with one bullet each make 6. The 600 frames last 10 s, far less
    // than this cool time, so a second burst cannot add to the count.
    m->attackCoolTime = 100;
    Frames(1);
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        Fired();
    }
    EXPECT_EQ(Fired(), 6);
    EXPECT_FALSE(m->canAtk);
    EXPECT_EQ(m->curShootCount, 0) << "the last attack of the burst is entered with 1 left";
}

TEST_F(RangedMonsterTest, TheAimedAttackWaitsGrowsHoldsAndFiresOnTheClipsEvents) {
    robot->transform()->SetPosition({0, 0, 6});
    auto* m = Place<RangedBasic>("RangedBasic");
    m->moveSpeed = 0;
    m->shootCount = 1;
    m->multiShotCount = 1;
    m->attackClip = {};
    // The gap between the events is 0.5 s: the line grows for 0.7 of it, 0.35 s, and is held for
    // 0.15 s. After the shot at 0.8, 0.2 s of the clip remain.
    m->attackClip.Set(Clip(1.0f, {0.3f, 0.8f}));
    m->bulletLine_duration = 0.7f;
    m->lineWidth_Max = 1;
    Frames(1);
    // The phases are timed from the moment the attack begins, so the wait before it does not
    // count.
    ASSERT_LT(RunUntil([&] { return m->state == State::AttackRange; }, 5), 5);
    // The routine's first physics step comes before the clip's time starts.
    float t = 0, lineAt = -1, fullAt = -1, firedAt = -1, normalAt = -1;
    while (t < 2 && normalAt < 0) {
        Frames(1);
        t += 1.0f / 60;
        BulletLineRenderer* line = m->bulletLineRenderer.get();
        // Each moment is recorded once, on the first frame that shows it. A phase that never comes
        // keeps its -1 and fails the checks below.
        if (line && lineAt < 0) lineAt = t;
        if (line && fullAt < 0 && line->LineRenderer()->startWidth() >= 1) fullAt = t;
        if (firedAt < 0 && Fired() > 0) firedAt = t;
        // Normal counts only after the shot, so this records the end of the attack. It also ends
        // the loop.
        if (firedAt >= 0 && m->state == State::Normal) normalAt = t;
    }
    // Each wait ends on a frame, so each phase may run a frame long.
    EXPECT_NEAR(lineAt, 0.3f, 0.05f) << "the line waits for the first event";
    EXPECT_NEAR(fullAt - lineAt, 0.35f, 0.04f) << "it grows for 0.7 of the 0.5 s between the events";
    EXPECT_NEAR(firedAt - fullAt, 0.15f, 0.04f) << "and is held for the rest";
    EXPECT_NEAR(firedAt, 0.8f, 0.08f) << "the shot on the second event";
    EXPECT_NEAR(normalAt - firedAt, 0.2f, 0.04f) << "back to Normal at the clip's end";
    EXPECT_FALSE(m->bulletLineRenderer) << "the shot removes the line";
    // The burst is a single attack, so its one shot already starts the cool time.
    EXPECT_FALSE(m->canAtk);
}

TEST_F(RangedMonsterTest, AVolleyDueWhileTheBattleIsPausedWaitsForPlay) {
    robot->transform()->SetPosition({0, 0, 6});
    auto* m = Place<RangedBasic>("RangedBasic");
    m->moveSpeed = 0;
    m->shootCount = 1;
    Frames(1);
    ASSERT_LT(RunUntil([&] { return m->state == State::AttackRange; }, 5), 5);
    Frames(30);  // 0.5 s: inside the aim, before the shot at 0.9
    ASSERT_EQ(Fired(), 0);
    engine::Time::SetTimeScale(0);
    // These frames last 1.5 s, well past the moment the shot is due, so only the pause can be
    // holding it back.
    Frames(90);
    EXPECT_EQ(Fired(), 0) << "nothing fires into a paused battle";
    engine::Time::SetTimeScale(1);
    Frames(2);
    EXPECT_EQ(Fired(), 1) << "the monster clock ran on, so the volley goes at once";
}

TEST_F(RangedMonsterTest, TheTrackingKindAttacksAgainWithoutItsCoolTime) {
    robot->transform()->SetPosition({0, 0, 4});
    auto* m = Place<RangedTraking>("RangedTraking");
    // With a cool time this long, a kind that obeyed it could not attack again within the 6 s
    // below.
    m->attackCoolTime = 100;
    Frames(1);
    RunUntil([&] { return Fired() >= 3; }, 6);
    EXPECT_GE(Fired(), 3);
    EXPECT_LT(m->curShootCount, -1) << "it never sets the burst counter, which keeps falling";
    EXPECT_TRUE(m->canAtk);
}

TEST_F(RangedMonsterTest, TheJumpingKindOutOfRangeJumpsAtRandomThenFires) {
    auto* m = Place<RangedJumping>("RangedJumping");
    // Starting in the attack state makes the routine attack although the robot is beyond its
    // range, as the distance check below confirms.
    m->state = State::AttackRange;
    Frames(1);
    EXPECT_FLOAT_EQ(m->jumpTime, 0.8f) << "the jump clip's length";
    const Vector3 from = m->transform()->position();
    ASSERT_GT(m->GetTargetDist(robot->transform()), m->attackRange);
    RunUntil([&] { return Fired() > 0; }, 3);
    // The position is read at the first shot, which follows the jump, so this is the whole jump. A
    // straight-line distance holds for whichever random direction was taken.
    const float jumped = Vector3::Distance(m->transform()->position(), from);
    EXPECT_NEAR(jumped, m->moveSpeed * m->jumpTime, 0.25f);
    EXPECT_EQ(Fired(), 3) << "its fan of three";
    RunUntil([&] { return m->state == State::Normal; }, 5);
    EXPECT_EQ(m->state, State::Normal);
}

TEST_F(RangedMonsterTest, TheMoleResurfacesAtRandomArenaPointsAndFiresFromItsClip) {
    robot->transform()->SetPosition({0, 0, 3});
    auto* m = Place<RangedMole>("RangedMole");
    m->attackCoolTime = 0.5f;
    Frames(1);
    std::vector<Vector3> landings;
    Vector3 last = m->transform()->position();
    // The limit is 1200 frames, or 20 s, so a mole that stops resurfacing fails the count below
    // and does not hang the test.
    for (int i = 0; i < 1200 && landings.size() < 3; ++i) {
        Frames(1);
        Fired();
        // The robot is close and the mole does not walk here, so a change of position from one
        // frame to the next is taken as a landing. The last position is kept in step with the
        // test's own move, which would otherwise count as one too.
        if (m->transform()->position() != last) {
            last = m->transform()->position();
            landings.push_back(last);
            m->transform()->SetPosition({0, 0, 0});  // back beside the robot, so it attacks again
            last = {0, 0, 0};
        }
    }
    ASSERT_EQ(landings.size(), 3u);
    for (const Vector3& p : landings) {
        EXPECT_FLOAT_EQ(p.y, 1);
        EXPECT_TRUE(p.x >= area->minX && p.x <= area->maxX && p.z >= area->minZ && p.z <= area->maxZ);
    }
    EXPECT_NE(landings[0], landings[1]);
    // Twelve is two full circles. The loop stops on the third landing, so a third volley need not
    // have been seen.
    EXPECT_GE(Fired(), 12) << "its circle of six from Fire_Event, once per attack";
}

TEST_F(RangedMonsterTest, TheFixedKindDealsItsPlacedDamageAndAttacksBackToBack) {
    robot->transform()->SetPosition({0, 0, 6});
    RoboStatic::BattleOption_Monster_Atk = 0.5f;
    auto* m = Place<RangedFixed>("RangedFixed");
    m->damage = 50;
    Frames(1);
    ASSERT_TRUE(m->bullet_Decal);
    // The option raises the monster's own damage by half, 50 * 1.5 = 75, while the decals hold the
    // value from before that increase.
    EXPECT_FLOAT_EQ(m->damage, 75);
    EXPECT_FLOAT_EQ(m->bullet_Decal->GetDecalDamage(), 50) << "the decals keep the damage as placed";

    // Once it has decided it attacks again after every attack, in range or not, cool time or not.
    std::set<int> markers;
    auto countMarkers = [&] {
        for (int i = 0; i < battle->bulletParent->childCount(); ++i) {
            engine::Transform* child = battle->bulletParent->GetChild(i);
            // The damaging object's name begins with the marker's name, so it has to be excluded
            // or each strike would count as another marker.
            if (child->name().starts_with("RangedFixed_Decal") &&
                !child->name().starts_with("RangedFixed_DecalAfter"))
                markers.insert(child->sceneObject()->GetInstanceID());
        }
        return markers.size();
    };
    RunUntil([&] { return countMarkers() > 0; }, 3);
    ASSERT_GT(countMarkers(), 0u);
    const size_t first = countMarkers();
    // The robot is now 40 units away, so the launches that follow cannot depend on its being near.
    robot->transform()->SetPosition({0, 0, -40});
    RunUntil([&] { return countMarkers() >= first + 6; }, 5);
    EXPECT_GE(countMarkers(), first + 6) << "two more launches of three";
    EXPECT_GE(m->curShootCount, 1) << "never lowered";
}

}  // namespace
