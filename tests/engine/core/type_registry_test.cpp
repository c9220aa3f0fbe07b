// The one registry of component and record types: namesakes, duplicates, and types only content names.
#include <gtest/gtest.h>

#include "engine/assets/asset.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"
#include "support/engine_fixture.h"

// Two classes with one plain name, as the game and the interface toolkit have.
namespace ui {
class Button : public engine::Behaviour {
    KORVANE_COMPONENT_NAMED(Button, engine::Behaviour, "ui::Button")

public:
    std::string caption;
    static void DeclareFields(engine::FieldTable<Button>& f) { f.Add("caption", &Button::caption); }
};
}  // namespace ui

namespace game {
class Button : public engine::Behaviour {
    KORVANE_COMPONENT(Button, engine::Behaviour)

public:
    std::vector<int> prices;
    double weight = 0;
    static void DeclareFields(engine::FieldTable<Button>& f) {
        f.Add("prices", &Button::prices).Add("weight", &Button::weight);
    }
};
}  // namespace game

namespace {

using namespace engine;

class TypeRegistryTest : public korvane_test::EngineTest {};

TEST_F(TypeRegistryTest, NamesakesAreTwoTypesAndCopiesKeepTheirOwn) {
    EXPECT_EQ(ui::Button::StaticType().name, "ui::Button");
    EXPECT_EQ(game::Button::StaticType().name, "Button");
    EXPECT_NE(&ui::Button::StaticType(), &game::Button::StaticType());

    SceneObject* panel = SceneObject::Create("Panel");
    panel->AddComponent<ui::Button>()->caption = "OK";
    SceneObject* copy = Instantiate(panel);
    ASSERT_NE(copy->GetComponent<ui::Button>(), nullptr);
    EXPECT_EQ(copy->GetComponent<ui::Button>()->caption, "OK");
    EXPECT_EQ(copy->GetComponent<game::Button>(), nullptr);

    auto t = Template::FromJson(Json::parse(R"({"name": "Shop", "components": [
        {"type": "ui::Button", "caption": "Buy"}, {"type": "Button", "weight": 2}]})"),
                                "shop.template.json");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->root()->GetComponent<ui::Button>()->caption, "Buy");
    EXPECT_EQ(t->root()->GetComponent<game::Button>()->weight, 2);
}

// A second type under a taken name stops the program at once, naming both classes on stderr.
TEST(TypeRegistryDeathTest, ADuplicateNameStopsTheProgramNamingBoth) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((RegisterType<game::Button, Behaviour, Component>("ui::Button", "game/shop/button.h")),
                 "'ui::Button': ui::Button \\(.*type_registry_test.cpp\\) and game::Button \\(game/shop/button.h\\)");
}

TEST_F(TypeRegistryTest, ComponentsAndRecordsShareOneNameSpaceButKeepTheirKinds) {
    const RegisteredType* behaviour = TypeRegistry::Get().Find("Behaviour");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(TypeRegistry::Get().Find("Behaviour", DataAsset::StaticType()), nullptr);
    EXPECT_EQ(TypeRegistry::Get().Find("Behaviour", Component::StaticType()), behaviour);

    LogCapture log;
    EXPECT_EQ(Template::FromJson(Json::parse(R"({"components": [{"type": "EngineSettings"}]})"), "t.json"), nullptr);
    EXPECT_TRUE(log.Contains("not a component type"));
    EXPECT_EQ(DataAsset::FromJson(Json::parse(R"({"record": "Behaviour"})"), "r.json"), nullptr);
    EXPECT_TRUE(log.Contains("\"Behaviour\" is not a record type"));
}

// ContentOnlyProbe sits alone in a library no code refers to (tests/support/content_only/).
TEST_F(TypeRegistryTest, ATypeOnlyContentNamesIsLinkedIn) {
    const RegisteredType* probe = TypeRegistry::Get().Find("ContentOnlyProbe", Component::StaticType());
    ASSERT_NE(probe, nullptr);
    auto t = Template::FromJson(Json::parse(R"({"components": [{"type": "ContentOnlyProbe", "power": 3}]})"),
                                "probe.template.json");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(&t->root()->components().back()->type(), probe);
}

}  // namespace
