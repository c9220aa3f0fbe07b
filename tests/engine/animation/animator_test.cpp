// The animator: transitions on triggers and at exit times, events at their times and speeds, override
// clips, real-time animators while the game is paused, and controllers that are broken.
#include <gtest/gtest.h>

#include "engine/animation/animation_world.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// Writes down each handled event with the clip time of the animator at that moment.
class EventLog : public Behaviour {
    // It must sit on the same object as the Animator, because Note looks the animator up there.
    KORVANE_COMPONENT(EventLog, Behaviour)

public:
    EventLog() {
        // These strings are what the "function" entries of the clip events name.
        RegisterMethod("Fire", &EventLog::Fire);
        RegisterMethod("Loading", &EventLog::Loading);
    }
    std::vector<std::string> calls;

private:
    void Fire() { Note("Fire"); }
    void Loading() { Note("Loading"); }
    void Note(const char* handler) {
        // Read while the event is being handled, so the animator has to report the event's own
        // time here, not the time at the end of the step.
        auto info = GetComponent<Animator>()->GetCurrentAnimatorStateInfo();
        // Normalized time times length gives seconds in the clip, and std::to_string writes six
        // decimals, which is why the tests expect text such as "Fire@AttackRange:0.250000".
        calls.push_back(std::string(handler) + "@" + info.name + ":" +
                        std::to_string(info.normalizedTime * info.length));
    }
};

// A robot-like controller: Spawn ends by itself into Normal; triggers lead to Run and AttackRange; Die is
// reached from any state; AttackRange goes back to Normal when its clip ends; the attack clip plays at
// "AttackSpeed" and fires at 0.25 and 0.75 of its second.
const char* kRobot = R"({
  "parameters": [{"name": "Run", "type": "Trigger"}, {"name": "AttackRange", "type": "Trigger"},
                 {"name": "Die", "type": "Trigger"}, {"name": "Moving", "type": "Bool"},
                 {"name": "AttackSpeed", "type": "Float", "default": 1}],
  "clips": [{"name": "Spawn", "length": 0.5},
            {"name": "Idle", "length": 2, "loop": true},
            {"name": "Run", "length": 1, "loop": true, "events": [{"time": 0, "function": "Fire"}]},
            {"name": "BaseAttackRange", "length": 1,
             "events": [{"time": 0.25, "function": "Fire"}, {"time": 0.75, "function": "Fire"}]},
            {"name": "Die", "length": 1, "events": [{"time": 0.5, "function": "Loading"}]}],
  "states": [{"name": "Spawn", "clip": "Spawn", "next": "Normal"},
             {"name": "Normal", "clip": "Idle"},
             {"name": "Run", "clip": "Run"},
             {"name": "AttackRange", "clip": "BaseAttackRange", "speedParameter": "AttackSpeed"},
             {"name": "Die", "clip": "Die"}],
  "transitions": [{"from": "Any State", "to": "Die", "conditions": [{"parameter": "Die"}]},
                  {"from": "Normal", "to": "Run", "conditions": [{"parameter": "Run"}]},
                  {"from": "Run", "to": "Normal", "conditions": [{"parameter": "Moving", "mode": "IfNot"}], "exitTime": 1},
                  {"from": "Normal", "to": "AttackRange", "conditions": [{"parameter": "AttackRange"}]},
                  {"from": "AttackRange", "to": "Normal", "exitTime": 1}]
})";

