/*
 * Mixer groups are kept in one process-wide list, found by exact name, and each multiplies its
 * volume with those of its parents.
 */
#include "engine/audio/audio_mixer.h"

namespace engine {

float AudioMixerGroup::effectiveVolume() const {
    float v = 1;
    for (const AudioMixerGroup* g = this; g; g = g->parent_) v *= g->volume_;
    return v;
}

std::vector<std::unique_ptr<AudioMixerGroup>>& AudioMixer::Groups() {
    static std::vector<std::unique_ptr<AudioMixerGroup>> groups;
    return groups;
}

AudioMixerGroup* AudioMixer::Find(std::string_view name) {
    for (const auto& g : Groups())
        if (g->name_ == name) return g.get();
    return nullptr;
}

AudioMixerGroup* AudioMixer::Group(std::string_view name, AudioMixerGroup* parent) {
    // An existing group keeps its parent; the argument counts only at creation.
    if (AudioMixerGroup* found = Find(name)) return found;
    auto group = std::make_unique<AudioMixerGroup>();
    group->name_ = std::string(name);
    group->parent_ = parent;
    // Growing the list moves the owning pointers, not the groups, so pointers handed out stay
    // valid.
    Groups().push_back(std::move(group));
    return Groups().back().get();
}

}  // namespace engine
