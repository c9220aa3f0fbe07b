#pragma once
// A sound player on an object. Headless it keeps every figure a real output needs: what plays, where it
// is in its clip, how loud, into which mixer group; the sound output reads them. Sources run on real
// time (the time scale does not slow sound). One-shots play over the main clip and each other and end
// after their clip's length. A source with playOnAwake plays its clip each time its object becomes
// active; a source whose object goes inactive stops.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
    KORVANE_COMPONENT(AudioSource, Component)

public:
    AudioSource();
    ~AudioSource() override;
    static void DeclareFields(FieldTable<AudioSource>& f);

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    AudioClip* clip();
    void SetClip(AudioClip* clip);
    float volume() const { return volume_; }
    void SetVolume(float volume) { volume_ = volume < 0 ? 0 : volume > 1 ? 1 : volume; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    // nullptr: the master output.
    AudioMixerGroup* outputAudioMixerGroup() const;
    void SetOutputAudioMixerGroup(AudioMixerGroup* group) { output_ = group ? group->name() : std::string(); }

    // Plays the clip from its start (again, when it was playing).
    void Play();
    // Plays a clip once at volume × volumeScale, beside whatever plays.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1);
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // The clip or a one-shot is sounding (not paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }
    // Seconds into the clip.
    float time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);
    // What reaches the speakers: volume, mute and the mixer groups.
    float effectiveVolume() const;

    // What sounds now, for the sound output: the clip and each one-shot, where they are and how loud.
    // A new Play or one-shot gets a new serial, so the output starts it afresh.
    struct Sounding {
        AudioClip* clip = nullptr;
        double time = 0;
        float volume = 0;
        bool loop = false;
        uint64_t serial = 0;
    };
    std::vector<Sounding> sounding() const;

    // Advances by real seconds; the audio world calls it once a frame.
    void Update(float seconds);

    void OnLive() override;
    void OnNotLive() override;

private:
    struct OneShot {
        Ref<AudioClip> clip;
        float volumeScale;
        double time;
        uint64_t serial;
    };
    bool enabled_ = true;
    AssetSlot<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    std::string output_;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    std::vector<OneShot> oneShots_;
    uint64_t playSerial_ = 0;
    uint64_t nextSerial_ = 1;
};

}  // namespace engine
