#pragma once
// The stage-change fade of the battle scene. Its "LoadingFade" clip calls Loading at the dark moment,
// which loads the next stage.
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/behaviour.h"

class FadeSetter : public engine::Behaviour {
    KORVANE_COMPONENT(FadeSetter, engine::Behaviour)

public:
    FadeSetter();
    static void DeclareFields(engine::FieldTable<FadeSetter>& f);

    engine::Ref<engine::Animator> animator;
    std::string startTriggerName;  // set as a trigger before the first frame when not empty

    void OnStart() override;
    void SetTirgger(const std::string& trigger);
    // The fade clip's event.
    void Loading();
};
