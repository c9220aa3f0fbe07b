// The sound manager on the clips the build installs in the built-in resources: master volumes kept from
// the manager's creation on, voice lines named by the voice language, music that is not restarted, and
// the two components that make sound for scene objects.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/template.h"
#include "engine/math/random.h"
#include "game/content/content_fixture.h"
#include "game/data/pilot_infos.h"
#include "game/framework/sound_manager.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using Managers::SoundManager;
using SoundTypes = SoundManager::SoundTypes;
using Pilot = SoundManager::PilotActionTypes;

// Fixture that runs the sound manager on the build's own resource folder, with fresh preferences
// and a fixed random seed. The manager's one-shot counts, volumes and logged errors are what the
// tests read. SoundComponentsTest derives from it, so the component tests start from the same
// state.
class SoundManagerTest : public korvane_test::EngineTest {
protected:
    // The engine fixture goes first, so saved_ takes the paths it leaves in place. Unloading after
    // the switch keeps assets loaded from another folder out of the test.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = {Application::persistentDataPath(), Application::temporaryCachePath(),
                  Application::builtinResourcesPath()};
        // The data and cache paths are passed back unchanged; the third one, the resource folder,
        // is what changes.
        Application::SetPaths(saved_[0], saved_[1], KORVANE_RESOURCES_DIR);
        Resources::UnloadAll();
        Preferences::ResetForTests();
        // Written after the reset, which would otherwise drop it. The voice tests count on this
        // value: "Juin_Get_01" is looked up as "ja_Juin_Get_01".
        Preferences::SetString("VoiceLanguage", "ja");
        // A fixed seed makes the draws from the game's generator repeat from run to run, so a
        // failing random pick can be reproduced.
        Random::Game().Seed(5);
    }
    // The paths go back last, so the engine's teardown and the unloading still run with the folder
    // the test used.
    void TearDown() override {
        EngineTest::TearDown();
        Preferences::ResetForTests();
        Resources::UnloadAll();
        Application::SetPaths(saved_[0], saved_[1], saved_[2]);
    }
    // Asks for the manager anew at each call, which lets a test compare the result with an earlier
    // pointer after a scene load.
    static SoundManager* Sound() { return SoundManager::GetManager(); }

    std::array<std::filesystem::path, 3> saved_;
};

TEST_F(SoundManagerTest, VolumesSetRightAfterCreationSurviveTheFirstFrames) {
    // As the boot does: make sure the manager exists, then apply the stored mutes before any frame.
    SoundManager* sound = Sound();
    // Two of the sound types are muted and Voice is left alone, so the value 1 expected for Voice
    // below shows that the volumes are held per type.
    sound->SetVolumeSFX(SoundTypes::Fx, 0);
    sound->SetVolumeSFX(SoundTypes::UI, 0);
    sound->SetVolumeBGM(0);
    // The frames give start-up work a chance to run; a manager that filled in its default volumes
    // there would undo the mutes.
    Frames(3);
    EXPECT_EQ(sound->masterVolumeSFX[static_cast<int>(SoundTypes::Fx)], 0);
    EXPECT_EQ(sound->masterVolumeSFX[static_cast<int>(SoundTypes::UI)], 0);
    EXPECT_EQ(sound->masterVolumeSFX[static_cast<int>(SoundTypes::Voice)], 1);
    EXPECT_EQ(sound->masterVolumeBGM, 0);

    // The manager and its players are kept across scene loads.
    Engine::Get().RegisterScene("Other", [](Scene&) {});
    // The scene has an empty builder, so a manager found afterwards was carried over and not made
    // by the scene.
    Engine::Get().LoadSceneAsync("Other");
    Frames(2);
    EXPECT_EQ(Sound(), sound);
    ASSERT_NE(sound->GetFxSoundPlayer(), nullptr);
    // The effect volume is still 0 here, yet the one-shot counts: a mute lowers the volume and
    // does not skip the play.
    sound->PlaySound("S_Ui_Equip_1", SoundTypes::Fx, 1);
    EXPECT_EQ(sound->GetFxSoundPlayer()->oneShotCount(), 1);
}

