// Sound clips and sources: lengths of WAV and OGG clips and their decoded samples, one-shots that end
// after their clip's length, the main clip with loop, pause and stop, mixer volumes, and sources that play
// when their object comes alive.
#include <gtest/gtest.h>

#include "engine/assets/asset_catalog.h"
#include "engine/assets/asset_test_files.h"
#include "engine/assets/ogg.h"
#include "engine/assets/wav.h"
#include "engine/audio/audio_samples.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_world.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// Builds a mono 16-bit clip and lets ReadWavHeader fill its Info, so the length comes from the
// bytes themselves: 800 samples at the default 8000 Hz give 0.1 s. A failed read is reported with
// EXPECT, because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<AudioClip> Wav(int samples, int frequency = 8000) {
    std::string bytes = korvane_test::MakeWav(1, frequency, 16, samples);
    AudioClip::Info info;
    std::string error;
    EXPECT_TRUE(ReadWavHeader(bytes, info, error)) << error;
    // The header has to be read before this line, since the move hands the bytes over to the clip.
    return std::make_unique<AudioClip>(std::move(bytes), info);
}

// The sample count is per channel: 33075 at 22050 Hz is 1.5 s, however many channels there are.
std::unique_ptr<AudioClip> Ogg(int channels, int frequency, int samples) {
    std::string bytes = korvane_test::MakeOgg(channels, frequency, samples);
    AudioClip::Info info;
    std::string error;
    EXPECT_TRUE(ReadOggInfo(bytes, info, error)) << error;
    return std::make_unique<AudioClip>(std::move(bytes), info);
}

class AudioSourceTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        // The override hides the base set-up, so it has to be called by hand, and before any
        // object is created.
        EngineTest::SetUp();
        source_ = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    AudioSource* source_ = nullptr;
};

TEST(AudioClipTest, ClipLengthsAndSamplesOfWavAndOgg) {
    auto wav = Wav(4000);
    EXPECT_FLOAT_EQ(wav->length(), 0.5f);
    std::vector<float> samples;
    std::string error;
    ASSERT_TRUE(DecodeSamples(*wav, samples, error)) << error;
    EXPECT_EQ(samples.size(), 4000u);

    auto ogg = Ogg(2, 22050, 33075);
    EXPECT_EQ(ogg->format(), AudioClip::Format::Ogg);
    EXPECT_EQ(ogg->channels(), 2);
    EXPECT_FLOAT_EQ(ogg->length(), 1.5f);
    // The vector still holds the 4000 WAV samples. The exact count of 66150 below also shows that
    // decoding replaces old content and does not append to it.
    ASSERT_TRUE(DecodeSamples(*ogg, samples, error)) << error;
    EXPECT_EQ(samples.size(), 33075u * 2);
    // Vorbis is lossy, so the peak is compared with a tolerance: anything from 0.20 to 0.30
    // passes.
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    EXPECT_NEAR(loudest, 0.25f, 0.05f) << "the tone comes back at its level";

    AudioClip::Info info;
    // The bytes start with the marker of an Ogg page, but no Vorbis header follows, so a check of
    // the first four bytes alone would not be enough.
    EXPECT_FALSE(ReadOggInfo(std::string("OggS") + std::string(60, '\0'), info, error));
    EXPECT_NE(error.find("not an OGG Vorbis file"), std::string::npos);
    // Made by hand with just the format set, so that the decoder itself meets the bad bytes and
    // has to report failure on its own.
    AudioClip broken(std::string("OggS") + std::string(60, '\0'), AudioClip::Info{AudioClip::Format::Ogg});
    EXPECT_FALSE(DecodeSamples(broken, samples, error));
}

// Frames of 0.0625 s add up exactly in binary. The short clip is still there at 0.0625 s and gone
// at 0.125 s; the long one is there at 0.25 s and gone at 0.3125 s.
TEST_F(AudioSourceTest, OneShotsEndAfterTheirClipLengthEvenWhileTheGameIsPaused) {
    auto shortClip = Wav(800);  // 0.1 s
    auto longClip = Wav(2400);  // 0.3 s
    source_->PlayOneShot(shortClip.get(), 0.5f);
    source_->PlayOneShot(longClip.get());
    // No main clip is set here, so one-shots alone make a source count as playing.
    EXPECT_TRUE(source_->isPlaying());
    Time::SetTimeScale(0);  // sound keeps real time
    Frames(1, 0.0625f);
    EXPECT_EQ(source_->oneShotCount(), 2);
    Frames(1, 0.0625f);
    EXPECT_EQ(source_->oneShotCount(), 1) << "the 0.1 s one-shot ended";
    Frames(2, 0.0625f);
    EXPECT_EQ(source_->oneShotCount(), 1);
    Frames(1, 0.0625f);
    EXPECT_EQ(source_->oneShotCount(), 0);
    EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, ClipPlaysLoopsPausesAndStops) {
    auto clip = Wav(4000);  // 0.5 s
    source_->SetClip(clip.get());
    source_->Play();
    Frames(3, 0.125f);
    EXPECT_FLOAT_EQ(source_->time(), 0.375f);
    // The fourth step reaches 0.5 s, the full length, which ends the clip and puts its time back
    // to 0.
    Frames(1, 0.125f);
    EXPECT_FALSE(source_->isPlaying()) << "ends at its length";
    EXPECT_EQ(source_->time(), 0);

    source_->SetLoop(true);
    source_->Play();
    // Five steps make 0.625 s, which wraps at 0.5 s and leaves the time at 0.125 s.
    Frames(5, 0.125f);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_FLOAT_EQ(source_->time(), 0.125f);
    source_->Pause();
    Frames(2, 0.125f);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_FLOAT_EQ(source_->time(), 0.125f);
    // Playing goes on from the held 0.125 s, so one step gives 0.25 s; a restart would give 0.125
    // s again.
    source_->UnPause();
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(source_->time(), 0.25f);
    // Started while the main clip still loops, so that Stop has both kinds of sound to end.
    source_->PlayOneShot(clip.get());
    source_->Stop();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(source_->oneShotCount(), 0) << "stop ends the one-shots too";
}

