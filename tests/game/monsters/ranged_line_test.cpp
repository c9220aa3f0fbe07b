// The line effect: the aiming line's bouncing path and its refresh, the growing draw to a wall or to its
// reach, the drilling line's segment capsules and the noise tiling, on the shipped line templates.
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "game/monsters/bullet_line_renderer.h"
#include "game/monsters/ranged_fixture.h"

namespace {

using engine::Vector3;
using korvane_test::RangedTest;

// Each test builds a BulletLineRenderer from a shipped template under the fixture's bullet parent
// and reads the result back from the LineRenderer it drives. The aiming line has its path as soon
// as it is created or refreshed, while the growing and the drilling line do their work over the
// following frames. Where a test needs walls, they are placed and one frame is run before the line
// is created, so that its rays find them.
class RangedLineTest : public RangedTest {};

// One distance covers all three axes, so a point may be off by 0.02 units in whatever direction.
// The message adds the actual point, which the distance alone would not show.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(Vector3::Distance(actual, expected), 0, 0.02f)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST_F(RangedLineTest, ABouncingLineFollowsTheFacingAndKeepsItsWallPointsInOpenSpace) {
    Room(10);
    engine::SceneObject* aim = engine::SceneObject::Create("Aim");
    aim->transform()->SetPosition({0, 1, 0});
    aim->transform()->SetRotation(engine::Quaternion::LookRotation(Vector3(1, 0, 0.5f)));
    Frames(1);

    BulletLineRenderer* line =
        BulletLineRenderer::Create(battle->bulletParent.get(), aim->transform(), aim->transform(), 2);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->transform()->parent()->name(), "LineRenderers");
    engine::LineRenderer* drawn = line->LineRenderer();
    ASSERT_EQ(drawn->positionCount(), 3) << "the start and one point per bounce";
    // From x = 0 the ray along (1, 0, 0.5) meets the east face at x = 10 after 5 units of z. The
    // reflection turns x around, so the next 5 units of z bring it back to x = 0 on the north face
    // at z = 10.
    ExpectNear(drawn->GetPosition(0), {0, 1, 0}, "start");
    ExpectNear(drawn->GetPosition(1), {10, 1, 5}, "first wall");
    ExpectNear(drawn->GetPosition(2), {0, 1, 10}, "after the reflection");

    // Turned the other way: every point moves.
    line->Refresh({0, 1, 0}, Vector3(-1, 0, 0.5f).normalized(), 2, false);
    EXPECT_EQ(drawn->positionCount(), 3);
    ExpectNear(drawn->GetPosition(1), {-10, 1, 5}, "first wall after the turn");
    // The mirrored path ends on the same point as before the turn, so only the first wall point
    // shows that the line has moved.
    ExpectNear(drawn->GetPosition(2), {0, 1, 10}, "second wall after the turn");

    // Facing open space the first ray misses: the start moves, the path stops there and the later points
    // stay where they were.
    line->Refresh({0, 2, 0}, {0, 1, 0}, 2, false);
    // The room has walls but no ceiling, so a ray straight up meets nothing.
    ExpectNear(drawn->GetPosition(0), {0, 2, 0}, "start in open space");
    ExpectNear(drawn->GetPosition(1), {-10, 1, 5}, "kept first wall");
    ExpectNear(drawn->GetPosition(2), {0, 1, 10}, "kept second wall");
    // A zero point with a zero direction gives the same pair back, so further bounces after a miss
    // add nothing.
    EXPECT_EQ(line->AddLine({}, {}, false), std::make_pair(Vector3::zero(), Vector3::zero()))
        << "nothing goes on from a miss";
}

