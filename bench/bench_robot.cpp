// The robot's costs: one shotgun shot while multishot is held twice (the shot and its two delayed extras,
// each fanned into three children: 12 bullets), timed from the firing event through the physics steps
// that release the extras; and the hit handling, 10,000 calls at a time, for hits that land, hits a barrier
// blocks and hits that are evaded.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/math/random.h"
#include "game/battle/play_manager.h"
#include "game/combat/projectile.h"
#include "game/framework/robo_resources.h"
#include "game/robot/qelt_skinned_mesh_renderer.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"

namespace {

using namespace engine;
using bench_support::PatchBundle;
using bench_support::UseProjectLayers;

constexpr float kStep = 0.02f;

Infos::DamageInfoPtr Record(float) {
    auto record = Infos::DamageInfo::Create();
    record->Atker = Infos::ObjectType::Player;
    record->Damage = 40;
    return record;
}

// The shipped shotgun (its fan adds three children to each bullet) with multishot held twice.
void BM_ShotgunShotWithMultishotTwo(benchmark::State& state) {
    UseProjectLayers();
    Engine::Get().Reset();
    RoboResources::SetBundle("robopart", AssetBundle::LoadFromFile(PatchBundle("robopart")));
    Managers::PlayManager::GetManager()->bulletParent = SceneObject::Create("Bullets")->transform();
    SceneObject* model = Qelt_SkinnedMeshRenderer::Create({}, nullptr, "Cha_AL_Shotgun01");
    Weapon* weapon = model ? model->GetComponent<Weapon>() : nullptr;
    if (!weapon) {
        state.SkipWithError("the shipped shotgun model is missing");
        return;
    }
    weapon->multishotCnt = 2;
    weapon->multishotDmgRatio = 0.5f;
    Transform* target = SceneObject::Create("Target")->transform();
    target->SetPosition({0, 0, 30});
    size_t bullets = 0;
    for (auto _ : state) {
        weapon->Fire(target, {0, 0, 1}, {}, &Record);
        Engine::Get().RunFrames(11, kStep);  // 0.22 s: both extras are out
        state.PauseTiming();
        const auto fired = FindObjectsOfType<Bullet>();
        bullets += fired.size();
        for (Bullet* bullet : fired) DestroyImmediate(bullet->sceneObject());
        state.ResumeTiming();
    }
    state.counters["bullets_per_shot"] = double(bullets) / double(state.iterations());
    Engine::Get().Reset();
    RoboResources::UnLoadAll();
}
BENCHMARK(BM_ShotgunShotWithMultishotTwo)->Unit(benchmark::kMillisecond)->Iterations(300);

// The same 11 steps on an empty scene: the frame loop's share of the figure above.
void BM_ElevenSteps_EngineOnly(benchmark::State& state) {
    UseProjectLayers();
    Engine::Get().Reset();
    for (auto _ : state) Engine::Get().RunFrames(11, kStep);
    Engine::Get().Reset();
}
BENCHMARK(BM_ElevenSteps_EngineOnly)->Unit(benchmark::kMillisecond)->Iterations(300);

enum class HitKind { Landed, Blocked, Evaded };

// 10,000 hits of one kind on a bare robot in play, each showing its damage number. Landed hits start the protection window, which the
// bench closes again before the next one (the window's routines are ended between batches).
void SetHits(benchmark::State& state, HitKind kind) {
    UseProjectLayers();
    bench_support::BattleInterface();  // each landed, blocked or evaded hit shows its number
    Random::Game().Seed(3);
    RoboResources::SetBundle("effect", AssetBundle::LoadFromFile(PatchBundle("effect")));
    Transform* effects = SceneObject::Create("Effects")->transform();
    Managers::PlayManager::GetManager()->bulletParent = effects;
    Transform* numbers = Managers::PlayManager::GetManager()->uiBattleUI->popUpParent.get();
    auto* robot = SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
    robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
    robot->play = true;
    robot->Barrier = kind == HitKind::Blocked;
    robot->Status->Evasion = kind == HitKind::Evaded ? 100 : 0;
    auto hit = Infos::DamageInfo::Create();
    hit->AtkType = Infos::AtkType::Ranged;
    constexpr int kHits = 10000;
    for (auto _ : state) {
        for (int i = 0; i < kHits; ++i) {
            robot->Status->Hp = robot->Status->Full_hp = 1e9f;
            hit->Damage = 20;
            hit->DmgType = Infos::DamageType::Basic;
            robot->SetHit(hit);
            robot->ignoreHitAfter = false;
        }
        state.PauseTiming();
        robot->StopAllRoutines();
        for (Transform* parent : {effects, numbers})
            while (parent->childCount() > 0) DestroyImmediate(parent->GetChild(0)->sceneObject());
        state.ResumeTiming();
    }
    state.counters["us_per_hit"] =
        benchmark::Counter(double(state.iterations()) * kHits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::Get().Reset();
    RoboResources::UnLoadAll();
}
void BM_TenThousandLandedHits(benchmark::State& state) { SetHits(state, HitKind::Landed); }
BENCHMARK(BM_TenThousandLandedHits)->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_TenThousandBlockedHits(benchmark::State& state) { SetHits(state, HitKind::Blocked); }
BENCHMARK(BM_TenThousandBlockedHits)->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_TenThousandEvadedHits(benchmark::State& state) { SetHits(state, HitKind::Evaded); }
BENCHMARK(BM_TenThousandEvadedHits)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
