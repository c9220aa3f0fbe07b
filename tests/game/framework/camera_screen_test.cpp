// The camera shake, the screen fit of the battle camera with its zooms per stage scale, and the safe
// area, on real cameras and screens of several sizes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "game/framework/camera_screen.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using Infos::StageScale;

class CameraScreenTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fixed seed gives the shakes the same offsets on every run.
        Random::Game().Seed(2);
    }
    // Screen size and time scale are global and would otherwise carry over into the next test.
    void TearDown() override {
        Screen::SetResolution(1080, 1920);
        Time::SetTimeScale(1);
        EngineTest::TearDown();
    }
    // Makes a plain camera with the tag of the main one; the tests add the shake or the screen fit
    // themselves.
    static Camera* MainCamera(Vector3 at) {
        SceneObject* object = SceneObject::Create("Main Camera");
        object->SetTag("MainCamera");
        object->transform()->SetPosition(at);
        return object->AddComponent<Camera>();
    }
};

TEST_F(CameraScreenTest, AShakeGrowsToItsPowerAndEndsAtItsStartAfterItsDuration) {
    Camera* camera = MainCamera({0, 12, -8});
    auto* setter = camera->sceneObject()->AddComponent<CamShakeSetter>();
    Frames(1);
    const Vector3 start(0, 12, -8);

    Time::SetTimeScale(0);  // shakes run on real time
    setter->ShakePush(0.5f, 1.0f);
    // The largest offsets of the first 15 frames and of the rest. The early one can reach at most
    // 0.5 x 15 / 60 = 0.125.
    float early = 0, late = 0;
    for (int frame = 1; frame <= 59; ++frame) {
        Frames(1);
        const float offset = Vector3::Distance(camera->transform()->position(), start);
        // A frame is 1/60 s and the shake lasts one second, so frame 30 gives k = 0.5 and an
        // offset of at most 0.25. The small addition below allows for rounding.
        const float k = frame / 60.0f;
        EXPECT_LE(offset, 0.5f * k + 1e-4f) << "frame " << frame << ": the amplitude is k × power";
        (frame <= 15 ? early : late) = std::max(frame <= 15 ? early : late, offset);
    }
    EXPECT_GT(late, early) << "it grows over the shake";
    EXPECT_TRUE(setter->shakeRoutine);
    Frames(2);
    EXPECT_FALSE(setter->shakeRoutine) << "over after its second";
    // Compared exactly, because the end of a shake sets x and y back instead of moving them close.
    EXPECT_EQ(camera->transform()->localPosition().x, start.x);
    EXPECT_EQ(camera->transform()->localPosition().y, start.y);

    // A shake of no duration puts the camera back at once, keeping the current z.
    camera->transform()->SetLocalPosition({3, 3, -5});
    setter->ShakePush(1, 0);
    EXPECT_EQ(camera->transform()->localPosition(), Vector3(0, 12, -5));
}

TEST_F(CameraScreenTest, ASecondShakeReplacesTheFirstFromWhereTheCameraIs) {
    Camera* camera = MainCamera({0, 0, 0});
    auto* setter = camera->sceneObject()->AddComponent<CamShakeSetter>();
    Frames(1);
    setter->ShakePush(0.2f, 10);
    Frames(30);
    // A copy of the handle, since the setter's own one is replaced by the next shake.
    const RoutineHandle first = setter->shakeRoutine;
    const Vector3 there = camera->transform()->position();
    setter->ShakePush(2, 0.5f);
    EXPECT_FALSE(first) << "the first shake stopped";
    Frames(1);
    // One frame into a shake of half a second k is 1/30, so power 2 allows an offset of about
    // 0.067 from the new base.
    EXPECT_LE(Vector3::Distance(camera->transform()->position(), there), 2 * (1 / 60.0f / 0.5f) + 1e-4f)
        << "the new base is where the camera was";
    Frames(40);
    // The end goes back to the setter's start and not to the place where the second shake began,
    // so shakes that cut each other off do not make the camera drift.
    EXPECT_EQ(camera->transform()->localPosition().x, 0);
    EXPECT_EQ(camera->transform()->localPosition().y, 0);
}

TEST_F(CameraScreenTest, ACallerShakesTheMainCameraAfterItsDelay) {
    Camera* camera = MainCamera({0, 0, 0});
    auto* setter = camera->sceneObject()->AddComponent<CamShakeSetter>();
    Frames(1);
    auto* caller = SceneObject::Create("Explosion")->AddComponent<CamShakeCaller>();
    caller->timer = 0.5f;
    EXPECT_FALSE(setter->shakeRoutine) << "the default playOnEnable asks, after 0.5 s";
    // 25 frames are 0.42 s, short of the delay; ten more make 0.58 s.
    Frames(25);
    EXPECT_FALSE(setter->shakeRoutine);
    Frames(10);
    EXPECT_TRUE(setter->shakeRoutine);

    LogCapture log;
    Destroy(camera->sceneObject());
    Frames(1);
    // The request is made after the camera is gone. It ends in a logged error once the delay has
    // passed, well within the 40 frames.
    caller->OnPlay();
    Frames(40);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no CamShakeSetter"));
}