// Builds one object with an animator on the kRobot controller and an event log beside it. Most
// tests advance the animator directly through Step, so they choose the exact times; those about
// game time, real time or the order of hooks run whole engine frames instead.
class AnimatorTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        controller_ = AnimatorController::FromJson(Json::parse(kRobot), "robot");
        ASSERT_TRUE(controller_);
        object_ = SceneObject::Create("Robot");
        animator_ = object_->AddComponent<Animator>();
        log_ = object_->AddComponent<EventLog>();
        // Setting the controller puts the animator into Spawn at time 0, where each test starts.
        animator_->SetRuntimeAnimatorController(controller_);
    }
    std::string State() { return animator_->GetCurrentAnimatorStateInfo().name; }
    // Seconds since the state was entered. For a looping clip this runs on past the clip's length:
    // 3 s into the 1 s Run clip it gives 3, not 0.
    float StateTime() {
        auto info = animator_->GetCurrentAnimatorStateInfo();
        return info.normalizedTime * info.length;
    }
    // Steps of 1/8 s: exact in binary, so times compare exactly.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) animator_->Update(0.125f);
    }
    // Four steps of 0.125 s are exactly the 0.5 s of Spawn, so Normal is entered at time 0. This
    // needs a controller that was just set and an animator speed of 1. A failed ASSERT leaves this
    // helper but not the test that called it.
    void ToNormal() {
        Step(4);
        ASSERT_EQ(State(), "Normal");
    }

    // Shared, since tests give the same controller to a second animator, wrap it in overrides and
    // set it again.
    std::shared_ptr<const AnimatorController> controller_;
    SceneObject* object_ = nullptr;
    Animator* animator_ = nullptr;
    EventLog* log_ = nullptr;
};

TEST_F(AnimatorTest, SpawnEndsByItselfIntoNormalAtItsClipEnd) {
    EXPECT_EQ(State(), "Spawn");
    // Three steps reach 0.375 s, still short of the end at 0.5 s.
    Step(3);
    EXPECT_EQ(State(), "Spawn");
    EXPECT_EQ(StateTime(), 0.375f);
    animator_->Update(0.25f);  // reaches the end at 0.5 and plays 0.125 s of Normal
    EXPECT_EQ(State(), "Normal");
    EXPECT_EQ(StateTime(), 0.125f);
}

TEST_F(AnimatorTest, TriggerChangesStateInTheNextUpdateAndIsUsedUp) {
    ToNormal();
    // Time spent in Normal alone leads nowhere: its ways out all wait for a trigger.
    Step(2);
    animator_->SetTrigger("Run");
    EXPECT_EQ(State(), "Normal") << "nothing changes before the animator runs";
    Step();
    EXPECT_EQ(State(), "Run");
    EXPECT_EQ(StateTime(), 0.125f) << "the new state plays the whole step";
    animator_->SetTrigger("AttackRange");  // no way from Run to AttackRange: the trigger waits
    // The way from Run to Normal has the mode "IfNot", so it stays shut as long as Moving is true.
    animator_->SetBool("Moving", true);
    // Two more seconds take Run from 0.125 s to 2.125 s. The loop ends at 1 s and 2 s pass without
    // an exit because of Moving.
    Step(16);
    EXPECT_EQ(State(), "Run");
    animator_->SetBool("Moving", false);
    // Now the condition holds, but the exit time does not: six steps reach 2.875 s, and the way
    // out opens at the end of a loop.
    Step(6);
    EXPECT_EQ(State(), "Run");
    Step();  // Run leaves at the end of its loop: 3.0 s into it
    EXPECT_EQ(State(), "Normal");
    // The step ended exactly on the loop's end, so no time is left over for Normal. The waiting
    // trigger is taken in the update after this one, not in the same one.
    EXPECT_EQ(StateTime(), 0.0f);
    Step();
    EXPECT_EQ(State(), "AttackRange") << "the trigger set while in Run waited for a way out of Normal";
}

TEST_F(AnimatorTest, ExitTimeTransitionHappensExactlyAtTheClipEnd) {
    ToNormal();
    animator_->SetTrigger("AttackRange");
    Step();
    ASSERT_EQ(State(), "AttackRange");
    // The step that took the trigger already played 0.125 s, so six more make 0.875 s.
    Step(6);
    EXPECT_EQ(StateTime(), 0.875f);
    animator_->Update(0.375f);  // 0.125 s to the end, then 0.25 s of Normal
    EXPECT_EQ(State(), "Normal");
    EXPECT_EQ(StateTime(), 0.25f);
}

