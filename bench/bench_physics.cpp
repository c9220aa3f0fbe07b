// Physics and navigation costs on battle-sized scenes: a seeded battle of monsters, walls and bullets,
// and a pack of navigation agents chasing one target around walls.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;
using bench_support::UseProjectLayers;

// Each benchmark resets the engine and its own world, builds a seeded scene, runs untimed warm-up
// steps and then times the rest, with the counters written before the closing reset. They call
// PhysicsWorld::Step and NavigationWorld::Update directly, so the engine's frame loop is not part
// of the figures. The inner blocks drop the lists of raw component pointers before the reset
// clears the scene behind them.
constexpr float kStep = 0.02f;

double PeakMegabytes() {
    rusage usage{};
    // The figure is the process's high-water mark and does not fall, so a benchmark that runs
    // second reports at least the peak of the first.
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Counts its bullet's trigger entries into monsters.
class BulletHits : public Behaviour {
    KORVANE_COMPONENT(BulletHits, Behaviour)

public:
    // Points into the Battle and is used without a null check, so it has to be set before the
    // first physics step and the Battle must outlive the last one.
    int* hits = nullptr;
    int monsterLayer = 0;
    void OnTriggerEnter(Collider* other) override {
        if (other->sceneObject()->layer() == monsterLayer) ++*hits;
    }
};

SceneObject* StaticBox(const char* name, Vector3 position, Vector3 size, int layer) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->transform()->SetPosition(position);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
}

struct Battle {
    // One generator serves placement, jitter and bullet re-entry, so adding or reordering a draw
    // changes the whole battle that follows and its figures.
    Random random{20261227};
    std::vector<Rigidbody*> monsters;
    std::vector<Transform*> bullets;
    std::vector<Vector3> bulletVelocities;
    // The 400 bullets hold this member's address, so a Battle must stay where it was built while
    // its scene runs.
    int hits = 0;

    Battle() {
        // Looked up by name, so the project's layers must be in place before a Battle is built.
        const int wall = LayerMask::NameToLayer("Wall"), monster = LayerMask::NameToLayer("Monster");
        const int bullet = LayerMask::NameToLayer("PlayerBullet");
        StaticBox("Floor", {0, -0.5f, 0}, {60, 1, 60}, 0);
        for (int i = 0; i < 40; ++i)
            StaticBox("Wall", {random.Range(-25.0f, 25.0f), 1, random.Range(-25.0f, 25.0f)}, {2, 2, 2}, wall);
        for (int i = 0; i < 100; ++i) {
            SceneObject* o = SceneObject::Create("Monster");
            o->SetLayer(monster);
            o->transform()->SetPosition({random.Range(-25.0f, 25.0f), 0.5f, random.Range(-25.0f, 25.0f)});
            auto* capsule = o->AddComponent<CapsuleCollider>();
            capsule->SetRadius(0.5f);
            capsule->SetHeight(1);
            auto* body = o->AddComponent<Rigidbody>();
            body->SetConstraints(RigidbodyConstraints::FreezeRotation);
            monsters.push_back(body);
        }
        for (int i = 0; i < 400; ++i) {
            SceneObject* o = SceneObject::Create("Bullet");
            o->SetLayer(bullet);
            o->transform()->SetPosition({random.Range(-28.0f, 28.0f), 0.5f, random.Range(-28.0f, 28.0f)});
            auto* sphere = o->AddComponent<SphereCollider>();
            sphere->SetRadius(0.2f);
            // A trigger reports overlaps without pushing the monsters, and the kinematic body
            // leaves all movement to Step.
            sphere->SetTrigger(true);
            o->AddComponent<Rigidbody>()->SetKinematic(true);
            auto* counter = o->AddComponent<BulletHits>();
            counter->hits = &hits;
            counter->monsterLayer = monster;
            const float angle = random.Range(0.0f, 2 * Mathf::PI);
            bullets.push_back(o->transform());
            // A unit direction times 12 gives 0.24 units a step, less than a monster's width of 1,
            // so a bullet cannot jump across one between two steps.
            bulletVelocities.push_back(Vector3(std::cos(angle), 0, std::sin(angle)) * 12);
        }
    }

    // What the game does every step, then the physics step with its callbacks.
    void Step() {
        for (Rigidbody* body : monsters) {
            const Vector3 p = body->transform()->position();
            const Vector3 toCentre = Vector3(-p.x, 0, -p.z).normalized();
            const Vector3 jitter(random.Range(-1.0f, 1.0f), 0, random.Range(-1.0f, 1.0f));
            Vector3 v = toCentre * 4 + jitter;
            // Keeps the vertical speed the physics gave the body; only the horizontal part is
            // steered, 4 units a second inward plus up to 1 of jitter on each axis.
            v.y = body->velocity().y;
            body->SetVelocity(v);
        }
        for (size_t i = 0; i < bullets.size(); ++i) {
            Vector3 p = bullets[i]->position() + bulletVelocities[i] * kStep;
            // Keeps all 400 bullets in play: one at x = 28.9 flying along +x reaches 29.14 and is
            // put back in the middle 10 × 10 with its velocity unchanged. The limit lies outside
            // the starting range of 28, so none is sent back at its start.
            if (std::abs(p.x) > 29 || std::abs(p.z) > 29)
                p = {random.Range(-5.0f, 5.0f), 0.5f, random.Range(-5.0f, 5.0f)};
            bullets[i]->SetPosition(p);
        }
        PhysicsWorld::Get().Step(kStep);
    }
};

