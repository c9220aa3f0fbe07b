// Framework costs: finding the scene-object managers, which every part of the game does many times a frame.
#include <benchmark/benchmark.h>

#include "game/framework/base_manager.h"

namespace {

// Times the static GetManager() lookup in a crowded scene. The five classes add nothing to
// BaseManager, but each is a separate type with its own instantiation of that template, so the
// calls are spread over five lookups instead of repeating one. The benchmark puts only plain
// objects in the scene and adds no manager itself.
class ManagerA : public Base::BaseManager<ManagerA> {
    KORVANE_COMPONENT(ManagerA, Base::BaseManager<ManagerA>)
};
class ManagerB : public Base::BaseManager<ManagerB> {
    KORVANE_COMPONENT(ManagerB, Base::BaseManager<ManagerB>)
};
class ManagerC : public Base::BaseManager<ManagerC> {
    KORVANE_COMPONENT(ManagerC, Base::BaseManager<ManagerC>)
};
class ManagerD : public Base::BaseManager<ManagerD> {
    KORVANE_COMPONENT(ManagerD, Base::BaseManager<ManagerD>)
};
class ManagerE : public Base::BaseManager<ManagerE> {
    KORVANE_COMPONENT(ManagerE, Base::BaseManager<ManagerE>)
};

// 10,000 GetManager() calls spread over five managers in a scene of 2,000 objects.
void BM_GetManagerFiveManagersIn2000Objects(benchmark::State& state) {
    engine::Engine::Get().Reset();
    for (int i = 0; i < 2000; ++i) engine::SceneObject::Create("Object" + std::to_string(i));
    for (auto _ : state) {
        // Five calls a round make 10,000 calls an iteration; the counter below repeats that
        // number, so the two must change together.
        for (int i = 0; i < 2000; ++i) {
            benchmark::DoNotOptimize(ManagerA::GetManager());
            benchmark::DoNotOptimize(ManagerB::GetManager());
            benchmark::DoNotOptimize(ManagerC::GetManager());
            benchmark::DoNotOptimize(ManagerD::GetManager());
            benchmark::DoNotOptimize(ManagerE::GetManager());
        }
    }
    // The inverted rate is elapsed seconds divided by calls: 50 us for one iteration of 10,000
    // calls gives 5e-9, which the console prints as 5n.
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
    engine::Engine::Get().Reset();
}
BENCHMARK(BM_GetManagerFiveManagersIn2000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