TEST_F(AnimatorTest, DieIsReachedFromAnyStateByItsTrigger) {
    // Set while Spawn is playing, a state with no transition of its own to Die; the one from "Any
    // State" has to serve.
    animator_->SetTrigger("Die");
    Step();
    EXPECT_EQ(State(), "Die");
    animator_->SetTrigger("Die");
    // Die has run 0.125 s and reaches 1.125 s here, past its 1 s clip. It neither loops nor has a
    // next state, so it stays. A restart would pass 0.5 s a second time and add a second "Loading"
    // to the log.
    Step(8);
    EXPECT_EQ(State(), "Die") << "not restarted by a trigger into the state it plays";
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"Loading@Die:0.500000"}));
}

TEST_F(AnimatorTest, EventsFireOnceEachAtTheirTimesAtEverySpeed) {
    // The two speeds multiply, so each pair gives how fast the attack clip runs. The expected
    // calls are the same at speed 1 and speed 2, since they hold clip times and not the time that
    // has gone by.
    struct Case {
        float animatorSpeed;
        float attackSpeed;
        // Updates of 0.125 s: 8 play the one-second clip at speed 1, and 4 play it at speed 2. The
        // stopped cases get 40, five seconds, to show that nothing creeps forward.
        int steps;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, 1, 8, {"Fire@AttackRange:0.250000", "Fire@AttackRange:0.750000"}},
        {2, 1, 4, {"Fire@AttackRange:0.250000", "Fire@AttackRange:0.750000"}},
        {1, 2, 4, {"Fire@AttackRange:0.250000", "Fire@AttackRange:0.750000"}},
        {0, 1, 40, {}},
        {1, 0, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("animator speed " + std::to_string(c.animatorSpeed) + ", attack speed " +
                     std::to_string(c.attackSpeed));
        // Sets the same controller again to return to Spawn, whatever state the last case ended
        // in.
        animator_->SetRuntimeAnimatorController(controller_);
        ToNormal();
        animator_->SetFloat("AttackSpeed", c.attackSpeed);
        animator_->SetTrigger("AttackRange");
        // Set after ToNormal, which counts on speed 1. The last line of the loop puts the speed
        // back for the same reason.
        animator_->SetSpeed(c.animatorSpeed);
        log_->calls.clear();
        std::vector<int> firedAtStep;
        for (int i = 1; i <= c.steps; ++i) {
            // A longer log after the step means that an event fired in it. Kept beside the calls,
            // the step numbers show that events also come at the right moment and not just with
            // the right time written down.
            size_t before = log_->calls.size();
            Step();
            if (log_->calls.size() > before) firedAtStep.push_back(i);
        }
        // The events are written down at the moment they fire: still inside the attack, at their times.
        EXPECT_EQ(log_->calls, c.calls);
        if (!c.calls.empty()) {
            // At a combined speed of 1 the events fall in steps 2 and 6 of 8; at 2, a second of
            // clip takes 4 steps and they fall in steps 1 and 3. The cases with a speed of 0
            // expect no calls and so stay clear of this division.
            const int stepsPerSecond = 8 / static_cast<int>(c.animatorSpeed * c.attackSpeed);
            EXPECT_EQ(firedAtStep, (std::vector<int>{stepsPerSecond / 4, stepsPerSecond * 3 / 4}));
        } else {
            EXPECT_EQ(State(), "AttackRange") << "a stopped animator still takes its trigger";
            EXPECT_EQ(StateTime(), 0.0f);
        }
        animator_->SetSpeed(1);
    }
}

TEST_F(AnimatorTest, EventAtTheStartOfALoopFiresOnEntryAndOncePerLoop) {
    ToNormal();
    animator_->SetTrigger("Run");
    // Without this, Run would leave for Normal at the end of its first loop.
    animator_->SetBool("Moving", true);
    // The last step ends exactly at 3.0 s, and the event there belongs to it, so three loops give
    // four calls. The reported times go on counting over the loops and do not fall back to 0.
    Step(24);  // 3 seconds of a 1-second loop
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"Fire@Run:0.000000", "Fire@Run:1.000000",
                                                     "Fire@Run:2.000000", "Fire@Run:3.000000"}));
}

