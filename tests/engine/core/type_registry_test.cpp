// The one registry of component and record types: namesakes, duplicates, and types only content names.
#include <gtest/gtest.h>

#include "engine/assets/asset.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"
#include "support/engine_fixture.h"

// Two classes with one plain name, as two areas of the game may have.
namespace hud {
class Badge : public engine::Behaviour {
    // Registered under a qualified name of its own, because the other class already takes the
    // plain one and two types can't share a name.
    KORVANE_COMPONENT_NAMED(Badge, engine::Behaviour, "hud::Badge")

public:
    std::string caption;
    static void DeclareFields(engine::FieldTable<Badge>& f) { f.Add("caption", &Badge::caption); }
};
}  // namespace ui

namespace game {
class Badge : public engine::Behaviour {
    KORVANE_COMPONENT(Badge, engine::Behaviour)

public:
    std::vector<int> prices;
    double weight = 0;
    static void DeclareFields(engine::FieldTable<Badge>& f) {
        f.Add("prices", &Badge::prices).Add("weight", &Badge::weight);
    }
};
}  // namespace game

namespace {

using namespace engine;

class TypeRegistryTest : public korvane_test::EngineTest {};

TEST_F(TypeRegistryTest, NamesakesAreTwoTypesAndCopiesKeepTheirOwn) {
    EXPECT_EQ(hud::Badge::StaticType().name, "hud::Badge");
    EXPECT_EQ(game::Badge::StaticType().name, "Badge");
    // A type is identified by the address of its descriptor, so the two must be separate objects,
    // not merely have different names.
    EXPECT_NE(&hud::Badge::StaticType(), &game::Badge::StaticType());

    SceneObject* panel = SceneObject::Create("Panel");
    panel->AddComponent<hud::Badge>()->caption = "OK";
    SceneObject* copy = Instantiate(panel);
    ASSERT_NE(copy->GetComponent<hud::Badge>(), nullptr);
    EXPECT_EQ(copy->GetComponent<hud::Badge>()->caption, "OK");
    // Looking up the namesake must find nothing: a search that went by the class's plain name
    // would return the wrong component here.
    EXPECT_EQ(copy->GetComponent<game::Badge>(), nullptr);

    auto t = Template::FromJson(Json::parse(R"({"name": "Shop", "components": [
        {"type": "hud::Badge", "caption": "Buy"}, {"type": "Badge", "weight": 2}]})"),
                                "shop.template.json");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->root()->GetComponent<hud::Badge>()->caption, "Buy");
    EXPECT_EQ(t->root()->GetComponent<game::Badge>()->weight, 2);
}

// A second type under a taken name stops the program at once, naming both classes on stderr.
TEST(TypeRegistryDeathTest, ADuplicateNameStopsTheProgramNamingBoth) {
    // In this style the child process starts the test program afresh and runs only this test,
    // which stays dependable when the parent has other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The extra parentheses keep the commas between the template arguments from splitting the
    // macro's arguments. The expected text is a regular expression, so the brackets in the message
    // are escaped.
    EXPECT_DEATH((RegisterType<game::Badge, Behaviour, Component>("hud::Badge", "game/shop/button.h")),
                 "'hud::Badge': hud::Badge \\(.*type_registry_test.cpp\\) and game::Badge \\(game/shop/button.h\\)");
}

TEST_F(TypeRegistryTest, ComponentsAndRecordsShareOneNameSpaceButKeepTheirKinds) {
    const RegisteredType* behaviour = TypeRegistry::Get().Find("Behaviour");
    ASSERT_NE(behaviour, nullptr);
    // The second argument narrows the search to types derived from it. The name is taken, but by a
    // component, so asking for a data asset finds nothing.
    EXPECT_EQ(TypeRegistry::Get().Find("Behaviour", DataAsset::StaticType()), nullptr);
    EXPECT_EQ(TypeRegistry::Get().Find("Behaviour", Component::StaticType()), behaviour);

    LogCapture log;
    // Naming a type of the wrong kind makes both loaders return null and log the reason, rather
    // than build an object of that type.
    EXPECT_EQ(Template::FromJson(Json::parse(R"({"components": [{"type": "EngineSettings"}]})"), "t.json"), nullptr);
    EXPECT_TRUE(log.Contains("not a component type"));
    EXPECT_EQ(DataAsset::FromJson(Json::parse(R"({"record": "Behaviour"})"), "r.json"), nullptr);
    EXPECT_TRUE(log.Contains("\"Behaviour\" is not a record type"));
}

// ContentOnlyProbe sits alone in a library no code refers to (tests/support/content_only/).
TEST_F(TypeRegistryTest, ATypeOnlyContentNamesIsLinkedIn) {
    // Looked up by its string only. Mentioning the class in this code would by itself make the
    // linker bring in its library, and the test would prove nothing.
    const RegisteredType* probe = TypeRegistry::Get().Find("ContentOnlyProbe", Component::StaticType());
    ASSERT_NE(probe, nullptr);
    auto t = Template::FromJson(Json::parse(R"({"components": [{"type": "ContentOnlyProbe", "power": 3}]})"),
                                "probe.template.json");
    ASSERT_NE(t, nullptr);
    // The component from the content is the last in the list, and its type must be the very entry
    // found above.
    EXPECT_EQ(&t->root()->components().back()->type(), probe);
}

}  // namespace
