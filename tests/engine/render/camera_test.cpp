// Cameras: world, viewport and screen points for perspective and orthographic cameras, the main camera
// and the depth order, and image effects filtering a camera's picture through their materials.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/render_world.h"
#include "engine/render/screen.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// Checks where points land through cameras placed in a scene, which cameras are found and in what
// order, and what a frame's blits record. The fixture builds cameras on fresh objects, and each
// test then changes only the settings it needs. Screen resolution and quality level are static
// state that outlives a test, so whatever changes them has to put them back. The filter test runs
// a whole frame: RenderWorld calls the filters on the camera's object in turn, each draws through
// its own material with Graphics::Blit, and the test reads the recorded blits.
class CameraTest : public korvane_test::EngineTest {
protected:
    // The 1080 × 1920 size is restored after each test because WorldToScreenForBothCameraKinds
    // relies on it without setting it.
    void TearDown() override {
        Screen::SetResolution(1080, 1920);
        EngineTest::TearDown();
    }
    // Only the projection kind is set here. The camera stays at the origin with its other settings
    // at their defaults, and the orthographic cases below count on the default half height of 5
    // units.
    Camera* MakeCamera(const char* name, bool orthographic) {
        SceneObject* o = SceneObject::Create(name);
        auto* camera = o->AddComponent<Camera>();
        camera->SetOrthographic(orthographic);
        return camera;
    }
};

// Compares axis by axis. The caller picks the tolerance because screen points are in pixels and
// world points in units, so the same rounding weighs differently.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(CameraTest, WorldToScreenForBothCameraKinds) {
    struct Case {
        bool orthographic;
        Vector3 world;
        Vector3 screen;
    };
    // A 1080 × 1920 screen; both cameras at the origin looking along +z. The orthographic one shows 5
    // units above and below the centre; the perspective one has a 90 degree field of view, so at 10 units
    // away it shows 10 units above and below.
    const Case cases[] = {
        {true, {0, 0, 10}, {540, 960, 10}},    {true, {0, 5, 3}, {540, 1920, 3}},
        {true, {-2.8125f, -5, 1}, {0, 0, 1}},  {false, {0, 0, 10}, {540, 960, 10}},
        {false, {0, 10, 10}, {540, 1920, 10}}, {false, {5.625f, -10, 10}, {1080, 0, 10}},
        {false, {0, 10, 20}, {540, 1440, 20}},
    };
    // Half the screen is 960 pixels high, so the orthographic camera draws 960 / 5 = 192 pixels
    // per unit at any distance: x = -2.8125 lies 540 pixels left of the centre, at 0. The
    // perspective camera draws 960 / 10 = 96 pixels per unit at distance 10 but 48 at distance 20,
    // which is why y = 10 lands at 1920 in one case and at 960 + 480 = 1440 in the other.
    Camera* ortho = MakeCamera("Ortho", true);
    Camera* perspective = MakeCamera("Perspective", false);
    perspective->SetFieldOfView(90);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orthographic ? "orthographic " : "perspective ") +
                     std::to_string(c.world.x) + ", " + std::to_string(c.world.y) + ", " +
                     std::to_string(c.world.z));
        Camera* camera = c.orthographic ? ortho : perspective;
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 1e-2f);
        // The z of a screen point is its distance along the view, and the way back needs it: for a
        // perspective camera x and y alone name a ray, not a point.
        ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world, 1e-3f);
    }
}

TEST_F(CameraTest, PointsRoundTripForMovedTurnedAndViewportCameras) {
    Screen::SetResolution(1536, 2048);
    auto target = std::make_unique<RenderTexture>(512, 256);
    for (bool orthographic : {true, false}) {
        for (bool toTexture : {false, true}) {
            SCOPED_TRACE(std::string(orthographic ? "orthographic" : "perspective") +
                         (toTexture ? " into a texture" : ""));
            Camera* camera = MakeCamera("Camera", orthographic);
            camera->transform()->SetPosition({3, 12, -7});
            camera->transform()->SetEulerAngles({50, 30, 0});
            camera->transform()->SetLocalScale({2, 2, 2});  // a camera's scale changes nothing
            camera->SetOrthographicSize(15);
            // The rect is in fractions of the target. On the 1536 × 2048 screen it covers x from
            // 384 to 1152, in the 512 × 256 texture x from 128 to 384.
            camera->SetRect(Rect(0.25f, 0.1f, 0.5f, 0.8f));
            if (toTexture) camera->SetTargetTexture(target.get());
            for (const Vector3& p : {Vector3(0, 0, 0), Vector3(4, -1, 9), Vector3(-6, 3, 2)}) {
                const Vector3 screen = camera->WorldToScreenPoint(p);
                ExpectNear(camera->ScreenToWorldPoint(screen), p, 2e-3f);
                const Vector3 viewport = camera->WorldToViewportPoint(p);
                const Rect r = camera->pixelRect();
                // Viewport points run from 0 to 1 across the camera's own pixel rect, not the
                // whole target. A viewport x of 0.5 is therefore 384 + 0.5 * 768 = 768 on the
                // screen and 128 + 0.5 * 256 = 256 in the texture.
                EXPECT_NEAR(screen.x, r.x + viewport.x * r.width, 1e-2f);
                EXPECT_NEAR(screen.y, r.y + viewport.y * r.height, 1e-2f);
            }
            EXPECT_FLOAT_EQ(camera->pixelRect().width, (toTexture ? 512 : 1536) * 0.5f);
            // Each of the four combinations starts with a new camera, so no target texture or
            // projection carries over.
            DestroyImmediate(camera->sceneObject());
        }
    }
}

