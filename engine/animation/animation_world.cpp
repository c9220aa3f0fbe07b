/*
 * Holds plain pointers to animators and clip players and advances both lists in the animation
 * stage. It owns none of them, so Remove has to run before a component's memory goes. Each pass
 * turns its list into handles, then updates them with the seconds of the clock each one chose.
 */
#include "engine/animation/animation_world.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Handles taken before updating: an event handler may add or destroy components.
template <class T>
void UpdateAll(const std::vector<T*>& list, float gameSeconds, float realSeconds) {
    std::vector<Ref<T>> handles;
    handles.reserve(list.size());
    for (T* item : list)
        if (item->enabled() && item->isLive()) handles.emplace_back(item);
    for (const Ref<T>& handle : handles) {
        T* item = handle.get();
        // Tested again because an earlier update in this pass may have destroyed, disabled or
        // deactivated it.
        if (!item || !item->enabled() || !item->isLive()) continue;
        item->Update(item->updateMode() == AnimatorUpdateMode::UnscaledTime ? realSeconds : gameSeconds);
    }
}

}  // namespace

AnimationWorld& AnimationWorld::Get() {
    // Never destroyed: components freed while the program ends still leave it safely.
    static AnimationWorld* world = [] {
        auto* w = new AnimationWorld();
        Engine::Get().AddSystem(*w, {FrameStage::Animation});
        return w;
    }();
    return *world;
}

void AnimationWorld::Update(float gameSeconds, float realSeconds) {
    UpdateAll(animators_, gameSeconds, realSeconds);
    // These handles are taken after the animators finish, so a clip player that an animator's
    // event enables is updated in the same frame.
    UpdateAll(animations_, gameSeconds, realSeconds);
}

void AnimationWorld::UpdateFrame() {
    Update(Time::deltaTime(), Time::unscaledDeltaTime());
}

void AnimationWorld::Add(Animator* animator) {
    animators_.push_back(animator);
}
void AnimationWorld::Remove(Animator* animator) {
    std::erase(animators_, animator);
}
void AnimationWorld::Add(Animation* animation) {
    animations_.push_back(animation);
}
void AnimationWorld::Remove(Animation* animation) {
    std::erase(animations_, animation);
}

}  // namespace engine
