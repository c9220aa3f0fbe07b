// Engine systems at their stages of the frame, and hooks sent to an object's behaviours.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"
#include "support/test_system.h"

namespace {

using namespace engine;
using korvane_test::EngineTest;
using korvane_test::HookLog;
using korvane_test::HookRecorder;
using korvane_test::TestSystem;
using Log = std::vector<std::string>;
using Stage = FrameStage;

// HookLog() is shared by the tests, so it is emptied before each one; otherwise entries left by an
// earlier test would break the exact list comparisons below.
class SystemsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        HookLog().clear();
    }
};

// Kept in the order in which a frame runs its stages: the first test hands the whole list to one
// system and expects its entries in this same order.
const std::vector<Stage> kEveryStage = {Stage::FrameStart, Stage::PhysicsSimulation, Stage::Input,
                                        Stage::Animation,  Stage::Interface,         Stage::Audio,
                                        Stage::Draw,       Stage::FrameEnd};

TEST_F(SystemsTest, SystemsRunAtTheirStagesInFrameOrderAroundTheHooks) {
    SceneObject::Create("Ship")->AddComponent<HookRecorder>();
    Frames(1);  // created, enabled and started
    // Drops what the first frame recorded, so that only the hooks and stages of the next frame are
    // compared.
    HookLog().clear();
    TestSystem all("All", kEveryStage, [](Stage s) { HookLog().push_back(std::string("All:") + FrameStageName(s)); });
    // Added after All and for one stage only. The log must show All:Audio before Sound:Audio, so
    // systems that share a stage run in the order they were added.
    TestSystem audio("Sound", {Stage::Audio}, [](Stage) { HookLog().push_back("Sound:Audio"); });
    // A frame of 0.02 s is expected to hold exactly one physics step, hence the single
    // OnPhysicsStep entry.
    Frames(1, 0.02f);
    EXPECT_EQ(HookLog(), (Log{"All:FrameStart", "Ship:OnPhysicsStep", "All:PhysicsSimulation", "All:Input",
                              "Ship:OnUpdate", "All:Animation", "Ship:OnLateUpdate", "All:Interface", "All:Audio",
                              "Sound:Audio", "All:Draw", "All:FrameEnd"}));
}

TEST_F(SystemsTest, AnExceptionInASystemIsLoggedAndTheFrameGoesOn) {
    int drawn = 0;
    TestSystem broken("Physics", {Stage::PhysicsSimulation}, [](Stage) { throw std::runtime_error("bad shape"); });
    TestSystem drawing("Drawing", {Stage::Draw}, [&](Stage) { ++drawn; });
    LogCapture log;
    Frames(2, 0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in system Physics at PhysicsSimulation: bad shape"));
    // Physics comes before Draw in the frame, so drawn reaches 2 only if the throw cuts short
    // neither its own frame nor the next.
    EXPECT_EQ(drawn, 2);
}

TEST_F(SystemsTest, SystemsHearOfSceneLoadsAndResetsAndStayAdded) {
    TestSystem system("Animation", {Stage::Animation});
    Engine::Get().RegisterScene("Arena", [](Scene&) {});
    Engine::Get().LoadSceneAsync("Arena");
    Frames(1);
    Engine::Get().Reset();
    EXPECT_EQ(system.notices, (Log{"SceneLoaded:Arena", "Reset"}));
    int runs = 0;
    // Added after the first reset, so it is the second one that this system has to outlive: one
    // frame after it must give exactly one run.
    TestSystem counted("Input", {Stage::Input}, [&](Stage) { ++runs; });
    Engine::Get().Reset();
    Frames(1);
    EXPECT_EQ(runs, 1) << "a reset keeps the systems";
}

// ---- hooks sent to an object ----

class Target : public Behaviour {
    KORVANE_COMPONENT(Target, Behaviour)

public:
    // Binds names to members for SendMethod. A base constructor runs before the derived one, so
    // LateTarget registers its own Fire_Weapon after this entry and takes the name over.
    Target() {
        RegisterMethod("Fire_Weapon", &Target::Fire_Weapon);
        RegisterMethod("Loading", &Target::Loading);
    }
    void Fire_Weapon() { HookLog().push_back(name() + ":Fire_Weapon"); }
    void Loading() { throw std::runtime_error("jammed"); }
    void OnTriggerEnter(Collider*) override { HookLog().push_back(name() + ":OnTriggerEnter"); }
};

class LateTarget : public Target {
    KORVANE_COMPONENT(LateTarget, Target)

public:
    LateTarget() { RegisterMethod("Fire_Weapon", &LateTarget::Fire_Twice); }
    void Fire_Twice() { HookLog().push_back(name() + ":Fire_Twice"); }
};

TEST_F(SystemsTest, HooksReachEveryEnabledBehaviourOfTheObjectOnly) {
    SceneObject* ship = SceneObject::Create("Ship");
    ship->AddComponent<Target>();
    ship->AddComponent<Target>()->SetEnabled(false);
    ship->AddComponent<Target>();
    SceneObject::Create("Other")->AddComponent<Target>();
    // Ship has three Targets with the middle one disabled, and Other has one of its own, so two
    // entries are right. The collider can be null because Target ignores it.
    SendTriggerEnter(ship, nullptr);
    EXPECT_EQ(HookLog(), (Log{"Ship:OnTriggerEnter", "Ship:OnTriggerEnter"}));
}

TEST_F(SystemsTest, MethodsAreCalledByNameWithExceptionsLoggedAndMissingOnesReported) {
    SceneObject* ship = SceneObject::Create("Ship");
    ship->AddComponent<Target>();
    ship->AddComponent<LateTarget>();
    LogCapture log;
    EXPECT_EQ(SendMethod(ship, "Fire_Weapon"), 2);
    EXPECT_EQ(HookLog(), (Log{"Ship:Fire_Weapon", "Ship:Fire_Twice"})) << "a derived class's method of the name wins";
    // Both components inherit Loading and both throw, yet the result is 2: a receiver that throws
    // still counts and does not keep the next one from being called.
    EXPECT_EQ(SendMethod(ship, "Loading"), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("Exception in Loading of Ship (Target): jammed"));
    EXPECT_EQ(SendMethod(ship, "RunEffectR"), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'RunEffectR' has no receiver on Ship"));
}

}  // namespace
