/*
 * Checks routines, coroutines that components start and the engine resumes frame by frame.
 * StartRoutine runs the body up to its first unmet wait, and each call to Frames then lets those
 * whose wait is over continue. Routines and component hooks append lines to one shared trace, and
 * the tests compare its contents to prove what ran and in which order. The trace outlives a test,
 * so the fixture clears it, and tests that loop over engine states reset the engine for each case.
 * Together they cover timing, nesting, failures, stopping and which object a routine lives with.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "support/engine_fixture.h"

namespace routines_fixture {

using namespace engine;

// One list for the whole program, returned by reference so that components, free routines and
// tests append to and clear the same one.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

class Runner : public Behaviour {
    KORVANE_COMPONENT(Runner, Behaviour)

public:
    void OnPhysicsStep() override {
        if (traceHooks) Trace().push_back("physics hook");
    }
    void OnUpdate() override {
        if (traceHooks) Trace().push_back("update hook");
    }
    void OnLateUpdate() override {
        if (traceHooks) Trace().push_back("late hook");
    }
    // Off by default, so tests that compare the whole trace see only the lines of their routines
    // and not three more from each frame.
    bool traceHooks = false;

    // Writes "<name> tick" once a frame; the name is taken at the start, so it runs on without its object.
    Routine Tick(int frames) {
        const std::string line = name() + " tick";
        for (int i = 0; i < frames; ++i) {
            Trace().push_back(line);
            // The wait comes after the line is written, so the first line appears inside
            // StartRoutine and Tick(100) has written two lines after one frame.
            co_await WaitForFrame();
        }
    }
};

// A state machine in the style of the monsters: the routine named after the state runs.
class Walker : public Behaviour {
    KORVANE_COMPONENT(Walker, Behaviour)

public:
    // Ties the text names to member functions, which is what lets StartRoutine find a routine by a
    // string.
    Walker() {
        RegisterRoutine("Idle", &Walker::Idle);
        RegisterRoutine("Attack", &Walker::Attack);
    }
    Routine Idle() {
        Trace().push_back("Walker.Idle");
        // Makes the function a coroutine although it never waits. Without a co_ keyword it would
        // be an ordinary function that has to return a Routine itself.
        co_return;
    }
    Routine Attack() {
        Trace().push_back("Walker.Attack");
        co_return;
    }
};

class Jumper : public Walker {
    KORVANE_COMPONENT(Jumper, Walker)

public:
    // Attack is not virtual, so the override works through registration: the Walker constructor
    // runs first and registers its own version, and this later entry has to win. Idle is not
    // registered again and stays Walker's.
    Jumper() { RegisterRoutine("Attack", &Jumper::Attack); }
    Routine Attack() {
        Trace().push_back("Jumper.Attack");
        co_return;
    }
};

}  // namespace routines_fixture

namespace {

using namespace engine;
using korvane_test::EngineTest;
using routines_fixture::Runner;
using routines_fixture::Trace;

class RoutinesTest : public EngineTest {
protected:
    void SetUp() override {
        // The base fixture goes first because creating the object below needs the engine ready.
        // Clearing the trace removes lines left by earlier tests.
        EngineTest::SetUp();
        Trace().clear();
        runner = SceneObject::Create("Runner")->AddComponent<Runner>();
    }
    // Tests that reset the engine create a Runner of their own and leave this one alone
    // afterwards.
    Runner* runner = nullptr;
};

// The wait is a parameter, so it is kept in the coroutine's own frame while suspended. done points
// into the calling test and must stay alive for as long as the routine can still resume.
Routine WaitThenMark(WaitAwaiter wait, bool* done) {
    co_await std::move(wait);
    *done = true;
}

TEST_F(RoutinesTest, EachWaitMovesOrStandsStillWithTheTimeScale) {
    static bool flag = false;
    struct Case {
        const char* wait;
        // A factory rather than a stored wait, so each case gets a fresh one, made after its time
        // scale is set.
        std::function<WaitAwaiter()> make;
        float timeScale;
        int frames;  // of 1/60 s
        bool resumed;
    };
    // A frame is 1/60 s, so 0.1 s takes 6 frames at scale 1 and 12 at scale 0.5. The cases use one
    // frame less and one more (5 and 7, 11 and 13), which keeps float rounding at the exact
    // boundary out of the result. At scale 0.5, three frames give 0.025 s of game time, enough for
    // one 0.02 s physics step, while two give only 0.0167 s.
    const Case cases[] = {
        {"frame", WaitForFrame, 1, 1, true},
        {"frame", WaitForFrame, 0, 1, true},
        {"game seconds", [] { return WaitForSeconds(0.1f); }, 1, 5, false},
        {"game seconds", [] { return WaitForSeconds(0.1f); }, 1, 7, true},
        {"game seconds", [] { return WaitForSeconds(0.1f); }, 0.5f, 11, false},
        {"game seconds", [] { return WaitForSeconds(0.1f); }, 0.5f, 13, true},
        {"game seconds", [] { return WaitForSeconds(0.1f); }, 0, 600, false},
        {"real seconds", [] { return WaitForSecondsRealtime(0.1f); }, 1, 7, true},
        {"real seconds", [] { return WaitForSecondsRealtime(0.1f); }, 0.5f, 7, true},
        {"real seconds", [] { return WaitForSecondsRealtime(0.1f); }, 0, 7, true},
        {"real seconds", [] { return WaitForSecondsRealtime(0.1f); }, 0, 5, false},
        {"physics step", WaitForPhysicsStep, 1, 1, false},  // 1/60 s is less than one 0.02 s step
        {"physics step", WaitForPhysicsStep, 1, 2, true},
        {"physics step", WaitForPhysicsStep, 0.5f, 3, true},
        {"physics step", WaitForPhysicsStep, 0, 600, false},
        {"end of frame", WaitForEndOfFrame, 0, 1, true},
        {"condition", [] { return WaitUntil([] { return flag; }); }, 0, 3, false},
        {"condition", [] { return WaitWhile([] { return !flag; }); }, 0, 3, false},
    };
    for (const Case& c : cases) {
        // The frame counts assume that no time is left over from the previous case. With 0.01 s
        // already gathered, a single frame would reach 0.0267 s and run a physics step where none
        // is expected.
        Engine::Get().Reset();
        flag = false;
        Runner* r = SceneObject::Create("R")->AddComponent<Runner>();
        Time::SetTimeScale(c.timeScale);
        bool done = false;
        r->StartRoutine(WaitThenMark(c.make(), &done));
        // Holds for each kind of wait, the one-frame wait included: starting a routine never
        // counts as a frame.
        EXPECT_FALSE(done) << c.wait << " resumed inside the call";
        Frames(c.frames);
        EXPECT_EQ(done, c.resumed) << c.wait << " at time scale " << c.timeScale << " after " << c.frames << " frames";
    }

    // A condition is looked at once a frame whatever the time scale, and at once when started.
    Engine::Get().Reset();
    Runner* r = SceneObject::Create("R")->AddComponent<Runner>();
    Time::SetTimeScale(0);
    flag = false;
    bool done = false;
    r->StartRoutine(WaitThenMark(WaitUntil([] { return flag; }), &done));
    // Set after the start, so the routine is already suspended and only the check during the next
    // frame can wake it.
    flag = true;
    Frames(1);
    EXPECT_TRUE(done);
    done = false;
    // No frame runs after this start, so done can only become true if the routine passes the wait
    // without suspending.
    r->StartRoutine(WaitThenMark(WaitUntil([] { return flag; }), &done));
    EXPECT_TRUE(done) << "an already true condition does not wait";
}

TEST_F(RoutinesTest, PhysicsStepsFollowScaledTime) {
    int steps = 0;
    float stepDelta = 0;
    Engine::Get().AddStageCallback(Engine::Stage::PhysicsSimulation, [&] {
        ++steps;
        stepDelta = Time::deltaTime();
    });
    // Six frames are 0.1 s, exactly five steps of 0.02 s, although one frame is shorter than a
    // step. Repeating it ten times shows that the remainder is carried from frame to frame and
    // neither lost nor built up.
    for (int block = 0; block < 10; ++block) {
        steps = 0;
        Frames(6);
        EXPECT_EQ(steps, 5) << "block " << block;
    }
    EXPECT_FLOAT_EQ(stepDelta, 0.02f) << "deltaTime inside a step is the step length";
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 60.0f, 1e-6) << "and the frame time outside it";

    Time::SetTimeScale(0);
    steps = 0;
    Frames(60);
    EXPECT_EQ(steps, 0);

    Time::SetTimeScale(1);
    steps = 0;
    // 16 steps are 0.32 s of game time, where an uncapped 10 s would need 500. The unscaled delta
    // still reports the full 10 s.
    Frames(1, 10.0f);  // a long stall advances at most the capped game time
    EXPECT_EQ(steps, 16);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 10.0f, 1e-6);
}

TEST_F(RoutinesTest, AFrameRunsPhysicsWaitsFrameWaitsAndEndOfFrameWaitsInTheirPlaces) {
    runner->traceHooks = true;
    Frames(1);  // start it
    Trace().clear();
    // Label and wait are parameters, which are copied into the coroutine's frame. Captures would
    // stay in the lambda object instead.
    auto tracer = [](const char* label, WaitAwaiter wait) -> Routine {
        co_await std::move(wait);
        Trace().push_back(label);
    };
    runner->StartRoutine(tracer("after physics step", WaitForPhysicsStep()));
    runner->StartRoutine(tracer("after frame", WaitForFrame()));
    runner->StartRoutine(tracer("end of frame", WaitForEndOfFrame()));
    // Long enough for one physics step and too short for two: even with 1/60 s left from the first
    // frame the total is 0.0367 s, below 0.04. A frame of the usual length might run no step at
    // all.
    Frames(1, 0.02f);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"physics hook", "after physics step", "update hook", "after frame",
                                                 "late hook", "end of frame"}));
}

TEST_F(RoutinesTest, ARoutineRunsEagerlyUpToItsFirstWait) {
    auto routine = []() -> Routine {
        Trace().push_back("before");
        co_await WaitForFrame();
        Trace().push_back("after");
    };
    RoutineHandle h = runner->StartRoutine(routine());
    EXPECT_EQ(Trace(), std::vector<std::string>{"before"});
    // A handle is true while its routine is still waiting and turns false once it has ended, so it
    // can be tested without the trace.
    EXPECT_TRUE(h);
    Frames(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"before", "after"}));
    EXPECT_FALSE(h) << "ended";
}

// With 0 frames it never suspends, so start and end are both written in one go.
Routine Child(const char* name, int frames) {
    Trace().push_back(std::string(name) + " start");
    for (int i = 0; i < frames; ++i) co_await WaitForFrame();
    Trace().push_back(std::string(name) + " end");
}

TEST_F(RoutinesTest, NestedRoutinesRunAsPartOfTheirCaller) {
    auto parent = []() -> Routine {
        Trace().push_back("parent start");
        co_await Child("quick", 0);
        co_await Child("slow", 2);
        Trace().push_back("parent end");
    };
    RoutineHandle h = runner->StartRoutine(parent());
    // quick finishes without waiting, so the parent goes straight on to slow, all before
    // StartRoutine returns. slow then needs two frames, and the parent ends in the same frame as
    // slow.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"parent start", "quick start", "quick end", "slow start"}));
    Frames(1);
    EXPECT_TRUE(h);
    Frames(1);
    EXPECT_EQ(Trace().back(), "parent end");
    EXPECT_FALSE(h);

    // Stopping the caller stops the nested routine with it.
    Trace().clear();
    RoutineHandle again = runner->StartRoutine(parent());
    runner->StopRoutine(again);
    Frames(3);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"parent start", "quick start", "quick end", "slow start"}));
    // The nested routine must not stay behind in the scheduler once its caller is stopped.
    EXPECT_EQ(RoutineScheduler::Get().runningCount(), 0u);
}

TEST_F(RoutinesTest, ANestedFailureReachesTheCallerAndALoneFailureIsLogged) {
    auto thrower = []() -> Routine {
        co_await WaitForFrame();
        throw std::runtime_error("nested boom");
    };
    // thrower is captured, and captures live in the lambda object and not in the coroutine.
    // catcher is therefore a named local that outlasts the routine; a temporary would be gone by
    // the time it resumes.
    auto catcher = [thrower]() -> Routine {
        try {
            co_await thrower();
        } catch (const std::exception& e) {
            Trace().push_back(std::string("caught ") + e.what());
        }
    };
    runner->StartRoutine(catcher());
    Frames(1);
    EXPECT_EQ(Trace(), std::vector<std::string>{"caught nested boom"});

    LogCapture capture;
    // Nobody awaits this one, so the exception has nowhere to go but the log. The second argument
    // is the name that the message shows.
    runner->StartRoutine(thrower(), "Explode");
    Frames(1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "routine 'Explode' on Runner (Runner): nested boom"));
    EXPECT_EQ(RoutineScheduler::Get().runningCount(), 0u);
}

TEST_F(RoutinesTest, WaitingForAnotherRoutineOrAnOperation) {
    RoutineHandle slow = runner->StartRoutine(Child("slow", 3));
    auto operation = std::make_shared<AsyncOperation>();
    // Both parameters are taken by value, so the suspended routine holds its own handle and its
    // own share of the operation.
    auto waiter = [](RoutineHandle other, std::shared_ptr<AsyncOperation> op) -> Routine {
        co_await other;
        Trace().push_back("routine done");
        co_await op;
        Trace().push_back("operation done");
    };
    runner->StartRoutine(waiter(slow, operation));
    Frames(3);
    // slow ends in the third frame, and the waiter must notice it within that same frame.
    EXPECT_EQ(Trace().back(), "routine done");
    // Two idle frames show that an unfinished operation keeps the routine waiting.
    Frames(2);
    EXPECT_EQ(Trace().back(), "routine done");
    operation->Complete();
    Frames(1);
    EXPECT_EQ(Trace().back(), "operation done");
}

TEST_F(RoutinesTest, StopByHandleByNameAndAll) {
    auto forever = [](const char* name) -> Routine {
        while (true) {
            co_await WaitForFrame();
            Trace().push_back(name);
        }
    };
    RoutineHandle a = runner->StartRoutine(forever("a"), "A");
    runner->StartRoutine(forever("b1"), "B");
    runner->StartRoutine(forever("b2"), "B");
    // Started without a name and with its handle dropped, so neither of the first two stops
    // reaches it, only StopAllRoutines.
    runner->StartRoutine(forever("c"));
    Frames(1);
    EXPECT_EQ(Trace().size(), 4u);

    struct Case {
        std::function<void()> stop;
        std::vector<std::string> left;
    };
    // The steps build on each other and must run in this order: a by its handle, then both
    // routines named B at once, then the rest.
    const Case steps[] = {
        {[&] { runner->StopRoutine(a); }, {"b1", "b2", "c"}},
        {[&] { runner->StopRoutine("B"); }, {"c"}},
        {[&] { runner->StopAllRoutines(); }, {}},
    };
    for (const Case& step : steps) {
        step.stop();
        // Cleared after the stop, so the next frame records only the routines that are still
        // running.
        Trace().clear();
        Frames(1);
        EXPECT_EQ(Trace(), step.left);
    }
    EXPECT_EQ(RoutineScheduler::Get().runningCount(), 0u);
}

TEST_F(RoutinesTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
    static RoutineHandle self;
    auto routine = [](Runner* r) -> Routine {
        // This wait lets StartRoutine return and assign self first. Without it the routine would
        // stop an empty handle and run on.
        co_await WaitForFrame();
        // Stopping does not cut the running code short: the next line still executes, and the
        // routine ends only when it reaches its next wait.
        r->StopRoutine(self);
        Trace().push_back("ran to the wait");
        co_await WaitForFrame();
        Trace().push_back("never");
    };
    self = runner->StartRoutine(routine(runner));
    Frames(3);
    EXPECT_EQ(Trace(), std::vector<std::string>{"ran to the wait"});
    EXPECT_FALSE(self);

    // Stopping another routine from inside a routine is just as safe.
    Trace().clear();
    RoutineHandle victim = runner->StartRoutine(Child("victim", 5));
    auto killer = [](Runner* r, RoutineHandle v) -> Routine {
        co_await WaitForFrame();
        r->StopRoutine(v);
    };
    runner->StartRoutine(killer(runner, victim));
    // One frame more than the victim would need to finish, so a stop that failed would show up as
    // "victim end".
    Frames(6);
    EXPECT_EQ(Trace(), std::vector<std::string>{"victim start"});
}

TEST_F(RoutinesTest, RoutinesEndWithTheirObjectButNotWithADisabledComponent) {
    struct Case {
        const char* what;
        std::function<void(Runner*)> act;
        bool keepsRunning;
    };
    // Disabling only the component is the one case that leaves the routine alive. Deactivating the
    // object or its parent, or destroying the object or the component, ends it.
    const Case cases[] = {
        {"component disabled", [](Runner* r) { r->SetEnabled(false); }, true},
        {"object deactivated", [](Runner* r) { r->sceneObject()->SetActive(false); }, false},
        {"parent deactivated", [](Runner* r) { r->transform()->parent()->sceneObject()->SetActive(false); }, false},
        {"object destroyed", [](Runner* r) { Destroy(r->sceneObject()); }, false},
        {"component destroyed", [](Runner* r) { Destroy(r); }, false},
    };
    for (const Case& c : cases) {
        Engine::Get().Reset();
        SceneObject* parent = SceneObject::Create("Parent");
        Runner* r = SceneObject::Create("R")->AddComponent<Runner>();
        r->transform()->SetParent(parent->transform());
        // 100 frames are far more than the two that run here, so an ended handle can only be the
        // effect of the action.
        RoutineHandle h = r->StartRoutine(Child("long", 100));
        Frames(1);
        c.act(r);
        // Gives the engine a full frame to carry out the action before the handle is checked.
        Frames(1);
        EXPECT_EQ(static_cast<bool>(h), c.keepsRunning) << c.what;
    }

    LogCapture capture;
    Runner* r = SceneObject::Create("Off")->AddComponent<Runner>();
    r->sceneObject()->SetActive(false);
    // An inactive object refuses new routines: the handle is empty and an error is logged.
    EXPECT_FALSE(r->StartRoutine(Child("refused", 1)));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "inactive"));
}

TEST_F(RoutinesTest, ARoutineStartedOnOneComponentForAnotherLivesWithTheFirst) {
    Runner* other = SceneObject::Create("Other")->AddComponent<Runner>();
    // The other component's own routine, started on this one.
    RoutineHandle h = runner->StartRoutine(other->Tick(100));
    EXPECT_EQ(Trace(), std::vector<std::string>{"Other tick"});
    Frames(1);
    EXPECT_EQ(Trace().size(), 2u);
    other->sceneObject()->SetActive(false);
    Destroy(other->sceneObject());
    Frames(1);
    EXPECT_TRUE(h) << "the owner of the routine's code going away does not end it";
    EXPECT_EQ(Trace().size(), 3u);
    Destroy(runner->sceneObject());
    Frames(1);
    EXPECT_FALSE(h) << "the component it was started on going away does";
    // The length is noted after the routine has ended and compared two frames later, so a late
    // resume would be noticed.
    const size_t ran = Trace().size();
    Frames(2);
    EXPECT_EQ(Trace().size(), ran) << "it ran no more";
}

TEST_F(RoutinesTest, StartByNameRunsTheMostDerivedRoutine) {
    auto* walker = SceneObject::Create("W")->AddComponent<routines_fixture::Walker>();
    auto* jumper = SceneObject::Create("J")->AddComponent<routines_fixture::Jumper>();
    walker->StartRoutine("Attack");
    jumper->StartRoutine("Attack");
    jumper->StartRoutine("Idle");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Walker.Attack", "Jumper.Attack", "Walker.Idle"}));
    LogCapture capture;
    // An unknown name gives an empty handle and an error instead of an exception.
    EXPECT_FALSE(jumper->StartRoutine("Fly"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "No routine named 'Fly'"));
}

}  // namespace
