#include "engine/audio/audio_world.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

AudioWorld& AudioWorld::Get() {
    // Never destroyed: components freed while the program ends still leave it safely.
    static AudioWorld* world = new AudioWorld();
    return *world;
}

void AudioWorld::Update(float realSeconds) {
    for (AudioSource* source : sources_) {
        const SceneObject* o = source->sceneObject();
        const bool live =
            source->enabled() && o && !o->isDormant() && o->activeInHierarchy() && !source->IsDestroying();
        source->SetLive(live);
        if (live) source->Update(realSeconds);
    }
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
