// One 60-fps frame of 100 monsters of a plain kind, each with its state loop, its cool time, a running
// toxic effect and a hit taken every frame (with its sound, its wobble and its own hit-point bar of the
// shipped bundle "ui", following it on screen, and its damage number). A number lasts a second, so 100 hits
// a frame would pile up thousands; each frame's numbers are removed outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "bench/bench_support.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/layer_settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/monsters/monster.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"

namespace {

using namespace engine;

const std::filesystem::path kSource = std::filesystem::path(__FILE__).parent_path().parent_path();

// A kind whose states each wait one physics step, as the simplest kinds do.
class PacingMonster : public Monster {
    KORVANE_COMPONENT(PacingMonster, Monster)

public:
    PacingMonster() {
        RegisterRoutine("Normal", &PacingMonster::Pace);
        RegisterRoutine("Run", &PacingMonster::Pace);
    }
    void OnStart() override {
        Monster::OnStart();
        StartRoutine(Routine(), "Routine");
    }

private:
    engine::Routine Pace() {
        co_await WaitForPhysicsStep();
        canAtk = false;  // keeps the cool time counting
        state = state == MonsterState::Normal ? MonsterState::Run : MonsterState::Normal;
    }
};

std::shared_ptr<const AnimatorController> MonsterController() {
    std::ifstream in(kSource / "content/bundles/monster/Anim/Monster/Monster.controller.json");
    std::stringstream text;
    text << in.rdbuf();
    auto controller = AnimatorController::FromJson(Json::parse(text.str()), "monster");
    if (!controller) std::abort();
    return controller;
}

void BM_MonsterFrame(benchmark::State& state) {
    bench_support::BattleInterface();
    static const bool ready = [] {
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvane-bench-monsters";
        Application::SetPaths(scratch / "data", scratch / "cache", KORVANE_BENCH_RESOURCES_DIR);
        RoboResources::SetBundle("effect", AssetBundle::LoadFromFile(bench_support::PatchBundle("effect")));
        return LayerSettings::ApplyBuiltin();
    }();
    if (!ready) std::abort();
    static const auto controller = MonsterController();

    Managers::PlayManager* battle = Managers::PlayManager::GetManager();
    auto* robot = SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
    robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
    battle->RoboPlayer = robot;
    Managers::SoundManager::GetManager();

    std::vector<Monster*> monsters;
    auto tick = Infos::DamageInfo::Create();
    tick->Damage = 1;
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = SceneObject::Create("Monster");
        o->transform()->SetPosition({static_cast<float>(i % 10) * 2, 0, static_cast<float>(i / 10) * 2});
        o->AddComponent<Animator>()->SetRuntimeAnimatorController(controller);
        SceneObject* body = SceneObject::Create("Body");
        body->transform()->SetParent(o->transform(), false);
        SceneObject* anchor = SceneObject::Create("DummyHp");  // where the bar stands
        anchor->transform()->SetParent(o->transform(), false);
        anchor->transform()->SetLocalPosition({0, 2, 0});
        auto* monster = o->AddComponent<PacingMonster>();
        monster->fullHp = 1e9f;
        monster->moveSpeed = 3;
        monster->hitMotion_Target = body->transform();
        monsters.push_back(monster);
    }
    Engine::Get().RunFrame(1.0f / 60);
    for (Monster* m : monsters) {
        if (!m->hpBar) std::abort();  // the bars are the shipped ones
        m->SetElementCC(ElementCC::Toxic, 1e9f, 1, tick, -1);
    }
    auto hit = Infos::DamageInfo::Create();
    hit->Damage = 10;
    Transform* numbers = battle->uiBattleUI->popUpParent.get();
    int shown = 0;

    for (auto _ : state) {
        for (Monster* m : monsters) m->SetHit(hit);
        Managers::SoundManager::GetManager()->StopSFX();  // one-shots pile up when frames take no real time
        Engine::Get().RunFrame(1.0f / 60);
        state.PauseTiming();
        shown = numbers->childCount();
        while (numbers->childCount() > 0) DestroyImmediate(numbers->GetChild(0)->sceneObject());
        state.ResumeTiming();
    }
    state.counters["hits_per_frame"] = static_cast<double>(monsters.size());
    state.counters["numbers_per_frame"] = static_cast<double>(shown);
    Engine::Get().Reset();
}
BENCHMARK(BM_MonsterFrame)->Unit(benchmark::kMillisecond);

}  // namespace
