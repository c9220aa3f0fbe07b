// Sound output: the mixer's sums, channels, rates, endings and loops, and the sources' sounding clips
// handed to it with their volumes and mixer groups (on the window library's silent audio driver).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets/asset_test_files.h"
#include "engine/assets/wav.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_mixer.h"
#include "engine/audio/sound_output.h"
#include "engine/core/scene_object.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// Samples are interleaved by channel, so eight floats with two channels are four frames. The
// default rate equals that of the mixers in these tests, so one sample feeds one output frame
// unless a test asks for another rate.
std::shared_ptr<DecodedSound> Sound(std::vector<float> samples, int channels = 1, int frequency = 48000) {
    auto sound = std::make_shared<DecodedSound>();
    sound->samples = std::move(samples);
    sound->channels = channels;
    sound->frequency = frequency;
    return sound;
}

// The mixer writes interleaved stereo, hence two floats per frame: the left side of frame i is at
// i * 2 and the right side at i * 2 + 1.
std::vector<float> Mix(SoundMixer& mixer, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(SoundMixerTest, MixesVoicesByVolumeAndChannels) {
    struct Case {
        const char* what;
        std::vector<VoiceRequest> voices;
        float left, right;
    };
    const auto half = Sound(std::vector<float>(480, 0.5f));
    const auto stereo = Sound({0.2f, -0.4f, 0.2f, -0.4f, 0.2f, -0.4f, 0.2f, -0.4f}, 2);
    const Case cases[] = {
        {"a mono voice at half volume, on both sides", {{{1, 1}, half, 0, 0.5f, true}}, 0.25f, 0.25f},
        {"a stereo voice keeps its sides", {{{1, 1}, stereo, 0, 1, true}}, 0.2f, -0.4f},
        {"two voices add up", {{{1, 1}, half, 0, 1, true}, {{2, 1}, half, 0, 0.25f, true}}, 0.625f, 0.625f},
        {"too loud is held at full scale",
         {{{1, 1}, half, 0, 1, true}, {{2, 1}, half, 0, 1, true}, {{3, 1}, half, 0, 1, true}},
         1,
         1},
        {"nothing sounding is silence", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mixer for each case, because a mixer remembers voices by key from one call to the
        // next and the cases reuse the same keys.
        SoundMixer mixer(48000);
        mixer.SetVoices(c.voices);
        const std::vector<float> out = Mix(mixer, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(out[i * 2], c.left);
            EXPECT_FLOAT_EQ(out[i * 2 + 1], c.right);
        }
    }
}

TEST(SoundMixerTest, VoicesEndLoopFollowTheRateAndKeepTheirPlace) {
    SoundMixer mixer(48000);
    const auto shortClip = Sound(std::vector<float>(100, 1));
    // With 100 samples at the mixer's own rate, frame 99 is the last that sounds and frame 100 the
    // first silent one.
    mixer.SetVoices({{{1, 1}, shortClip, 0, 1, false}});
    std::vector<float> out = Mix(mixer, 150);
    EXPECT_EQ(out[99 * 2], 1);
    EXPECT_EQ(out[100 * 2], 0) << "a clip that does not loop ends";
    // The same key comes again at 0.001 s, which is sample 48 and well inside the clip, as happens
    // when the game's clock is behind the mixer. The mixer has to remember that this play has
    // ended, or the tail would sound twice.
    mixer.SetVoices({{{1, 1}, shortClip, 0.001, 1, false}});
    EXPECT_EQ(Mix(mixer, 10)[0], 0) << "the game's next frame does not start it again";
    EXPECT_EQ(mixer.voiceCount(), 0u);

    mixer.SetVoices({{{2, 1}, shortClip, 0, 1, true}});
    // Frame 249 falls on sample 49 of the third pass through the 100 samples.
    out = Mix(mixer, 250);
    EXPECT_EQ(out[249 * 2], 1) << "a looping clip goes round";

    SoundMixer halfRate(48000);
    // At 24000 Hz each output frame moves half a sample on, so 100 samples fill 200 frames.
    halfRate.SetVoices({{{3, 1}, Sound(std::vector<float>(100, 1), 1, 24000), 0, 1, false}});
    out = Mix(halfRate, 250);
    EXPECT_EQ(out[199 * 2], 1) << "a clip at half the rate lasts twice as many frames";
    EXPECT_EQ(out[200 * 2], 0);

    // The voice keeps its own place between frames, and jumps only when the game seeks far.
    SoundMixer seek(48000);
    // Each sample holds its own position in seconds, so a mixed value tells directly where the
    // voice is reading.
    std::vector<float> ramp(48000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 48000.0f;
    const auto rampClip = Sound(ramp);
    seek.SetVoices({{{4, 1}, rampClip, 0, 1, false}});
    Mix(seek, 480);
    // The game says sample 504 while the voice stands at 480. So small a difference is ignored,
    // since following it would make an audible skip on every game frame.
    seek.SetVoices({{{4, 1}, rampClip, 0.0105, 1, false}});
    EXPECT_FLOAT_EQ(Mix(seek, 1)[0], 480 / 48000.0f);
    // Now the request is about 0.49 s away from the voice's place, so it is taken as a seek and
    // followed.
    seek.SetVoices({{{4, 1}, rampClip, 0.5, 1, false}});
    EXPECT_FLOAT_EQ(Mix(seek, 1)[0], 0.5f);
    // Only the second part of the key differs. That makes it a new voice, which takes its start
    // from the request and not from the old voice's place.
    seek.SetVoices({{{4, 2}, rampClip, 0, 1, false}});
    EXPECT_FLOAT_EQ(Mix(seek, 1)[0], 0) << "a new play of the source starts from its time";
}

class SoundOutputTest : public korvane_test::EngineTest {};

TEST_F(SoundOutputTest, SourcesReachTheMixerWithTheirVolumesAndGroups) {
    // SDL reads this variable to choose its driver, and the dummy one needs no sound device. It is
    // removed again before the ASSERT below, so a failed open does not leave it set for later
    // tests.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto output = SoundOutput::Open(error);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(output) << error;

    std::string bytes = korvane_test::MakeWav(1, 8000, 16, 8000);
    AudioClip::Info info;
    ASSERT_TRUE(ReadWavHeader(bytes, info, error)) << error;
    AudioClip clip(std::move(bytes), info);
    AudioMixerGroup* effects = AudioMixer::Group("SoundOutputTest.Fx");
    effects->SetVolume(0.5f);

    auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    // The source is handed the address of a local clip, so the clip has to stay in place while the
    // source uses it.
    source->SetClip(&clip);
    source->SetVolume(0.8f);
    source->SetLoop(true);
    source->SetOutputAudioMixerGroup(effects);
    source->Play();
    source->PlayOneShot(&clip, 0.5f);
    // The clip lasts 1 s, so after 0.3 s both the main clip and the one-shot are still sounding.
    Frames(3, 0.1f);
    output->Update();
    ASSERT_EQ(output->voices().size(), 2u);
    EXPECT_FLOAT_EQ(output->voices()[0].volume, 0.4f) << "its volume times its group's";
    EXPECT_TRUE(output->voices()[0].loop);
    EXPECT_NEAR(output->voices()[0].time, source->time(), 1e-6);
    // The one-shot's scale comes on top of the source and group volumes: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(output->voices()[1].volume, 0.2f) << "a one-shot at its own scale";
    // Source and clip are the same for both, so the keys alone let the mixer keep two separate
    // places.
    EXPECT_NE(output->voices()[0].key, output->voices()[1].key);
    EXPECT_EQ(output->voices()[0].sound->frequency, 8000);

    // A muted voice is still handed over, at volume 0, whereas a paused one drops out of the list,
    // along with the one-shot.
    source->SetMute(true);
    output->Update();
    EXPECT_FLOAT_EQ(output->voices()[0].volume, 0);
    source->Pause();
    output->Update();
    EXPECT_TRUE(output->voices().empty()) << "a paused source is silent";
    // Unpaused first, so that the inactive object is the reason the list is empty.
    source->UnPause();
    source->sceneObject()->SetActive(false);
    output->Update();
    EXPECT_TRUE(output->voices().empty()) << "so is one whose object is inactive";
    // Groups are found by name, so the changed volume could reach any later user of this one.
    effects->SetVolume(1);
}

}  // namespace
