// Animation costs: one frame of 300 animators whose clips send 4 events a second each to a handler on
// their object.
#include <benchmark/benchmark.h>

#include "engine/animation/animation_world.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"

namespace {

using namespace engine;

// Stands in for a game object that reacts to animation events. The name given to RegisterMethod
// has to equal the "function" text in the clip's events, or the events would find no handler and
// the count would stay at zero.
class Shooter : public Behaviour {
    KORVANE_COMPONENT(Shooter, Behaviour)

public:
    Shooter() { RegisterMethod("Fire", &Shooter::Fire); }
    int shots = 0;

private:
    void Fire() { ++shots; }
};

// The events lie 0.25 s apart, also across the loop's end (0.85 to 1.1), so their rate stays even.
const char* kController = R"({
  "parameters": [{"name": "AttackSpeed", "type": "Float", "default": 1}],
  "clips": [{"name": "Attack", "length": 1, "loop": true,
             "events": [{"time": 0.1, "function": "Fire"}, {"time": 0.35, "function": "Fire"},
                        {"time": 0.6, "function": "Fire"}, {"time": 0.85, "function": "Fire"}]}],
  "states": [{"name": "AttackRange", "clip": "Attack", "speedParameter": "AttackSpeed"}]
})";

// At speed 1, 300 animators with 4 events a second give 1,200 a second, so events/frame should
// settle near 20 at 60 frames a second.
void BM_ThreeHundredAnimatorsOneFrame(benchmark::State& state) {
    Engine::Get().Reset();
    auto controller = AnimatorController::FromJson(Json::parse(kController), "bench");
    std::vector<Shooter*> shooters;
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = SceneObject::Create("Monster" + std::to_string(i));
        auto* animator = o->AddComponent<Animator>();
        shooters.push_back(o->AddComponent<Shooter>());
        animator->SetRuntimeAnimatorController(controller);
        animator->Update(static_cast<float>(i) / 300);  // spread over the clip, so events fall in every frame
    }
    const float frame = 1.0f / 60;
    for (auto _ : state) AnimationWorld::Get().Update(frame, frame);
    // Summed after the loop, so that the counting isn't timed.
    int shots = 0;
    for (Shooter* s : shooters) shots += s->shots;
    state.counters["events/frame"] =
        benchmark::Counter(static_cast<double>(shots) / static_cast<double>(state.iterations()));
    Engine::Get().Reset();
}
BENCHMARK(BM_ThreeHundredAnimatorsOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
