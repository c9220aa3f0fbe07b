#pragma once
// Mixes sounding clips into the output's stereo float frames. The game's side tells it, once a frame,
// which voices sound (each by a key that stays the same while it plays on), from where and how loud; the
// output's thread pulls mixed frames. A voice keeps its own place between updates, so the sound runs
// smoothly between frames; it jumps only when the game's place is far from it (a seek).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

// A clip's samples, decoded once: interleaved floats.
struct DecodedSound {
    std::vector<float> samples;
    int channels = 1;
    int frequency = 44100;
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

struct VoiceRequest {
    std::pair<uintptr_t, uint64_t> key;  // the source and its play's serial
    std::shared_ptr<const DecodedSound> sound;
    double time = 0;  // seconds into the sound
    float volume = 1;
    bool loop = false;
};

class SoundMixer {
public:
    explicit SoundMixer(int outputFrequency) : outputFrequency_(outputFrequency) {}

    // The voices that sound now; any other stops.
    void SetVoices(const std::vector<VoiceRequest>& voices);
    // Adds nothing but silence once the voices end. frames stereo frames, two floats each.
    void Mix(float* out, int frames);
    size_t voiceCount();

private:
    struct Voice {
        std::shared_ptr<const DecodedSound> sound;
        double position = 0;  // in the sound's frames
        float volume = 1;
        bool loop = false;
        bool ended = false;
    };
    int outputFrequency_;
    std::mutex mutex_;
    std::map<std::pair<uintptr_t, uint64_t>, Voice> voices_;
};

}  // namespace engine