// No frame runs in this test, so no one-shot can end by itself and the counts come from the calls
// alone.
TEST_F(SoundManagerTest, EachTypePlaysOnItsPlayerAndMissingNamesAreLogged) {
    SoundManager* sound = Sound();
    LogCapture log;
    sound->PlaySound("S_Ui_itemclick", SoundTypes::UI, 1);
    sound->PlaySound("Dash_1", SoundTypes::Fx, 3);
    sound->PlaySound("Dash_1", SoundTypes::Fx, 1);
    EXPECT_EQ(sound->GetUIPlayer()->oneShotCount(), 1);
    EXPECT_EQ(sound->GetFxSoundPlayer()->oneShotCount(), 2) << "effect one-shots overlap";
    // Read before the failing calls below, since the same log collects their errors.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    sound->PlaySound("NoSuchSound", SoundTypes::Fx, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoneKey Sound Source [NoSuchSound]"));
    // The clip exists, as the plays above show, so the error here comes from the type, which has
    // no master volume.
    sound->PlaySound("Dash_1", SoundTypes::END, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no volume"));
    // A direct lookup returns null for an unknown name and logs a text of its own, different from
    // the one PlaySound gives.
    EXPECT_EQ(sound->GetAudioClip("Gone"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Gone 오디오 없음!"));
    // Still the two Dash_1 plays: neither the unknown name nor the type without a volume added a
    // one-shot.
    EXPECT_EQ(sound->GetFxSoundPlayer()->oneShotCount(), 2);

    sound->StopSFX();
    EXPECT_EQ(sound->GetFxSoundPlayer()->oneShotCount(), 0);
}

TEST_F(SoundManagerTest, VoiceLinesTakeTheVoiceLanguageAndCutEachOther) {
    SoundManager* sound = Sound();
    // Changed while the manager is alive: the prefix follows the preference at the time of the
    // call, so a language switch needs no new manager.
    Preferences::SetString("VoiceLanguage", "ko");
    EXPECT_EQ(sound->AudioSouceFormatCountryCode("Juin_Clear_01"), "ko_Juin_Clear_01");
    Preferences::SetString("VoiceLanguage", "ja");

    LogCapture log;
    sound->PlaySound("Juin_Get_01", SoundTypes::Voice, 1);
    // Unlike effects, where two plays give a count of 2, a second voice line leaves a count of 1.
    sound->PlaySound("Juin_Get_02", SoundTypes::Voice, 1);
    EXPECT_EQ(sound->GetVoicePlayer()->oneShotCount(), 1) << "the second line cut the first";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "ja_Juin_Get_01 and ja_Juin_Get_02 are there";
    // The error quotes the name with its language prefix, that is, the name looked up and not the
    // one the caller passed.
    sound->PlaySound("Nobody_Get_01", SoundTypes::Voice, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoneKey Sound Source [ja_Nobody_Get_01]"));
    sound->StopPilotVoice();
    EXPECT_EQ(sound->GetVoicePlayer()->oneShotCount(), 0);
}

TEST_F(SoundManagerTest, PilotLinesPickAmongTheirVariants) {
    SoundManager* sound = Sound();
    // Variants are numbered from 1 with two digits, so the last name carries the count: Pilot_Pick
    // has 7 and runs from Juin_Pick_01 to Juin_Pick_07. An action with a new variant needs both
    // its count and its last name changed here.
    const struct {
        Pilot action;
        const char* first;
        const char* last;
        int count;
    } lines[] = {
        {Pilot::Pilot_Clear, "Juin_Clear_01", "Juin_Clear_02", 2},
        {Pilot::Pilot_Dead, "Juin_Dead_01", "Juin_Dead_02", 2},
        {Pilot::Pilot_Get, "Juin_Get_01", "Juin_Get_02", 2},
        {Pilot::Pilot_LeveUp, "Juin_LV_Up_01", "Juin_LV_Up_02", 2},
        {Pilot::Pilot_Pick, "Juin_Pick_01", "Juin_Pick_07", 7},
        {Pilot::Pilot_Ride, "Juin_Ride_01", "Juin_Ride_02", 2},
        {Pilot::Pilot_Skill_Lv1, "Juin_Skill_LV1_01", "Juin_Skill_LV1_03", 3},
        {Pilot::Pilot_Skill_Lv2, "Juin_Skill_LV2_01", "Juin_Skill_LV2_03", 3},
    };
    for (const auto& line : lines) {
        EXPECT_EQ(sound->PilotVoiceCount(line.action), line.count) << line.first;
        EXPECT_EQ(sound->PilotVoiceName(line.action, "Juin", 1), line.first);
        EXPECT_EQ(sound->PilotVoiceName(line.action, "Juin", line.count), line.last);
    }

    // Katie's pick line: many draws reach all seven variants and no other.
    LogCapture log;
    // With seven equally likely variants, the chance that 200 draws miss a given one is (6/7)^200,
    // about 4 in 10^14. A variant without a clip would therefore show up as a logged error. The
    // count stays 1 because every line cuts the one before it.
    for (int i = 0; i < 200; ++i) {
        sound->PlayPilotVoice(Pilot::Pilot_Pick, "Katie", 1);
        EXPECT_EQ(sound->GetVoicePlayer()->oneShotCount(), 1);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    sound->PlayPilotVoice(Pilot::Pilot_Pick, "Nobody", 1);
    // The expected text stops after the 0 because the variant is drawn at random: 01 to 07 share
    // that first digit.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoneKey Sound Source [ja_Nobody_Pick_0"));
}

TEST_F(SoundManagerTest, MusicIsNotRestartedAndMuteRestoresTheVolume) {
    SoundManager* sound = Sound();
    // The same player serves every track in this test, so its clip, time and volume can be
    // followed across the PlayBGM calls.
    AudioSource* music = sound->GetBGMPlayer();
    sound->PlayBGM("Battle_1", 1);
    ASSERT_NE(music->clip(), nullptr);
    EXPECT_EQ(music->clip()->name(), "Battle_1");
    EXPECT_TRUE(music->loop());
    // Playback time moves with the frames. It has to be above 0 for the restart check below to
    // mean something.
    Frames(6);
    const float playedFor = music->time();
    EXPECT_GT(playedFor, 0);

    // No frame runs between reading the time and this call, so an exact comparison holds unless
    // the track is started again.
    sound->PlayBGM("Battle_1", 0.5f);
    EXPECT_EQ(music->volume(), 1) << "the same track keeps its volume";
    EXPECT_EQ(music->time(), playedFor) << "and is not restarted";

    // Set before the next track starts: its volume becomes master times factor, 0.8 * 0.5 = 0.4.
    sound->SetVolumeBGM(0.8f);
    sound->PlayBGM("Boss_1", 0.5f);
    EXPECT_EQ(music->clip()->name(), "Boss_1");
    EXPECT_FLOAT_EQ(music->volume(), 0.4f) << "half the music master volume";

    // Muting sets both the master and the player to 0. Unmuting brings back the master of 0.8 and
    // gives it to the player as it is, so Boss_1, which played at 0.4, goes on at 0.8.
    sound->MuteVolumeBGM(true);
    EXPECT_EQ(music->volume(), 0);
    EXPECT_EQ(sound->masterVolumeBGM, 0);
    sound->MuteVolumeBGM(false);
    EXPECT_FLOAT_EQ(sound->masterVolumeBGM, 0.8f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f) << "the track's own factor is not applied again";

    sound->PauseBGM(true);
    EXPECT_TRUE(music->isPaused());
    sound->PauseBGM(false);
    EXPECT_TRUE(music->isPlaying());
    sound->StopBGM();
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(SoundManagerTest, DelayedLoopedAndActionSounds) {
    SoundManager* sound = Sound();
    AudioSource* fx = sound->GetFxSoundPlayer();
    // The delay is 0.5 s, or 30 frames at 60 a second. After 10 frames nothing has started. After
    // 40 the sound has been on for about 10 frames, less than the 12 its 0.2 s clip lasts, so it
    // still counts.
    sound->PlaySound_Dealy("Robo_Re", SoundTypes::Fx, 0.5f, 1);
    Frames(10);
    EXPECT_EQ(fx->oneShotCount(), 0) << "not yet";
    Frames(30);
    EXPECT_EQ(fx->oneShotCount(), 1);
    sound->PlaySound_Dealy("Robo_Re", SoundTypes::Fx, 0.5f, 1);
    // Stopped while the delay is still running. The 40 frames that follow are the span after which
    // the sound was heard above, so a count of 0 means it did not start.
    sound->StopSFX();
    Frames(40);
    EXPECT_EQ(fx->oneShotCount(), 0) << "a pending delayed sound dies with StopSFX";

    sound->SetVolumeSFX(SoundTypes::Fx, 0.5f);
    // A loop gets an audio source of its own next to the loop player, under the same parent, and
    // the caller receives it. Its volume is master times factor, 0.5 * 0.5 = 0.25.
    AudioSource* loop = sound->PlaySound_Loop("Dash_1", SoundTypes::Fx, 0.5f);
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(loop, sound->GetFxLoopPlayer());
    EXPECT_EQ(loop->transform()->parent(), sound->GetFxLoopPlayer()->transform()->parent());
    EXPECT_TRUE(loop->loop());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FLOAT_EQ(loop->volume(), 0.25f);

    // This overload takes an action in place of a clip name. The loop above plays on its own
    // source, so the shared effect player counts just this sound.
    sound->PlaySound(SoundManager::SoundActionTypes::AddCoin, SoundTypes::Fx, 0.6f);
    EXPECT_EQ(fx->oneShotCount(), 1) << "the coin sound is bound by default";
}

class SoundComponentsTest : public SoundManagerTest {
protected:
    // Builds the object from JSON, as scene data does, so the component fields are set by their
    // names. Spellings such as destoryStop are part of that format and have to match the
    // component.
    static SceneObject* Make(const std::string& json) {
        auto made = Template::FromJson(Json::parse(json), "test");
        EXPECT_NE(made, nullptr);
        return Instantiate(*made);
    }
};

TEST_F(SoundComponentsTest, ACallerPlaysAtEveryEnable) {
    SoundManager* sound = Sound();
    SceneObject* caller = Make(R"({"name": "Click", "components": [{"type": "SoundCaller",
        "audioSourceRandomNames": ["S_Ui_Equip_1", "S_Ui_itemclick", "S_Ui_Clear_1"], "soundTypes": "UI"}]})");
    std::set<std::string> picked;
    // A name is drawn each time the object is enabled. The chance that 30 draws miss a given one
    // of three names is (2/3)^30, about 5 in a million, and the fixed seed keeps the outcome the
    // same.
    for (int i = 0; i < 30; ++i) {
        caller->SetActive(false);
        caller->SetActive(true);
        picked.insert(caller->GetComponent<SoundCaller>()->audioSourceName);
    }
    EXPECT_EQ(picked.size(), 3u) << "a new name at each enable";
    EXPECT_GT(sound->GetUIPlayer()->oneShotCount(), 0);

    SceneObject* looping = Make(R"({"name": "Engine", "components": [{"type": "SoundCaller",
        "audioSourceName": "Dash_1", "loop": true}]})");
    SoundCaller* loopCaller = looping->GetComponent<SoundCaller>();
    // Held as a Ref because the check further down asks whether the source is gone, which a plain
    // pointer cannot tell.
    Ref<AudioSource> copy = loopCaller->loopAudioSource;
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isPlaying());
    looping->SetActive(false);
    // The frame lets the removal take place before the reference is tested.
    Frames(1);
    EXPECT_FALSE(copy) << "the looping copy goes when its caller is disabled";

    // With the type BGM the caller goes to the shared music player, so the clip is looked for
    // there.
    Make(R"({"name": "Music", "components": [{"type": "SoundCaller", "audioSourceName": "Battle_GB_1",
        "soundTypes": "BGM", "volume": 0.5}]})");
    EXPECT_EQ(sound->GetBGMPlayer()->clip()->name(), "Battle_GB_1");
}

