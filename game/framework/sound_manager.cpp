/*
 * Plays the game's music, effects, interface sounds and pilot voices through a few shared players,
 * with a component that triggers sounds from scene objects and one that drives a player of its
 * own. At creation the manager fills dictionaries from clip name or action to clip; a play call
 * then looks up the clip, multiplies the volume of its sound type by the caller's and passes both
 * to a player. SoundCaller either delegates to the manager or plays on its own source, while
 * Qelt_SoundSource only asks the manager for a volume. The clip lookups work only after OnCreated
 * has filled the dictionaries.
 */
#include "game/framework/sound_manager.h"

#include "engine/assets/asset_ref.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/template.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/math/random.h"

namespace Managers {

using engine::AudioClip;
using engine::AudioSource;

// Pairs each enum value with its text name. The unnamed parameter only selects the overload by
// type, and the static array keeps the returned span valid after the call.
std::span<const std::pair<const char*, SoundManager::SoundTypes>> EnumEntries(SoundManager::SoundTypes) {
    using T = SoundManager::SoundTypes;
    static constexpr std::pair<const char*, T> kEntries[] = {
        {"UI", T::UI}, {"Voice", T::Voice}, {"Fx", T::Fx}, {"BGM", T::BGM}, {"END", T::END}};
    return kEntries;
}

std::span<const std::pair<const char*, SoundManager::SoundActionTypes>> EnumEntries(
    SoundManager::SoundActionTypes) {
    static constexpr std::pair<const char*, SoundManager::SoundActionTypes> kEntries[] = {
        {"AddCoin", SoundManager::SoundActionTypes::AddCoin}};
    return kEntries;
}

std::span<const std::pair<const char*, SoundManager::PilotActionTypes>> EnumEntries(
    SoundManager::PilotActionTypes) {
    using T = SoundManager::PilotActionTypes;
    static constexpr std::pair<const char*, T> kEntries[] = {{"Pilot_Clear", T::Pilot_Clear},
                                                             {"Pilot_Dead", T::Pilot_Dead},
                                                             {"Pilot_Get", T::Pilot_Get},
                                                             {"Pilot_LeveUp", T::Pilot_LeveUp},
                                                             {"Pilot_Pick", T::Pilot_Pick},
                                                             {"Pilot_Ride", T::Pilot_Ride},
                                                             {"Pilot_Skill_Lv1", T::Pilot_Skill_Lv1},
                                                             {"Pilot_Skill_Lv2", T::Pilot_Skill_Lv2}};
    return kEntries;
}

void SoundManager::SoundActionElement::DeclareFields(engine::FieldTable<SoundActionElement>& f) {
    f.Add("Desc", &SoundActionElement::Desc)
        .Add("actionTypes", &SoundActionElement::actionTypes)
        .Add("audioClip", &SoundActionElement::audioClip);
}

SoundManager::SoundManager() {
    // The coin sound, for a manager made without editor rows; a template's rows replace it.
    soundActionElements.push_back({"coin pick-up", SoundActionTypes::AddCoin, {"Sound/SFX/S_AddCoin_1", ""}});
}

void SoundManager::DeclareFields(engine::FieldTable<SoundManager>& f) {
    f.Add("masterVolumeBGM", &SoundManager::masterVolumeBGM)
        .Add("soundActionElements", &SoundManager::soundActionElements)
        .Add("BGMClip", &SoundManager::BGMClip)
        .Add("voicePlayer", &SoundManager::voicePlayer)
        .Add("uiPlayer", &SoundManager::uiPlayer)
        .Add("sfxPlayer", &SoundManager::sfxPlayer)
        .Add("bgmPlayer", &SoundManager::bgmPlayer)
        .Add("sfxLoopPlayer", &SoundManager::sfxLoopPlayer);
}

void SoundManager::OnCreated() {
    // Has to come first: the lines below set the volume of the music player and the looping of the
    // loop player, which may only exist after this.
    MakeMissingPlayers();
    if (!BGMClip.empty() && bgmPlayer) bgmPlayer->SetVolume(masterVolumeBGM);
    // A row whose clip cannot be loaded is left out and shows up as a logged error when its action
    // is played. With two rows for one action the later one wins.
    for (const SoundActionElement& row : soundActionElements)
        if (AudioClip* clip = engine::AssetRefs::Load(row.audioClip))
            audioActionClipsDic[row.actionTypes] = clip;
    // The key is the clip's bare name, so two effect clips of the same name in different folders
    // would share one entry.
    for (AudioClip* clip : engine::Resources::LoadAll<AudioClip>(path_sfx))
        audioClipsDic[clip->name()] = clip;
    for (AudioClip* clip : engine::Resources::LoadAll<AudioClip>(path_bgm)) BgmClipDic[clip->name()] = clip;
    // {0} is the pilot's name and {1} the variant. The 0 before {1} is literal text, so variant 3
    // becomes "03"; a variant of 10 would become "010".
    pilotAudioNaming = {{PilotActionTypes::Pilot_Clear, "{0}_Clear_0{1}"},
                        {PilotActionTypes::Pilot_Dead, "{0}_Dead_0{1}"},
                        {PilotActionTypes::Pilot_Get, "{0}_Get_0{1}"},
                        {PilotActionTypes::Pilot_LeveUp, "{0}_LV_Up_0{1}"},
                        {PilotActionTypes::Pilot_Pick, "{0}_Pick_0{1}"},
                        {PilotActionTypes::Pilot_Ride, "{0}_Ride_0{1}"},
                        {PilotActionTypes::Pilot_Skill_Lv1, "{0}_Skill_LV1_0{1}"},
                        {PilotActionTypes::Pilot_Skill_Lv2, "{0}_Skill_LV2_0{1}"}};
    // How many numbered variants exist for each action. PlayPilotVoice draws from 1 up to this
    // number, so a count larger than the set of clips makes some draws end in a logged error.
    pilotAudioCount = {{PilotActionTypes::Pilot_Clear, 2},     {PilotActionTypes::Pilot_Dead, 2},
                       {PilotActionTypes::Pilot_Get, 2},       {PilotActionTypes::Pilot_LeveUp, 2},
                       {PilotActionTypes::Pilot_Pick, 7},      {PilotActionTypes::Pilot_Ride, 2},
                       {PilotActionTypes::Pilot_Skill_Lv1, 3}, {PilotActionTypes::Pilot_Skill_Lv2, 3}};
    // PlaySound_Loop copies this player's object for each looping sound.
    if (sfxLoopPlayer) sfxLoopPlayer->SetLoop(true);
    // Set here and not at the first frame: the boot applies the stored options right after making the
    // manager, and a later reset would undo a stored mute.
    masterVolumeSFX = {1, 1, 1, 1};
    engine::DontDestroyOnLoad(sceneObject());
}

void SoundManager::MakeMissingPlayers() {
    engine::AudioMixerGroup* master = engine::AudioMixer::Group("Master");
    auto make = [&](engine::Ref<AudioSource>& player, const char* name, const char* group) {
        // A player already assigned, for instance by a template, is kept with its own settings.
        if (player) return;
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->transform()->SetParent(transform(), false);
        player = object->AddComponent<AudioSource>();
        player->SetPlayOnAwake(false);
        player->SetOutputAudioMixerGroup(engine::AudioMixer::Group(group, master));
    };
    make(uiPlayer, "UIPlayer", "UI");
    make(voicePlayer, "VoicePlayer", "Voice");
    make(sfxPlayer, "SFXPlayer", "Fx");
    make(bgmPlayer, "BGMPlayer", "BGM");
    make(sfxLoopPlayer, "SFXLoopPlayer", "Fx");
}

// Guards the indexing of masterVolumeSFX: a type outside the table is logged and refused.
bool SoundManager::HasVolume(SoundTypes type) const {
    const int index = static_cast<int>(type);
    if (index >= 0 && index < static_cast<int>(masterVolumeSFX.size())) return true;
    engine::Debug::LogError(engine::Format("Sound type {0} has no volume", index));
    return false;
}

float SoundManager::GetVolumeSFX(SoundTypes type) const {
    // A type without a volume yields 0, so callers that multiply by the result get silence.
    return HasVolume(type) ? masterVolumeSFX[static_cast<int>(type)] : 0;
}

// Gives null for an unknown name and also for an entry whose clip has since gone. It logs nothing;
// callers report the miss with the name they searched for.
AudioClip* SoundManager::FindClip(const std::string& a_name) const {
    auto it = audioClipsDic.find(a_name);
    return it == audioClipsDic.end() ? nullptr : it->second.get();
}

void SoundManager::PlaySound(const std::string& a_name, SoundTypes type, float a_volume) {
    if (!sfxPlayer || !uiPlayer || !voicePlayer) return;
    if (!HasVolume(type)) return;
    // Voice clips are stored per language, so their key gets the language prefix; other types use
    // the name unchanged.
    const std::string name = type == SoundTypes::Voice ? AudioSouceFormatCountryCode(a_name) : a_name;
    AudioClip* clip = FindClip(name);
    if (!clip) {
        engine::Debug::LogError("NoneKey Sound Source [" + name + "]");
        return;
    }
    // The two volumes multiply: a type volume of 0.5 and a_volume of 0.8 play at 0.4.
    const float volume = masterVolumeSFX[static_cast<int>(type)] * a_volume;
    switch (type) {
        case SoundTypes::Fx:
            sfxPlayer->PlayOneShot(clip, volume);
            break;
        case SoundTypes::Voice:
            // A new line cuts the one before it.
            voicePlayer->Stop();
            voicePlayer->PlayOneShot(clip, volume);
            break;
        default:  // UI, and music played as a one-shot
            uiPlayer->PlayOneShot(clip, volume);
            break;
    }
}

// Always uses the effects player; the type only chooses which volume applies.
void SoundManager::PlaySound(SoundActionTypes actionTypes, SoundTypes type, float a_volume) {
    if (!sfxPlayer || !HasVolume(type)) return;
    auto it = audioActionClipsDic.find(actionTypes);
    if (it == audioActionClipsDic.end() || !it->second) {
        engine::Debug::LogError(
            engine::Format("No sound bound to the action {0}", static_cast<int>(actionTypes)));
        return;
    }
    sfxPlayer->PlayOneShot(it->second.get(), masterVolumeSFX[static_cast<int>(type)] * a_volume);
}

// Clip and volume are settled now, before the wait, so a volume change during the delay does not
// reach this sound. The name is used without a language prefix, and the effects player plays it
// whatever the type.
void SoundManager::PlaySound_Dealy(const std::string& a_name, SoundTypes type, float delay, float a_volume) {
    if (!sfxPlayer || !HasVolume(type)) return;
    AudioClip* clip = FindClip(a_name);
    if (!clip) {
        engine::Debug::LogError("NoneKey Sound Source [" + a_name + "]");
        return;
    }
    StartRoutine(DelayedSound(clip, delay, a_volume * masterVolumeSFX[static_cast<int>(type)]),
                 "PlaySound_Dealy");
}

// The clip is taken by value because the routine outlives the call that started it. Both
// references are tested again after the wait, as either object may be gone by then.
engine::Routine SoundManager::DelayedSound(engine::Ref<AudioClip> clip, float delay, float volume) {
    co_await engine::WaitForSeconds(delay);
    if (sfxPlayer && clip) sfxPlayer->PlayOneShot(clip.get(), volume);
}

// Gives each loop its own copy of the loop player, so several can run at once and be stopped one
// by one. The caller has to stop the returned player and destroy its object, as
// SoundCaller::OnDisabled does; null means nothing was started.
AudioSource* SoundManager::PlaySound_Loop(const std::string& a_name, SoundTypes type, float a_volume) {
    if (!sfxLoopPlayer || !HasVolume(type)) return nullptr;
    AudioClip* clip = FindClip(a_name);
    if (!clip) {
        engine::Debug::LogError("NoneKey Sound Source [" + a_name + "]");
        return nullptr;
    }
    engine::SceneObject* copy =
        engine::Instantiate(sfxLoopPlayer->sceneObject(), sfxLoopPlayer->transform()->parent(), false);
    AudioSource* player = copy->GetComponent<AudioSource>();
    player->SetClip(clip);
    player->SetVolume(masterVolumeSFX[static_cast<int>(type)] * a_volume);
    player->SetLoop(true);
    player->Play();
    return player;
}

void SoundManager::PlayBGM(const std::string& a_name, float a_volume) {
    if (!bgmPlayer) return;
    // Tested before the Stop below, so asking again for the track already set does not restart it.
    if (AudioClip* playing = bgmPlayer->clip(); playing && playing->name() == a_name) return;
    // Comes before the lookup, so an unknown name ends the old music and leaves silence.
    bgmPlayer->Stop();
    auto it = BgmClipDic.find(a_name);
    if (it == BgmClipDic.end() || !it->second) {
        engine::Debug::LogError("NoneKey BGM Source [" + a_name + "]");
        return;
    }
    bgmPlayer->SetClip(it->second.get());
    bgmPlayer->SetVolume(masterVolumeBGM * a_volume);
    bgmPlayer->SetLoop(true);
    bgmPlayer->Play();
}

// Builds the name without the language prefix, which PlayPilotVoice adds. An action without a
// pattern gives an empty string.
std::string SoundManager::PilotVoiceName(PilotActionTypes pilotActionTypes, const std::string& pilotName,
                                         int variant) const {
    auto it = pilotAudioNaming.find(pilotActionTypes);
    return it == pilotAudioNaming.end() ? std::string() : engine::Format(it->second, pilotName, variant);
}

int SoundManager::PilotVoiceCount(PilotActionTypes pilotActionTypes) const {
    auto it = pilotAudioCount.find(pilotActionTypes);
    return it == pilotAudioCount.end() ? 0 : it->second;
}

void SoundManager::PlayPilotVoice(PilotActionTypes pilotActionTypes, const std::string& pilotName,
                                  float a_volume) {
    if (!voicePlayer) return;
    const int count = PilotVoiceCount(pilotActionTypes);
    if (count <= 0) {
        engine::Debug::LogError(
            engine::Format("No voice lines for the action {0}", static_cast<int>(pilotActionTypes)));
        return;
    }
    // The upper bound is exclusive: a count of 7 draws from 1 to 7.
    const int variant = engine::Random::Game().Range(1, count + 1);
    // For a pilot named "Ace", the pick action, variant 3 and a VoiceLanguage of "EN", the key is
    // "EN_Ace_Pick_03".
    const std::string name =
        AudioSouceFormatCountryCode(PilotVoiceName(pilotActionTypes, pilotName, variant));
    AudioClip* clip = FindClip(name);
    if (!clip) {
        engine::Debug::LogError("NoneKey Sound Source [" + name + "]");
        return;
    }
    // Done only once the new clip is found, so a missing one does not cut off the line being
    // spoken.
    voicePlayer->Stop();
    voicePlayer->PlayOneShot(clip, masterVolumeSFX[static_cast<int>(SoundTypes::Voice)] * a_volume);
}

void SoundManager::StopPilotVoice() {
    if (voicePlayer) voicePlayer->Stop();
}

void SoundManager::StopBGM() {
    if (bgmPlayer) bgmPlayer->Stop();
}

void SoundManager::PauseBGM(bool pause) {
    if (!bgmPlayer) return;
    if (!pause) {
        bgmPlayer->Play();
        return;
    }
    bgmPlayer->Pause();
}

void SoundManager::StopSFX() {
    // Delayed sounds still waiting are routines of this component, so this cancels them too.
    // Voice, interface and music players are not touched, nor are the loop copies.
    StopAllRoutines();
    if (sfxPlayer) sfxPlayer->Stop();
}

// Only stores the factor for sounds started later. A loop copy keeps the volume it was given at
// its start.
void SoundManager::SetVolumeSFX(SoundTypes type, float a_volume) {
    if (HasVolume(type)) masterVolumeSFX[static_cast<int>(type)] = a_volume;
}

void SoundManager::SetVolumeBGM(float a_volume) {
    masterVolumeBGM = a_volume;
    if (bgmPlayer) bgmPlayer->SetVolume(a_volume);
}

// Mute and unmute belong in pairs: muting at 0.8 saves 0.8 and sets 0, and unmuting puts 0.8 back.
// A second mute in a row would save the 0 instead.
void SoundManager::MuteVolumeBGM(bool flag) {
    if (flag) {
        tempVolumeBGM = masterVolumeBGM;
        SetVolumeBGM(0);
    } else {
        SetVolumeBGM(tempVolumeBGM);
    }
}

AudioClip* SoundManager::GetAudioClip(const std::string& a_name) {
    AudioClip* clip = FindClip(a_name);
    if (!clip) engine::Debug::LogError(a_name + " 오디오 없음!");
    return clip;
}

// Reads the preference at each call, so a changed voice language applies from the next line on.
// With "EN" stored, "Hello" becomes "EN_Hello".
std::string SoundManager::AudioSouceFormatCountryCode(const std::string& name) const {
    return engine::Preferences::GetString("VoiceLanguage") + "_" + name;
}

}  // namespace Managers

