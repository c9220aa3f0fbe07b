/*
 * Plays a clip by sampling it onto the scene object at a time it advances itself. PlayAnimation
 * resets the clock and sets isAnimating, OnUpdate does the work while that flag is set, and
 * ResetAnimation stops and returns to the first pose.
 */
#include "game/ui/animate_ui.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

void AnimateUI::OnCreated() {
    currentTime = previousTime = engine::Time::realtimeSinceStartup();
    animationObject = sceneObject()->GetComponent<engine::Animation>();
    if (engine::Animation* animation = animationObject.get())
        if (const engine::AnimationClip* clip = animation->clip()) wrapModeLoop = clip->isLooping();
}

void AnimateUI::OnEnabled() {
    if (playOnEnabled) PlayAnimation();
}

void AnimateUI::PlayAnimation() {
    if (!Clip()) return;
    animationTime = 0;
    // Without this, the first frame's delta would include the time since the last play.
    currentTime = previousTime = engine::Time::realtimeSinceStartup();
    isAnimating = true;
    if (engine::Animation* animation = animationObject.get()) {
        animation->SetEnabled(true);
        animation->Play();
    }
}

void AnimateUI::ResetAnimation() {
    const engine::AnimationClip* clip = Clip();
    if (!clip) return;
    isAnimating = false;
    animationTime = 0;
    clip->SampleAnimation(sceneObject(), 0);
}

float AnimateUI::ClipLength() {
    if (engine::Animation* animation = animationObject.get())
        if (const engine::AnimationClip* clip = animation->clip()) return clip->length();
    const engine::AnimationClip* clip = Clip();
    return clip ? clip->length() : 0;
}

void AnimateUI::OnUpdate() {
    const engine::AnimationClip* clip = Clip();
    if (!clip || !isAnimating) return;
    const float now = engine::Time::realtimeSinceStartup();
    deltaTime = now - previousTime;
    currentTime = previousTime = now;
    // Sampled before the time advances, so the first frame shows time 0.
    clip->SampleAnimation(sceneObject(), animationTime);
    animationTime += deltaTime;
    const float length = ClipLength();
    if (animationTime < length) return;
    if (wrapModeLoop) {
        // The overshoot is kept: length 1 and time 1.05 continue at 0.05.
        animationTime = length > 0 ? animationTime - length : 0;
    } else {
        // Time has passed the end, so the exact last pose is set.
        clip->SampleAnimation(sceneObject(), length);
        if (engine::Animation* animation = animationObject.get()) animation->SetEnabled(false);
        isAnimating = false;
    }
    // Cleared before the call, so the action may set a new endAction or start another play. A
    // looping clip also gets here, at its first wrap.
    if (std::function<void()> action = std::move(endAction)) {
        endAction = nullptr;
        action();
    }
}
