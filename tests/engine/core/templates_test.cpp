/*
 * Checks how JSON text becomes a template, a dormant object tree with filled components, and how
 * copies are made from it or from live objects. The component types in namespace fixture declare
 * their fields by key, and the loader matches the JSON against those keys. References are written
 * as paths from the object that holds the component and must end up pointing into the tree that
 * was built, or into the copy when one is made. Faulty input gives a null template and a logged
 * error, so the tests capture the log before loading. Scene templates follow the same rules when a
 * scene loads.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "support/engine_fixture.h"

namespace fixture {

enum class Element { None = 0, Fire = 1, Ice = 2 };
// The unused Element argument only selects this overload, which argument-dependent lookup can find
// in the enum's own namespace. The array has to be static because the returned span does not own
// its entries and would dangle otherwise.
inline std::span<const std::pair<const char*, Element>> EnumEntries(Element) {
    static constexpr std::pair<const char*, Element> entries[] = {
        {"None", Element::None}, {"Fire", Element::Fire}, {"Ice", Element::Ice}};
    return entries;
}

// A plain struct, not a component. Declaring its fields the same way is what lets a list of JSON
// objects, such as drops, be read into a vector of it.
struct DropEntry {
    std::string item;
    int count = 0;
    static void DeclareFields(engine::FieldTable<DropEntry>& f) {
        f.Add("item", &DropEntry::item).Add("count", &DropEntry::count);
    }
};

// Serves as the target of a typed component reference, and as a neighbour of Gun that can be
// destroyed before a copy is made.
class Muzzle : public engine::Behaviour {
    KORVANE_COMPONENT(Muzzle, engine::Behaviour)

public:
    float flash = 0;
    static void DeclareFields(engine::FieldTable<Muzzle>& f) { f.Add("flash", &Muzzle::flash); }
};

// Holds one field for each kind of value under test, so a single template can exercise them
// together. The defaults differ from the values in kGunTemplate, except for aim and outside, so a
// field that was skipped shows up in the checks.
class Gun : public engine::Behaviour {
    KORVANE_COMPONENT(Gun, engine::Behaviour)

public:
    int ammo = 0;
    float rate = 0;
    double range = 0;
    bool automatic = false;
    std::string label;
    Element element = Element::None;
    engine::Vector2 spread;
    engine::Vector3 offset;
    engine::Vector4 weights;
    engine::Quaternion aim;
    engine::Color tint;
    std::vector<int> levels;
    std::vector<DropEntry> drops;
    // Filled from an object with a path and a bundle. The test compares only these two strings, so
    // the asset itself need not exist.
    engine::AssetRef<engine::Template> hitEffect;
    // In JSON this is a path from the object that carries the component: "Barrel" is a direct
    // child, "Barrel/Tip" a grandchild and "." the object itself. A Ref to a component type also
    // needs a matching component on the object found.
    engine::Ref<engine::SceneObject> barrel;
    engine::Ref<Muzzle> muzzle;
    engine::Ref<Gun> self;
    // Null in the template and set at run time to an object outside the tree, to show that copying
    // leaves such a reference alone.
    engine::Ref<engine::SceneObject> outside;

    // The strings are the JSON keys. A key in the JSON that is not declared here is reported as a
    // warning and does not stop the load.
    static void DeclareFields(engine::FieldTable<Gun>& f) {
        f.Add("ammo", &Gun::ammo)
            .Add("rate", &Gun::rate)
            .Add("range", &Gun::range)
            .Add("automatic", &Gun::automatic)
            .Add("label", &Gun::label)
            .Add("element", &Gun::element)
            .Add("spread", &Gun::spread)
            .Add("offset", &Gun::offset)
            .Add("weights", &Gun::weights)
            .Add("aim", &Gun::aim)
            .Add("tint", &Gun::tint)
            .Add("levels", &Gun::levels)
            .Add("drops", &Gun::drops)
            .Add("hitEffect", &Gun::hitEffect)
            .Add("barrel", &Gun::barrel)
            .Add("muzzle", &Gun::muzzle)
            .Add("self", &Gun::self)
            .Add("outside", &Gun::outside);
    }
};

// A derived type inherits its base's fields and adds its own.
class HeavyGun : public Gun {
    KORVANE_COMPONENT(HeavyGun, Gun)

public:
    float recoil = 0;
    // Lists only recoil, though the function hides Gun's version of the same name. The Gun keys of
    // the same component must still be filled.
    static void DeclareFields(engine::FieldTable<HeavyGun>& f) { f.Add("recoil", &HeavyGun::recoil); }
};

}  // namespace fixture

namespace {

using namespace engine;
using fixture::Gun;
using fixture::Muzzle;
using korvane_test::EngineTest;

// The component refers to Barrel and Barrel/Tip, which stand further down the tree, so its
// references can be resolved only once the children exist. The offset leaves out y on purpose, and
// the tint carries its alpha as a fourth pair of hex digits.
const char* kGunTemplate = R"({
  "name": "Gun", "tag": "Weapon", "layer": "PlayerBullet", "position": [1, 2, 3], "rotation": [0, 90, 0],
  "scale": [2, 2, 2],
  "components": [{
    "type": "HeavyGun", "enabled": false,
    "ammo": 30, "rate": 1.5, "range": 12.25, "automatic": true, "label": "Rifle", "element": "Ice",
    "spread": [0.5, 0.25], "offset": {"x": 1, "z": -1}, "weights": [1, 2, 3, 4], "aim": [0, 0, 0, 1],
    "tint": "#FF000080", "levels": [1, 2, 3], "drops": [{"item": "gold", "count": 5}, {"item": "core", "count": 1}],
    "hitEffect": {"path": "Prefabs/Effect/Hit", "bundle": "effect"},
    "barrel": "Barrel", "muzzle": "Barrel/Tip", "self": ".", "outside": null, "recoil": 0.75
  }],
  "children": [{"name": "Barrel", "position": [0, 0, 1],
                "children": [{"name": "Tip", "components": [{"type": "Muzzle", "flash": 0.1}]}]}]
})";

class TemplatesTest : public EngineTest {};

TEST_F(TemplatesTest, EveryFieldKindLandsOnTheComponent) {
    LogCapture capture;
    auto t = Template::FromJson(Json::parse(kGunTemplate), "Gun.json");
    ASSERT_TRUE(t) << "errors: " << capture.Count(LogLevel::Error);
    // No warnings means that each key in the template was recognised; a misspelt one would still
    // load and only show up here.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    SceneObject* root = t->root();
    EXPECT_TRUE(root->isDormant());
    EXPECT_EQ(root->tag(), "Weapon");
    EXPECT_EQ(root->layer(), LayerMask::NameToLayer("PlayerBullet"));
    EXPECT_TRUE(root->transform()->localPosition() == Vector3(1, 2, 3));
    EXPECT_TRUE(root->transform()->localRotation() == Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(root->transform()->localScale() == Vector3(2, 2, 2));

    auto* gun = root->GetComponent<fixture::HeavyGun>();
    ASSERT_NE(gun, nullptr);
    EXPECT_FALSE(gun->enabled());
    EXPECT_EQ(gun->ammo, 30);
    EXPECT_FLOAT_EQ(gun->rate, 1.5f);
    EXPECT_DOUBLE_EQ(gun->range, 12.25);
    EXPECT_TRUE(gun->automatic);
    EXPECT_EQ(gun->label, "Rifle");
    EXPECT_EQ(gun->element, fixture::Element::Ice);
    EXPECT_TRUE(gun->spread == Vector2(0.5f, 0.25f));
    // The JSON gives x and z only, so y keeps its default of 0.
    EXPECT_TRUE(gun->offset == Vector3(1, 0, -1));
    EXPECT_TRUE(gun->weights == Vector4(1, 2, 3, 4));
    EXPECT_TRUE(gun->aim == Quaternion::identity());
    EXPECT_FLOAT_EQ(gun->tint.r, 1.0f);
    // The last hex pair, 80, is 128 in decimal, and 128 / 255 is about 0.502.
    EXPECT_NEAR(gun->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(gun->levels, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(gun->drops.size(), 2u);
    EXPECT_EQ(gun->drops[1].item, "core");
    EXPECT_EQ(gun->drops[1].count, 1);
    EXPECT_EQ(gun->hitEffect.path, "Prefabs/Effect/Hit");
    EXPECT_EQ(gun->hitEffect.bundle, "effect");
    EXPECT_EQ(gun->barrel.get(), root->transform()->Find("Barrel")->sceneObject());
    EXPECT_EQ(gun->muzzle.get(),
              root->transform()->Find("Barrel/Tip")->sceneObject()->GetComponent<Muzzle>());
    EXPECT_FLOAT_EQ(gun->muzzle->flash, 0.1f);
    // The component is a HeavyGun while the reference is a Ref<Gun>, so the lookup behind "." has
    // to accept derived types.
    EXPECT_EQ(gun->self.get(), gun);
    EXPECT_FALSE(gun->outside);
    EXPECT_FLOAT_EQ(gun->recoil, 0.75f);
}

TEST_F(TemplatesTest, BrokenTemplatesAreRefusedWithWhereTheFaultIs) {
    // The message is only a part of the expected error. Where it starts with a path, that path
    // reads object name, component type, field, as in A.Gun.ammo.
    struct Case {
        const char* json;
        const char* message;
    };
    // Most cases change one thing in an otherwise valid template. A fractional 1.5 for an int is
    // refused, not cut to 1. The muzzle case finds its object, since "." is A itself, but A has no
    // Muzzle. The last text is valid JSON, so the refusal comes from FromJson and not from the
    // parser.
    const Case cases[] = {
        {R"({"name": "A", "components": [{"type": "Nope"}]})", "A.Nope: unknown component type"},
        {R"({"name": "A", "components": [{"type": "Gun", "ammo": "many"}]})",
         "A.Gun.ammo: expected a number"},
        {R"({"name": "A", "components": [{"type": "Gun", "ammo": 1.5}]})",
         "A.Gun.ammo: expected a whole number"},
        {R"({"name": "A", "components": [{"type": "Gun", "element": "Wood"}]})",
         "A.Gun.element: unknown enum name"},
        {R"({"name": "A", "components": [{"type": "Gun", "offset": [1, 2]}]})",
         "A.Gun.offset: expected a list of 3"},
        {R"({"name": "A", "components": [{"type": "Gun", "barrel": "Missing"}]})",
         "no object at \"Missing\""},
        {R"({"name": "A", "components": [{"type": "Gun", "muzzle": "."}]})", "no matching component"},
        {R"({"name": "A", "layer": "NoSuchLayer"})", "unknown layer"},
        {R"([1, 2])", "must be a JSON object"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that a message logged by an earlier one cannot satisfy
        // the check.
        LogCapture capture;
        EXPECT_EQ(Template::FromJson(Json::parse(c.json), "t.json"), nullptr) << c.json;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.message)) << c.json;
    }
}

TEST_F(TemplatesTest, UnknownFieldsAreWarnedAboutButDoNotFail) {
    LogCapture capture;
    auto t = Template::FromJson(Json::parse(R"({"name": "A", "components": [{"type": "Gun", "amo": 3}]})"),
                                "t.json");
    EXPECT_TRUE(t);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "unknown field \"amo\""));
}

TEST_F(TemplatesTest, CopyOfALiveObjectTakesCurrentValuesAndPointsIntoTheCopy) {
    auto t = Template::FromJson(Json::parse(kGunTemplate), "Gun.json");
    ASSERT_TRUE(t);
    SceneObject* outsider = SceneObject::Create("Outsider");
    SceneObject* live = Instantiate(*t);
    auto* gun = live->GetComponent<Gun>();
    // These three changes are made to the live object and not to the template, so the copy can
    // have them only if it is taken from the live object.
    gun->ammo = 7;  // a run-time change
    gun->outside = outsider;
    gun->drops[0].count = 99;

    SceneObject* copy = Instantiate(live, Vector3(5, 0, 0), Quaternion::identity());
    auto* copiedGun = copy->GetComponent<Gun>();
    ASSERT_NE(copiedGun, gun);
    EXPECT_EQ(copiedGun->ammo, 7);
    EXPECT_EQ(copiedGun->drops[0].count, 99);
    // References into the copied tree must be moved over to the copy. Had they been copied as they
    // are, self would still be the original gun.
    EXPECT_EQ(copiedGun->self.get(), copiedGun);
    EXPECT_EQ(copiedGun->barrel.get(), copy->transform()->Find("Barrel")->sceneObject());
    EXPECT_EQ(copiedGun->muzzle.get(),
              copy->transform()->Find("Barrel/Tip")->sceneObject()->GetComponent<Muzzle>());
    EXPECT_EQ(copiedGun->outside.get(), outsider) << "references out of the tree stay where they were";
    EXPECT_TRUE(copy->transform()->position() == Vector3(5, 0, 0));
    EXPECT_FALSE(copiedGun->enabled()) << "the enabled flag is copied too";

    // The template itself was not touched by the changes to its first copy.
    EXPECT_EQ(t->root()->GetComponent<Gun>()->ammo, 30);
}

TEST_F(TemplatesTest, AChangeToALoadedTemplateIsSeenByLaterCopies) {
    auto t = Template::FromJson(Json::parse(kGunTemplate), "Gun.json");
    ASSERT_TRUE(t);
    // Instantiate copies the tree held by the template, so an edit made through root() acts as a
    // new default for copies made afterwards.
    t->root()->SetLayer(LayerMask::NameToLayer("MonsterBullet"));
    t->root()->GetComponent<Gun>()->ammo = 3;
    SceneObject* copy = Instantiate(*t);
    EXPECT_EQ(copy->layer(), LayerMask::NameToLayer("MonsterBullet"));
    EXPECT_EQ(copy->GetComponent<Gun>()->ammo, 3);
}

TEST_F(TemplatesTest, InstantiateUnderAParentKeepsTheLocalPoseByDefault) {
    auto t = Template::FromJson(Json::parse(R"({"name": "Box", "position": [0, 1, 0]})"), "box.json");
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    SceneObject* copy = Instantiate(*t, parent->transform());
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    // The local pose (0, 1, 0) is kept, and with the parent at x = 10 it gives (10, 1, 0) in the
    // world.
    EXPECT_TRUE(copy->transform()->position() == Vector3(10, 1, 0));
    // With an explicit position the parent's offset must not be added: a result of (10, 0, 5)
    // would mean the position was taken as local.
    SceneObject* placed = Instantiate(*t, Vector3(0, 0, 5), Quaternion::identity(), parent->transform());
    EXPECT_TRUE(placed->transform()->position() == Vector3(0, 0, 5)) << "position given in world space";
}

TEST_F(TemplatesTest, SceneTemplatesBuildTheirObjectsWhenLoaded) {
    Engine::Get().RegisterSceneTemplate(
        "Arena",
        Json::parse(R"({"objects": [{"name": "Floor"}, {"name": "Gate", "children": [{"name": "Door"}]}]})"));
    Engine::Get().LoadSceneAsync("Arena");
    // The load is asynchronous; one frame is enough for the scene to become the active one.
    Frames(1);
    EXPECT_EQ(Engine::Get().activeScene()->name(), "Arena");
    // Door is a child of Gate, so it is not counted as a root, but Find still reaches it by name.
    EXPECT_EQ(Engine::Get().activeScene()->rootCount(), 2);
    EXPECT_NE(SceneObject::Find("Door"), nullptr);
}

}  // namespace

namespace {

using namespace engine;
using fixture::Gun;
using fixture::Muzzle;

class TemplateReferencesTest : public korvane_test::EngineTest {};

// Each object of a scene template resolves its references from itself, whatever its place in the list.
TEST_F(TemplateReferencesTest, EveryObjectOfASceneResolvesItsOwnReferences) {
    // The guns sit on the second and third objects on purpose. Resolved from First, "." would find
    // no Gun, and Barrel and Tip would not be found at all.
    Engine::Get().RegisterSceneTemplate("Range", Json::parse(R"({"objects": [
        {"name": "First"},
        {"name": "Second", "components": [{"type": "Gun", "self": ".", "barrel": "Barrel"}],
         "children": [{"name": "Barrel"}]},
        {"name": "Third", "components": [{"type": "Gun", "self": ".", "muzzle": "Tip"}],
         "children": [{"name": "Tip", "components": [{"type": "Muzzle"}]}]}]})"));
    LogCapture log;
    Engine::Get().LoadSceneAsync("Range");
    Frames(1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_EQ(Engine::Get().activeScene()->rootCount(), 3);
    Gun* second = SceneObject::Find("Second")->GetComponent<Gun>();
    Gun* third = SceneObject::Find("Third")->GetComponent<Gun>();
    EXPECT_EQ(second->self.get(), second) << "\".\" is the object itself, not the first object";
    EXPECT_EQ(second->barrel.get(), SceneObject::Find("Barrel"));
    EXPECT_EQ(third->self.get(), third);
    EXPECT_EQ(third->muzzle.get(), SceneObject::Find("Tip")->GetComponent<Muzzle>());
}

// Instantiate<T>(component) returns the copy of that very component, even when components before it on
// the object are being destroyed and so are not copied.
TEST_F(TemplateReferencesTest, InstantiateOfAComponentReturnsItsOwnCopy) {
    SceneObject* original = SceneObject::Create("Turret");
    // Added before the gun, so the gun comes second here but first in the copy, where the Muzzle
    // is left out. Matching original and copy by their place in the list would go wrong.
    Muzzle* doomed = original->AddComponent<Muzzle>();
    Gun* gun = original->AddComponent<Gun>();
    gun->ammo = 7;
    // No frame runs after this, so the component is marked for destruction but can still be passed
    // to Instantiate below.
    Destroy(doomed);
    Gun* copy = Instantiate(gun);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, gun);
    EXPECT_EQ(copy->ammo, 7);
    EXPECT_EQ(copy->sceneObject()->GetComponent<Muzzle>(), nullptr);
    EXPECT_EQ(Instantiate(doomed), nullptr) << "a component being destroyed is not copied";
}

// A copy of a live child made without a parent stands where the child stands in the world.
TEST_F(TemplateReferencesTest, ACopyOfAChildWithoutAParentKeepsItsWorldPose) {
    SceneObject* parent = SceneObject::Create("Ship");
    parent->transform()->SetPosition({10, 0, 0});
    // The turn makes local and world pose differ in rotation as well as position: the child's
    // offset of 1 along x ends up along z in the world.
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    SceneObject* child = SceneObject::Create("Wing");
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->SetLocalPosition({1, 0, 0});
    SceneObject* copy = Instantiate(child);
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    // Compared with a tolerance because the rotation brings in small float errors.
    EXPECT_LT((copy->transform()->position() - child->transform()->position()).magnitude(), 1e-5f);
    EXPECT_LT(Vector3::Angle(copy->transform()->forward(), child->transform()->forward()), 1e-2f);
    // Under the same parent the copy must land on the child again. Using the world pose as a local
    // one would apply the parent's offset and turn twice.
    SceneObject* kept = Instantiate(child, parent->transform(), true);
    EXPECT_LT((kept->transform()->position() - child->transform()->position()).magnitude(), 1e-5f);
}

}  // namespace