// ---- SoundCaller -------------------------------------------------------------------------------------

using Managers::SoundManager;

void SoundCaller::DeclareFields(engine::FieldTable<SoundCaller>& f) {
    f.Add("audioSourceName", &SoundCaller::audioSourceName)
        .Add("audioSourceRandomNames", &SoundCaller::audioSourceRandomNames)
        .Add("soundTypes", &SoundCaller::soundTypes)
        .Add("volume", &SoundCaller::volume)
        .Add("destoryStop", &SoundCaller::destoryStop)
        .Add("loop", &SoundCaller::loop)
        .Add("destoryTarget", &SoundCaller::destoryTarget)
        .Add("delay", &SoundCaller::delay);
}

void SoundCaller::OnCreated() {
    // The private player exists only in destoryStop mode, where this component must be able to
    // stop its sound without touching the shared players. One that is already assigned is kept.
    if (destoryStop && !audioSource) {
        audioSource = sceneObject()->AddComponent<engine::AudioSource>();
        audioSource->SetPlayOnAwake(false);
    }
}

void SoundCaller::OnEnabled() {
    // Draws anew at each enabling and overwrites audioSourceName. The upper bound is exclusive, so
    // the size itself is never used as an index.
    if (!audioSourceRandomNames.empty())
        audioSourceName = audioSourceRandomNames[engine::Random::Game().Range(
            0, static_cast<int>(audioSourceRandomNames.size()))];
    // This mode comes before the rest: the loop and delay settings have no effect in it, and BGM
    // is played as a plain one-shot on the private player.
    if (destoryStop) {
        StartRoutine(SoundRoutine(volume), "SoundRoutine");
        return;
    }
    SoundManager* sound = SoundManager::GetManager();
    if (soundTypes == SoundTypes::BGM) {
        sound->PlayBGM(audioSourceName, volume);
    } else if (!loop) {
        if (delay > 0)
            sound->PlaySound_Dealy(audioSourceName, soundTypes, delay, volume);
        else
            sound->PlaySound(audioSourceName, soundTypes, volume);
    } else {
        // Kept so that OnDisabled can end it. It is null when the clip was not found, which
        // OnDisabled checks.
        loopAudioSource = sound->PlaySound_Loop(audioSourceName, soundTypes, volume);
    }
}

