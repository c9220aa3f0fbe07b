/*
 * The game's thread replaces the set of voices while the output's thread mixes from it, both under
 * one mutex. Voices are matched by key, so one that plays on keeps its own position. Each position
 * counts frames of the sound, not of the output.
 */
#include "engine/audio/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A game place this far from the voice's own is a seek, not drift between frames.
constexpr double kSeekSeconds = 0.25;

void SoundMixer::SetVoices(const std::vector<VoiceRequest>& voices) {
    std::lock_guard lock(mutex_);
    std::map<std::pair<uintptr_t, uint64_t>, Voice> next;
    for (const VoiceRequest& request : voices) {
        if (!request.sound || request.sound->frames() == 0) continue;
        auto found = voices_.find(request.key);
        Voice voice;
        const double wanted = request.time * request.sound->frequency;
        if (found != voices_.end() && found->second.sound == request.sound) {
            voice = found->second;
            // Only a new key, or another sound under this one, makes it heard again.
            if (voice.ended) {  // it ran out here before the game noticed: it stays silent
                next.emplace(request.key, std::move(voice));
                continue;
            }
            // At 44100 Hz the limit is 11025 frames. Loops are left alone: around the wrap the two
            // places can differ by nearly a whole length.
            if (std::abs(voice.position - wanted) > kSeekSeconds * request.sound->frequency && !request.loop)
                voice.position = wanted;
        } else {
            voice.sound = request.sound;
            voice.position = wanted;
        }
        voice.volume = request.volume;
        voice.loop = request.loop;
        next.emplace(request.key, std::move(voice));
    }
    // Voices that were not requested are dropped here, which is how they stop.
    voices_ = std::move(next);
}

void SoundMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    for (auto& [key, voice] : voices_) {
        if (voice.ended) continue;
        const DecodedSound& sound = *voice.sound;
        const size_t length = sound.frames();
        // A 44100 Hz sound on a 48000 Hz output moves 0.91875 frames for each output frame.
        const double step = static_cast<double>(sound.frequency) / outputFrequency_;
        const bool stereo = sound.channels >= 2;
        for (int i = 0; i < frames; ++i) {
            if (voice.position >= static_cast<double>(length)) {
                if (!voice.loop) {
                    voice.ended = true;
                    break;
                }
                voice.position = std::fmod(voice.position, static_cast<double>(length));
            }
            // The fraction is cut off, so the earlier frame is used without interpolation. Mono
            // goes to both sides; channels past the second are not heard.
            const size_t at = static_cast<size_t>(voice.position) * static_cast<size_t>(sound.channels);
            const float left = sound.samples[at];
            const float right = stereo ? sound.samples[at + 1] : left;
            out[i * 2] += left * voice.volume;
            out[i * 2 + 1] += right * voice.volume;
            voice.position += step;
        }
    }
    // Limits the finished sum, since several loud voices together can pass 1.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

size_t SoundMixer::voiceCount() {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return !v.second.ended; }));
}

}  // namespace engine
