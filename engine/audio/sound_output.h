#pragma once
// The sound card: plays the audio sources through the window library's audio device. After each frame
// (Update) the sounding clips of every live, enabled source, with their places and loudness (volume,
// mute, mixer groups), go to the mixer that the device's thread pulls from. Clips are decoded once and
// kept while they stay loaded.
#include <map>
#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/audio/sound_mixer.h"

namespace engine {

class SoundOutput {
public:
    // nullptr with the reason when there is no audio device.
    static std::unique_ptr<SoundOutput> Open(std::string& error);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    void Update();
    // What the last Update handed to the mixer.
    const std::vector<VoiceRequest>& voices() const { return voices_; }

private:
    SoundOutput() = default;
    std::shared_ptr<const DecodedSound> Decoded(AudioClip& clip);
    struct CachedClip {
        Ref<AudioClip> clip;
        std::shared_ptr<const DecodedSound> sound;  // null when it cannot be decoded (logged once)
    };
    unsigned device_ = 0;
    std::unique_ptr<SoundMixer> mixer_;
    std::map<const AudioClip*, CachedClip> clips_;
    std::vector<VoiceRequest> voices_;
};

}  // namespace engine
