#pragma once
// A simple clip player: named clips, one playing at a time, on game time or real time, with the clips'
// curves written to the object and their events sent to its behaviours. Interface animations use it on
// real time so they run while the game is paused; a clip's speed of 0 holds it where it is.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/assets/asset_slot.h"

namespace engine {

struct AnimationState {
    std::string name;
    Ref<AnimationClip> clip;
    float time = 0;
    float speed = 1;
    float length() const { return clip ? clip->length() : 0; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0; }
};

class Animation : public Component {
    KORVANE_COMPONENT(Animation, Component)

public:
    Animation();
    ~Animation() override;
    static void DeclareFields(FieldTable<Animation>& f);

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }

    // The clip Play() plays (added under its own name when it is not there yet).
    const AnimationClip* clip();
    void SetClip(const AnimationClip* clip);

    // Adds or replaces the clip of that name; the component keeps a clip it is given to own.
    void AddClip(const AnimationClip* clip, const std::string& name);
    void AddClip(std::unique_ptr<AnimationClip> clip, const std::string& name);
    void RemoveClip(const std::string& name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    // nullptr when there is no clip of that name.
    AnimationState* operator[](std::string_view name);

    // Plays from the start; false (logged) when there is no such clip.
    bool Play();
    bool Play(std::string_view name);
    void Stop();
    bool isPlaying() const { return playing_ >= 0; }
    bool IsPlaying(std::string_view name) const;
    // Writes the curves of the playing clip (or, stopped, of the default clip) at its time, so a clip reset
    // to 0 shows its first frame.
    void Sample();

    // Advances the playing clip by seconds of its clock. The animation world calls it once a frame.
    void Update(float seconds);

private:
    int Find(std::string_view name) const;

    bool enabled_ = true;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    AssetSlot<AnimationClip> defaultClip_;
    std::vector<AnimationState> states_;
    std::vector<std::unique_ptr<AnimationClip>> owned_;
    int playing_ = -1;
    bool entering_ = true;
};

}  // namespace engine
