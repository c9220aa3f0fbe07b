#pragma once
// The battle camera's grey filter: while it is requested the picture fades to grey, and the robot and its
// bullets stay in colour because a second camera, a child of this one, draws only them. One routine runs
// at a time: a request while it runs keeps it going, and the culling mask from before the first request
// is what comes back.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/fields.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"

class BattleCameraCtrl : public engine::Behaviour {
    KORVANE_COMPONENT(BattleCameraCtrl, engine::Behaviour)

public:
    using Action = std::function<void()>;
    static void DeclareFields(engine::FieldTable<BattleCameraCtrl>& f);

    engine::AssetRef<engine::Template> BattlePostProcessCamera;
    std::shared_ptr<engine::Material> postMaterial;
    engine::Ref<engine::Camera> battleCamera;
    bool postProcess = false;

    // Greys the screen until EndPostProcess; after runs once the filter has faded out.
    void StartPostProcess(Action after);
    void EndPostProcess();

    bool IsFiltering() const { return routine_.IsRunning(); }

protected:
    void OnStart() override;

private:
    engine::Routine PostProcessRoutine();

    engine::RoutineHandle routine_;
    std::vector<Action> afters_;  // run once each, when the filter is gone
};
