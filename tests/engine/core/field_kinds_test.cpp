// Field kinds beyond plain values: layer masks written as layer names, and properties whose setter does
// work on every load and copy.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using korvane_test::EngineTest;

// A trigger area: which layers it hears, and a radius its back end is rebuilt for on every change.
class LayerSensor : public Component {
    KORVANE_COMPONENT(LayerSensor, Component)

public:
    LayerMask hitLayers;
    float radius() const { return radius_; }
    // Negative values become 0. The counter goes up on every call, even when the radius stays the
    // same, so a test can tell exactly how often loading or copying used the setter.
    void SetRadius(float radius) {
        radius_ = std::max(0.0f, radius);
        ++rebuilds;
    }
    // Not declared as a field, so it is not carried into copies: each instance counts its own
    // setter calls from 0.
    int rebuilds = 0;

    // The names are the JSON keys and also appear in load errors, as in LayerSensor.radius. The
    // mask is reached directly through its member, while the radius is read by the getter and
    // written by the setter.
    static void DeclareFields(FieldTable<LayerSensor>& f) {
        f.Add("hitLayers", &LayerSensor::hitLayers)
            .AddProperty("radius", &LayerSensor::radius, &LayerSensor::SetRadius);
    }

private:
    // The starting value is set without the setter, so a new sensor has a rebuild count of 0.
    float radius_ = 1;
};

// Turns a layer's number into its mask bit: layer 5 gives 1 << 5, which is 32.
int Bit(const char* layer) {
    return 1 << LayerMask::NameToLayer(layer);
}

// Wraps the given fields in a one-object template. The fields must be a JSON object, since the
// type is added to a copy of them, and the result is null when the template is refused.
std::unique_ptr<Template> SensorTemplate(const Json& fields) {
    Json component = fields;
    component["type"] = "LayerSensor";
    return Template::FromJson(Json{{"name", "Sensor"}, {"components", Json::array({component})}}, "sensor");
}

class FieldKindsTest : public EngineTest {};

TEST_F(FieldKindsTest, LayerMasksAreListsOfLayerNames) {
    struct Case {
        const char* json;
        int mask;           // -1: the template is refused
        const char* error;  // what the log says then
    };
    const Case cases[] = {
        {R"(["Default"])", Bit("Default"), nullptr},
        {R"(["Wall", "Wall_Pass", "Player"])", Bit("Wall") | Bit("Wall_Pass") | Bit("Player"), nullptr},
        {R"(["Wall", "Wall"])", Bit("Wall"), nullptr},
        {R"([])", 0, nullptr},
        {R"(["Wall", "NoSuchLayer"])", -1, "unknown layer \"NoSuchLayer\""},
        {R"("Wall")", -1, "expected a list of layer names"},
        {R"([3])", -1, "unknown layer 3"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so an error logged by an earlier row cannot satisfy this
        // one.
        LogCapture capture;
        auto t = SensorTemplate(Json{{"hitLayers", Json::parse(c.json)}});
        // Any negative mask counts as a refusal, so a row cannot expect a mask that uses the top
        // bit.
        if (c.mask < 0) {
            EXPECT_FALSE(t) << c.json;
            EXPECT_TRUE(capture.Contains(LogLevel::Error, "LayerSensor.hitLayers")) << c.json;
            EXPECT_TRUE(capture.Contains(LogLevel::Error, c.error)) << c.json;
            continue;
        }
        ASSERT_TRUE(t) << c.json;
        // The mask is checked on the template's own object and then on a copy, as loading and
        // copying are separate steps that could each lose it.
        EXPECT_EQ(t->root()->GetComponent<LayerSensor>()->hitLayers, c.mask) << c.json;
        EXPECT_EQ(Instantiate(*t)->GetComponent<LayerSensor>()->hitLayers, c.mask) << c.json << " in a copy";
    }
    EXPECT_EQ(LayerMask::GetMask({"Wall", "Player"}), Bit("Wall") | Bit("Player"))
        << "the same masks as code makes";
}

TEST_F(FieldKindsTest, APropertyGoesThroughItsSetterOnLoadAndCopy) {
    auto t = SensorTemplate(Json{{"radius", -4}});
    ASSERT_TRUE(t);
    auto* read = t->root()->GetComponent<LayerSensor>();
    EXPECT_EQ(read->radius(), 0) << "the setter's rule applies to template values";
    EXPECT_EQ(read->rebuilds, 1);

    // Brings the template's own count to 2. The copy still shows 1, from its own setter call,
    // which proves that the counter was not copied.
    read->SetRadius(2.5f);
    auto* copy = Instantiate(*t)->GetComponent<LayerSensor>();
    EXPECT_EQ(copy->radius(), 2.5f) << "a copy takes the current value";
    EXPECT_EQ(copy->rebuilds, 1) << "and rebuilds once for it";

    LogCapture capture;
    // A value of the wrong kind refuses the whole template; the radius does not fall back to its
    // default.
    EXPECT_FALSE(SensorTemplate(Json{{"radius", "wide"}}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "LayerSensor.radius: expected a number"));
}

}  // namespace