TEST_F(AnimatorTest, OverrideClipChangesTheReportedLengthAndTheEvents) {
    AnimationClip shot;
    shot.SetName("Shotgun_Attack");
    shot.SetLength(0.5f);
    shot.AddEvent({0.125f, "Fire"});
    auto over = std::make_shared<AnimatorOverrideController>(animator_->runtimeAnimatorController());
    // The key is the name of the clip in the wrapped controller, not the name of the state that
    // plays it.
    over->SetClip("BaseAttackRange", &shot);
    animator_->SetRuntimeAnimatorController(over);
    ASSERT_EQ(State(), "Spawn") << "a new controller starts from its default state";

    std::vector<std::pair<std::string, float>> clips;
    for (const AnimationClip* clip : animator_->animationClips())
        clips.emplace_back(clip->name(), clip->length());
    // The clips keep the order of the controller's list, where BaseAttackRange stands fourth; its
    // replacement shows up in the same place.
    EXPECT_EQ(clips[3], (std::pair<std::string, float>{"Shotgun_Attack", 0.5f}));

    ToNormal();
    animator_->SetTrigger("AttackRange");
    Step();
    auto info = animator_->GetCurrentAnimatorStateInfo();
    EXPECT_TRUE(info.IsName("AttackRange"));
    // The state's name is accepted both alone and with the layer's name in front.
    EXPECT_TRUE(info.IsName("Base Layer.AttackRange"));
    EXPECT_EQ(info.length, 0.5f);
    // One step of 0.125 s is a quarter of the 0.5 s clip.
    EXPECT_EQ(info.normalizedTime, 0.25f);
    // Three more steps reach 0.5 s. Exit time 1 means the end of the clip in use, so the state
    // leaves here, where the original one-second clip would be half way.
    Step(3);
    EXPECT_EQ(State(), "Normal") << "the exit follows the shorter clip";
    // One event from the replacement, and none of the original's at 0.25 and 0.75 s.
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"Fire@AttackRange:0.125000"}));

    // An override over an override: the inner one's clips stay unless overridden again.
    auto outer = std::make_shared<AnimatorOverrideController>(animator_->runtimeAnimatorController());
    AnimationClip idle;
    idle.SetName("Calm");
    idle.SetLength(4);
    // The animator's controller is now the first override, so this lookup of "Idle" goes through
    // it to the robot controller beneath.
    outer->SetClip("Idle", &idle);
    animator_->SetRuntimeAnimatorController(outer);
    clips.clear();
    for (const AnimationClip* clip : animator_->animationClips())
        clips.emplace_back(clip->name(), clip->length());
    EXPECT_EQ(clips[1].first, "Calm");
    EXPECT_EQ(clips[3].first, "Shotgun_Attack");
}

TEST_F(AnimatorTest, CopiesPlayTheSameControllerFromItsStart) {
    auto over = std::make_shared<AnimatorOverrideController>(controller_);
    animator_->SetRuntimeAnimatorController(over);
    animator_->SetSpeed(2);
    // At speed 2 the four steps cover one second, so the original is half a second into Normal
    // when it is copied. The copy being in Spawn therefore shows that the state is not carried
    // over, while the controller and the speed are.
    ToNormal();
    auto* copy = Instantiate(object_)->GetComponent<Animator>();
    EXPECT_EQ(copy->runtimeAnimatorController(), over);
    EXPECT_EQ(copy->speed(), 2);
    EXPECT_EQ(copy->GetCurrentAnimatorStateInfo().name, "Spawn");
}

