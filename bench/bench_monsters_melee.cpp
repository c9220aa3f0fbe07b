// One 60-fps frame of 60 melee monsters from the shipped templates in chapter 1's largest walled arena: 40
// drop-ins that have landed and chase the robot by agent, and 20 bombers rolling along their own lines and
// bouncing off the walls. The frame runs the physics steps (bodies against walls and each other) and the
// navigation crowd. The robot circles without a body, so the chasers keep running and no bomber goes off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_support.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/layer_settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "game/battle/play_manager.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/melee_banzai.h"
#include "game/monsters/melee_jumping.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"

namespace {

using namespace engine;

constexpr int kChasers = 40;
constexpr int kBombers = 20;

template <class Kind>
Kind* Place(const char* name, const Vector3& at) {
    auto* prototype = RoboResources::Load<TemplateAsset>(std::string("Models/Monster/") + name, "monster");
    if (!prototype) std::abort();
    SceneObject* o = Instantiate(prototype->get());
    o->transform()->SetPosition(at);
    auto* monster = o->GetComponent<Kind>();
    if (!monster) std::abort();
    return monster;
}

void BM_MeleeMonstersFrame(benchmark::State& state) {
    bench_support::BattleInterface();
    static const bool ready = [] {
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvane-bench-melee";
        Application::SetPaths(scratch / "data", scratch / "cache", KORVANE_BENCH_RESOURCES_DIR);
        for (const char* bundle : {"effect", "monster", "stage"})
            RoboResources::SetBundle(bundle, AssetBundle::LoadFromFile(bench_support::PatchBundle(bundle)));
        return LayerSettings::ApplyBuiltin();
    }();
    if (!ready) std::abort();

    auto* arena = RoboResources::Load<TemplateAsset>("Prefabs/Stage/Chapter1_BG_Stage_A_XL", "stage");
    if (!arena) std::abort();
    Instantiate(arena->get());
    Managers::PlayManager* battle = Managers::PlayManager::GetManager();
    auto* robot = SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
    robot->transform()->SetPosition({0, 0, 14});
    robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
    battle->RoboPlayer = robot;

    std::vector<Monster*> monsters;
    for (int i = 0; i < kChasers; ++i) {
        auto* m = Place<MeleeJumping>("MeleeJumping", {-7.5f + (i % 8) * 2.0f, 0, 2.0f + (i / 8) * 2.0f});
        m->attackCoolTime = 1e9f;  // keeps chasing: one strike, then Normal and Run again
        monsters.push_back(m);
    }
    for (int i = 0; i < kBombers; ++i) {
        auto* m = Place<MeleeBanzai>("MeleeBanzai", {-7.5f + (i % 8) * 2.0f, 0, 18.0f + (i / 8) * 2.5f});
        m->boudingMove = true;
        m->attackRange = -1;  // never in reach
        monsters.push_back(m);
    }
    // Past the spawn animation and the landing, into the chase.
    for (int i = 0; i < 90; ++i) Engine::Get().RunFrame(1.0f / 60);
    for (Monster* m : monsters)
        if (m->destroyed) std::abort();

    // The robot circles the middle of the arena, so the chasers keep running after it.
    float angle = 0;
    for (auto _ : state) {
        angle += 2.0f / 60;
        robot->transform()->SetPosition({5 * std::cos(angle), 0, 14 + 5 * std::sin(angle)});
        Engine::Get().RunFrame(1.0f / 60);
    }
    state.counters["monsters"] = static_cast<double>(monsters.size());
    Engine::Get().Reset();
}
BENCHMARK(BM_MeleeMonstersFrame)->Unit(benchmark::kMillisecond);

}  // namespace