void BM_BattleSceneStep(benchmark::State& state) {
    UseProjectLayers();
    Engine::Get().Reset();
    PhysicsWorld::Get().Reset();
    {
        Battle battle;
        // 4 simulated seconds let the monsters gather at the centre first. The hits of this phase
        // are then cleared, so the counter covers the timed steps alone.
        for (int i = 0; i < 200; ++i) battle.Step();
        battle.hits = 0;
        size_t events = 0;
        for (auto _ : state)
            for (int i = 0; i < 2000; ++i) {
                battle.Step();
                // Added up after every step, then divided by 2000 times the iterations for a mean
                // per step.
                events += PhysicsWorld::Get().lastStepEvents().size();
            }
        state.counters["contact_events_per_step"] = double(events) / (2000.0 * double(state.iterations()));
        // The rate divides the steps by the elapsed time and the inversion turns that over,
        // leaving time per step instead of per 2000-step iteration.
        state.counters["ms_per_step"] = benchmark::Counter(
            2000.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["hits"] = battle.hits;
        state.counters["peak_MB"] = PeakMegabytes();
    }
    Engine::Get().Reset();
    PhysicsWorld::Get().Reset();
}
// One iteration is already 40 simulated seconds; further ones would carry on with the same battle
// and add to its hit total.
BENCHMARK(BM_BattleSceneStep)->Unit(benchmark::kMillisecond)->Iterations(1);

// 60 agents on a 60 × 60 arena with 40 walls, all sent after one target circling the centre each frame.
void BM_SixtyAgentsChasingFrame(benchmark::State& state) {
    UseProjectLayers();
    Engine::Get().Reset();
    NavigationWorld::Get().Reset();
    {
        Random random(7);
        SceneObject* arena = SceneObject::Create("Arena");
        auto addSource = [&](SceneObject* o, NavMeshSourceKind kind) {
            o->transform()->SetParent(arena->transform());
            o->AddComponent<NavMeshSource>()->kind = kind;
        };
        addSource(StaticBox("Floor", {0, -0.5f, 0}, {60, 1, 60}, 0), NavMeshSourceKind::Walkable);
        for (int i = 0; i < 40; ++i)
            addSource(StaticBox("Wall", {random.Range(-25.0f, 25.0f), 1, random.Range(-25.0f, 25.0f)},
                                {2, 2, 2}, 0),
                      NavMeshSourceKind::Obstacle);
        // Comes after the floor and the 40 walls, since a surface built earlier would not have
        // them.
        arena->AddComponent<NavMeshSurface>();  // builds on being enabled
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 60; ++i) {
            SceneObject* o = SceneObject::Create("Chaser");
            o->transform()->SetPosition({random.Range(-28.0f, 28.0f), 0, random.Range(-28.0f, 28.0f)});
            auto* agent = o->AddComponent<NavMeshAgent>();
            agent->stoppingDistance = 1;
            agents.push_back(agent);
        }
        NavigationWorld& world = NavigationWorld::Get();
        float t = 0;
        auto frame = [&] {
            t += 1.0f / 60;
            // The target moves at 0.3 × 15 = 4.5 units a second, or 0.075 a frame, so each agent
            // is given a slightly different destination every time and the cost of handling it is
            // in the figure.
            const Vector3 target(std::cos(t * 0.3f) * 15, 0, std::sin(t * 0.3f) * 15);
            for (NavMeshAgent* agent : agents) agent->SetDestination(target);
            world.Update(1.0f / 60);
        };
        // Two simulated seconds get the pack moving before the timing; t runs on, so the target
        // does not jump when the timed frames begin.
        for (int i = 0; i < 120; ++i) frame();
        for (auto _ : state) frame();
        // Start positions are random and may fall on a wall, so this shows how many of the 60
        // agents really took part.
        int onMesh = 0;
        for (NavMeshAgent* agent : agents) onMesh += agent->isOnNavMesh();
        state.counters["agents_on_mesh"] = onMesh;
        state.counters["peak_MB"] = PeakMegabytes();
    }
    Engine::Get().Reset();
    NavigationWorld::Get().Reset();
}
BENCHMARK(BM_SixtyAgentsChasingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
