#pragma once
// A fresh engine for each test, and a behaviour that writes down every hook it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/template.h"

namespace korvane_test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Get().Reset(); }
    void TearDown() override { engine::Engine::Get().Reset(); }
    static void Frames(int count, float seconds = 1.0f / 60.0f) { engine::Engine::Get().RunFrames(count, seconds); }
};

// Every hook of every HookRecorder, as "object:Hook", in the order they ran.
inline std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

class HookRecorder : public engine::Behaviour {
    KORVANE_COMPONENT(HookRecorder, engine::Behaviour)

public:
    void OnCreated() override { Note("OnCreated"); }
    void OnEnabled() override { Note("OnEnabled"); }
    void OnStart() override { Note("OnStart"); }
    void OnPhysicsStep() override { Note("OnPhysicsStep"); }
    void OnUpdate() override { Note("OnUpdate"); }
    void OnLateUpdate() override { Note("OnLateUpdate"); }
    void OnDisabled() override { Note("OnDisabled"); }
    void OnDestroyed() override { Note("OnDestroyed"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "Blur"); }

private:
    void Note(const char* hook) { HookLog().push_back(name() + ":" + hook); }
};

}  // namespace korvane_test
