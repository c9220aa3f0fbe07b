#pragma once
// All of the game's sound goes through one manager kept across scene loads. It owns five players
// (interface sounds, pilot voices, sound effects, music and a template for looping effects) and finds
// clips by name among the built-in resources "Sound/SFX" and "Sound/BGM". Every sound has a type whose
// master volume, set by the options, scales it. SoundCaller and Qelt_SoundSource let scene objects make
// sound without code of their own.
#include <array>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "game/framework/base_manager.h"

namespace Managers {

class SoundManager : public Base::BaseManager<SoundManager> {
    KORVANE_COMPONENT(SoundManager, Base::BaseManager<SoundManager>)

public:
    enum class SoundTypes : int { UI = 0, Voice = 1, Fx = 2, BGM = 3, END = 4 };
    enum class SoundActionTypes : int { AddCoin = 0 };
    enum class PilotActionTypes : int {
        Pilot_Clear = 0,
        Pilot_Dead = 1,
        Pilot_Get = 2,
        Pilot_LeveUp = 3,
        Pilot_Pick = 4,
        Pilot_Ride = 5,
        Pilot_Skill_Lv1 = 6,
        Pilot_Skill_Lv2 = 7,
    };

    // Binds an action to a clip (a built-in resource path, or a bundle asset).
    struct SoundActionElement {
        std::string Desc;
        SoundActionTypes actionTypes = SoundActionTypes::AddCoin;
        engine::AssetRef<engine::AudioClip> audioClip;
        static void DeclareFields(engine::FieldTable<SoundActionElement>& f);
    };
    // Declared for sound lists; nothing plays them.
    struct SfxElement {
        SfxElement(std::string name, float volume) : a_name(std::move(name)), volume(volume) {}
        std::string a_name;
        float volume = 1;
        bool played = false;
    };

    friend std::span<const std::pair<const char*, SoundTypes>> EnumEntries(SoundTypes);
    friend std::span<const std::pair<const char*, SoundActionTypes>> EnumEntries(SoundActionTypes);
    friend std::span<const std::pair<const char*, PilotActionTypes>> EnumEntries(PilotActionTypes);

    static constexpr const char* path_sfx = "Sound/SFX";
    static constexpr const char* path_bgm = "Sound/BGM";

    SoundManager();
    static void DeclareFields(engine::FieldTable<SoundManager>& f);

    // Sets every volume, fills the clip maps and keeps the manager across scene loads. It all happens
    // when the manager is made, so options applied right after (the boot's stored mutes) stay.
    void OnCreated() override;

    // One-shot of a named clip on the player of its type; voice names get the voice-language prefix.
    void PlaySound(const std::string& a_name, SoundTypes type, float a_volume);
    // One-shot of the clip bound to the action, on the effects player.
    void PlaySound(SoundActionTypes actionTypes, SoundTypes type, float a_volume);
    // The named clip once on the effects player after delay seconds of game time.
    void PlaySound_Dealy(const std::string& a_name, SoundTypes type, float delay, float a_volume);
    // A looping copy of the loop template player, playing the named clip; the caller stops it and
    // destroys its object. nullptr without a template player or clip.
    engine::AudioSource* PlaySound_Loop(const std::string& a_name, SoundTypes type, float a_volume);
    // Switches the music to the named track unless it is already the one playing.
    void PlayBGM(const std::string& a_name, float a_volume);
    // A random line of the action for the pilot, cutting the line before it.
    void PlayPilotVoice(PilotActionTypes pilotActionTypes, const std::string& pilotName, float a_volume);

    void StopPilotVoice();
    void StopBGM();
    void PauseBGM(bool pause);
    // Stops the pending delayed sounds and the effects player.
    void StopSFX();

    // Master volumes; playing sounds keep theirs, except the music, which takes the new value at once.
    void SetVolumeSFX(SoundTypes type, float a_volume);
    void SetVolumeBGM(float a_volume);
    void MuteVolumeBGM(bool flag);
    float GetVolumeSFX(SoundTypes type) const;

