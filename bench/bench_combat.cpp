// Bullet costs on a battle-sized scene: 400 live straight bullets with two skills each among 60 monsters
// and 40 walls, one physics step at a time (the engine's share is the physics world's own step, the rest
// is the bullets' flight, skill hooks and hits), and firing a volley of 100 bullets from a template.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/assets/layer_settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/projectile.h"
#include "game/monsters/monster.h"
#include "game/skills/bullet_skills.h"

namespace {

using namespace engine;

constexpr float kStep = 0.02f;
constexpr float kArena = 25;

void UseProjectLayers() {
    static const bool done = [] {
        const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvane-bench-combat";
        Application::SetPaths(scratch / "data", scratch / "cache", source / "content/builtin");
        return LayerSettings::ApplyBuiltin();
    }();
    if (!done) std::abort();
}

// A monster that takes hits and pushes without moving, so the scene stays the same from step to step.
class StandingMonster : public Monster {
    KORVANE_COMPONENT(StandingMonster, Monster)

public:
    void SetHit(const Infos::DamageInfoPtr&) override { ++hits; }
    void Knockback(const Vector3&, float) override {}
    int hits = 0;
};

// Bounces the bullet back from walls and wraps it around the arena's edge.
class BounceSkill : public Skill_BoundingWall {
public:
    std::shared_ptr<Skill> Clone() const override { return std::make_shared<BounceSkill>(*this); }
    void CallCollision(Bullet& bullet, const Collision& collision) override {
        if (collision.contactCount > 0) bullet.direction = Vector3::Reflect(bullet.direction, collision.contacts[0].normal);
    }
    void CallFrame(Bullet& bullet) override {
        Transform* t = bullet.transform();
        const Vector3 p = t->position();
        if (std::abs(p.x) > kArena + 3 || std::abs(p.z) > kArena + 3) t->SetPosition({-p.x * 0.9f, p.y, -p.z * 0.9f});
    }
};

// Counts the bullet's steps, as a skill that keeps per-bullet state does.
class TallySkill : public Skill_BulletTransform {
public:
    std::shared_ptr<Skill> Clone() const override { return std::make_shared<TallySkill>(*this); }
    void CallFrame(Bullet&) override { ++steps; }
    int steps = 0;
};

// The same flight without the bullet: the engine's share of a step is what this scene costs.
class PlainMover : public Behaviour {
    KORVANE_COMPONENT(PlainMover, Behaviour)

public:
    Vector3 velocity;
    void OnPhysicsStep() override {
        Vector3 p = transform()->position() + velocity * kStep;
        if (std::abs(p.x) > kArena + 3 || std::abs(p.z) > kArena + 3) p = {-p.x * 0.9f, p.y, -p.z * 0.9f};
        transform()->SetPosition(p);
    }
    void OnCollisionEnter(const Collision&) override {}
};

std::unique_ptr<Template> BulletTemplate() {
    Json json = {{"name", "Shot"},
                 {"components",
                  {{{"type", "Bullet"}, {"moveType", "Diractional"}, {"permanentPiercing", true}},
                   {{"type", "SphereCollider"}, {"radius", 0.2}},
                   {{"type", "Rigidbody"}, {"useGravity", false}, {"isKinematic", true}}}}};
    return Template::FromJson(json, "bench shot");
}

SceneObject* StaticBox(const char* name, Vector3 position, Vector3 size, int layer, const char* tag) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->SetTag(tag);
    o->transform()->SetPosition(position);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
}

struct Battle {
    Random random{20261227};
    std::unique_ptr<Template> shot = BulletTemplate();
    Transform* bullets = SceneObject::Create("Bullets")->transform();
    Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
    Bullet::SkillList skills = {std::make_shared<BounceSkill>(), std::make_shared<TallySkill>()};
    std::vector<StandingMonster*> monsters;

