/*
 * Puts a grey filter on the battle camera for as long as it is requested, then runs the callbacks
 * that were queued. StartPostProcess and EndPostProcess steer a single PostProcessRoutine through
 * the postProcess flag, so requests made during a run join it. Meanwhile the routine hides the
 * robot's layers from the main camera and keeps a second camera as its child.
 */
#include "game/battle_ui/battle_camera_ctrl.h"

#include "engine/assets/asset_ref.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "game/framework/screen_filters.h"

void BattleCameraCtrl::DeclareFields(engine::FieldTable<BattleCameraCtrl>& f) {
    f.Add("BattlePostProcessCamera", &BattleCameraCtrl::BattlePostProcessCamera)
        .Add("postMaterial", &BattleCameraCtrl::postMaterial);
}

void BattleCameraCtrl::OnStart() {
    battleCamera = GetComponent<engine::Camera>();
}

void BattleCameraCtrl::StartPostProcess(Action after) {
    // Set before the routine starts, since the routine skips the filter when it finds the flag
    // down.
    postProcess = true;
    if (after) afters_.push_back(std::move(after));
    if (!routine_.IsRunning()) routine_ = StartRoutine(PostProcessRoutine(), "PostProcessRoutine");
}

void BattleCameraCtrl::EndPostProcess() {
    postProcess = false;
}

engine::Routine BattleCameraCtrl::PostProcessRoutine() {
    if (!battleCamera) battleCamera = GetComponent<engine::Camera>();
    engine::Camera* camera = battleCamera.get();
    if (!camera) {
        engine::Debug::LogError("BattleCameraCtrl on " + sceneObject()->name() + " has no camera");
        // Lowering the flag skips the loop, which would use the null camera, yet the queued
        // callbacks still run at the end.
        postProcess = false;
    }
    engine::SceneObject* second = nullptr;
    if (camera)
        if (const engine::Template* made = engine::AssetRefs::Load(BattlePostProcessCamera)) {
            second = engine::Instantiate(*made, transform());
            second->transform()->SetLocalPosition(engine::Vector3::zero());
            if (auto* secondCamera = second->GetComponent<engine::Camera>())
                secondCamera->SetOrthographicSize(camera->orthographicSize());
        }
    // Held as a Ref across the waits, so the cleanup can tell whether the object still exists.
    engine::Ref<engine::SceneObject> secondCamera = second;
    // Read before the loop changes the mask, so each restore brings back the layers the camera had
    // at the start.
    const int savedMask = camera ? camera->cullingMask() : 0;
    const int robotLayers = engine::LayerMask::GetMask({"Player", "PlayerBullet"});
    // A request that comes while the filter fades out turns it back to grey; the routine ends only when
    // the filter is gone with nothing requested.
    engine::Ref<PostProcessGrayEffect> filter;
    while (postProcess) {
        camera->SetCullingMask(savedMask & ~robotLayers);
        // A filter caught in mid-fade by a new request is kept and turned back; a new one is added
        // only when the old one is gone.
        if (!filter) filter = sceneObject()->AddComponent<PostProcessGrayEffect>();
        filter->StartPostRoutine(postMaterial, true);
        while (postProcess) co_await engine::WaitForPhysicsStep();
        if (filter) filter->StartPostRoutine(postMaterial, false);
        // The filter removes itself when its fade ends; one that is going is waited out.
        while (filter && !(postProcess && !filter->IsDestroying())) {
            camera->SetCullingMask(savedMask);
            co_await engine::WaitForEndOfFrame();
        }
        camera->SetCullingMask(savedMask);
    }
    if (secondCamera) engine::Destroy(secondCamera.get());
    // Moved into a local list first, so a callback that queues another one does not disturb this
    // loop.
    std::vector<Action> afters = std::move(afters_);
    afters_.clear();
    for (Action& after : afters) after();
}
