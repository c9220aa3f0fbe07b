#pragma once
// Where clip events go. An event names a handler ("Fire_Weapon", "Loading", "RunEffectR"); the sender
// calls it on the animated object's behaviours. The default sender starts the behaviours' routines
// registered under that name (a handler that does not wait runs to its end inside the call); an event no
// behaviour handles is logged as an error. The sender can be replaced (and restored with nullptr).
#include <functional>

#include "engine/animation/animation_clip.h"

namespace engine {

class AnimationEvents {
public:
    using Sender =
        std::function<void(SceneObject& target, const AnimationEvent& event, const AnimationClip& clip)>;
    static void SetSender(Sender sender);
    static void Send(SceneObject& target, const AnimationEvent& event, const AnimationClip& clip);
};

}  // namespace engine