    explicit Battle(bool plain = false) {
        record->Damage = 10;
        const int wall = LayerMask::NameToLayer("Wall"), monster = LayerMask::NameToLayer("Monster");
        for (int i = 0; i < 40; ++i)
            StaticBox("Wall", {random.Range(-kArena, kArena), 1, random.Range(-kArena, kArena)}, {2, 2, 2}, wall,
                      "Wall");
        for (int i = 0; i < 60; ++i) {
            SceneObject* o =
                StaticBox("Monster", {random.Range(-kArena, kArena), 0.5f, random.Range(-kArena, kArena)},
                          {3, 1, 3}, monster, "Monsters");
            // A body of its own, held in place, as monsters have: the kinematic bullets touch it.
            auto* body = o->AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            body->SetConstraints(RigidbodyConstraints::FreezeAll);
            monsters.push_back(o->AddComponent<StandingMonster>());
        }
        for (int i = 0; i < 400; ++i) plain ? Plain() : Fire();
    }
    Bullet* Plain() {
        const float angle = random.Range(0.0f, 2 * Mathf::PI);
        const Vector3 from(random.Range(-kArena, kArena), 0.5f, random.Range(-kArena, kArena));
        SceneObject* o = SceneObject::Create("Shot");
        o->SetLayer(LayerMask::NameToLayer("PlayerBullet"));
        o->transform()->SetParent(bullets);
        o->transform()->SetPosition(from);
        o->AddComponent<SphereCollider>()->SetRadius(0.2f);
        auto* body = o->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetKinematic(true);
        o->AddComponent<PlainMover>()->velocity = Vector3(std::cos(angle), 0, std::sin(angle)) * 12;
        return nullptr;
    }
    Bullet* Fire() {
        const float angle = random.Range(0.0f, 2 * Mathf::PI);
        const Vector3 from(random.Range(-kArena, kArena), 0.5f, random.Range(-kArena, kArena));
        return Bullet::Clone(bullets, Vector3(std::cos(angle), 0, std::sin(angle)),
                             static_cast<Transform*>(nullptr), shot->root()->GetComponent<Bullet>(), from, &skills,
                             -1, 12, record, LayerMask::NameToLayer("PlayerBullet"), false);
    }
};

// One physics step of the scene; plain: the same bodies moved without the bullets' work.
void StepScene(benchmark::State& state, bool plain) {
    UseProjectLayers();
    Engine::Get().Reset();
    {
        Battle battle(plain);
        Engine::Get().RunFrames(100, kStep);
        for (StandingMonster* m : battle.monsters) m->hits = 0;
        size_t events = 0;
        for (auto _ : state) {
            Engine::Get().RunFrames(1, kStep);
            events += PhysicsWorld::Get().lastStepEvents().size();
        }
        const double steps = double(state.iterations());
        state.counters["contact_events_per_step"] = double(events) / steps;
        int hits = 0;
        for (StandingMonster* m : battle.monsters) hits += m->hits;
        state.counters["bullet_hits_per_step"] = double(hits) / steps;
    }
    Engine::Get().Reset();
}

// 400 bullets with two skills each, 60 monsters, 40 walls.
void BM_FourHundredBulletsStep(benchmark::State& state) { StepScene(state, false); }
BENCHMARK(BM_FourHundredBulletsStep)->Unit(benchmark::kMillisecond)->Iterations(500);

// The engine's share: the same scene and flights, no bullet components.
void BM_FourHundredBodiesStep_EngineOnly(benchmark::State& state) { StepScene(state, true); }
BENCHMARK(BM_FourHundredBodiesStep_EngineOnly)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_FireHundredBullets(benchmark::State& state) {
    UseProjectLayers();
    Engine::Get().Reset();
    {
        Battle battle;
        for (auto _ : state) {
            for (int i = 0; i < 100; ++i) battle.Fire();
            state.PauseTiming();
            for (Bullet* b : FindObjectsOfType<Bullet>()) DestroyImmediate(b->sceneObject());
            state.ResumeTiming();
        }
    }
    Engine::Get().Reset();
}
BENCHMARK(BM_FireHundredBullets)->Unit(benchmark::kMillisecond);

}  // namespace
