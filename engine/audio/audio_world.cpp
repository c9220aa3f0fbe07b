/*
 * One world holds plain pointers to the sources, which add and remove themselves, and advances the
 * enabled, live ones each frame.
 */
#include "engine/audio/audio_world.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"

namespace engine {

AudioWorld& AudioWorld::Get() {
    // Never destroyed: components freed while the program ends still leave it safely.
    static AudioWorld* world = [] {
        auto* w = new AudioWorld();
        Engine::Get().AddSystem(*w, {FrameStage::Audio});
        return w;
    }();
    return *world;
}

void AudioWorld::Update(float realSeconds) {
    // The list must not change during this loop: adding or removing a source would invalidate the
    // iteration.
    for (AudioSource* source : sources_)
        if (source->enabled() && source->isLive()) source->Update(realSeconds);
}

void AudioWorld::UpdateFrame() {
    Update(Time::unscaledDeltaTime());
}

void AudioWorld::Add(AudioSource* source) {
    sources_.push_back(source);
}
void AudioWorld::Remove(AudioSource* source) {
    std::erase(sources_, source);
}

}  // namespace engine
