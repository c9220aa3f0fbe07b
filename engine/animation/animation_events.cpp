/*
 * Passes a clip event to one sender shared by the whole program, kept in a function-local static.
 * The sender used at first searches the object's behaviours by routine name and starts each match
 * that is active; SetSender swaps it for another.
 */
#include "engine/animation/animation_events.h"

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

void StartNamedRoutines(SceneObject& target, const AnimationEvent& event, const AnimationClip& clip) {
    bool handled = false;
    // Handles first: a handler may add or remove components.
    std::vector<Ref<Behaviour>> behaviours;
    for (const auto& c : target.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->HasRoutine(event.functionName))
            behaviours.emplace_back(b);
    for (const Ref<Behaviour>& ref : behaviours) {
        Behaviour* b = ref.get();
        // A routine started earlier in this loop may have destroyed or disabled this behaviour.
        if (!b || !b->isActiveAndEnabled()) continue;
        b->StartRoutine(event.functionName);
        handled = true;
    }
    // A behaviour that has the routine but is disabled still counts as a receiver, so it is
    // skipped without an error.
    if (!handled && behaviours.empty())
        Debug::LogError("AnimationEvent '" + event.functionName + "' on animation '" + clip.name() + "' of " +
                        target.name() + " has no receiver");
}

AnimationEvents::Sender& CurrentSender() {
    static AnimationEvents::Sender sender = StartNamedRoutines;
    return sender;
}

}  // namespace

void AnimationEvents::SetSender(Sender sender) {
    CurrentSender() = sender ? std::move(sender) : StartNamedRoutines;
}

void AnimationEvents::Send(SceneObject& target, const AnimationEvent& event, const AnimationClip& clip) {
    CurrentSender()(target, event, clip);
}

}  // namespace engine
