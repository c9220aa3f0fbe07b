// Battle driver costs: one play-loop pass that retargets among 100 monsters and 40 walls (the physics
// step included), the auto-target when no ray meets a monster (every monster is tried, then the nearest
// wins), and loading the largest arena with a ten-object layout, its navigation mesh built.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/template.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "game/battle/play_manager.h"
#include "game/battle/stage_setter.h"
#include "game/data/stage_infos.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/monster.h"
#include "game/robot/robo_player.h"

namespace {

using namespace engine;
using bench_support::PatchBundle;
using bench_support::UseProjectLayers;

constexpr float kStep = 0.02f;

// The robot standing still with the stick released: the loop aims and fires every pass.
class StandingRobot : public RoboPlayer {
    KORVANE_COMPONENT(StandingRobot, RoboPlayer)

public:
    void FireBullet(Transform*, const Vector2&) override { ++shots; }
    int shots = 0;
};

struct Battle {
    Managers::PlayManager* driver = nullptr;
    StandingRobot* robot = nullptr;
};

// A driver with its parents and the battle's interface (the monsters' bars), a robot at the near end,
// monsters spread over the far part of a 30 × 40 field and walls between them.
Battle MakeBattle(int monsters, int walls, bool monsterBodies) {
    UseProjectLayers();
    bench_support::BattleInterface();
    Random::Game().Seed(3);
    Battle battle;
    battle.driver = Managers::PlayManager::GetManager();
    for (auto parent : {&Managers::PlayManager::stageParent, &Managers::PlayManager::monsterParent,
                        &Managers::PlayManager::itemParent, &Managers::PlayManager::bulletParent})
        battle.driver->*parent = SceneObject::Create("Parent")->transform();
    battle.robot = SceneObject::Create("Robot")->AddComponent<StandingRobot>();
    battle.driver->RoboPlayer = battle.robot;
    battle.driver->updateInit = true;
    Random& random = Random::Game();
    for (int i = 0; i < walls; ++i) {
        SceneObject* wall = SceneObject::Create("Wall");
        wall->SetTag("Wall");
        wall->SetLayer(LayerMask::NameToLayer("Wall"));
        wall->transform()->SetPosition({random.Range(-15.0f, 15.0f), 1, random.Range(5.0f, 35.0f)});
        wall->AddComponent<BoxCollider>()->SetSize({2, 2, 0.5f});
    }
    for (int i = 0; i < monsters; ++i) {
        SceneObject* monster = SceneObject::Create("Monster");
        monster->SetTag("Monsters");
        monster->transform()->SetParent(battle.driver->monsterParent.get(), false);
        monster->transform()->SetPosition({random.Range(-15.0f, 15.0f), 0, random.Range(8.0f, 40.0f)});
        if (monsterBodies) monster->AddComponent<CapsuleCollider>();
        monster->AddComponent<Monster>();
    }
    Engine::Get().RunFrames(1, kStep);
    return battle;
}

void BM_PlayLoopPass(benchmark::State& state) {
    Battle battle = MakeBattle(100, 40, true);
    battle.driver->StartRoutine(battle.driver->DelayPlay(0, false), "DelayPlay");
    Engine::Get().RunFrames(2, kStep);
    for (auto _ : state) {
        battle.driver->findTarget = true;  // the dearest pass: every one retargets
        Engine::Get().RunFrames(1, kStep);
    }
    benchmark::DoNotOptimize(battle.robot->shots);
    Engine::Get().Reset();
}
BENCHMARK(BM_PlayLoopPass)->Unit(benchmark::kMicrosecond);

void BM_GetTargetMonsterWithoutAHit(benchmark::State& state) {
    Battle battle = MakeBattle(100, 40, false);
    const Vector3 src(0, 0.5f, 0);
    for (auto _ : state) benchmark::DoNotOptimize(battle.driver->GetTargetMonster(src));
    Engine::Get().Reset();
}
BENCHMARK(BM_GetTargetMonsterWithoutAHit)->Unit(benchmark::kMicrosecond);

void BM_LoadStageXL(benchmark::State& state) {
    Battle battle = MakeBattle(0, 0, false);
    RoboResources::SetBundle("stage", AssetBundle::LoadFromFile(PatchBundle("stage")));
    auto layout = std::make_unique<Infos::BaseStageInfo>();
    layout->stageScale = Infos::StageScale::XL;
    for (int i = 0; i < 10; ++i) {
        Infos::ObjectInfo record("Scenery_" + std::to_string(i), Infos::ObjectType::Static);
        record.pos = {Vector3(-8.0f + 1.6f * static_cast<float>(i), 0, 6.0f + 2 * static_cast<float>(i))};
        record.prefabs = {{"Prefabs/Stage/Chapter1_Rock_1", "stage"}, {"Prefabs/Stage/Chapter1_Crate_1", "stage"}};
        layout->infos.push_back(record);
    }
    battle.driver->chapterInfos = {layout.get()};
    layout->min = 0;
    layout->max = 1 << 30;
    for (auto _ : state) {
        battle.driver->LoadStage(false, std::nullopt);
        state.PauseTiming();
        Engine::Get().RunFrames(1, kStep);  // the last arena goes at the frame's end
        state.ResumeTiming();
    }
    if (!battle.driver->StageSetter || battle.driver->StageSetter->stageScale != Infos::StageScale::XL)
        state.SkipWithError("the XL arena did not load");
    Engine::Get().Reset();
    RoboResources::UnLoadAll();
}
BENCHMARK(BM_LoadStageXL)->Unit(benchmark::kMicrosecond);

}  // namespace
