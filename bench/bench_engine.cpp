// Engine core costs: copying a template, one frame's hook dispatch, resuming many routines, reading world
// positions in deep trees.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

namespace {

using namespace engine;

class Spinner : public Behaviour {
    KORVANE_COMPONENT(Spinner, Behaviour)

public:
    float speed = 1;
    float angle = 0;
    Ref<SceneObject> target;
    void OnUpdate() override { angle += speed; }
    void OnLateUpdate() override { angle -= 0.5f * speed; }
    static void DeclareFields(FieldTable<Spinner>& f) { f.Add("speed", &Spinner::speed).Add("target", &Spinner::target); }
};

class Counter : public Behaviour {
    KORVANE_COMPONENT(Counter, Behaviour)

public:
    int count = 0;
    void OnUpdate() override { ++count; }
    static void DeclareFields(FieldTable<Counter>& f) { f.Add("count", &Counter::count); }
};

// A root with 19 descendants, each with two behaviours and a reference back to the root.
Json TwentyObjectTemplate() {
    auto node = [](const std::string& name) {
        return Json{{"name", name},
                    {"position", {1, 2, 3}},
                    {"components", Json::array({Json{{"type", "Spinner"}, {"speed", 2.5}, {"target", "."}},
                                                Json{{"type", "Counter"}, {"count", 3}}})}};
    };
    Json root = node("Root");
    root["children"] = Json::array();
    for (int i = 0; i < 4; ++i) {
        Json limb = node("Limb" + std::to_string(i));
        limb["children"] = Json::array();
        for (int j = 0; j < 4; ++j) limb["children"].push_back(node("Part" + std::to_string(i) + std::to_string(j)));
        root["children"].push_back(limb);
    }
    // 1 + 4 + 16 = 21; drop one leaf to make it 20.
    root["children"][3]["children"].erase(3);
    return root;
}

void BM_InstantiateTwentyObjectTemplate(benchmark::State& state) {
    Engine::Get().Reset();
    auto t = Template::FromJson(TwentyObjectTemplate(), "bench");
    std::vector<SceneObject*> made;
    for (auto _ : state) {
        made.push_back(Instantiate(*t));
        if (made.size() == 256) {
            state.PauseTiming();
            for (SceneObject* o : made) DestroyImmediate(o);
            made.clear();
            state.ResumeTiming();
        }
    }
    Engine::Get().Reset();
}
BENCHMARK(BM_InstantiateTwentyObjectTemplate)->Unit(benchmark::kMicrosecond);

// The per-frame hook dispatch of 2,000 objects with two behaviours each.
void BM_FrameOf2000ObjectsWithTwoBehaviours(benchmark::State& state) {
    Engine::Get().Reset();
    for (int i = 0; i < 2000; ++i) {
        SceneObject* o = SceneObject::Create("O");
        o->AddComponent<Spinner>();
        o->AddComponent<Counter>();
    }
    Engine::Get().RunFrame(1.0f / 60.0f);  // the first frame runs the start hooks
    Time::SetTimeScale(0);  // no physics steps: this measures the per-frame and late dispatch
    for (auto _ : state) Engine::Get().RunFrame(1.0f / 60.0f);
    Engine::Get().Reset();
}
BENCHMARK(BM_FrameOf2000ObjectsWithTwoBehaviours)->Unit(benchmark::kMillisecond);

// 2,000 objects five levels deep: 400 roots, each with a chain of four descendants, all offset and
// turned. Every object, roots first in each chain.
std::vector<Transform*> FiveDeepTrees() {
    std::vector<Transform*> all;
    for (int i = 0; i < 400; ++i) {
        Transform* parent = SceneObject::Create("Root")->transform();
        parent->SetLocalRotation(Quaternion::Euler(0, 10.0f * static_cast<float>(i % 36), 0));
        all.push_back(parent);
        for (int depth = 1; depth < 5; ++depth) {
            Transform* child = SceneObject::Create("Part")->transform();
            child->SetParent(parent, false);
            child->SetLocalPosition(Vector3(1, 0.5f, 0));
            child->SetLocalRotation(Quaternion::Euler(0, 0, 15));
            all.push_back(child);
            parent = child;
        }
    }
    return all;
}

float SumOfWorldX(const std::vector<Transform*>& all) {
    float sum = 0;
    for (Transform* t : all) sum += t->position().x;
    return sum;
}

// Every iteration moves the roots, then reads the world position of all 2,000.
void BM_WorldPositionOf2000ObjectsFiveDeepAfterMovingRoots(benchmark::State& state) {
    Engine::Get().Reset();
    const std::vector<Transform*> all = FiveDeepTrees();
    float step = 0;
    for (auto _ : state) {
        step += 0.01f;
        for (Transform* t : all)
            if (!t->parent()) t->SetPosition(Vector3(step, 0, 0));
        benchmark::DoNotOptimize(SumOfWorldX(all));
    }
    Engine::Get().Reset();
}
BENCHMARK(BM_WorldPositionOf2000ObjectsFiveDeepAfterMovingRoots)->Unit(benchmark::kMicrosecond);

// The same trees read again with nothing moved (a second reader in the same frame: physics, drawing).
void BM_WorldPositionOf2000ObjectsFiveDeepUnmoved(benchmark::State& state) {
    Engine::Get().Reset();
    const std::vector<Transform*> all = FiveDeepTrees();
    for (auto _ : state) benchmark::DoNotOptimize(SumOfWorldX(all));
    Engine::Get().Reset();
}
BENCHMARK(BM_WorldPositionOf2000ObjectsFiveDeepUnmoved)->Unit(benchmark::kMicrosecond);

Routine WaitFrames(int* resumes) {
    while (true) {
        co_await WaitForFrame();
        ++*resumes;
    }
}

// 10,000 routines each waiting one frame, all resumed in one frame.
void BM_Resume10000FrameWaits(benchmark::State& state) {
    Engine::Get().Reset();
    SceneObject* o = SceneObject::Create("Host");
    auto* host = o->AddComponent<Counter>();
    int resumes = 0;
    for (int i = 0; i < 10000; ++i) host->StartRoutine(WaitFrames(&resumes));
    for (auto _ : state) Engine::Get().RunFrame(0);
    state.counters["resumes_per_iteration"] = static_cast<double>(resumes) / static_cast<double>(state.iterations());
    Engine::Get().Reset();
}
BENCHMARK(BM_Resume10000FrameWaits)->Unit(benchmark::kMillisecond);

}  // namespace