TEST_F(SoundComponentsTest, AnOwnPlayerIsCutWhenItsWatchedObjectGoes) {
    SoundManager* sound = Sound();
    // With destoryStop set, the caller plays on an audio source of its own, so cutting it leaves
    // other effects alone. It shares the effect player's mixer group and so is mixed like them.
    SceneObject* shot = Make(R"({"name": "Shot", "children": [{"name": "Bullet"}], "components": [
        {"type": "SoundCaller", "audioSourceName": "Robo_Re", "destoryStop": true, "destoryTarget": "Bullet"}]})");
    SoundCaller* caller = shot->GetComponent<SoundCaller>();
    ASSERT_TRUE(caller->audioSource);
    EXPECT_EQ(caller->audioSource->oneShotCount(), 1);
    EXPECT_EQ(caller->audioSource->outputAudioMixerGroup(),
              sound->GetFxSoundPlayer()->outputAudioMixerGroup());
    Frames(2);
    EXPECT_EQ(caller->audioSource->oneShotCount(), 1);
    // Switching the child off is enough to count as gone; it need not be destroyed.
    shot->transform()->Find("Bullet")->sceneObject()->SetActive(false);
    // Four frames have passed by now, about 0.07 s of a 0.2 s clip, so the count of 0 comes from
    // the cut and not from the clip's end.
    Frames(2);
    EXPECT_EQ(caller->audioSource->oneShotCount(), 0) << "cut when the watched object is gone";

    // While the watched object stays, the sound plays out and the watch ends a second after the clip.
    SceneObject* kept = Make(R"({"name": "Kept", "children": [{"name": "Bullet"}], "components": [
        {"type": "SoundCaller", "audioSourceName": "Robo_Re", "destoryStop": true, "destoryTarget": "Bullet"}]})");
    SoundCaller* keptCaller = kept->GetComponent<SoundCaller>();
    // 0.1 s, half the clip, with the watched child still there: the watch must not have cut the
    // sound.
    Frames(6);
    EXPECT_EQ(keptCaller->audioSource->oneShotCount(), 1);
    Frames(84);  // 1.5 s: past the clip's 0.2 s and the second after it
    EXPECT_FALSE(keptCaller->HasRoutine("SoundRoutine"));

    // With nothing to watch the sound is cut at once.
    SceneObject* unwatched = Make(R"({"name": "Unwatched", "components": [
        {"type": "SoundCaller", "audioSourceName": "Robo_Re", "destoryStop": true}]})");
    EXPECT_EQ(unwatched->GetComponent<SoundCaller>()->audioSource->oneShotCount(), 0);
}

