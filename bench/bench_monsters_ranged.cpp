// One 60-fps frame of 40 basic shooting monsters of the shipped bundle "monster", all aiming at once in a
// walled room: each frame every one turns to the robot and refreshes its aiming line, which bounces twice
// off the walls (three rays a monster), with its state loop, cool time and hit-point bar running.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "engine/animation/animation_clip.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/layer_settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/line_renderer.h"
#include "game/battle/play_manager.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/monsters/bullet_line_renderer.h"
#include "game/monsters/ranged_kinds.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"

namespace {

using namespace engine;

void Wall(const Vector3& at, const Vector3& size) {
    SceneObject* wall = SceneObject::Create("Wall");
    wall->SetTag("Wall");
    wall->SetLayer(LayerMask::NameToLayer("Wall"));
    wall->transform()->SetPosition(at);
    wall->AddComponent<BoxCollider>()->SetSize(size);
}

void BM_RangedAimingFrame(benchmark::State& state) {
    bench_support::BattleInterface();
    static const bool ready = [] {
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvane-bench-ranged";
        Application::SetPaths(scratch / "data", scratch / "cache", KORVANE_BENCH_RESOURCES_DIR);
        for (const char* bundle : {"effect", "monster"})
            RoboResources::SetBundle(bundle, AssetBundle::LoadFromFile(bench_support::PatchBundle(bundle)));
        return LayerSettings::ApplyBuiltin();
    }();
    if (!ready) std::abort();
    auto* prototype = RoboResources::Load<TemplateAsset>("Models/Monster/RangedBasic", "monster");
    if (!prototype) std::abort();
    // An aim that never ends: the line grows from the clip's start until a shot a long way off.
    static AnimationClip endlessAim;
    endlessAim.SetLength(1e6f);
    if (endlessAim.events().empty()) {
        endlessAim.AddEvent({0, "BlockAnimationEvent"});
        endlessAim.AddEvent({1e6f, "BlockAnimationEvent"});
    }

    constexpr float kHalf = 15;
    Wall({kHalf + 0.5f, 1, 0}, {1, 4, 2 * kHalf + 2});
    Wall({-kHalf - 0.5f, 1, 0}, {1, 4, 2 * kHalf + 2});
    Wall({0, 1, kHalf + 0.5f}, {2 * kHalf + 2, 4, 1});
    Wall({0, 1, -kHalf - 0.5f}, {2 * kHalf + 2, 4, 1});

    Managers::PlayManager* battle = Managers::PlayManager::GetManager();
    battle->bulletParent = SceneObject::Create("BulletParent")->transform();
    auto* robot = SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
    robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
    robot->transform()->SetPosition({1, 0, -2});
    battle->RoboPlayer = robot;
    Managers::SoundManager::GetManager();

    std::vector<RangedBasic*> monsters;
    for (int i = 0; i < 40; ++i) {
        SceneObject* o = Instantiate(prototype->get());
        o->transform()->SetPosition(
            {static_cast<float>(i % 8) * 3 - 10.5f, 0, static_cast<float>(i / 8) * 3 + 1});
        auto* m = o->GetComponent<RangedBasic>();
        m->attackClip = {};
        m->attackClip.Set(&endlessAim);
        m->moveSpeed = 0;
        m->attackRange = 100;
        m->bulletLineCnt = 2;
        m->isBulletLine = true;
        monsters.push_back(m);
    }
    // The spawn, then the first aim: every monster has drawn its line.
    for (int i = 0; i < 120; ++i) Engine::Get().RunFrame(1.0f / 60);
    for (RangedBasic* m : monsters)
        if (!m->bulletLineRenderer || m->bulletLineRenderer->LineRenderer()->positionCount() != 3)
            std::abort();

    for (auto _ : state) Engine::Get().RunFrame(1.0f / 60);
    state.counters["aiming"] = static_cast<double>(monsters.size());
    Engine::Get().Reset();
}
BENCHMARK(BM_RangedAimingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