TEST_F(AudioSourceTest, VolumeGoesThroughMuteAndMixerGroups) {
    AudioMixerGroup* master = AudioMixer::Group("TestMaster");
    AudioMixerGroup* sfx = AudioMixer::Group("TestSFX", master);
    // Asking by name alone finds the group made above, with its parent as it was.
    EXPECT_EQ(AudioMixer::Group("TestSFX"), sfx);
    source_->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(source_->effectiveVolume(), 0.5f);
    source_->SetOutputAudioMixerGroup(sfx);
    sfx->SetVolume(0.5f);
    master->SetVolume(0.8f);
    // The source's volume is multiplied by that of its group and of the group's parent: 0.5 * 0.5
    // * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(source_->effectiveVolume(), 0.2f);
    auto* other = SceneObject::Create("Other")->AddComponent<AudioSource>();
    other->SetOutputAudioMixerGroup(source_->outputAudioMixerGroup());
    EXPECT_EQ(other->outputAudioMixerGroup(), sfx);
    source_->SetMute(true);
    EXPECT_EQ(source_->effectiveVolume(), 0);
    // Volumes above 1 are held at 1. The plain volume is read here, as the effective one stays 0
    // while the source is muted.
    source_->SetVolume(3);
    EXPECT_EQ(source_->volume(), 1);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheObjectIsShownAndHidingStopsIt) {
    auto clip = Wav(8000);
    SceneObject* spin = SceneObject::Create("SpinSound");
    // Hidden before the source is added, so clip, loop and play-on-awake are all set by the time
    // it first comes alive.
    spin->SetActive(false);
    auto* sound = spin->AddComponent<AudioSource>();
    sound->SetClip(clip.get());
    sound->SetPlayOnAwake(true);
    // A looping clip never runs out, so hiding the object is what stops it below.
    sound->SetLoop(true);
    Frames(1);
    EXPECT_FALSE(sound->isPlaying());
    spin->SetActive(true);
    Frames(1);
    EXPECT_TRUE(sound->isPlaying());
    spin->SetActive(false);
    Frames(1);
    EXPECT_FALSE(sound->isPlaying());
    // Shown a second time, to prove that play-on-awake is not spent after the first.
    spin->SetActive(true);
    Frames(1);
    EXPECT_TRUE(sound->isPlaying());
}

TEST_F(AudioSourceTest, CopiesKeepTheirClipAndAMissingBuiltInClipIsLoggedOnce) {
    auto clip = Wav(800);
    source_->SetClip(clip.get());
    source_->SetVolume(0.3f);
    auto* copy = Instantiate(source_->sceneObject())->GetComponent<AudioSource>();
    // The copy points to the same clip object; the sound data is not duplicated.
    EXPECT_EQ(copy->clip(), clip.get());
    EXPECT_FLOAT_EQ(copy->volume(), 0.3f);

    auto player = Template::FromJson(
        Json::parse(
            R"({"name": "Player", "components": [{"type": "AudioSource", "clip": "Sound/SFX/NoSuchClip", "loop": true}]})"),
        "player");
    ASSERT_TRUE(player);
    // Capturing starts after the template is read, so the count below covers just the
    // instantiation and the calls after it.
    LogCapture log;
    auto* made = Instantiate(*player)->GetComponent<AudioSource>();  // plays on awake: the clip is looked up
    EXPECT_EQ(made->clip(), nullptr);
    EXPECT_TRUE(made->loop());
    // Needs the missing clip once more; the error count of 1 shows that the failed lookup is not
    // reported again.
    made->Play();
    EXPECT_FALSE(made->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("no asset \"Sound/SFX/NoSuchClip\""));
}

}  // namespace