void SoundCaller::OnDisabled() {
    // Loops alone end with the component; one-shots, delayed sounds and music handed to the
    // manager carry on.
    if (!loop || !loopAudioSource) return;
    loopAudioSource->Stop();
    // Destroys the whole object and not just the player, since PlaySound_Loop made that object for
    // this one sound.
    engine::Destroy(loopAudioSource->sceneObject());
    loopAudioSource = nullptr;
}

void SoundCaller::OnDestroyed() {
    if (destoryStop && audioSource) audioSource->Stop();
}

// Plays the clip once on the private player, then follows destoryTarget frame by frame to cut the
// sound short when the target is destroyed or goes inactive.
engine::Routine SoundCaller::SoundRoutine(float soundVolume) {
    SoundManager* sound = SoundManager::GetManager();
    engine::Ref<engine::AudioClip> clip = sound->GetAudioClip(audioSourceName);
    if (!audioSource || !clip) co_return;
    // Effects take over the mixer group of the manager's effects player; for other types the
    // private player keeps the group it has.
    if (soundTypes == SoundTypes::Fx && sound->GetFxSoundPlayer())
        audioSource->SetOutputAudioMixerGroup(sound->GetFxSoundPlayer()->outputAudioMixerGroup());
    // Own players always take the effects volume, whatever their type.
    audioSource->PlayOneShot(clip.get(), soundVolume * sound->GetVolumeSFX(SoundTypes::Fx));
    // Watched from the end of this frame on (the target may be a child that wakes after this component).
    float timer = 0;
    while (destoryTarget) {
        co_await engine::WaitForEndOfFrame();
        // The target is tested again because it may have been destroyed during the wait. Leaving
        // the loop here leads to the Stop below.
        if (!destoryTarget || !destoryTarget->sceneObject()->activeInHierarchy()) break;
        timer += engine::Time::deltaTime();
        // Returns past the Stop: for a clip of 2 seconds the watch ends once more than 3 seconds
        // of game time have passed.
        if (clip && timer > clip->length() + 1) co_return;  // the sound plays out
    }
    if (audioSource) audioSource->Stop();
}

