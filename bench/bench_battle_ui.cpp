// Battle interface costs on the shipped "ui" bundle: a frame of a busy battle's interface (100 floating
// bars moved and hit every frame with their trailing fades running, and 50 damage numbers alive), and
// making one damage number.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/bench_support.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/interface_system.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/battle_ui/ui_damage.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/framework/robo_resources.h"

namespace {

using namespace engine;
using bench_support::BattleInterface;
using bench_support::PatchBundle;

struct Fighter {
    UIHpBar* bar;
    Transform* unit;
    float hp;
};

void BM_BattleUiFrame_100BarsHitAnd50Numbers(benchmark::State& state) {
    BattleInterface();
    std::vector<Fighter> fighters;
    for (int i = 0; i < 100; ++i) {
        Transform* unit = SceneObject::Create("Monster")->transform();
        unit->SetPosition({static_cast<float>(i % 10) - 5, 0, static_cast<float>(i / 10)});
        fighters.push_back({UIHpBar::CreateMonsterHpBar(1000, 1000), unit, 1000});
    }
    Transform* numbers = Managers::PlayManager::GetManager()->uiBattleUI->popUpParent.get();
    float step = 0;
    for (auto _ : state) {
        step += 0.01f;
        for (Fighter& f : fighters) {
            f.unit->SetPosition(f.unit->position() + Vector3(0.01f, 0, 0));
            f.bar->UpdatePosition(f.unit->position());
            f.hp = f.hp > 10 ? f.hp - 7 : 1000;
            f.bar->Hit_HpBar(f.hp, 1000);
        }
        // Numbers last one second; the battle keeps making them, so 50 stand at every frame.
        for (int live = numbers->childCount(), i = 0; live < 50; ++live, ++i)
            UIDamage::CreateDamage(Infos::DamageType::Basic, Infos::ElementType::Fire, fighters[i].unit, 37,
                                   false);
        Engine::Get().RunFrame(1.0f / 60);
    }
    state.counters["numbers"] = static_cast<double>(numbers->childCount());
}
BENCHMARK(BM_BattleUiFrame_100BarsHitAnd50Numbers)->Unit(benchmark::kMicrosecond);

void BM_CreateOneDamageNumber(benchmark::State& state) {
    BattleInterface();
    Transform* unit = SceneObject::Create("Monster")->transform();
    int made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UIDamage::CreateDamage(Infos::DamageType::Critical, Infos::ElementType::Ice,
                                                        unit, 123.4f, false));
        if (++made % 256 == 0) {
            state.PauseTiming();
            Engine::Get().RunFrames(6, 0.25f);  // the numbers' second passes and they go
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CreateOneDamageNumber)->Unit(benchmark::kMicrosecond);

}  // namespace
