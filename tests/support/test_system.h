#pragma once
// An engine system for tests, added for the life of the object: it runs an action at its stages and
// writes down the notices it gets ("SceneLoaded:Arena", "Reset").
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace korvane_test {

class TestSystem : public engine::System {
public:
    using Stage = engine::FrameStage;

    TestSystem(std::string name, std::vector<Stage> stages, std::function<void(Stage)> run = {})
        : name_(std::move(name)), run_(std::move(run)) {
        engine::Engine::Get().AddSystem(*this, std::move(stages));
    }
    ~TestSystem() override { engine::Engine::Get().RemoveSystem(*this); }
    TestSystem(const TestSystem&) = delete;
    TestSystem& operator=(const TestSystem&) = delete;

    std::string_view name() const override { return name_; }
    void RunStage(Stage stage) override {
        if (run_) run_(stage);
    }
    void OnSceneLoaded(engine::Scene& scene) override { notices.push_back("SceneLoaded:" + scene.name()); }
    void OnReset() override { notices.push_back("Reset"); }

    std::vector<std::string> notices;

private:
    std::string name_;
    std::function<void(Stage)> run_;
};

}  // namespace korvane_test
