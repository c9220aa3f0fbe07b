#pragma once
// Mixer groups: named outputs with their own volume, under an optional parent group, so a group's
// sources are louder or quieter together. Sources name the group they play into.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    float volume() const { return volume_; }
    // Linear, 0 to 1.
    void SetVolume(float volume) { volume_ = volume < 0 ? 0 : volume > 1 ? 1 : volume; }
    AudioMixerGroup* parent() const { return parent_; }
    // This group's volume times its parents'.
    float effectiveVolume() const;

private:
    friend class AudioMixer;
    std::string name_;
    float volume_ = 1;
    AudioMixerGroup* parent_ = nullptr;
};

class AudioMixer {
public:
    // The group of that name, made (at full volume, under parent) when there is none yet. Groups last for
    // the run.
    static AudioMixerGroup* Group(std::string_view name, AudioMixerGroup* parent = nullptr);
    // nullptr when there is no group of that name.
    static AudioMixerGroup* Find(std::string_view name);

private:
    static std::vector<std::unique_ptr<AudioMixerGroup>>& Groups();
};

}  // namespace engine
