// Battle driver costs: one play-loop pass that retargets among 100 monsters and 40 walls (the physics
// step included), the auto-target when no ray meets a monster (every monster is tried, then the nearest
// wins), loading the largest arena with a ten-object layout, its navigation mesh built, the gold shower
// over the largest arena (its grid, its coins and their hand-over), and one frame of 200 pick-ups flying
// to the robot.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/template.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "game/battle/drop_item.h"
#include "game/battle/play_manager.h"
#include "game/battle/stage_gold_event.h"
#include "game/battle/stage_setter.h"
#include "game/data/stage_infos.h"
#include "game/framework/robo_resources.h"
#include "game/framework/utility_tool.h"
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

void BM_GoldShowerXL(benchmark::State& state) {
    Battle battle = MakeBattle(0, 0, false);
    RoboResources::SetBundle("stage", AssetBundle::LoadFromFile(PatchBundle("stage")));
    RoboResources::SetBundle("dropitem", AssetBundle::LoadFromFile(PatchBundle("dropitem")));
    const auto* arena = RoboResources::Load<TemplateAsset>("Prefabs/Stage/Chapter1_BG_Stage_A_XL", "stage");
    if (!arena) {
        state.SkipWithError("no XL arena");
        return;
    }
    SceneObject* placed = Instantiate(arena->root(), battle.driver->stageParent.get(), false);
    StageGoldEvent* event = placed->GetComponentInChildren<StageGoldEvent>(true);
    Engine::Get().RunFrames(1, kStep);
    size_t coins = 0;
    for (auto _ : state) {
        // The shower's own work, without its wait: the grid, a coin on every point, each handed over.
        for (const Vector3& point : event->GetTotalStagePos(2, 2)) {
            DropItem* coin = event->CreateCoin(point);
            if (coin) coin->AcquisitionDropItem(battle.robot->transform(), false);
        }
        state.PauseTiming();
        coins = static_cast<size_t>(event->monsterParent->childCount());
        Engine::Get().RunFrames(1, kStep);
        UtilityTool::Get().DestoryChild(event->monsterParent.get());
        Engine::Get().RunFrames(1, kStep);
        state.ResumeTiming();
    }
    state.counters["coins"] = static_cast<double>(coins);
    Engine::Get().Reset();
    RoboResources::UnLoadAll();
}
BENCHMARK(BM_GoldShowerXL)->Unit(benchmark::kMillisecond);

void BM_PickUpsInFlight200(benchmark::State& state) {
    Battle battle = MakeBattle(0, 0, false);
    RoboResources::SetBundle("dropitem", AssetBundle::LoadFromFile(PatchBundle("dropitem")));
    battle.robot->transform()->SetPosition({0, 0, 5000});  // no flight arrives
    DropItemSetter& setter = *battle.driver->ItemSetter;
    Random& random = Random::Game();
    std::vector<Ref<DropItem>> flying;
    for (int i = 0; i < 200; ++i) {
        const Vector3 at(random.Range(-9.0f, 9.0f), 0, random.Range(0.0f, 28.0f));
        flying.emplace_back(setter.DropHealingHeart(at, battle.driver->itemParent.get(), nullptr, nullptr));
    }
    Engine::Get().RunFrames(50, kStep);  // landed
    setter.ClearItems(battle.robot->transform(), nullptr, nullptr);
    Engine::Get().RunFrames(30, kStep);  // past the label's wait: all follow the robot
    for (auto _ : state) {
        Engine::Get().RunFrames(1, kStep);
        state.PauseTiming();
        for (Ref<DropItem>& drop : flying)
            if (drop) drop->accTime = 0;  // kept in flight
        state.ResumeTiming();
    }
    int inFlight = 0;
    for (Ref<DropItem>& drop : flying) inFlight += drop && drop->followPlayer ? 1 : 0;
    if (inFlight != 200) state.SkipWithError("not every pick-up was in flight");
    Engine::Get().Reset();
    RoboResources::UnLoadAll();
}
BENCHMARK(BM_PickUpsInFlight200)->Unit(benchmark::kMicrosecond);

}  // namespace
