#pragma once
// The audio system: every audio source, advanced on real time at the frame's audio stage (after the late
// hooks and the interface). Sources join when they are made and leave when they go; only enabled ones
// that are live (active in a scene) play on.
#include <cstddef>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class AudioSource;

class AudioWorld : public System {
public:
    // Added to the engine's systems when first used.
    static AudioWorld& Get();
    std::string_view name() const override { return "Audio"; }
    void RunStage(FrameStage) override { UpdateFrame(); }
    void Update(float realSeconds);
    // One frame on the engine's clock (Time::unscaledDeltaTime).
    void UpdateFrame();
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    size_t sourceCount() const { return sources_.size(); }
    const std::vector<AudioSource*>& sources() const { return sources_; }

private:
    std::vector<AudioSource*> sources_;
};

}  // namespace engine
