/*
 * Drives small scenes frame by frame and checks what becomes of their objects: hook order, delayed
 * destruction, lookups, tree changes and scene loads. Recording behaviours write to a shared hook
 * log, which the fixture empties before each test and TakeLog drains between steps, so an
 * expectation sees just the hooks since the last drain. Destroy and LoadSceneAsync only ask for
 * work, so most results are checked after Frames has run. A few behaviours destroy, throw or move
 * objects from inside their own hooks, to show that the frame and the tree survive it.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using korvane_test::EngineTest;
using korvane_test::HookLog;
using korvane_test::HookRecorder;

class ObjectsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The log outlives a single test, so entries of an earlier one must not be counted here.
        HookLog().clear();
    }
    // Hands over the entries and leaves the log empty; calling it without using the result simply
    // drops what was written so far.
    static std::vector<std::string> TakeLog() { return std::exchange(HookLog(), {}); }
};

using Log = std::vector<std::string>;

class Killer : public Behaviour {
    KORVANE_COMPONENT(Killer, Behaviour)

public:
    // Set by the test before the first frame. A Ref tests false once its target is gone, where a
    // plain pointer would dangle.
    Ref<SceneObject> victim;
    void OnUpdate() override {
        Destroy(victim.get());
        // Written after the Destroy call, so any victim hooks listed behind it prove that the call
        // did not destroy at once.
        HookLog().push_back("killed");
    }
};

class Thrower : public Behaviour {
    KORVANE_COMPONENT(Thrower, Behaviour)

public:
    // Throws on every update, not just once, so each frame in the test has a failing hook.
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

TEST_F(ObjectsTest, HooksOnCreationRunInOrderAcrossTheFirstFrames) {
    SceneObject* a = SceneObject::Create("A");
    a->AddComponent<HookRecorder>();
    SceneObject* b = SceneObject::Create("B");
    b->AddComponent<HookRecorder>();
    // Both hooks run inside AddComponent, so A is finished before B exists. In the frames below,
    // each kind of hook goes to all objects before the next kind begins.
    EXPECT_EQ(TakeLog(), (Log{"A:OnCreated", "A:OnEnabled", "B:OnCreated", "B:OnEnabled"}));

    Frames(1, 0.01f);  // too short for a physics step
    EXPECT_EQ(TakeLog(), (Log{"A:OnStart", "B:OnStart", "A:OnUpdate", "B:OnUpdate", "A:OnLateUpdate",
                              "B:OnLateUpdate"}));

    // Together with the 0.01 s before, this is enough for one physics step, which runs ahead of
    // the updates. OnStart does not come again.
    Frames(1, 0.02f);
    EXPECT_EQ(TakeLog(), (Log{"A:OnPhysicsStep", "B:OnPhysicsStep", "A:OnUpdate", "B:OnUpdate",
                              "A:OnLateUpdate", "B:OnLateUpdate"}));
}

TEST_F(ObjectsTest, InstantiateRunsCreatedAndEnabledHooksParentFirstBeforeReturning) {
    auto root = SceneObject::CreateDormant("Root");
    root->AddComponent<HookRecorder>();
    auto child = SceneObject::CreateDormant("Child");
    child->AddComponent<HookRecorder>();
    auto hidden = SceneObject::CreateDormant("Hidden");
    hidden->AddComponent<HookRecorder>();
    // Switched off while dormant, so the copy starts out with this child inactive.
    hidden->SetActive(false);
    // Ownership moves into the tree, so from here on the child is reached through its parent and
    // not through this variable.
    SceneObject::Attach(std::move(child), root->transform(), false);
    SceneObject::Attach(std::move(hidden), root->transform(), false);
    EXPECT_TRUE(TakeLog().empty()) << "a dormant tree runs no hooks";

    SceneObject* copy = Instantiate(root.get());
    // The hooks have already run when Instantiate returns. Hidden is missing because it is
    // inactive, yet it was copied, as the child count shows.
    EXPECT_EQ(TakeLog(), (Log{"Root:OnCreated", "Root:OnEnabled", "Child:OnCreated", "Child:OnEnabled"}));
    ASSERT_EQ(copy->transform()->childCount(), 2);

    // An inactive child is created only when it first becomes active.
    copy->transform()->Find("Hidden")->sceneObject()->SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"Hidden:OnCreated", "Hidden:OnEnabled"}));
}

TEST_F(ObjectsTest, DestroyRunsDisabledAndDestroyedAtTheEndOfTheFrameParentFirst) {
    SceneObject* parent = SceneObject::Create("P");
    parent->AddComponent<HookRecorder>();
    SceneObject* child = SceneObject::Create("C");
    child->AddComponent<HookRecorder>();
    child->transform()->SetParent(parent->transform());
    // Gets OnStart out of the way, so that the log below holds a plain frame.
    Frames(1);
    TakeLog();

    // Created last, so its update comes after those of P and C, and killed appears behind them in
    // the log.
    SceneObject* killerObject = SceneObject::Create("K");
    killerObject->AddComponent<Killer>()->victim = parent;
    // Kept very short so that no physics step gets into the expected list.
    Frames(1, 0.001f);
    Log log = TakeLog();
    // Destruction waits for the end of the frame: the victims still got this frame's hooks.
    Log expected{"P:OnUpdate",   "C:OnUpdate",    "killed",       "P:OnLateUpdate", "C:OnLateUpdate",
                 "P:OnDisabled", "P:OnDestroyed", "C:OnDisabled", "C:OnDestroyed"};
    // P gets both of its ending hooks before C gets its first, so a parent's OnDestroyed can still
    // reach its children.
    EXPECT_EQ(log, expected);
    EXPECT_EQ(SceneObject::Find("C"), nullptr);
}

TEST_F(ObjectsTest, DisablingAComponentCallsOnDisabledAndStopsItsHooks) {
    SceneObject* a = SceneObject::Create("A");
    auto* rec = a->AddComponent<HookRecorder>();
    Frames(1, 0.001f);
    TakeLog();
    rec->SetEnabled(false);
    // A whole frame passes while the component is disabled, and it adds nothing to the log.
    Frames(1, 0.001f);
    rec->SetEnabled(true);
    // Enabling again does not repeat OnCreated, which belongs to the first activation.
    EXPECT_EQ(TakeLog(), (Log{"A:OnDisabled", "A:OnEnabled"}));
    // Switching the whole object off and on gives its component the same pair of hooks as
    // switching the component itself.
    a->SetActive(false);
    a->SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"A:OnDisabled", "A:OnEnabled"}));
}

TEST_F(ObjectsTest, RefTestsFalseOnceTheTargetIsGone) {
    SceneObject* a = SceneObject::Create("A");
    Ref<SceneObject> object(a);
    Ref<HookRecorder> component(a->AddComponent<HookRecorder>());
    // The three Refs cover the object, an added component and the built-in transform, and all must
    // turn false together.
    Ref<Transform> transform(a->transform());

    Destroy(a);
    EXPECT_TRUE(object) << "still there until the end of the frame";
    EXPECT_TRUE(object->IsDestroying());
    Frames(1);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_FALSE(transform);

    SceneObject* b = SceneObject::Create("B");
    Ref<SceneObject> other(b);
    EXPECT_FALSE(object) << "a new object in the freed slot does not revive an old Ref";
    // Unlike Destroy, this does not wait for a frame, so the Ref is false on the very next line.
    DestroyImmediate(b);
    EXPECT_FALSE(other);
}

TEST_F(ObjectsTest, DestroyWithDelayWaitsForGameTime) {
    Ref<SceneObject> a(SceneObject::Create("A"));
    Destroy(a.get(), 0.5f);
    Frames(29);  // 0.483 s
    EXPECT_TRUE(a);
    // Two frames lead to 31/60, about 0.517 s. Stopping at 30 would land right on 0.5 s, where
    // rounding would decide the outcome.
    Frames(2);
    EXPECT_FALSE(a);
}

TEST_F(ObjectsTest, DestroyingAComponentLeavesItsObject) {
    SceneObject* a = SceneObject::Create("A");
    Ref<HookRecorder> rec(a->AddComponent<HookRecorder>());
    Destroy(rec.get());
    Frames(1);
    EXPECT_FALSE(rec);
    EXPECT_EQ(a->GetComponent<HookRecorder>(), nullptr);
    EXPECT_NE(SceneObject::Find("A"), nullptr);
    LogCapture capture;
    // The transform cannot be removed on its own: the request is refused with an error.
    Destroy(a->transform());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "transform"));
}

TEST_F(ObjectsTest, FindsSeeOnlyActiveObjects) {
    SceneObject* shown = SceneObject::Create("Target");
    shown->SetTag("Monsters");
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* hiddenChild = SceneObject::Create("Child");
    hiddenChild->SetTag("Monsters");
    // The only recorder in the scene, so the search by type below finds nothing once this child is
    // hidden.
    hiddenChild->AddComponent<HookRecorder>();
    hiddenChild->transform()->SetParent(parent->transform());

    EXPECT_EQ(SceneObject::Find("Child"), hiddenChild);
    EXPECT_EQ(SceneObject::FindAllWithTag("Monsters").size(), 2u);
    // The child's own switch is not touched; being under an inactive parent is enough to hide it
    // from every search.
    parent->SetActive(false);
    EXPECT_EQ(SceneObject::Find("Child"), nullptr) << "inactive through its parent";
    EXPECT_EQ(SceneObject::FindAllWithTag("Monsters"), std::vector<SceneObject*>{shown});
    EXPECT_EQ(FindObjectOfType<HookRecorder>(), nullptr);
    shown->SetActive(false);
    EXPECT_EQ(SceneObject::Find("Target"), nullptr);
    EXPECT_EQ(SceneObject::FindWithTag("Monsters"), nullptr);
}

TEST_F(ObjectsTest, GetComponentFindsBaseTypesOnTheObjectChildrenAndParents) {
    SceneObject* parent = SceneObject::Create("P");
    SceneObject* child = SceneObject::Create("C");
    child->transform()->SetParent(parent->transform());
    auto* rec = child->AddComponent<HookRecorder>();
    EXPECT_EQ(child->GetComponent<Behaviour>(), rec);
    EXPECT_EQ(parent->GetComponentInChildren<HookRecorder>(), rec);
    // The search upwards starts at the component's own object, so it finds the child's transform
    // and not the parent's.
    EXPECT_EQ(rec->GetComponentInParent<Transform>(), child->transform());
    EXPECT_EQ(parent->GetComponent<HookRecorder>(), nullptr);
    child->SetActive(false);
    // Inactive children are skipped unless the argument asks for them.
    EXPECT_EQ(parent->GetComponentInChildren<HookRecorder>(), nullptr);
    EXPECT_EQ(parent->GetComponentInChildren<HookRecorder>(true), rec);
}

// A small tree of component classes: one without a registration of its own, one that is also a
// handler-style interface.
class Tool : public Behaviour {
    KORVANE_COMPONENT(Tool, Behaviour)
};
class Hammer : public Tool {
    KORVANE_COMPONENT(Hammer, Tool)
};
// Has no registration of its own and so carries Hammer's. A lookup that trusted the registered
// class alone could not tell the two apart.
class ClawHammer : public Hammer {};
// Not a component at all, so a lookup for it has to go sideways from a component to its second
// base.
class Adjustable {
public:
    virtual ~Adjustable() = default;
};
class Wrench : public Tool, public Adjustable {
    KORVANE_COMPONENT(Wrench, Tool)
};

TEST_F(ObjectsTest, GetComponentAnswersForEachObjectsOwnClass) {
    // Asked in an order where an answer kept for one class would be wrong for the next.
    SceneObject* o = SceneObject::Create("Toolbox");
    // Built first and then handed over. The cast brings the returned pointer back to the real
    // class, which the comparisons below need.
    auto* claw = static_cast<ClawHammer*>(o->AddComponent(std::make_unique<ClawHammer>()));
    SceneObject* h = SceneObject::Create("Hammer");
    auto* hammer = h->AddComponent<Hammer>();
    SceneObject* t = SceneObject::Create("Tool");
    auto* tool = t->AddComponent<Tool>();
    SceneObject* w = SceneObject::Create("Wrench");
    auto* wrench = w->AddComponent<Wrench>();
    // The second round repeats every question after all have been answered once, so an answer
    // remembered wrongly in the first round would show up here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first asks" : "asked again");
        EXPECT_EQ(o->GetComponent<Hammer>(), claw);
        EXPECT_EQ(h->GetComponent<ClawHammer>(), nullptr) << "a hammer is no claw hammer";
        EXPECT_EQ(o->GetComponent<ClawHammer>(), claw);
        EXPECT_EQ(h->GetComponent<Hammer>(), hammer);
        EXPECT_EQ(t->GetComponent<Hammer>(), nullptr);
        EXPECT_EQ(h->GetComponent<Tool>(), hammer);
        EXPECT_EQ(t->GetComponent<Tool>(), tool);
        // The interface part may lie at another address than the Tool part, so the expected
        // pointer is converted in the same way.
        EXPECT_EQ(w->GetComponent<Adjustable>(), static_cast<Adjustable*>(wrench));
        EXPECT_EQ(h->GetComponent<Adjustable>(), nullptr);
        EXPECT_EQ(w->GetComponent<Hammer>(), nullptr);
        EXPECT_EQ(o->GetComponent<Transform>(), o->transform());
    }
    auto* second = o->AddComponent<Wrench>();
    auto* third = o->AddComponent<Tool>();
    // Results follow the order in which the components were added, and derived classes count as
    // tools.
    EXPECT_EQ(o->GetComponents<Tool>(), (std::vector<Tool*>{claw, second, third}));
    EXPECT_EQ(o->GetComponents<Hammer>(), std::vector<Hammer*>{claw});
    w->transform()->SetParent(o->transform());
    // The object's own components come first, then those of its children.
    EXPECT_EQ(o->GetComponentsInChildren<Wrench>(), (std::vector<Wrench*>{second, wrench}));
}

TEST_F(ObjectsTest, KeptObjectsSurviveASceneLoadWhileTheOthersAreDestroyed) {
    // The function given here fills the scene when it is loaded, so FromNext does not exist until
    // then.
    Engine::Get().RegisterScene("Next", [](Scene&) { SceneObject::Create("FromNext"); });
    SceneObject* kept = SceneObject::Create("Kept");
    kept->AddComponent<HookRecorder>();
    DontDestroyOnLoad(kept);
    SceneObject* gone = SceneObject::Create("Gone");
    gone->AddComponent<HookRecorder>();
    Ref<SceneObject> goneRef(gone);
    Frames(1);
    // Clears the creation and first-frame entries, so that the log covers the load alone.
    TakeLog();

    auto load = Engine::Get().LoadSceneAsync("Next");
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->isDone()) << "a load finishes on a later frame";
    Frames(1, 0.001f);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(Engine::Get().activeScene()->name(), "Next");
    EXPECT_FALSE(goneRef);
    EXPECT_NE(SceneObject::Find("Kept"), nullptr);
    EXPECT_NE(SceneObject::Find("FromNext"), nullptr);
    Log log = TakeLog();
    // The old scene is torn down before the updates of the same frame. Kept is neither disabled
    // nor enabled again; it simply goes on updating.
    EXPECT_EQ(log, (Log{"Gone:OnDisabled", "Gone:OnDestroyed", "Kept:OnUpdate", "Kept:OnLateUpdate"}));

    LogCapture capture;
    // An unknown name gives a null handle at once, so callers have to check the result before
    // asking whether it is done.
    EXPECT_EQ(Engine::Get().LoadSceneAsync("Missing"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Missing"));
}

TEST_F(ObjectsTest, FocusReachesEveryActiveBehaviour) {
    SceneObject::Create("A")->AddComponent<HookRecorder>();
    SceneObject* off = SceneObject::Create("Off");
    off->AddComponent<HookRecorder>();
    off->SetActive(false);
    // Drops the hooks of creating both objects and switching one off, leaving only the focus calls
    // to compare.
    TakeLog();
    Engine::Get().SendApplicationFocus(true);
    Engine::Get().SendApplicationFocus(false);
    EXPECT_EQ(TakeLog(), (Log{"A:Focus", "A:Blur"}));
}

TEST_F(ObjectsTest, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    // Created before A, so its exception comes first and A's update shows that the loop went on.
    SceneObject::Create("T")->AddComponent<Thrower>();
    SceneObject::Create("A")->AddComponent<HookRecorder>();
    // The first frame also brings OnStart, so it is run and dropped before anything is compared.
    Frames(1);
    TakeLog();
    LogCapture capture;
    Frames(1, 0.001f);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
    // The message names the hook, the object and the class, which is what is needed to find the
    // failing script.
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "OnUpdate of T (Thrower)"));
    EXPECT_EQ(TakeLog(), (Log{"A:OnUpdate", "A:OnLateUpdate"}));
}

TEST_F(ObjectsTest, TransformKeepsOrMovesTheWorldPoseWhenReparented) {
    SceneObject* parent = SceneObject::Create("P");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    SceneObject* child = SceneObject::Create("C");
    child->transform()->SetPosition({10, 0, 1});

    // With true the world position stays. The child is 1 ahead on z, and as the parent is turned
    // 90 degrees about y, that offset becomes -1 on the parent's x axis.
    child->transform()->SetParent(parent->transform(), true);
    EXPECT_TRUE(child->transform()->position() == Vector3(10, 0, 1));
    EXPECT_TRUE(child->transform()->localPosition() == Vector3(-1, 0, 0));

    // With false the local numbers stay, so (-1, 0, 0) now counts from the world's origin.
    child->transform()->SetParent(nullptr, false);
    EXPECT_TRUE(child->transform()->position() == Vector3(-1, 0, 0)) << "the local pose was kept";

    child->transform()->SetParent(parent->transform(), false);
    child->transform()->SetLocalRotation(Quaternion::identity());
    EXPECT_TRUE(child->transform()->forward() == Vector3(1, 0, 0)) << "turned with its parent";
    EXPECT_EQ(parent->transform()->Find("C"), child->transform());

    // Sibling order, with siblings to order against.
    SceneObject* second = SceneObject::Create("S2");
    SceneObject* third = SceneObject::Create("S3");
    second->transform()->SetParent(parent->transform(), false);
    third->transform()->SetParent(parent->transform(), false);
    // Reads the children by index each time, so it shows the order as it stands after every move.
    auto order = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < parent->transform()->childCount(); ++i)
            names.push_back(parent->transform()->GetChild(i)->sceneObject()->name());
        return names;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{"C", "S2", "S3"})) << "children in the order they came";
    third->transform()->SetAsFirstSibling();
    EXPECT_EQ(order(), (std::vector<std::string>{"S3", "C", "S2"}));
    EXPECT_EQ(third->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(child->transform()->GetSiblingIndex(), 1);
    child->transform()->SetAsLastSibling();
    EXPECT_EQ(order(), (std::vector<std::string>{"S3", "S2", "C"}));
    EXPECT_EQ(child->transform()->GetSiblingIndex(), 2);
    // Moving S2 from place 1 to 0 shifts S3 back by one, while C keeps the end.
    second->transform()->SetSiblingIndex(0);
    EXPECT_EQ(order(), (std::vector<std::string>{"S2", "S3", "C"}));

    LogCapture capture;
    // C is below P, so this would close a loop in the tree. The call logs an error and leaves P
    // without a parent.
    parent->transform()->SetParent(child->transform());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "descendant"));
    EXPECT_EQ(parent->transform()->parent(), nullptr);
}

TEST_F(ObjectsTest, InstanceIdsAreUniquePerObject) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // An object and its own transform have different ids as well, so an id names exactly one of
    // them.
    EXPECT_NE(a->GetInstanceID(), a->transform()->GetInstanceID());
}

}  // namespace

namespace {

using namespace engine;
using korvane_test::EngineTest;
using korvane_test::HookLog;
using korvane_test::HookRecorder;

// Moves a child out of its dying parent from the parent's OnDestroyed.
class Evacuator : public Behaviour {
    KORVANE_COMPONENT(Evacuator, Behaviour)

public:
    Ref<SceneObject> child;
    // Runs while the parent is going but before the walk gets to the child, as parents come first.
    // The Ref must have been set by then.
    void OnDestroyed() override { child->transform()->SetParent(nullptr); }
};

using TreeChangesTest = ObjectsTest;

// A child moved out of a dying tree before the walk reaches it lives on as an ordinary object.
TEST_F(TreeChangesTest, AChildMovedOutOfADyingTreeLivesOn) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<HookRecorder>();
    parent->AddComponent<Evacuator>()->child = child;
    Frames(1);
    // Start-up entries are dropped, so the checks below look only at the frame of the destruction.
    HookLog().clear();
    Destroy(parent);
    Frames(1);
    Ref<SceneObject> survivor(child);
    ASSERT_TRUE(survivor);
    EXPECT_FALSE(survivor->IsDestroying());
    EXPECT_TRUE(survivor->activeInHierarchy());
    EXPECT_EQ(SceneObject::Find("Child"), child);
    for (const std::string& hook : HookLog()) {
        EXPECT_NE(hook, "Child:OnDisabled") << "the survivor is not disabled";
        EXPECT_NE(hook, "Child:OnDestroyed") << "the survivor is not destroyed";
    }
    // Shows that the child's recorder was really writing in this frame; without it, the two
    // missing hooks above would prove nothing.
    EXPECT_NE(std::find(HookLog().begin(), HookLog().end(), "Child:OnUpdate"), HookLog().end());
}

// Moves the object it sits on out of its dying parent, from its own OnDestroyed.
class Runaway : public Behaviour {
    KORVANE_COMPONENT(Runaway, Behaviour)

public:
    // Here the object's own destruction has already begun, which is the difference from being
    // moved out by its parent.
    void OnDestroyed() override { transform()->SetParent(nullptr); }
};

// An object whose destroyed hooks ran still goes, even when it left the tree in them.
TEST_F(TreeChangesTest, AChildThatLeavesInItsOwnDestroyedHookStillGoes) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Runaway>();
    Ref<SceneObject> ref(child);
    Destroy(parent);
    Frames(1);
    EXPECT_FALSE(ref);
    // Leaving the parent makes the object a root of the scene. The count of 0 shows that no entry
    // for it stays behind once it is gone.
    EXPECT_EQ(Engine::Get().activeScene()->rootCount(), 0);
}

}  // namespace
