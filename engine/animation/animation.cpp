/*
 * Plays one named clip at a time on a scene object. AddClip fills a state, Play selects it and
 * writes its first frame, and Update moves its time on, sends the events passed on the way and
 * then writes the curves. playing_ is an index into states_, -1 when stopped, so code that changes
 * the list must keep it in step. entering_ means an event lying exactly at the current time is
 * still to be sent.
 */
#include "engine/animation/animation.h"

#include <cmath>

#include "engine/animation/animation_world.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

Animation::Animation() {
    AnimationWorld::Get().Add(this);
}
Animation::~Animation() {
    AnimationWorld::Get().Remove(this);
}

void Animation::DeclareFields(FieldTable<Animation>& f) {
    f.Add("clip", &Animation::defaultClip_).Add("updateMode", &Animation::updateMode_);
}

// A state that already holds the clip's name is kept, even if it holds another clip; Play() then
// plays that state.
const AnimationClip* Animation::clip() {
    const AnimationClip* found = defaultClip_.Get("Animation of " + name());
    if (found && Find(found->name()) < 0) AddClip(found, found->name());
    return found;
}

int Animation::Find(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animation::SetClip(const AnimationClip* clip) {
    defaultClip_.Set(const_cast<AnimationClip*>(clip));
    if (clip && Find(clip->name()) < 0) AddClip(clip, clip->name());
}

void Animation::AddClip(const AnimationClip* clip, const std::string& name) {
    if (!clip) {
        Debug::LogError("Animation of " + this->name() + ": no clip to add as '" + name + "'");
        return;
    }
    AnimationState state{name, const_cast<AnimationClip*>(clip)};
    if (int i = Find(name); i >= 0) {
        states_[i] = std::move(state);
        // The new state starts again at time 0, so an event at 0 is due once more.
        if (playing_ == i) entering_ = true;
    } else {
        states_.push_back(std::move(state));
    }
}

void Animation::AddClip(std::unique_ptr<AnimationClip> clip, const std::string& name) {
    AddClip(clip.get(), name);
    // RemoveClip and replacement leave owned_ alone, so an owned clip lives as long as the
    // component and pointers to it stay valid.
    if (clip) owned_.push_back(std::move(clip));
}

void Animation::RemoveClip(const std::string& name) {
    int i = Find(name);
    if (i < 0) return;
    if (playing_ == i) playing_ = -1;
    // Later states move down by one: with state 2 playing, removing state 1 makes playing_ 1.
    if (playing_ > i) --playing_;
    states_.erase(states_.begin() + i);
}

// The pointer leads into states_, so adding or removing a clip can make it invalid.
AnimationState* Animation::operator[](std::string_view name) {
    int i = Find(name);
    return i >= 0 ? &states_[i] : nullptr;
}

bool Animation::Play() {
    const AnimationClip* c = clip();
    if (!c) {
        Debug::LogError("Animation of " + name() + ": no default clip to play");
        return false;
    }
    return Play(c->name());
}

bool Animation::Play(std::string_view name) {
    int i = Find(name);
    if (i < 0 || !states_[i].clip) {
        Debug::LogError("Animation of " + this->name() + ": no clip '" + std::string(name) + "' to play");
        return false;
    }
    playing_ = i;
    states_[i].time = 0;
    entering_ = true;
    // Shows the first frame at once; an event at time 0 waits for the next Update that advances.
    Sample();
    return true;
}

void Animation::Stop() {
    if (playing_ >= 0) states_[playing_].time = 0;
    playing_ = -1;
}

bool Animation::IsPlaying(std::string_view name) const {
    return playing_ >= 0 && states_[playing_].name == name;
}

void Animation::Sample() {
    if (!sceneObject()) return;
    if (playing_ >= 0) {
        const AnimationState& s = states_[playing_];
        if (s.clip) s.clip->SampleAnimation(sceneObject(), s.time);
    } else if (const AnimationClip* c = clip()) {
        int i = Find(c->name());
        c->SampleAnimation(sceneObject(), i >= 0 ? states_[i].time : 0);
    }
}

void Animation::Update(float seconds) {
    if (playing_ < 0 || !sceneObject()) return;
    AnimationState* s = &states_[playing_];
    const AnimationClip* clip = s->clip.get();
    if (!clip) {
        playing_ = -1;
        return;
    }
    const double advance = static_cast<double>(seconds) * std::max(0.0f, s->speed);
    // Returning before entering_ is cleared keeps the start event due while the speed is 0 or
    // less.
    if (advance <= 0) return;
    const double length = clip->length();
    const bool loops = clip->isLooping() && length > 0;
    const double t0 = s->time;
    const double t1 = loops ? t0 + advance : std::min(t0 + advance, length);
    const bool includeStart = entering_;
    entering_ = false;

    // Events first, on handles: a handler may stop this player or destroy its object.
    Ref<Animation> self(this);
    const int playing = playing_;
    auto inRange = [&](double t) { return (t > t0 || (includeStart && t == t0)) && t <= t1; };
    const auto events = clip->events();  // a copy: a handler may replace the clip
    // Counts the loops touched, so events on both sides of a wrap are sent in order. With length
    // 0.5, time 0.4 and an advance of 0.2, t1 is 0.6: loop 0 sends an event at 0.45, loop 1 sends
    // one at 0.05 (as 0.55), and the time becomes 0.1.
    const double first = loops ? std::floor(t0 / length) : 0;
    const double last = loops ? std::floor(t1 / length) : 0;
    for (double k = first; k <= last; k += 1)
        for (const AnimationEvent& e : events)
            if (inRange(k * length + e.time)) {
                SendMethod(sceneObject(), e.functionName);
                if (!self || playing_ != playing || !sceneObject()) return;
            }
    // A handler may have added clips and moved the storage of states_, so the old pointer cannot
    // be used.
    s = &states_[playing_];
    if (loops) {
        s->time = static_cast<float>(std::fmod(t1, length));
        clip->SampleAnimation(sceneObject(), s->time);
    } else {
        s->time = static_cast<float>(t1);
        clip->SampleAnimation(sceneObject(), s->time);
        if (t1 >= length) playing_ = -1;  // a clip that does not loop stops at its end
    }
}

}  // namespace engine