TEST_F(RangedLineTest, AGrowingDrawStopsOnTheWallOrAtItsReach) {
    // The box is 1 thick and centred at x = 10.5, which puts the face the ray meets at x = 10.
    Wall("Wall", {10.5f, 1, 0}, {1, 4, 10});
    Frames(1);
    const struct {
        const char* what;
        Vector3 dir;
        Vector3 end;
        // The bounds are for the time the tip takes. The miss has 1000 units to cover at 20 a
        // second, about 50 s, so it runs on frames of 0.1 s: some 500 of them instead of 3000.
        float minSeconds, maxSeconds, frame;
    } cases[] = {
        // 20 units a second until the tip is within 1 of the wall point: 9 units, 0.45 s.
        {"a wall 10 units away", {1, 0, 0}, {10, 1, 0}, 0.43f, 0.5f, 1.0f / 60},
        {"no wall: it ends at the ray's reach", {-1, 0, 0}, {-1000, 1, 0}, 49.9f, 50.3f, 0.1f},
    };
    for (const auto& c : cases) {
        BulletLineRenderer* line = BulletLineRenderer::Create(battle->bulletParent.get());
        ASSERT_NE(line, nullptr) << c.what;
        // A line made without an aim hangs under a parent of its own, apart from the aiming lines.
        EXPECT_EQ(line->transform()->parent()->name(), "BulletLines");
        line->DrawLineRenderer({0, 1, 0}, c.dir, 0.2f, 0.6f);
        EXPECT_FLOAT_EQ(line->LineRenderer()->startWidth(), 0.2f);
        EXPECT_FLOAT_EQ(line->LineRenderer()->endWidth(), 0.6f);
        // The limit of 60 s leaves room for the 50 s draw. A tip that never arrives uses up the
        // limit and fails the upper bound below.
        const float took =
            RunUntil([&] { return Vector3::Distance(line->LineRenderer()->GetPosition(1), c.end) < 1e-3f; },
                     60, c.frame);
        EXPECT_GE(took, c.minSeconds) << c.what;
        EXPECT_LE(took, c.maxSeconds) << c.what;
        // A few more frames show that the tip rests on its end and does not grow past it, and that
        // the start has stayed in place.
        Frames(5, c.frame);
        ExpectNear(line->LineRenderer()->GetPosition(1), c.end, c.what);
        ExpectNear(line->LineRenderer()->GetPosition(0), {0, 1, 0}, c.what);
    }
}

TEST_F(RangedLineTest, ADrillingLineKeepsOneCapsulePerSegmentInTheSameFrame) {
    int ran = 0;
    BulletLineRenderer* line = BulletLineRenderer::Create_Drill(
        battle->bulletParent.get(), [&ran](engine::Collider*) { return ++ran > 0; }, 0.25f);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->drawCollider) << "the drilling template keeps capsules";
    EXPECT_FLOAT_EQ(line->triggerCycle, 0.25f);
    // Going from three segments to one and back makes the line both drop capsules and add them
    // again.
    const struct {
        std::vector<Vector3> points;
        size_t capsules;
    } steps[] = {
        {{{0, 0, 0}, {4, 0, 0}, {4, 0, 6}, {0, 0, 6}}, 3},
        {{{0, 0, 0}, {0, 0, 8}}, 1},
        {{{0, 0, 0}, {4, 0, 0}, {4, 0, 6}, {0, 0, 6}}, 3},
    };
    for (const auto& step : steps) {
        line->LineRenderer()->SetPositions(step.points);
        // A single frame is allowed, so capsules that follow the points one frame late fail here.
        Frames(1);
        ASSERT_TRUE(line->colliders.has_value());
        ASSERT_EQ(line->colliders->size(), step.capsules) << step.points.size() << " points";
        for (size_t k = 0; k < step.capsules; ++k) {
            engine::CapsuleCollider* capsule = (*line->colliders)[k].get();
            ASSERT_NE(capsule, nullptr);
            const Vector3 a = step.points[k], b = step.points[k + 1];
            // The segment from (4, 0, 0) to (4, 0, 6), for example, needs its capsule at (4, 0, 3)
            // with a height of 6.
            ExpectNear(capsule->transform()->position(), (a + b) * 0.5f, "on the segment's middle");
            EXPECT_NEAR(capsule->height(), Vector3::Distance(a, b), 1e-4f);
            EXPECT_TRUE(capsule->isTrigger());
            EXPECT_EQ(capsule->direction(), 2);
            EXPECT_EQ(capsule->sceneObject()->layer(), engine::LayerMask::NameToLayer("MonsterBullet"));
            // The sign is dropped because a capsule covers the same space whichever end its
            // forward axis points to.
            EXPECT_NEAR(std::abs(Vector3::Dot(capsule->transform()->forward(), (b - a).normalized())), 1,
                        1e-3f)
                << "lies along the segment";
        }
    }
    // Removed objects need a frame to leave the hierarchy, so the children are counted only after
    // one more.
    Frames(1);
    int named = 0;
    for (int i = 0; i < line->transform()->childCount(); ++i)
        named += line->transform()->GetChild(i)->name() == "CapsuleCollider";
    EXPECT_EQ(named, 3) << "the surplus capsules are gone";
}

TEST_F(RangedLineTest, TheNoiseTilesByTheLengthToPointOne) {
    BulletLineRenderer* line = BulletLineRenderer::Create(battle->bulletParent.get());
    ASSERT_NE(line, nullptr);
    line->LineRenderer()->SetPositions({{0, 0, 0}, {8, 0, 0}});
    // The x tiling is the length times the factor, 8 * 0.5 = 4, while y stays at 1.
    line->SetTilingNoise(0.5f);
    const engine::Vector2 tiling = line->LineRenderer()->material()->GetTextureScale("_Noise");
    EXPECT_FLOAT_EQ(tiling.x, 4);
    EXPECT_FLOAT_EQ(tiling.y, 1);
}

}  // namespace