TEST_F(CameraScreenTest, TheBattleCameraFitsTheScreenAgainstNineBySixteen) {
    // The size grows with the height of the screen relative to 16:9 and ends up whole: 2340 / 1080
    // against 16 / 9 is 1.219, times 15 is 18.28, so 18. For 1536 x 2048 it is 0.75 x 15 = 11.25,
    // so 11.
    const struct {
        int width, height;
        float size;
    } screens[] = {{1080, 1920, 15}, {1080, 2340, 18}, {1536, 2048, 11}, {720, 1280, 15}};
    for (const auto& s : screens) {
        // Clears the camera of the round before, so that just one main camera exists.
        Engine::Get().Reset();
        Screen::SetResolution(s.width, s.height);
        Camera* camera = MainCamera({0, 20, 0});
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(15);
        auto* fit = camera->sceneObject()->AddComponent<CameraResolution>();
        Frames(1);
        EXPECT_EQ(camera->orthographicSize(), s.size) << s.width << " x " << s.height;
        EXPECT_EQ(fit->rescaleSize, s.size);
    }
    // A rotation (or any new size) refits at the next frame.
    Screen::SetResolution(1080, 1920);
    Frames(1);
    EXPECT_EQ(Camera::main()->orthographicSize(), 15);
}

TEST_F(CameraScreenTest, StageScalesZoomFromTheBaseSizeInRealTime) {
    Camera* camera = MainCamera({0, 20, 0});
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(10);
    auto* fit = camera->sceneObject()->AddComponent<CameraResolution>();
    // The rows are factors on the base size of 10: S keeps 10, M gives 12 and L gives 15.
    fit->stageCameraSizeInfos = {{StageScale::S, 1}, {StageScale::M, 1.2f}, {StageScale::L, 1.5f}};
    Frames(1);

    fit->ResizeCamera(StageScale::S);
    EXPECT_FALSE(fit->resizeRoutine) << "the first S of a battle does nothing";
    Time::SetTimeScale(0);
    fit->ResizeCamera(StageScale::L);
    Frames(300);  // 5 s of the 10 a zoom lasts
    // Halfway through, the size is halfway from 10 to 15.
    EXPECT_NEAR(camera->orthographicSize(), 12.5f, 0.05f);
    Frames(310);
    EXPECT_EQ(camera->orthographicSize(), 15);
    EXPECT_FALSE(fit->resizeRoutine);

    fit->ResizeCamera(StageScale::M);
    Frames(1);
    // One frame of a zoom from 10 to 12 adds about 0.003; starting from 15 would be far above the
    // limit.
    EXPECT_LT(camera->orthographicSize(), 10.1f) << "from the base size again, not from 15";
    // Asking for the same scale again does not multiply twice: the zoom ends at 12, not at 14.4.
    fit->ResizeCamera(StageScale::M);
    Frames(610);
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 12);
    fit->ResizeCamera(StageScale::XL);  // no row: the scale is remembered, nothing zooms
    EXPECT_EQ(fit->currentStageSacle, StageScale::XL);
    Frames(5);
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 12);
}

TEST_F(CameraScreenTest, TheSafeAreaFitsTheTopEdgeAtTwoScreenSizes) {
    const struct {
        int width, height;
        Rect safe;
        float top;
    } screens[] = {
        {1080, 1920, Rect(0, 0, 1080, 1920), 1},
        {1080, 2340, Rect(0, 60, 1080, 2166), (60 + 2166) / 2340.0f},  // a notch of 114 pixels
    };
    for (const auto& s : screens) {
        Engine::Get().Reset();
        Screen::SetResolution(s.width, s.height);
        // The safe area has to be in place before the frame in which the panel fits itself.
        Screen::SetSafeArea(s.safe);
        SceneObject* panel = SceneObject::Create("TopPanel", TransformKind::Rect);
        panel->rectTransform()->SetAnchorMin({0.1f, 0.8f});
        panel->rectTransform()->SetAnchorMax({0.9f, 0.95f});
        panel->AddComponent<SafeArea>();
        Frames(1);
        // The top anchor is the upper edge of the safe area as a share of the screen height: 2226
        // / 2340, about 0.951. The checks below show that the other anchors stay as they were set.
        EXPECT_FLOAT_EQ(panel->rectTransform()->anchorMax().y, s.top) << s.height;
        EXPECT_FLOAT_EQ(panel->rectTransform()->anchorMax().x, 0.9f);
        EXPECT_EQ(panel->rectTransform()->anchorMin(), Vector2(0.1f, 0.8f));
    }
}

}  // namespace