TEST_F(CameraTest, MainCameraIsTaggedAndCamerasRenderInDepthOrder) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Created before the battle camera yet expected after it, so the list has to be ordered by
    // depth and not by creation.
    Camera* ui = MakeCamera("UICamera", true);
    ui->SetDepth(1);
    Camera* battle = MakeCamera("BattleCamera", true);
    battle->SetDepth(-1);
    battle->sceneObject()->SetTag("MainCamera");
    Camera* off = MakeCamera("Off", false);
    off->SetEnabled(false);
    EXPECT_EQ(Camera::main(), battle);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{battle, ui}));
    battle->sceneObject()->SetActive(false);
    // The interface camera is still enabled here, but it lacks the tag, and main() does not fall
    // back to it.
    EXPECT_EQ(Camera::main(), nullptr);

    // The mask has one bit per layer: bits 5 and 0 are set, so layer 5 is seen and layer 8 is not.
    ui->SetCullingMask((1 << 5) | (1 << 0));
    EXPECT_TRUE(ui->Sees(5));
    EXPECT_FALSE(ui->Sees(8));
}

// A filter like the game's: sets material properties from its own value, then draws through it.
class TintFilter : public Behaviour, public ImageEffect {
    KORVANE_COMPONENT(TintFilter, Behaviour)

public:
    float value = 0.5f;
    Material material{"Hidden/Tint"};
    // The filter must draw into destination itself, since the next filter or the camera's target
    // receives only what is blitted there.
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        material.SetFloat(Shader::PropertyToID("_Value"), value);
        // The material lives as long as the filter, so the keyword has to be switched off as well
        // as on; otherwise it would stay once value fell back to 0.7 or below.
        if (value > 0.7f)
            material.EnableKeyword("STRONG");
        else
            material.DisableKeyword("STRONG");
        Graphics::Blit(source, destination, material);
    }
};

TEST_F(CameraTest, ImageEffectsFilterThePictureOncePerRenderedFrameInTurn) {
    Camera* camera = MakeCamera("Main", false);
    auto* first = camera->sceneObject()->AddComponent<TintFilter>();
    auto* second = camera->sceneObject()->AddComponent<TintFilter>();
    second->value = 0.9f;
    auto target = std::make_unique<RenderTexture>(64, 64);
    camera->SetTargetTexture(target.get());

    RenderWorld::Get().Render();
    ASSERT_EQ(Graphics::blits().size(), 2u);
    // Both references point into the recorded list, which the next Render() starts again, so they
    // are read only before that call.
    const auto& a = Graphics::blits()[0];
    const auto& b = Graphics::blits()[1];
    EXPECT_FLOAT_EQ(a.material.GetFloat("_Value"), 0.5f);
    EXPECT_FALSE(a.material.IsKeywordEnabled("STRONG"));
    EXPECT_FLOAT_EQ(b.material.GetFloat(Shader::PropertyToID("_Value")), 0.9f);
    EXPECT_TRUE(b.material.IsKeywordEnabled("STRONG"));
    EXPECT_EQ(a.destination, b.source) << "the second filter reads what the first drew";
    EXPECT_EQ(b.destination.get(), target.get()) << "the last one draws into the camera's target";
    // Two filters ran, but the count goes up by one for the frame, not for each filter.
    EXPECT_EQ(camera->renderedFrames(), 1);

    first->SetEnabled(false);
    RenderWorld::Get().Render();
    ASSERT_EQ(Graphics::blits().size(), 1u)
        << "the list starts again each frame; a disabled filter is skipped";
    EXPECT_FLOAT_EQ(Graphics::blits()[0].material.GetFloat("_Value"), 0.9f);
}

TEST(ScreenTest, ResolutionSafeAreaAndQualityLevel) {
    Screen::SetSafeArea(Rect(0, 0, 1080, 1800));
    // The safe area was just set to a height of 1800, so reading 2340 afterwards shows that the
    // resize replaced it.
    Screen::SetResolution(1080, 2340);
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::safeArea().height, 2340) << "a new size makes the whole screen safe";
    Screen::SetSafeArea(Rect(0, 100, 1080, 2140));
    // The safe area's top edge is 100 + 2140 = 2240 of 2340 pixels, the fraction a layout would
    // anchor to.
    EXPECT_FLOAT_EQ((Screen::safeArea().y + Screen::safeArea().height) / Screen::height(), 2240.0f / 2340);
    Screen::SetResolution(1080, 1920);

    // This test runs without the fixture, so it saves the level and restores it at the end, as it
    // does the resolution.
    const int level = QualitySettings::GetQualityLevel();
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    // A level past the end is clamped to the last one, so 7 becomes 2.
    QualitySettings::SetQualityLevel(7);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(QualitySettings::names()[2], "High");
    QualitySettings::SetQualityLevel(level);
}

}  // namespace
