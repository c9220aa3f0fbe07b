#pragma once
// Every animator and clip player, updated once a frame after the per-frame hooks: those on game time by
// the frame's game time, those on real time by its real time. Components join when they are made and
// leave when they go; only enabled ones on active objects in a scene are updated.
#include <cstddef>
#include <vector>

namespace engine {

class Animator;
class Animation;

class AnimationWorld {
public:
    static AnimationWorld& Get();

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
