/*
 * Checks path finding and agent movement against a small arena built from a JSON template. The
 * fixture resets the physics and navigation worlds and then instantiates the arena, which brings
 * the mesh with it, so a test finds a mesh before it has run a frame. Queries are made directly on
 * the mesh, while agents are created beside the arena, given one frame to join the mesh and only
 * then sent somewhere. Movement is judged by running frames and reading the agent's transform.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/physics_world.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// A 20 × 20 floor (top at y = 0) with a wall across the middle: 1 thick, 2 high, from z = -6 to 6.
Json ArenaTemplate() {
    // The size goes to the collider alone and the kind to the navigation source alone. A position
    // is the centre of its box: the floor, 1 thick and centred at y = -0.5, has its top at 0, and
    // the wall, 2 high and centred at y = 1, stands on it.
    auto box = [](const char* name, Vector3 position, Vector3 size, const char* kind) {
        return Json{
            {"name", name},
            {"position", {position.x, position.y, position.z}},
            {"components", Json::array({Json{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}},
                                        Json{{"type", "NavMeshSource"}, {"kind", kind}}})}};
    };
    return Json{{"name", "Arena"},
                {"components", Json::array({Json{{"type", "NavMeshSurface"}}})},
                {"children", Json::array({box("Floor", {0, -0.5f, 0}, {20, 1, 20}, "Walkable"),
                                          box("Wall", {0, 1, 0}, {1, 2, 12}, "Obstacle")})}};
}

class NavigationTest : public korvane_test::EngineTest {
protected:
    // Both worlds are reset before the arena is instantiated, so the stage brings its mesh into an
    // empty navigation world.
    void SetUp() override {
        EngineTest::SetUp();
        PhysicsWorld::Get().Reset();
        NavigationWorld::Get().Reset();
        arenaTemplate_ = Template::FromJson(ArenaTemplate(), "arena");
        arena_ = Instantiate(*arenaTemplate_);
    }
    void TearDown() override {
        EngineTest::TearDown();
        NavigationWorld::Get().Reset();
        arenaTemplate_.reset();
    }

    static NavMeshAgent* Agent(const char* name, Vector3 position) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition(position);
        return o->AddComponent<NavMeshAgent>();
    }
    // Runs frames until done() or the time is up; true when done() came first.
    template <class Done>
    static bool RunUntil(Done&& done, float seconds = 10) {
        // Counts 60 frames to a second, so the default of 10 gives at most 600. done() is asked
        // after each frame, not before the first, and may therefore gather data on every frame as
        // well as decide.
        for (int frame = 0; frame < int(seconds * 60); ++frame) {
            Frames(1);
            if (done()) return true;
        }
        return false;
    }

    // Kept for the whole test because a second arena can be instantiated from it after the first
    // is destroyed.
    std::unique_ptr<Template> arenaTemplate_;
    SceneObject* arena_ = nullptr;
};

TEST_F(NavigationTest, TheStageBuildsItsMeshAndPointsAreSampledOntoIt) {
    ASSERT_TRUE(NavigationWorld::Get().hasMesh());
    struct Case {
        const char* what;
        Vector3 source;
        float maxDistance;
        bool found;
        float x;  // where the point found lies across the wall
    };
    // Agents keep their radius (0.5) from walls, so a point in the wall comes out beside it.
    const Case cases[] = {
        {"above the floor", {-5, 1, 3}, 2, true, -5},
        {"inside the wall", {0.2f, 0, 0}, 3, true, 1},
        {"off the arena", {40, 0, 0}, 2, false, 0},
        {"too far above", {-5, 6, 3}, 2, false, 0},
    };
    // The point inside the wall is at x = 0.2; the wall's face at 0.5 plus the radius of 0.5 puts
    // the nearest mesh at x = 1, which is 0.8 away and within its limit of 3. The point above the
    // floor fails at a height of 6 because its limit is 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        ASSERT_EQ(NavMesh::SamplePosition(c.source, hit, c.maxDistance), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(hit.position.y, 0, 0.2f);
        EXPECT_LE(hit.distance, c.maxDistance);
        EXPECT_NEAR(hit.position.x, c.x, 0.25f);  // the mesh edge lies on its build grid
    }
}

TEST_F(NavigationTest, APathAroundTheWallGoesPastItsEnd) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // The straight line is blocked, so there must be a bend between the start and the end: three
    // corners at least.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -5, 0.2f);
    EXPECT_NEAR(path.corners.back().x, 5, 0.2f);
    bool roundTheEnd = false;
    // The absolute value accepts a way round either end, as both are equally long from z = 0.
    for (const Vector3& corner : path.corners) roundTheEnd |= std::abs(corner.z) >= 6;
    EXPECT_TRUE(roundTheEnd);
}

TEST_F(NavigationTest, AnAgentWalksAroundTheWallAndStopsWithinItsStoppingDistance) {
    NavMeshAgent* agent = Agent("Monster", {-5, 0, 0});
    agent->stoppingDistance = 1;
    const Vector3 destination(5, 0, 0);
    Frames(1);
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination(destination));
    Transform* t = agent->transform();
    bool crossedTheWall = false;
    const bool arrived = RunUntil([&] {
        const Vector3 p = t->position();
        // Looked at on every frame, since the final position would not show a walk through the
        // wall. The limit of 1 is half the wall's thickness plus the agent's radius.
        crossedTheWall |= std::abs(p.x) < 1 && std::abs(p.z) < 6;
        // Both conditions are needed: distance alone would end the run while the agent still
        // moves, and zero velocity alone could hold before it sets off.
        return Vector3::Distance(p, destination) <= agent->stoppingDistance + 0.05f &&
               agent->velocity() == Vector3::zero();
    });
    ASSERT_TRUE(arrived) << "stopped at " << t->position().x << ", " << t->position().z;
    EXPECT_FALSE(crossedTheWall);
    EXPECT_GT(Vector3::Distance(t->position(), destination), 0.5f);  // stopped short, not on the spot
    EXPECT_TRUE(agent->hasPath());
    EXPECT_LE(agent->remainingDistance(), agent->stoppingDistance + 0.05f);
    // Its object turned toward where it walked (the last leg runs diagonally from the end of the wall).
    EXPECT_GT(t->forward().x, 0.3f);

    // It holds still there.
    const Vector3 stop = t->position();
    Frames(30);
    EXPECT_EQ(t->position(), stop);
}

TEST_F(NavigationTest, StoppedOrDisabledAgentsHoldStillAndResumeTheirWay) {
    NavMeshAgent* agent = Agent("Monster", {-5, 0, 3});
    Frames(1);
    agent->SetDestination({-5, 0, -8});
    Frames(30);
    Transform* t = agent->transform();
    const Vector3 before = t->position();
    // Proves that the agent was already under way, without which the checks for holding still
    // would pass for one that never moved.
    ASSERT_LT(before.z, 2.5f);

    agent->SetStopped(true);
    EXPECT_EQ(agent->velocity(), Vector3::zero());
    Frames(30);
    EXPECT_EQ(t->position(), before);
    // No new destination is given here or after the agent is enabled again below: the old one must
    // survive both interruptions.
    agent->SetStopped(false);
    Frames(30);
    EXPECT_LT(t->position().z, before.z - 0.5f);

    agent->SetEnabled(false);
    const Vector3 off = t->position();
    Frames(30);
    EXPECT_EQ(t->position(), off);
    EXPECT_FALSE(agent->isOnNavMesh());
    agent->SetEnabled(true);
    EXPECT_TRUE(RunUntil([&] { return std::abs(t->position().z + 8) < 0.1f; }));

    // Warp puts it elsewhere at once, on the mesh.
    ASSERT_TRUE(agent->Warp({6, 3, 6}));
    EXPECT_NEAR(t->position().x, 6, 0.1f);
    EXPECT_NEAR(t->position().y, 0, 0.2f);
}

TEST_F(NavigationTest, TimeScaleZeroFreezesAgents) {
    NavMeshAgent* agent = Agent("Monster", {-5, 0, 3});
    Frames(1);
    agent->SetDestination({-5, 0, -8});
    Frames(20);
    Transform* t = agent->transform();
    const Vector3 before = t->position();
    Time::SetTimeScale(0);
    agent->SetDestination({5, 0, -8});  // a new order waits too
    Frames(60);
    EXPECT_EQ(t->position(), before);
    Time::SetTimeScale(1);
    Frames(5);
    EXPECT_FALSE(t->position() == before);
}

TEST_F(NavigationTest, AgentsCrossingEachOthersWayKeepApart) {
    // The line z = 7.5 runs past the wall's end at z = 6, so both agents have a straight way and
    // meet head-on.
    NavMeshAgent* a = Agent("A", {-8, 0, 7.5f});
    NavMeshAgent* b = Agent("B", {8, 0, 7.5f});
    Frames(1);
    a->SetDestination({8, 0, 7.5f});
    b->SetDestination({-8, 0, 7.5f});
    float closest = 100;
    RunUntil(
        [&] {
            closest =
                std::min(closest, Vector3::Distance(a->transform()->position(), b->transform()->position()));
            // Never reports done, so all 480 frames run and the smallest distance covers the whole
            // crossing.
            return false;
        },
        8);
    EXPECT_GT(closest, 0.8f);  // two radii are 1; the crowd lets them brush, never pass through
    // Both must also have arrived; otherwise keeping apart by standing still would pass.
    EXPECT_LT(a->remainingDistance(), 0.5f);
    EXPECT_LT(b->remainingDistance(), 0.5f);
}

TEST_F(NavigationTest, DestroyingTheStageDropsItsMeshAndANewStageBringsItsOwn) {
    NavMeshAgent* agent = Agent("Monster", {-5, 0, 3});
    Frames(1);
    ASSERT_TRUE(agent->isOnNavMesh());
    Destroy(arena_);
    Frames(2);
    EXPECT_FALSE(NavigationWorld::Get().hasMesh());
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({5, 0, 0}));

    // The mesh is there as soon as the stage is, but the agent that outlived the old stage needs a
    // frame to find its way onto it.
    Instantiate(*arenaTemplate_);
    EXPECT_TRUE(NavigationWorld::Get().hasMesh());
    Frames(1);
    EXPECT_TRUE(agent->isOnNavMesh());
}

}  // namespace