    // The clip of that name in "Sound/SFX"; nullptr, logged, when there is none.
    engine::AudioClip* GetAudioClip(const std::string& a_name);
    // The stored voice language, "_" and the name ("ko_Juin_Clear_01").
    std::string AudioSouceFormatCountryCode(const std::string& name) const;
    // The clip name of a pilot line: "Juin_Pick_03" for variant 3 of Pilot_Pick (before the prefix).
    std::string PilotVoiceName(PilotActionTypes pilotActionTypes, const std::string& pilotName,
                               int variant) const;
    int PilotVoiceCount(PilotActionTypes pilotActionTypes) const;

    engine::AudioSource* GetFxSoundPlayer() const { return sfxPlayer.get(); }
    engine::AudioSource* GetFxLoopPlayer() const { return sfxLoopPlayer.get(); }
    engine::AudioSource* GetUIPlayer() const { return uiPlayer.get(); }
    engine::AudioSource* GetVoicePlayer() const { return voicePlayer.get(); }
    engine::AudioSource* GetBGMPlayer() const { return bgmPlayer.get(); }
    void LoadAsset() {}

    std::array<float, 4> masterVolumeSFX{1, 1, 1, 1};
    float masterVolumeBGM = 1;
    float tempVolumeBGM = 1;
    std::vector<SoundActionElement> soundActionElements;
    std::vector<engine::AssetRef<engine::AudioClip>> BGMClip;
    engine::Ref<engine::AudioSource> voicePlayer, uiPlayer, sfxPlayer, bgmPlayer, sfxLoopPlayer;

private:
    // A manager made without its players (created by GetManager) makes them as child objects.
    void MakeMissingPlayers();
    engine::AudioClip* FindClip(const std::string& a_name) const;
    bool HasVolume(SoundTypes type) const;
    engine::Routine DelayedSound(engine::Ref<engine::AudioClip> clip, float delay, float volume);

    std::map<std::string, engine::Ref<engine::AudioClip>> audioClipsDic;
    std::map<std::string, engine::Ref<engine::AudioClip>> BgmClipDic;
    std::map<SoundActionTypes, engine::Ref<engine::AudioClip>> audioActionClipsDic;
    std::map<PilotActionTypes, std::string> pilotAudioNaming;
    std::map<PilotActionTypes, int> pilotAudioCount;
};

}  // namespace Managers

// Plays a named sound each time its object is enabled: once, delayed, looping, as music, or on a player
// of its own that stops when a watched object goes.
class SoundCaller : public engine::Behaviour {
    KORVANE_COMPONENT(SoundCaller, engine::Behaviour)

public:
    using SoundTypes = Managers::SoundManager::SoundTypes;
    static void DeclareFields(engine::FieldTable<SoundCaller>& f);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    std::string audioSourceName;
    std::vector<std::string> audioSourceRandomNames;
    SoundTypes soundTypes = SoundTypes::Fx;
    float volume = 1;
    bool destoryStop = false;  // own-player mode
    bool loop = false;
    engine::Ref<engine::Transform> destoryTarget;
    float delay = 0;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::AudioSource> loopAudioSource;

private:
    engine::Routine SoundRoutine(float soundVolume);
};

// An object's own audio player played at the master volume of its sound type, from animation events
// ("PlaySound", "PlayOneShotSound", "StopSound") and controls.
class Qelt_SoundSource : public engine::Behaviour {
    KORVANE_COMPONENT(Qelt_SoundSource, engine::Behaviour)

public:
    using SoundTypes = Managers::SoundManager::SoundTypes;
    Qelt_SoundSource();
    static void DeclareFields(engine::FieldTable<Qelt_SoundSource>& f);

    void OnCreated() override;
    void PlaySound();
    void PlayOneShotSound();
    void StopSound();

    SoundTypes mySoundType = SoundTypes::END;
    engine::Ref<engine::AudioSource> audioSource;

private:
    // False, logged, when there is no player or the type has no volume (END).
    bool PrepareVolume();
};