TEST_F(AnimatorTest, UnknownParametersAreLoggedAndChangeNothing) {
    LogCapture log;
    animator_->SetTrigger("Jump");
    // Run exists, but as a trigger. The call must be turned down with a warning, not taken as
    // setting the trigger.
    animator_->SetBool("Run", true);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Jump' does not exist"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Run' is a trigger"));
    // Spawn ends after its usual four steps, as if neither call had been made.
    Step(4);
    EXPECT_EQ(State(), "Normal");
}

TEST_F(AnimatorTest, RealTimeAnimatorRunsWhileTheTimeScaleIsZero) {
    SceneObject* popup = SceneObject::Create("Popup");
    Animator* realTime = popup->AddComponent<Animator>();
    // Both animators share one controller but keep their own state and time, so one can move on
    // while the other stands.
    realTime->SetRuntimeAnimatorController(controller_);
    realTime->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    Time::SetTimeScale(0);
    // Whole engine frames, not Step, because it is the engine that picks real or game time for an
    // animator. Four frames are the 0.5 s of Spawn.
    Frames(4, 0.125f);
    EXPECT_EQ(realTime->GetCurrentAnimatorStateInfo().name, "Normal");
    EXPECT_EQ(State(), "Spawn");
    EXPECT_EQ(StateTime(), 0.0f) << "game time stands still";
    Time::SetTimeScale(1);
    Frames(1, 0.125f);
    EXPECT_EQ(StateTime(), 0.125f);

    // Spawn is at 0.125 s; the second of frames that follows would carry it far into Normal if the
    // object were still active.
    object_->SetActive(false);
    Frames(8, 0.125f);
    EXPECT_EQ(State(), "Spawn") << "an inactive object's animator stands still";
}

// Sets a trigger in its per-frame hook and reads the state in its late hook of the same frame.
class DeathWatch : public Behaviour {
    KORVANE_COMPONENT(DeathWatch, Behaviour)

public:
    std::string stateSeenLate;
    // Sets the trigger anew in every frame, which does no harm once Die is playing.
    void OnUpdate() override { GetComponent<Animator>()->SetTrigger("Die"); }
    void OnLateUpdate() override { stateSeenLate = GetComponent<Animator>()->GetCurrentAnimatorStateInfo().name; }
};

TEST_F(AnimatorTest, AnimatorsRunBetweenThePerFrameAndTheLateHooks) {
    auto* watch = object_->AddComponent<DeathWatch>();
    // One frame is enough to tell the order. If the animator ran before the per-frame hook or
    // after the late one, the late hook would still see Spawn.
    Frames(1);
    EXPECT_EQ(watch->stateSeenLate, "Die");
}

// Needs no engine fixture: controllers are read from JSON without a scene or an object.
TEST(AnimatorControllerTest, BrokenControllersAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        // A part of the logged message, so the rest of its wording can change.
        const char* reason;
    };
    // Each row breaks one rule and leaves the rest valid, so the reason found must come from that
    // rule. For example, a trigger has no amount to compare, so the mode "Greater" does not suit
    // it.
    const Case cases[] = {
        {R"({"states": []})", "at least one state"},
        {R"({"states": [{"name": "A", "clip": "Missing"}]})", "a clip the controller does not have"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "is taken"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "does not exist"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "needs a condition or an exit time"},
        {R"({"parameters": [{"name": "T", "type": "Trigger"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "T", "mode": "Greater"}]}]})",
         "does not suit"},
        {R"({"parameters": [{"name": "T", "type": "Vector"}], "states": [{"name": "A"}]})",
         "Trigger, Bool, Int or Float"},
        {R"({"states": [{"name": "A", "next": "B"}]})", "next state \"B\""},
        {R"({"clips": [{"name": "C", "events": [{"time": 0.5}]}], "states": [{"name": "A"}]})",
         "\"function\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Made anew for each row, so that a message from an earlier one cannot pass for this
        // one's.
        LogCapture log;
        EXPECT_EQ(AnimatorController::FromJson(Json::parse(c.json), "test"), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason));
    }
}

}  // namespace