TEST_F(SoundComponentsTest, ASoundSourcePlaysAtTheMasterVolumeOfItsType) {
    // Differs from the default of 1, so the player's volume of 0.3 below can come only from the
    // type's master volume.
    Sound()->SetVolumeSFX(SoundTypes::Voice, 0.3f);
    SceneObject* speaker = Make(R"({"name": "Speaker", "components": [
        {"type": "AudioSource", "clip": "Sound/SFX/S_Ui_Clear_1", "playOnAwake": false},
        {"type": "Qelt_SoundSource", "mySoundType": "Voice"}]})");
    AudioSource* player = speaker->GetComponent<AudioSource>();
    EXPECT_EQ(SendMethod(speaker, "PlaySound"), 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->volume(), 0.3f);
    SendMethod(speaker, "StopSound");
    EXPECT_FALSE(player->isPlaying());
    SendMethod(speaker, "PlayOneShotSound");
    EXPECT_EQ(player->oneShotCount(), 1);

    LogCapture log;
    // END stands for no type at all: PlaySound then logs an error.
    speaker->GetComponent<Qelt_SoundSource>()->mySoundType = SoundTypes::END;
    speaker->GetComponent<Qelt_SoundSource>()->PlaySound();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no sound type"));
}

// Every voice line a pilot of the shipped table can say exists in the three voice languages.
TEST_F(SoundManagerTest, EveryPilotLineExistsInEveryVoiceLanguage) {
    auto local = korvane_test::OpenShippedBundle("local");
    ASSERT_NE(local, nullptr);
    auto* pilots = local->LoadAsset<Infos::PilotInfos>("PilotInfos");
    ASSERT_NE(pilots, nullptr);
    ASSERT_FALSE(pilots->pilotDatas.empty());
    SoundManager* sound = Sound();
    LogCapture log;
    // The language is put in front of the name here and the clip asked for directly, so the
    // VoiceLanguage preference plays no part. The action loop takes Pilot_Skill_Lv2 as the last
    // value; one added after it would go unchecked.
    for (const char* language : {"ko", "en", "ja"})
        for (const auto& pilot : pilots->pilotDatas)
            for (int action = 0; action <= static_cast<int>(Pilot::Pilot_Skill_Lv2); ++action) {
                const auto kind = static_cast<Pilot>(action);
                for (int n = 1; n <= sound->PilotVoiceCount(kind); ++n)
                    sound->GetAudioClip(std::string(language) + "_" +
                                        sound->PilotVoiceName(kind, pilot.pilotName, n));
            }
    for (const char* line : {"Hana_0", "Hana_0_1", "Cash_0"})
        for (const char* language : {"ko", "en", "ja"})
            sound->GetAudioClip(std::string(language) + "_" + line);
    // Missing clips are gathered in the log and reported one by one, so a single run names them
    // all.
    for (const LogLine& line : log.Lines()) ADD_FAILURE() << line.text;
    // Comes last because the pilot table read above was loaded from this bundle.
    local->Unload(true);
}

}  // namespace
