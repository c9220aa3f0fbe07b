// One-shot effects from the templates of the shipped bundle "effect": every kind loads, a following
// effect sits on its parent's origin, timed effects go after game time, DestoryEffect removes its object
// in game or real time, and MaterialChange blinks.
#include <gtest/gtest.h>

#include "engine/assets/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "game/framework/effect_manager.h"
#include "game/framework/robo_resources.h"
#include "game/framework/shipped_effects_fixture.h"

namespace {

using namespace engine;
using Managers::EffectManager;
using ActionType = EffectManager::ActionType;

class EffectManagerTest : public korvane_test::ShippedEffectsTest {
protected:
    static EffectManager* Effects() { return EffectManager::GetManager(); }
};

TEST_F(EffectManagerTest, EveryKindHasATemplateInTheBundle) {
    LogCapture log;
    SceneObject* parent = SceneObject::Create("Parent");
    // End is one past the last kind, so the loop also covers kinds added before it.
    for (int kind = 0; kind < static_cast<int>(ActionType::End); ++kind) {
        // With a float as fourth argument, that is the lifetime and the last flag asks for unit
        // scale, so the effect stays at the given position. With a bool there, as in the next
        // test, the last flag means following.
        SceneObject* effect = Effects()->PlayOneShot(static_cast<ActionType>(kind), parent->transform(),
                                                     Vector3(1, 2, 3), 1.0f, true);
        ASSERT_NE(effect, nullptr) << kind;
        EXPECT_EQ(effect->transform()->parent(), parent->transform());
        EXPECT_EQ(effect->transform()->position(), Vector3(1, 2, 3));
        EXPECT_EQ(effect->transform()->localScale(), Vector3::one()) << "unit scale asked";
    }
    // Has to be checked before the call with End, which logs an error of its own.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(Effects()->PlayOneShot(ActionType::End, parent->transform(), Vector3(), false, false), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No effect template for the kind 15"));
}

TEST_F(EffectManagerTest, AFollowingEffectSitsOnItsParentsOrigin) {
    SceneObject* robot = SceneObject::Create("Robot");
    robot->transform()->SetPosition({4, 0, 4});
    SceneObject* effect =
        Effects()->PlayOneShot(ActionType::FireLoop, robot->transform(), Vector3(9, 9, 9), false, true);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->transform()->position(), Vector3(4, 0, 4)) << "in the same call, whatever was passed";
    // Pushes the effect off its parent and moves the parent too; the next frame must bring it back
    // to the parent's new origin.
    effect->transform()->SetLocalPosition({1, 0, 0});
    robot->transform()->SetPosition({-2, 0, 7});
    Frames(1);
    EXPECT_EQ(effect->transform()->position(), Vector3(-2, 0, 7));
    Frames(200);
    EXPECT_TRUE(effect) << "a loop has no end of its own";

    // An effect that does not follow keeps its place under its parent.
    SceneObject* hit =
        Effects()->PlayOneShot(ActionType::PlayerHit, robot->transform(), Vector3(0, 5, 0), false, false);
    // The effect was placed at (0, 5, 0) in the world with the robot at (-2, 0, 7), so its offset
    // is (2, 5, -7). With the robot at the origin that offset is its position.
    robot->transform()->SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(hit->transform()->position(), Vector3(2, 5, -7)) << "it keeps its offset from the moved parent";
}

TEST_F(EffectManagerTest, TimedEffectsGoAfterGameTime) {
    SceneObject* parent = SceneObject::Create("Bullets");
    // Held by a Ref because the object is destroyed during the test, and a plain pointer could not
    // tell.
    Ref<SceneObject> effect(
        Effects()->PlayOneShot(ActionType::IceLoop, parent->transform(), Vector3(), 0.5f, false));
    Frames(20);  // a third of a second
    EXPECT_TRUE(effect);
    Frames(20);
    EXPECT_FALSE(effect) << "half a second of game time later";

    Ref<SceneObject> paused(
        Effects()->PlayOneShot(ActionType::IceLoop, parent->transform(), Vector3(), 0.5f, false));
    Time::SetTimeScale(0);
    Frames(120);
    EXPECT_TRUE(paused) << "game time stands still";
    Time::SetTimeScale(1);
    // The pause used up none of the lifetime, so the full half second still has to pass; 40 frames
    // are 0.67 s.
    Frames(40);
    EXPECT_FALSE(paused);
}

TEST_F(EffectManagerTest, DestoryEffectRemovesItsObjectInGameOrRealTime) {
    // The same timer of 0.5 s runs on either clock, and one second of paused game time tells them
    // apart: it ends the effect on real time and leaves the other untouched.
    const struct {
        bool realTime;
        bool goneWhilePaused;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        auto made = Template::FromJson(Json::parse(std::string(R"({"name": "Spark", "components": [
            {"type": "DestoryEffect", "defaultDeadTimer": 0.5, "realTime": )") +
                                                   (c.realTime ? "true" : "false") + "}]}"),
                                       "test");
        Ref<SceneObject> spark(Instantiate(*made));
        Time::SetTimeScale(0);
        Frames(60);
        EXPECT_EQ(!spark, c.goneWhilePaused) << "realTime " << c.realTime;
        // Lets the effect on game time run out, and also gives the next round and the hit effect
        // below a running clock.
        Time::SetTimeScale(1);
        Frames(60);
        EXPECT_FALSE(spark);
    }
    // The shipped hit effects end by themselves.
    Ref<SceneObject> hit(Effects()->PlayOneShot(ActionType::MonsterHit, nullptr, Vector3(), false, false));
    Frames(120);
    EXPECT_FALSE(hit);
}

TEST_F(EffectManagerTest, MaterialChangeBlinksBetweenTwoMaterials) {
    // The body's own material is green and the changed one red. The component names its renderer
    // by the child's name and swaps every 0.1 s in a loop of 0.3 s.
    auto made = Template::FromJson(Json::parse(R"({"name": "Monster", "children": [
        {"name": "Body", "components": [{"type": "SkinnedMeshRenderer",
            "materials": [{"shader": "Standard", "colors": [{"name": "_Color", "value": "#00FF00"}]}]}]}],
        "components": [{"type": "MaterialChange", "renderer": "Body", "loop": true,
            "totalCycleTime": 0.3, "changeCycleTime": 0.1,
            "changeMaterial": {"shader": "Standard", "colors": [{"name": "_Color", "value": "#FF0000"}]}}]})"),
                                   "test");
    SceneObject* monster = Instantiate(*made);
    auto* renderer = monster->transform()->Find("Body")->GetComponent<SkinnedMeshRenderer>();
    Frames(1);
    // Asks the renderer for its material at each call, because the blink swaps the material
    // itself; one kept from before would not show the change.
    auto red = [&] { return renderer->sharedMaterial()->color().r == 1; };
    EXPECT_TRUE(red()) << "the changed material first";
    Frames(9);  // 0.15 s
    EXPECT_FALSE(red()) << "then the model's own";
    // This wait passes the total of 0.3 s, so the red seen next belongs to the looped round.
    Frames(12);  // 0.35 s
    EXPECT_TRUE(red()) << "and again";
}

}  // namespace
