// The lifecycle every component follows, which back ends (colliders, renderers, sources) keep step with.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using korvane_test::EngineTest;
using korvane_test::HookLog;

// A plain component, as a collider or renderer is: it writes down every lifecycle hook it gets.
class Probe : public Component {
    KORVANE_COMPONENT(Probe, Component)

public:
    int size = 0;
    static void DeclareFields(FieldTable<Probe>& f) { f.Add("size", &Probe::size); }
    // The size is part of the entry to show that the fields already hold their loaded values when
    // this hook runs.
    void OnFieldsLoaded() override { Note("FieldsLoaded(" + std::to_string(size) + ")"); }
    void OnAttached() override { Note("Attached"); }
    void OnLive() override { Note("Live"); }
    void OnActiveChanged(bool active) override { Note(active ? "Active" : "Inactive"); }
    // Writes down the layer the object had before: going from 0 to 5 gives Layer(0).
    void OnLayerChanged(int oldLayer) override { Note("Layer(" + std::to_string(oldLayer) + ")"); }
    void OnNotLive() override { Note("NotLive"); }
    void OnRemoved() override { Note("Removed"); }

private:
    // Entries start with the object's name, so one shared list can show the order across several
    // objects.
    void Note(const std::string& hook) { HookLog().push_back(name() + ":" + hook); }
};

// A behaviour that writes down its lifecycle and script hooks in one list.
class ScriptProbe : public korvane_test::HookRecorder {
    KORVANE_COMPONENT(ScriptProbe, korvane_test::HookRecorder)

public:
    void OnLive() override { HookLog().push_back(name() + ":Live"); }
    void OnNotLive() override { HookLog().push_back(name() + ":NotLive"); }
    void OnRemoved() override { HookLog().push_back(name() + ":Removed"); }
    // This and the two empty overrides below keep the recorder's own per-frame entries out of the
    // list, leaving only lifecycle and script hooks to compare.
    void OnPhysicsStep() override {}
    void OnUpdate() override {}
    void OnLateUpdate() override {}
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list is shared by all tests that use it, so entries left by an earlier one are
        // dropped here.
        HookLog().clear();
    }
    // Returns the entries and empties the list in one step, so each expectation sees just what
    // happened since the last call.
    static std::vector<std::string> Take() { return std::exchange(HookLog(), {}); }
};

using Log = std::vector<std::string>;

TEST_F(LifecycleTest, APlainComponentFollowsItsObjectThroughEveryChange) {
    SceneObject* box = SceneObject::Create("Box");
    box->AddComponent<Probe>();
    // An object made with Create is in the scene at once, so its component is attached and live
    // before AddComponent returns.
    EXPECT_EQ(Take(), (Log{"Box:Attached", "Box:Live"}));
    box->SetLayer(5);
    EXPECT_EQ(Take(), (Log{"Box:Layer(0)"}));
    box->SetLayer(5);
    EXPECT_EQ(Take(), Log{}) << "no change, no hook";
    box->SetActive(false);
    // The two changes mirror each other: Inactive comes before NotLive on the way out, and Live
    // before Active on the way back.
    EXPECT_EQ(Take(), (Log{"Box:Inactive", "Box:NotLive"}));
    box->SetActive(true);
    EXPECT_EQ(Take(), (Log{"Box:Live", "Box:Active"}));
    // Destruction waits for the end of the frame, so the hooks appear only after Frames. The
    // object is not switched inactive on the way, hence no Inactive entry.
    Destroy(box);
    Frames(1);
    EXPECT_EQ(Take(), (Log{"Box:NotLive", "Box:Removed"}));
}

TEST_F(LifecycleTest, ComponentsOfATemplateHearOfTheirFieldsThenOfTheSceneWhenCopied) {
    auto t = Template::FromJson(Json::parse(R"({"name": "Crate", "active": false,
        "components": [{"type": "Probe", "size": 4}], "children": [{"name": "Lid", "components": [{"type": "Probe"}]}]})"),
                                "crate.template.json");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Take(), (Log{"Crate:FieldsLoaded(4)", "Lid:FieldsLoaded(0)"})) << "dormant: fields only";
    // The copy reports its fields again. The whole tree gets its fields before any part is
    // attached, so a component can count on its children's values in OnAttached.
    SceneObject* copy = Instantiate(*t);
    EXPECT_EQ(Take(), (Log{"Crate:FieldsLoaded(4)", "Lid:FieldsLoaded(0)", "Crate:Attached", "Lid:Attached"}))
        << "an inactive copy is attached but not live";
    copy->SetActive(true);
    // One object gets both hooks before its child gets any.
    EXPECT_EQ(Take(), (Log{"Crate:Live", "Crate:Active", "Lid:Live", "Lid:Active"}));
    // Only the Crate's component goes; the Lid's probe hears nothing.
    Destroy(copy->GetComponent<Probe>());
    Frames(1);
    EXPECT_EQ(Take(), (Log{"Crate:NotLive", "Crate:Removed"})) << "removing a component leaves its object";
}

TEST_F(LifecycleTest, ABehaviourIsLiveBeforeItsScriptHooksAndNotLiveAfterThem) {
    SceneObject* ship = SceneObject::Create("Ship");
    auto* script = ship->AddComponent<ScriptProbe>();
    // Going live comes first, so a script can already use what its OnLive set up when OnCreated
    // runs.
    EXPECT_EQ(Take(), (Log{"Ship:Live", "Ship:OnCreated", "Ship:OnEnabled"}));
    script->SetEnabled(false);
    EXPECT_EQ(Take(), (Log{"Ship:OnDisabled", "Ship:NotLive"}));
    script->SetEnabled(true);
    EXPECT_EQ(Take(), (Log{"Ship:Live", "Ship:OnEnabled"}));
    Frames(1);
    // Drops what the first frame wrote, so that the list below holds only the destruction.
    Take();
    Destroy(ship);
    Frames(1);
    // The script hooks finish before NotLive, so they can still use whatever that hook tears down.
    EXPECT_EQ(Take(), (Log{"Ship:OnDisabled", "Ship:OnDestroyed", "Ship:NotLive", "Ship:Removed"}));
}

}  // namespace
