// Interface costs: a screen of 500 widgets laid out again and hit by one pointer press and release.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/interface_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"

namespace {

using namespace engine;

// Builds a scrolling list of button rows, then times a complete layout rebuild together with one
// press and release on it. Element hangs each new rect under its parent, and BuildScreen uses it
// for everything below the canvas, which it returns for the rebuild and for finding the buttons.
// BuildScreen resets the engine, so the interface system is installed after it. Click listeners
// feed a local count that shows whether the pointer reached a button.
RectTransform* Element(const char* name, RectTransform* parent) {
    RectTransform* rect = SceneObject::Create(name, TransformKind::Rect)->rectTransform();
    rect->SetParent(parent, false);
    return rect;
}

// A scrolling list of 100 rows of four buttons (with their labels' rows, 500 widgets), laid out by
// a vertical group of horizontal groups, as the shop and pilot screens are.
RectTransform* BuildScreen() {
    Engine::Get().Reset();
    UiScreen::SetSize({1080, 1920});
    RectTransform* canvas = SceneObject::Create("Canvas", TransformKind::Rect)->rectTransform();
    canvas->sceneObject()->AddComponent<Canvas>();
    canvas->sceneObject()->AddComponent<CanvasScaler>();
    // This benchmark never runs an engine frame, so the canvas is fitted to the screen by hand
    // before anything is laid out in it.
    canvas->sceneObject()->GetComponent<Canvas>()->FitToScreen(UiScreen::size());
    RectTransform* view = Element("ScrollView", canvas);
    view->SetAnchorMin({0, 0});
    view->SetAnchorMax({1, 1});
    view->SetSizeDelta({0, 0});
    view->sceneObject()->AddComponent<Image>();
    RectTransform* list = Element("Content", view);
    list->SetAnchorMin({0, 1});
    list->SetAnchorMax({1, 1});
    // With anchors and pivot on the top edge, the list keeps its top in place and grows downwards
    // as the fitter sets its height.
    list->SetPivot({0.5f, 1});
    auto* column = list->sceneObject()->AddComponent<VerticalLayoutGroup>();
    column->spacing = 10;
    column->childForceExpandHeight = false;
    // Padding aside, the preferred height is 100 rows of 160 plus 99 gaps of 10, or 16,990, far
    // more than the 1920 of the screen.
    list->sceneObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    auto* scroll = view->sceneObject()->AddComponent<ScrollView>();
    scroll->content = list;
    scroll->horizontal = false;
    for (int r = 0; r < 100; ++r) {
        RectTransform* row = Element("Row", list);
        auto* group = row->sceneObject()->AddComponent<HorizontalLayoutGroup>();
        group->spacing = 8;
        row->sceneObject()->AddComponent<LayoutElement>()->preferredHeight = 160;
        for (int c = 0; c < 4; ++c) {
            RectTransform* cell = Element("Button_Item", row);
            cell->sceneObject()->AddComponent<Image>();
            cell->sceneObject()->AddComponent<Button>();
        }
    }
    return canvas;
}

void BM_InterfaceRebuildAndPointer(benchmark::State& state) {
    RectTransform* canvas = BuildScreen();
    InterfaceSystem& ui = InterfaceSystem::Install();
    int clicks = 0;
    // The listeners hold a reference to the local count, so no button may be clicked after this
    // function returns.
    for (Button* b : canvas->sceneObject()->GetComponentsInChildren<Button>()) b->onClick.AddListener([&] { ++clicks; });
    for (auto _ : state) {
        LayoutRebuilder::Rebuild(*canvas);
        // Press and release use the same pointer and the same point, so the pair can count as a
        // click on the button found there.
        ui.PointerPressed(0, {300, 1500});
        ui.PointerReleased(0, {300, 1500}, false);
    }
    benchmark::DoNotOptimize(clicks);
    // If a layout change left no button under the point, the time would no longer include a click,
    // so that run is reported as an error.
    if (clicks == 0) state.SkipWithError("the press hit no button");
    Engine::Get().Reset();
}
BENCHMARK(BM_InterfaceRebuildAndPointer)->Unit(benchmark::kMicrosecond);

}  // namespace
