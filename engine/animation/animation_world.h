#pragma once
// The animation system: every animator and clip player, updated at the frame's animation stage (after
// the per-frame hooks and routines): those on game time by the frame's game time, those on real time by
// its real time. Components join when they are made and leave when they go; only enabled ones that are
// live (active in a scene) are updated.
#include <cstddef>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Animator;
class Animation;

class AnimationWorld : public System {
public:
    // Added to the engine's systems when first used.
    static AnimationWorld& Get();
    std::string_view name() const override { return "Animation"; }
    void RunStage(FrameStage) override { UpdateFrame(); }

    // One frame: gameSeconds for game-time components, realSeconds for real-time ones.
    void Update(float gameSeconds, float realSeconds);
    // One frame on the engine's clock (Time::deltaTime and Time::unscaledDeltaTime).
    void UpdateFrame();

    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Add(Animation* animation);
    void Remove(Animation* animation);
    size_t animatorCount() const { return animators_.size(); }

private:
    std::vector<Animator*> animators_;
    std::vector<Animation*> animations_;
};

}  // namespace engine
