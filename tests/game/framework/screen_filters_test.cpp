// The grey and glitch filters drawing a real camera's picture through the shipped filter materials.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/screen.h"
#include "game/framework/robo_resources.h"
#include "game/framework/screen_filters.h"
#include "game/framework/shipped_effects_fixture.h"

namespace {

using namespace engine;

// Sets up a camera ten units behind the origin for the filters to be added to. Tests take a
// material from a shipped template, put a filter on the camera's object and inspect what the
// render passed on.
class ScreenFiltersTest : public korvane_test::ShippedEffectsTest {
protected:
    void SetUp() override {
        ShippedEffectsTest::SetUp();
        SceneObject* object = SceneObject::Create("Battle Camera");
        object->SetTag("MainCamera");
        object->transform()->SetPosition({0, 0, -10});
        camera = object->AddComponent<Camera>();
    }
    // The filter component of a shipped filter template: its material is the filter material.
    template <class Filter>
    std::shared_ptr<Material> ShippedMaterial(const char* name) {
        // Returns the template's own material, shared and not copied, so a test that changes it
        // should work on a copy. The checks are EXPECT because ASSERT cannot be used in a function
        // that returns a value; the null tests do the early exit instead.
        auto* asset = RoboResources::Load<TemplateAsset>(std::string("Prefabs/Effect/") + name, "effect");
        EXPECT_NE(asset, nullptr) << name;
        if (!asset) return nullptr;
        auto* filter = asset->root()->GetComponent<Filter>();
        EXPECT_NE(filter, nullptr) << name;
        return filter ? filter->material : nullptr;
    }
    const Graphics::BlitRecord& LastBlit() {
        // Old records are cleared so that the last one surely belongs to this render. The result
        // refers into the record list, so read it before rendering again.
        Graphics::ClearBlits();
        camera->Render();
        EXPECT_FALSE(Graphics::blits().empty());
        return Graphics::blits().back();
    }
    Camera* camera = nullptr;
};

TEST_F(ScreenFiltersTest, TheGreyFilterFadesInAroundTheRobotAndOutAgain) {
    std::shared_ptr<Material> grey = ShippedMaterial<PostProcessGrayEffect>("GrayFilter");
    ASSERT_NE(grey, nullptr);
    SceneObject* robot = SceneObject::Create("RoboPlayer");
    robot->SetTag("Player");
    robot->transform()->SetPosition({0, 0, 5});  // straight ahead: the middle of the screen

    auto* filter = camera->sceneObject()->AddComponent<PostProcessGrayEffect>();
    filter->StartPostRoutine(grey, true);
    // Thirty frames are half a second, so the value has risen by about one per second. The
    // tolerance of 0.05 allows for three frames.
    Frames(30);
    EXPECT_NEAR(filter->value, 0.5f, 0.05f);
    const Graphics::BlitRecord& blit = LastBlit();
    ASSERT_TRUE(blit.withMaterial);
    EXPECT_EQ(blit.material.shader(), grey->shader());
    // The target is a position on the screen from 0 to 1. The robot stands on the camera's axis,
    // which gives 0.5 both ways.
    EXPECT_NEAR(blit.material.GetVector("_Target").x, 0.5f, 1e-3);
    EXPECT_NEAR(blit.material.GetVector("_Target").y, 0.5f, 1e-3);
    EXPECT_NEAR(blit.material.GetFloat("_Value"), filter->value, 1e-6);
    Frames(40);
    // After 70 frames, about 1.17 s, the value is exactly 1, so the fade stops at its end and does
    // not overshoot.
    EXPECT_EQ(filter->value, 1);
    EXPECT_TRUE(camera->GetComponent<PostProcessGrayEffect>()) << "a fade-in keeps the filter";

    filter->speed = 2;
    filter->StartPostRoutine(grey, false);
    // At speed 2 the fade-out takes half a second. After 25 frames, 0.417 s, about 0.17 is left;
    // ten frames more make 0.583 s, past the end.
    Frames(25);
    EXPECT_TRUE(camera->GetComponent<PostProcessGrayEffect>());
    EXPECT_LT(filter->value, 0.25f);
    Frames(10);
    // The filter removes its own component when the fade-out ends, so the pointer filter must not
    // be used from here on.
    EXPECT_EQ(camera->GetComponent<PostProcessGrayEffect>(), nullptr) << "gone about half a second later";
}

TEST_F(ScreenFiltersTest, TheGlitchFilterAnimatesItsThreeParts) {
    std::shared_ptr<Material> glitchMaterial = ShippedMaterial<FastGlitch>("GlitchFilter");
    ASSERT_NE(glitchMaterial, nullptr);
    auto* glitch = camera->sceneObject()->AddComponent<FastGlitch>();
    // Compute writes into the material, so the filter gets a copy and the loaded template stays as
    // it was shipped.
    glitch->material = std::make_shared<Material>(*glitchMaterial);

    // All three off: the picture goes through the material with no glitch.
    const Graphics::BlitRecord& off = LastBlit();
    ASSERT_TRUE(off.withMaterial);
    EXPECT_EQ(off.material.GetFloat("_Amount"), 0);
    EXPECT_FALSE(off.material.IsKeywordEnabled("FRAME"));
    EXPECT_FALSE(off.material.IsKeywordEnabled("PIXEL"));

    glitch->ChromaticGlitch = 1;
    glitch->FrameGlitch = 2;
    glitch->PixelGlitch = 3;
    const float t = 1.3f;
    // The time is passed in, so the results depend on t and not on the engine's clock.
    glitch->Compute(t);
    const float a = (std::sin(6 * t) + 1) * (0.25f * std::sin(16 * t) + 0.5f) *
                    (0.25f * std::sin(19 * t) + 0.5f) * (0.25f * std::sin(27 * t) + 0.5f);
    // At t = 1.3 the product a is about 0.214, and half its cube is about 0.0049. Cubing keeps the
    // effect faint except near the peaks.
    EXPECT_NEAR(glitch->material->GetFloat("_Amount"), a * a * a * 0.5f, 1e-5);
    // The cosine is shifted to run from 0 to 2, so the value stays between 0 and 0.08; at t = 1.3
    // it is about 0.002.
    EXPECT_NEAR(glitch->material->GetFloat("_Frame"), (std::cos(80 * t) + 1) * 0.04f, 1e-5);
    EXPECT_TRUE(glitch->material->IsKeywordEnabled("FRAME"));
    EXPECT_TRUE(glitch->material->IsKeywordEnabled("PIXEL"));
    const Vector4 pixel = glitch->material->GetVector("_Pixel");
    EXPECT_GE(pixel.x, 0);
    EXPECT_LT(pixel.x, 0.3f);
    EXPECT_GE(pixel.y, 0);
    EXPECT_LT(pixel.y, 0.3f);
    // The pixel offsets hold for a twelfth of a second and then jump.
    glitch->Compute(t + 0.01f);
    // Counted in twelfths of a second, 1.3 is 15.6 and 1.31 is 15.72, which is the same step.
    // Adding a whole twelfth gives 16.6, the next step.
    EXPECT_EQ(glitch->material->GetVector("_Pixel").x, pixel.x);
    glitch->Compute(t + 1 / 12.0f);
    EXPECT_NE(glitch->material->GetVector("_Pixel").x, pixel.x);
}

}  // namespace
