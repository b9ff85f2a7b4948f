/*
 * Checks how a mixer's "volume" parameter, given in decibels, changes the rendered level, and how
 * sources follow the mixer whose group they are routed to. Each test routes sources to a group,
 * sets a volume, renders frames by hand through the fixture and compares the samples. The engine
 * is one shared instance, so the fixture resets it before and after each test.
 */
#include <cmath>
#include <limits>

#include "audio_fixture.h"

namespace {

// The expected gain is 10^(dB/20) inside the working range: -6 dB gives 0.501187 and -20 dB gives
// 0.1.
struct LevelCase {
    float dB;
    float gain;
};

class MixerVolumeTest : public AudioTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(MixerVolumeTest, VolumeParameterScalesTheRenderedLevel) {
    const LevelCase c = GetParam();
    AudioMixer mixer("music");
    AudioSource src;
    src.outputAudioMixerGroup = mixer.AddGroup("Master");
    src.clip = Constant("tone", 0.05f, 480);
    src.Play();

    ASSERT_TRUE(mixer.SetFloat("volume", c.dB));
    float stored = 0.0f;
    ASSERT_TRUE(mixer.GetFloat("volume", stored));
    // NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(c.dB)) {
        EXPECT_TRUE(std::isnan(stored));
    } else {
        EXPECT_EQ(stored, c.dB);  // kept as given, even where the level it plays at is limited
    }

    const std::vector<float> out = Render(480);
    for (float s : out) {
        if (c.gain == 0.0f) {
            ASSERT_EQ(s, 0.0f);  // exact silence, not a whisper
        } else {
            // The tolerance shrinks with the gain. At -79.9 dB the expected sample is about 5e-6,
            // and a fixed 1e-4 would accept silence too.
            ASSERT_NEAR(s, 0.05f * c.gain, 1e-4f * c.gain);
        }
    }
}

// The -79.9 and -80 rows pin both sides of the point where the level drops to exact zero.
INSTANTIATE_TEST_SUITE_P(Levels, MixerVolumeTest,
                         ::testing::Values(LevelCase{0.0f, 1.0f}, LevelCase{-6.0f, 0.501187f}, LevelCase{-20.0f, 0.1f},
                                           LevelCase{-79.9f, 1.0116e-4f}, LevelCase{-80.0f, 0.0f},
                                           LevelCase{-144.0f, 0.0f},
                                           LevelCase{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           LevelCase{30.0f, 10.0f}));  // limited to +20 dB

TEST_F(AudioTest, MixerStartsAtFullLevelAndExposesOnlyVolume) {
    AudioMixer mixer("sfx");
    // Starts at a value the mixer would not report, so the 0 read below proves that GetFloat wrote
    // it.
    float v = -1.0f;
    EXPECT_TRUE(mixer.GetFloat("volume", v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(mixer.SetFloat("pitch", 3.0f));
    EXPECT_FALSE(mixer.GetFloat("Volume", v));
    EXPECT_EQ(v, 0.0f);  // untouched on a miss
}

// The volume is set on the mixer, yet it must reach a source routed to a group other than the
// master.
TEST_F(AudioTest, GroupsCarryTheirMixersLevelAndMixersActIndependently) {
    AudioMixer musicMixer("music"), sfxMixer("sfx");
    AudioMixerGroup* musicMaster = musicMixer.AddGroup("Master");
    AudioMixerGroup* musicGroup = musicMixer.AddGroup("Music");
    AudioMixerGroup* sfxGroup = sfxMixer.AddGroup("Master");
    EXPECT_EQ(musicMixer.masterGroup(), musicMaster);
    EXPECT_EQ(musicMixer.FindGroup("Music"), musicGroup);
    EXPECT_EQ(musicGroup->audioMixer(), &musicMixer);

    AudioSource music, sfx;
    music.outputAudioMixerGroup = musicGroup;
    music.clip = Constant("theme", 0.1f, 4800);
    music.Play();
    sfx.outputAudioMixerGroup = sfxGroup;
    sfx.PlayOneShot(Constant("claps", 0.2f, 4800));

    musicMixer.SetFloat("volume", -80.0f);
    EXPECT_NEAR(NextLeft(), 0.2f, kMixTolerance);  // effects only

    musicMixer.SetFloat("volume", 0.0f);
    sfxMixer.SetFloat("volume", -80.0f);
    EXPECT_NEAR(NextLeft(), 0.1f, kMixTolerance);  // music only

    sfxMixer.SetFloat("volume", 0.0f);
    EXPECT_NEAR(NextLeft(), 0.3f, kMixTolerance);
}

// The source is declared outside the block so that it outlives the mixer. Destroying the mixer
// must null the source's group pointer, and the -80 dB must go with it.
TEST_F(AudioTest, SourcesOfADestroyedMixerPlayStraightToTheOutput) {
    AudioSource src;
    src.clip = Constant("theme", 0.1f, 4800);
    src.Play();
    {
        AudioMixer mixer("music");
        src.outputAudioMixerGroup = mixer.AddGroup("Master");
        mixer.SetFloat("volume", -80.0f);
        EXPECT_EQ(NextLeft(), 0.0f);
        EXPECT_EQ(AudioEngine::Get().FindMixer("music"), &mixer);
    }
    EXPECT_EQ(AudioEngine::Get().FindMixer("music"), nullptr);
    EXPECT_EQ(src.outputAudioMixerGroup.load(), nullptr);
    EXPECT_NEAR(NextLeft(), 0.1f, kMixTolerance);
}

}  // namespace
