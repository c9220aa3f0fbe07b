// Drawing costs: one frame of 200 lit meshes, 300 particles and a 300-widget interface (images, sliced
// and filled images, labels) drawn through OpenGL into a 540 × 960 window, waiting until the picture is
// finished. Needs a display; scripts/bench runs it in a virtual one, where Mesa draws in software.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/draw/gl_api.h"
#include "engine/draw/gl_drawer.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/interface_system.h"
#include "engine/window/window.h"

namespace {

using namespace engine;

// Sets up a fixed scene, lets its particles build up, then times whole frames from pumping window
// events to presenting the picture. The window is opened first because the drawer gets its GL
// functions through it, and the drawer is destroyed while that window is still open. BuildScene
// starts from an engine reset, so the meshes, particles and widgets it makes are the whole load.
// If no window or drawer can be had, the benchmark reports an error instead of a time.
void BuildScene() {
    Engine::Get().Reset();
    SceneObject* eye = SceneObject::Create("Main Camera");
    eye->transform()->SetPosition({0, 8, -22});
    eye->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
    eye->AddComponent<Camera>();
    const PrimitiveType shapes[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                    PrimitiveType::Cylinder};
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = SceneObject::Create("Mesh");
        // Integer division puts twenty meshes in a row: x runs from -10 to 9 and each row lies 1.5
        // further back, so mesh 45 stands at x = -5, z = 3.
        o->transform()->SetPosition({static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20) * 1.5f});
        o->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
        auto* renderer = o->AddComponent<MeshRenderer>();
        renderer->SetMesh(shapes[i % 4]);
        // Each mesh owns its material, so no two share one even where colours repeat, which they
        // do after 35 meshes (7 reds by 5 blues).
        auto material = std::make_shared<Material>();
        material->SetColor(
            {0.3f + 0.7f * static_cast<float>(i % 7) / 7, 0.4f, 0.9f - 0.1f * static_cast<float>(i % 5)});
        renderer->SetSharedMaterial(material);
    }
    SceneObject* sparks = SceneObject::Create("Sparks");
    sparks->transform()->SetPosition({0, 1, 5});
    auto* particles = sparks->AddComponent<ParticleSystem>();
    particles->SetMaxParticles(300);
    particles->SetStartLifetime(100);
    particles->SetStartSpeed(0.5f);
    particles->SetStartSize(0.2f);
    // A frame of 1/60 s emits about 50 particles at this rate, so the cap of 300 is reached in
    // about six frames, within the ten run before timing starts.
    particles->emission().rateOverTime = 3000;

    UiScreen::SetSize({540, 960});
    RectTransform* canvas = SceneObject::Create("Canvas", TransformKind::Rect)->rectTransform();
    canvas->sceneObject()->AddComponent<Canvas>();
    canvas->sceneObject()->AddComponent<CanvasScaler>();
    for (int i = 0; i < 300; ++i) {
        RectTransform* rect = SceneObject::Create("Widget", TransformKind::Rect)->rectTransform();
        rect->SetParent(canvas, false);
        rect->SetSizeDelta({200, 60});
        // Five columns 210 apart hold widgets 200 wide, but rows are 30 apart and widgets 60 high,
        // so neighbouring rows overlap by half and the translucent images blend. Widget 7 lands at
        // x = 0, y = -870.
        rect->SetAnchoredPosition(
            {static_cast<float>(i % 5) * 210 - 420, static_cast<float>(i / 5) * 30 - 900});
        if (i % 3 == 2) {
            auto* label = rect->sceneObject()->AddComponent<Text>();
            label->text = "Stage " + std::to_string(i);
            label->fontSize = 36;
        } else {
            auto* image = rect->sceneObject()->AddComponent<Image>();
            image->color = {0.2f, 0.3f, 0.5f, 0.8f};
            if (i % 3 == 1) {
                image->imageType = ImageType::Filled;
                image->fillMethod = FillMethod::Radial360;
                image->fillAmount = 0.7f;
            }
        }
    }
}

void BM_DrawFrame(benchmark::State& state) {
    std::string why;
    auto window = Window::Open("Korvane bench", 540, 960, why);
    if (!window) {
        // SkipWithError only marks the run as failed; the return keeps the code below from using a
        // null window.
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    std::string error;
    auto drawer = GlDrawer::Create(&Window::GlFunction, error);
    if (!drawer) {
        state.SkipWithError(error.c_str());
        return;
    }
    drawer->Install();
    InterfaceSystem::Install();
    BuildScene();
    // The drawable size is in pixels and can differ from the 540 × 960 asked for on a high-density
    // display, so the screen and the drawer take it from the window.
    const Vector2 pixels = window->drawableSize();
    Screen::SetResolution(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    drawer->SetScreenSize(Screen::width(), Screen::height());
    for (int i = 0; i < 10; ++i) Engine::Get().RunFrame(1.0f / 60);  // the particles fill up
    for (auto _ : state) {
        window->PumpEvents();
        Engine::Get().RunFrame(1.0f / 60);
        // GL may queue its commands; without this wait the time would cover little more than
        // submitting them.
        gl::Finish();
        window->Present();
    }
    state.counters["drawCalls"] = drawer->drawCalls();
    // The counters have to be read before the reset clears the scene, as the particle system is
    // looked up in it.
    state.counters["particles"] = FindObjectOfType<ParticleSystem>()->particleCount();
    Engine::Get().Reset();
    drawer.reset();
}

}  // namespace

BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);
