#pragma once
// Every audio source, updated once a frame on real time after the late hooks. Sources join when they are
// made and leave when they go; only enabled ones on active objects in a scene play on.
#include <cstddef>
#include <vector>

namespace engine {

class AudioSource;

class AudioWorld {
public:
    static AudioWorld& Get();
    void Update(float realSeconds);
    // One frame on the engine's clock (Time::unscaledDeltaTime).
    void UpdateFrame();
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    size_t sourceCount() const { return sources_.size(); }

private:
    std::vector<AudioSource*> sources_;
};

}  // namespace engine
