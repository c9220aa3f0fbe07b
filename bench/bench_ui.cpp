// Interface framework costs on the shipped "ui" bundle: a reward panel of 200 items at once, made by its
// factory, its first frame and one layout pass; and a layout pass with nothing changed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "game/ui/fill_parent.h"
#include "game/account/player_info.h"
#include "game/data/data_texts.h"
#include "game/framework/robo_resources.h"
#include "game/ui/reward_panel.h"
#include "tests/support/stand_in_texts.h"

namespace {

using namespace engine;
using bench_support::PatchBundle;
using ui_support::CreateFilling;

// A fresh scene with the interface roots, and 200 items: parts and gold in turn.
RectTransform* Scene(std::vector<ItemPtr>& items) {
    Engine::Get().Reset();
    UiScreen::SetSize({1080, 1920});
    static bool loaded = [] {
        for (const char* bundle : {"ui", "local"}) RoboResources::SetBundle(bundle, AssetBundle::LoadFromFile(PatchBundle(bundle)));
        korvane_test::GiveEveryItemAStandInText();
        return true;
    }();
    (void)loaded;
    // The account is a scene object: the reset took it, so the new one loads the tables again.
    Infos::PlayerInfo::Get().LoadLocalFile();
    RectTransform* canvas = CreateFilling("Canvas", nullptr);
    canvas->sceneObject()->AddComponent<Canvas>();
    canvas->sceneObject()->AddComponent<CanvasScaler>();
    RectTransform* safeArea = CreateFilling("SafeArea", canvas);
    CreateFilling("UIParent", safeArea);
    items.clear();
    for (int i = 0; i < 200; ++i)
        items.push_back(Infos::PlayerInfo::Get().CreateDropItem(
            i % 2 ? Infos::ItemID::Value_ACC_N_Gold : Infos::ItemID::Itm_Wp_N_CShooter, 100 + i));
    return canvas;
}

void BM_RewardPanel200_FactoryFirstFrameAndLayout(benchmark::State& state) {
    std::vector<ItemPtr> items;
    for (auto _ : state) {
        state.PauseTiming();
        RectTransform* canvas = Scene(items);
        state.ResumeTiming();
        UIRewardSimplePanel* panel = UIRewardSimplePanel::Create(items, false, 0);
        Engine::Get().RunFrames(1, 1.0f / 60);
        LayoutRebuilder::Rebuild(*canvas);
        benchmark::DoNotOptimize(panel);
    }
}
BENCHMARK(BM_RewardPanel200_FactoryFirstFrameAndLayout)->Unit(benchmark::kMillisecond);

// The same without the layout pass, to tell the panel's own cost from the toolkit's layout.
void BM_RewardPanel200_FactoryAndFirstFrame(benchmark::State& state) {
    std::vector<ItemPtr> items;
    for (auto _ : state) {
        state.PauseTiming();
        Scene(items);
        state.ResumeTiming();
        UIRewardSimplePanel* panel = UIRewardSimplePanel::Create(items, false, 0);
        Engine::Get().RunFrames(1, 1.0f / 60);
        benchmark::DoNotOptimize(panel);
    }
}
BENCHMARK(BM_RewardPanel200_FactoryAndFirstFrame)->Unit(benchmark::kMillisecond);

void BM_RewardPanel200_UnchangedLayoutPass(benchmark::State& state) {
    std::vector<ItemPtr> items;
    RectTransform* canvas = Scene(items);
    UIRewardSimplePanel::Create(items, false, 0);
    Engine::Get().RunFrames(1, 1.0f / 60);
    LayoutRebuilder::Rebuild(*canvas);
    for (auto _ : state) LayoutRebuilder::Rebuild(*canvas);
}
BENCHMARK(BM_RewardPanel200_UnchangedLayoutPass)->Unit(benchmark::kMicrosecond);

}  // namespace
