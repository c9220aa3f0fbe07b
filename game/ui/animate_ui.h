#pragma once
// A short interface animation on the real-time clock, so it runs while game time is paused or slowed.
// It samples its clip itself every frame; a clip that does not loop ends the play and runs endAction once.
#include <functional>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/assets/asset_slot.h"
#include "engine/core/behaviour.h"

class AnimateUI : public engine::Behaviour {
    KORVANE_COMPONENT(AnimateUI, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<AnimateUI>& f) {
        f.Add("introAnimation", &AnimateUI::introAnimation).Add("playOnEnabled", &AnimateUI::playOnEnabled);
    }

    float currentTime = 0, previousTime = 0, deltaTime = 0;
    engine::AssetSlot<engine::AnimationClip> introAnimation;
    engine::Ref<engine::Animation> animationObject;
    float animationTime = 0;
    bool isAnimating = false;
    bool playOnEnabled = true;
    bool wrapModeLoop = false;  // the animation component's default clip loops

    // Run once when the clip reaches its end, then cleared.
    std::function<void()> endAction;

    void PlayAnimation();
    void ResetAnimation();

    void OnCreated() override;
    void OnEnabled() override;
    void OnUpdate() override;

private:
    const engine::AnimationClip* Clip() { return introAnimation.Get("AnimateUI of " + name()); }
    float ClipLength();
};
