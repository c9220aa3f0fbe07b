/*
 * Sounding sources are joined to an SDL audio device through a SoundMixer. Open starts the device,
 * whose callback pulls mixed frames, and Update hands the mixer the voices of the moment. Clips
 * are decoded once, on first use, and cached by address.
 */
#include "engine/audio/sound_output.h"

#include <SDL.h>

#include "engine/audio/audio_samples.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_world.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// SDL calls this on its audio thread. A stereo float frame is 8 bytes, so 8192 bytes ask for 1024
// frames.
void MixInto(void* mixer, Uint8* stream, int bytes) {
    static_cast<SoundMixer*>(mixer)->Mix(reinterpret_cast<float*>(stream),
                                         bytes / static_cast<int>(2 * sizeof(float)));
}

void QuitAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Shuts SDL down fully only when no other subsystem is still running.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace

std::unique_ptr<SoundOutput> SoundOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        if (SDL_WasInit(0) == 0) SDL_Quit();
        return nullptr;
    }
    std::unique_ptr<SoundOutput> output(new SoundOutput());
    // The mixer is made at the asked rate and the device must take it (the library converts if needed).
    output->mixer_ = std::make_unique<SoundMixer>(48000);
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &MixInto;
    // The callback uses this plain pointer, so the mixer must outlive the device.
    want.userdata = output->mixer_.get();
    SDL_AudioSpec have{};
    output->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->device_ == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        QuitAudio();
        return nullptr;
    }
    // SDL opens devices paused; the callback starts running from here.
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

SoundOutput::~SoundOutput() {
    // Closing comes first, so the callback has stopped before the mixer is destroyed with the
    // members.
    if (device_) SDL_CloseAudioDevice(device_);
    QuitAudio();
}

std::shared_ptr<const DecodedSound> SoundOutput::Decoded(AudioClip& clip) {
    CachedClip& cached = clips_[&clip];
    // A failed decode is remembered as a null sound, so its error is logged once and not every
    // frame.
    if (cached.clip) return cached.sound;
    cached = CachedClip{&clip, nullptr};
    auto sound = std::make_shared<DecodedSound>();
    std::string error;
    if (!DecodeSamples(clip, sound->samples, error)) {
        Debug::LogError("Cannot play the clip " + clip.name() + ": " + error);
        return nullptr;
    }
    sound->channels = std::max(1, clip.channels());
    sound->frequency = clip.frequency() > 0 ? clip.frequency() : 44100;
    cached.sound = std::move(sound);
    return cached.sound;
}

void SoundOutput::Update() {
    // Removes entries whose clip is gone, along with the cache's hold on their samples.
    std::erase_if(clips_, [](const auto& entry) { return !entry.second.clip; });
    std::vector<VoiceRequest>& voices = voices_;
    voices.clear();
    for (AudioSource* source : AudioWorld::Get().sources()) {
        // The same test as in AudioWorld::Update, so a source that is not advanced is not heard
        // either.
        if (!source->enabled() || !source->isLive()) continue;
        for (const AudioSource::Sounding& s : source->sounding()) {
            auto sound = Decoded(*s.clip);
            if (!sound) continue;
            voices.push_back({{reinterpret_cast<uintptr_t>(source), s.serial},
                              std::move(sound),
                              s.time,
                              s.volume,
                              s.loop});
        }
    }
    // Sent even when empty, as that is what silences the last voices.
    mixer_->SetVoices(voices);
}

}  // namespace engine
