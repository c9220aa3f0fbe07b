// One 60-fps frame of stage 30's fight at its busiest: the shipped sword boss in the shipped XL arena with
// 20 spirals circling out, its three aiming lines drawn and an antenna standing, with its state loop,
// cool time and the antenna's line running.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/bench_support.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/layer_settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"
#include "game/battle/play_manager.h"
#include "game/battle/stage_setter.h"
#include "game/bosses/boss_swordbot.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/monsters/buff_monster.h"
#include "game/monsters/bullet_line_renderer.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"

namespace {

using namespace engine;

void BM_SwordBossBusiestFrame(benchmark::State& state) {
    bench_support::BattleInterface();
    static const bool ready = [] {
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvane-bench-bosses";
        Application::SetPaths(scratch / "data", scratch / "cache", KORVANE_BENCH_RESOURCES_DIR);
        for (const char* bundle : {"effect", "monster", "stage"})
            RoboResources::SetBundle(bundle, AssetBundle::LoadFromFile(bench_support::PatchBundle(bundle)));
        return LayerSettings::ApplyBuiltin();
    }();
    if (!ready) std::abort();
    auto* arena = RoboResources::Load<TemplateAsset>("Prefabs/Stage/Chapter1_BG_Stage_A_XL", "stage");
    auto* prototype = RoboResources::Load<TemplateAsset>("Models/Monster/Boss_SwordBot", "monster");
    if (!arena || !prototype) std::abort();

    Managers::PlayManager* battle = Managers::PlayManager::GetManager();
    battle->bulletParent = SceneObject::Create("BulletParent")->transform();
    battle->monsterParent = SceneObject::Create("MonsterParent")->transform();
    SceneObject* stage = Instantiate(arena->get());
    battle->StageSetter = stage->GetComponent<StageSetter>();
    auto* robot = SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
    robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
    robot->transform()->SetPosition({0, 0, 2});
    battle->RoboPlayer = robot;
    Managers::SoundManager::GetManager();

    SceneObject* o = Instantiate(prototype->get(), battle->monsterParent.get());
    o->transform()->SetPosition({0, 0, 20});
    auto* boss = o->GetComponent<Boss_SwordBot>();
    boss->spiralObjectTimer = 1e6f;  // the spirals never end while measured
    for (int i = 0; i < 90; ++i) Engine::Get().RunFrame(1.0f / 60);  // the entrance
    boss->StopAllRoutines();        // it stands and keeps what it has made
    for (int i = 0; i < 20; ++i) {
        boss->FireSpiral();
        Engine::Get().RunFrame(1.0f / 60);
    }
    boss->DrawLineRenderer();
    // A hit to 70 % of its HP places the first antenna.
    Infos::DamageInfoPtr hit = Infos::DamageInfo::Create();
    hit->Damage = hit->BasicAtk = boss->fullHp * 0.3f;
    boss->SetHit(hit);
    for (int i = 0; i < 60; ++i) Engine::Get().RunFrame(1.0f / 60);
    int antennas = 0;
    for (int i = 0; i < battle->monsterParent->childCount(); ++i)
        antennas += battle->monsterParent->GetChild(i)->sceneObject()->GetComponent<BuffMonster>() ? 1 : 0;
    if (boss->spiralObjects.size() != 20 || antennas != 1 || !boss->bulletLineRenderers[2]) std::abort();

    for (auto _ : state) Engine::Get().RunFrame(1.0f / 60);
    state.counters["spirals"] = 20;
    Engine::Get().Reset();
}
BENCHMARK(BM_SwordBossBusiestFrame)->Unit(benchmark::kMillisecond);

}  // namespace