// ---- Qelt_SoundSource --------------------------------------------------------------------------------

Qelt_SoundSource::Qelt_SoundSource() {
    // The strings are the names the methods are registered under. They do not follow a rename of
    // the C++ method, so whatever uses these names depends on them staying the same.
    RegisterMethod("PlaySound", &Qelt_SoundSource::PlaySound);
    RegisterMethod("PlayOneShotSound", &Qelt_SoundSource::PlayOneShotSound);
    RegisterMethod("StopSound", &Qelt_SoundSource::StopSound);
}

void Qelt_SoundSource::DeclareFields(engine::FieldTable<Qelt_SoundSource>& f) {
    f.Add("mySoundType", &Qelt_SoundSource::mySoundType);
}

void Qelt_SoundSource::OnCreated() {
    // The player is expected on the same object. If there is none, PrepareVolume reports it when a
    // sound is asked for.
    audioSource = GetComponent<engine::AudioSource>();
}

// Gate for both play methods: false means an error was logged and nothing may be played. The
// volume is fetched anew each time, so a changed option applies at the next play.
bool Qelt_SoundSource::PrepareVolume() {
    if (!audioSource) {
        engine::Debug::LogError("Qelt_SoundSource on " + name() + " has no audio player");
        return false;
    }
    if (mySoundType == SoundTypes::END) {
        // The editor always sets a real type; END has no master volume to play at.
        engine::Debug::LogError("Qelt_SoundSource on " + name() + " has no sound type");
        return false;
    }
    audioSource->SetVolume(SoundManager::GetManager()->GetVolumeSFX(mySoundType));
    return true;
}

void Qelt_SoundSource::PlaySound() {
    if (PrepareVolume()) audioSource->Play();
}

void Qelt_SoundSource::PlayOneShotSound() {
    // The order matters: PrepareVolume has confirmed that the player exists before its clip is
    // read. A player without a clip stays silent.
    if (PrepareVolume() && audioSource->clip()) audioSource->PlayOneShot(audioSource->clip());
}

void Qelt_SoundSource::StopSound() {
    // Skips PrepareVolume, so stopping works even when no sound type is set.
    if (audioSource) audioSource->Stop();
}
