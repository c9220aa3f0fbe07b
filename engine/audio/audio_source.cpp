/*
 * A source keeps the playing state of its main clip and its one-shots, but makes no sound itself.
 * Update moves the places forward, and sounding() hands out a snapshot with the volumes worked
 * out. Both stand still or come back empty while paused. The source is registered with the audio
 * world for exactly its own lifetime.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_world.h"
#include "engine/core/log.h"

namespace engine {

AudioSource::AudioSource() {
    AudioWorld::Get().Add(this);
}
AudioSource::~AudioSource() {
    AudioWorld::Get().Remove(this);
}

void AudioSource::DeclareFields(FieldTable<AudioSource>& f) {
    f.Add("clip", &AudioSource::clip_)
        .Add("volume", &AudioSource::volume_)
        .Add("loop", &AudioSource::loop_)
        .Add("mute", &AudioSource::mute_)
        .Add("playOnAwake", &AudioSource::playOnAwake_)
        .Add("output", &AudioSource::output_);
}

AudioClip* AudioSource::clip() {
    return clip_.Get("Audio source of " + name());
}

void AudioSource::SetClip(AudioClip* clip) {
    clip_.Set(clip);
    // The serial stays the same; the mixer restarts the voice because its sound differs.
    if (playing_) time_ = 0;
}

AudioMixerGroup* AudioSource::outputAudioMixerGroup() const {
    // Naming a group that does not exist yet creates it, at full volume and without a parent.
    return output_.empty() ? nullptr : AudioMixer::Group(output_);
}

void AudioSource::Play() {
    paused_ = false;
    time_ = 0;
    playing_ = clip() != nullptr;
    // Play and one-shots draw from one counter, so no two plays of a source share a serial.
    playSerial_ = nextSerial_++;
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!clip) {
        Debug::LogWarning("PlayOneShot on " + name() + " without a clip");
        return;
    }
    oneShots_.push_back({clip, std::max(0.0f, volumeScale), 0, nextSerial_++});
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    paused_ = true;
}
void AudioSource::UnPause() {
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    return !paused_ && (playing_ || !oneShots_.empty());
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* c = clip_.loaded();
    // With no clip loaded the upper limit is 0, so the place goes to the start.
    time_ = std::clamp(static_cast<double>(seconds), 0.0, c ? static_cast<double>(c->length()) : 0.0);
}

float AudioSource::effectiveVolume() const {
    if (mute_) return 0;
    const AudioMixerGroup* group = outputAudioMixerGroup();
    return volume_ * (group ? group->effectiveVolume() : 1.0f);
}

std::vector<AudioSource::Sounding> AudioSource::sounding() const {
    std::vector<Sounding> list;
    if (paused_) return list;
    const float volume = effectiveVolume();
    if (playing_ && clip_.loaded()) list.push_back({clip_.loaded(), time_, volume, loop_, playSerial_});
    for (const OneShot& shot : oneShots_)
        if (shot.clip) list.push_back({shot.clip.get(), shot.time, volume * shot.volumeScale, false, shot.serial});
    return list;
}

void AudioSource::Update(float seconds) {
    if (paused_ || seconds <= 0) return;
    if (playing_) {
        const AudioClip* c = clip_.loaded();
        const double length = c ? c->length() : 0;
        time_ += seconds;
        if (!c) {
            playing_ = false;
            time_ = 0;
        } else if (time_ >= length) {
            if (loop_ && length > 0) {
                // Keeps the overshoot: in a 2 s clip, 1.9 + 0.3 = 2.2 goes on at 0.2.
                time_ = std::fmod(time_, length);
            } else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    for (OneShot& shot : oneShots_) shot.time += seconds;
    // Also drops one-shots whose clip reference has become null.
    std::erase_if(oneShots_, [](const OneShot& shot) {
        const AudioClip* c = shot.clip.get();
        return !c || shot.time >= c->length();
    });
}

void AudioSource::OnLive() {
    // Enabling the source later does not start it; this is checked only when the object goes live.
    if (playOnAwake_ && enabled_) Play();
}

void AudioSource::OnNotLive() { Stop(); }

}  // namespace engine
