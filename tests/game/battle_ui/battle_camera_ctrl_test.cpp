// The grey filter on the battle camera: the robot's layers move to a second camera while it holds, the
// second camera goes and the after-action runs only once the fade-out has ended, and overlapping
// requests give back the culling mask from before the first.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/layers.h"
#include "game/battle_ui/battle_camera_ctrl.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/framework/screen_filters.h"

namespace {

using engine::Camera;
using engine::LayerMask;

class BattleCameraCtrlTest : public korvane_test::BattleUiTest {
protected:
    void SetUp() override {
        BattleUiTest::SetUp();
        // The second camera is loaded from this bundle. The size of 7.5 set on the battle camera
        // shows later whether the second camera has taken it over.
        RoboResources::SetBundle("effect", korvane_test::ShippedBundle("effect"));
        battleCamera->SetOrthographicSize(7.5f);
        battleCamera->SetCullingMask(kWholeMask);
        ctrl = battleCamera->sceneObject()->AddComponent<BattleCameraCtrl>();
        ctrl->BattlePostProcessCamera = {"Prefabs/Effect/BattlePostProcessCamera", "effect"};
        Frames(1);
    }
    // A destroyed camera can stay among the children until its removal is done, so one that is
    // already being destroyed is not counted.
    std::vector<Camera*> SecondCameras() const {
        std::vector<Camera*> found;
        engine::Transform* own = battleCamera->transform();
        for (int i = 0; i < own->childCount(); ++i)
            if (auto* c = own->GetChild(i)->sceneObject()->GetComponent<Camera>();
                c && !c->sceneObject()->IsDestroying())
                found.push_back(c);
        return found;
    }
    PostProcessGrayEffect* Filter() const { return battleCamera->GetComponent<PostProcessGrayEffect>(); }

    static constexpr int kWholeMask = ~(1 << 30);  // every layer but one, so a lost or extra bit shows
    BattleCameraCtrl* ctrl = nullptr;
};

TEST_F(BattleCameraCtrlTest, TheRobotStaysInColourAndTheAfterActionWaitsForTheFadeOut) {
    const int player = LayerMask::NameToLayer("Player");
    const int bullets = LayerMask::NameToLayer("PlayerBullet");
    int afterRuns = 0;
    ctrl->StartPostProcess([&] { ++afterRuns; });
    ASSERT_EQ(SecondCameras().size(), 1u);
    Camera* second = SecondCameras()[0];
    EXPECT_EQ(second->transform()->localPosition(), engine::Vector3::zero());
    EXPECT_FLOAT_EQ(second->orthographicSize(), 7.5f);
    EXPECT_TRUE(second->Sees(player) && second->Sees(bullets));
    EXPECT_FALSE(battleCamera->Sees(player) || battleCamera->Sees(bullets));
    EXPECT_EQ(battleCamera->cullingMask(), kWholeMask & ~LayerMask::GetMask({"Player", "PlayerBullet"}));
    ASSERT_NE(Filter(), nullptr);

    // Two seconds are more than the fade-in needs, so the value has reached 1, and the filter
    // stays on because EndPostProcess has not been called.
    Frames(120);
    EXPECT_FALSE(battleCamera->Sees(player)) << "held while requested";
    EXPECT_FLOAT_EQ(Filter()->value, 1);

    ctrl->EndPostProcess();
    // These 20 frames, a third of a second, end inside the fade-out, and 60 more see it finished.
    // At the first check the second camera must still be there for the robot, and the after-action
    // must not have run.
    Frames(20);
    EXPECT_NE(Filter(), nullptr) << "fading out";
    EXPECT_EQ(SecondCameras().size(), 1u);
    EXPECT_EQ(afterRuns, 0);
    Frames(60);
    EXPECT_EQ(Filter(), nullptr);
    EXPECT_TRUE(SecondCameras().empty());
    EXPECT_EQ(afterRuns, 1);
    EXPECT_EQ(battleCamera->cullingMask(), kWholeMask);
    // Half a second more shows that the after-action is not run again.
    Frames(30);
    EXPECT_EQ(afterRuns, 1);
}

// Once the first request has taken the robot's layers out of the battle camera's mask, a second
// one that saved the current mask would later restore it without those layers. The rows place the
// second request in the hold, in the fade-out and in the same frame as the first. In each of them
// one EndPostProcess after it must leave both after-actions run once and the whole mask given
// back.
TEST_F(BattleCameraCtrlTest, OverlappingRequestsLeaveTheMaskWhole) {
    const struct {
        const char* what;
        int framesBeforeSecond;
        bool endFirstBeforeSecond;
    } cases[] = {
        {"while held", 30, false},
        {"while fading out", 20, true},
        {"at once", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int first = 0, second = 0;
        ctrl->StartPostProcess([&] { ++first; });
        if (c.endFirstBeforeSecond) ctrl->EndPostProcess();
        Frames(c.framesBeforeSecond);
        ctrl->StartPostProcess([&] { ++second; });
        EXPECT_EQ(SecondCameras().size(), 1u) << "one routine, one second camera";
        Frames(30);
        EXPECT_FALSE(battleCamera->Sees(LayerMask::NameToLayer("Player")));
        ctrl->EndPostProcess();
        Frames(150);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(battleCamera->cullingMask(), kWholeMask);
        EXPECT_TRUE(SecondCameras().empty());
        EXPECT_EQ(Filter(), nullptr);
        EXPECT_FALSE(ctrl->IsFiltering());
    }
}

}  // namespace
