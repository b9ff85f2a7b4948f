/*
 * Covers the voices a source adds to the mix: a main voice started by Play and overlapping
 * one-shots started by PlayOneShot. The tests render by hand, then read the play position from
 * ramp clips or the summed level from constant ones. Rendered output is interleaved stereo, so the
 * left sample of frame i is at index 2 * i. The last tests look at the engine's record of starts
 * instead of the sound.
 */
#include <gmock/gmock.h>

#include "audio_fixture.h"

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::FloatNear;

namespace {

using AudioSourceTest = AudioTest;

TEST_F(AudioSourceTest, PlayRestartsFromTheStart) {
    AudioSource src;
    src.clip = Ramp("ramp", 1000);
    src.Play();
    // Consumes frames 0 to 299, so the next frame is number 300, which holds 0.300.
    Render(300);
    EXPECT_NEAR(NextLeft(), 0.300f, kMixTolerance);
    src.Play();
    EXPECT_NEAR(NextLeft(), 0.0f, kMixTolerance);
    EXPECT_NEAR(NextLeft(), 0.001f, kMixTolerance);
    EXPECT_TRUE(src.isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndOneShotClipEnds) {
    AudioSource looped;
    looped.clip = Ramp("ramp", 10);
    looped.loop = true;
    looped.Play();
    const std::vector<float> out = Render(25);  // wraps twice inside one buffer
    for (int i = 0; i < 25; ++i) ASSERT_NEAR(out[2 * i], (i % 10) / 1000.0f, kMixTolerance) << "frame " << i;
    EXPECT_TRUE(looped.isPlaying());

    // After 25 frames of a 10-frame clip the position is 5. Five frames are left in this pass, so
    // rendering 10 runs past the end.
    looped.loop = false;  // takes effect live: the current pass is the last
    Render(10);
    EXPECT_FALSE(looped.isPlaying());
    EXPECT_EQ(NextLeft(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndSum) {
    AudioSource sfx;
    sfx.PlayOneShot(Constant("short", 0.1f, 100));
    sfx.PlayOneShot(Constant("long", 0.2f, 300));
    EXPECT_EQ(sfx.activeOneShots(), 2);

    // Stops between the two clip lengths, 100 and 300, so that one buffer shows both the overlap
    // and the end of the short voice.
    const std::vector<float> out = Render(200);
    EXPECT_NEAR(out[0], 0.3f, kMixTolerance);
    EXPECT_NEAR(out[1], 0.3f, kMixTolerance);
    EXPECT_NEAR(out[2 * 99], 0.3f, kMixTolerance);
    EXPECT_NEAR(out[2 * 100], 0.2f, kMixTolerance);  // the short one has ended, the long one goes on
    EXPECT_EQ(sfx.activeOneShots(), 1);

    Render(100);
    EXPECT_EQ(sfx.activeOneShots(), 0);
    EXPECT_EQ(NextLeft(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotLeavesTheMainVoicePlaying) {
    AudioSource src;
    src.clip = Constant("bed", 0.05f, 1000);
    src.loop = true;
    src.Play();
    src.PlayOneShot(Constant("hit", 0.2f, 50));
    const std::vector<float> out = Render(100);
    EXPECT_NEAR(out[0], 0.25f, kMixTolerance);
    // Frame 60 lies past the 50 frames of the hit, so only the looping bed is left.
    EXPECT_NEAR(out[2 * 60], 0.05f, kMixTolerance);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(src.activeOneShots(), 0);
}

TEST_F(AudioSourceTest, StopSilencesTheMainVoiceAndItsOneShots) {
    AudioSource src;
    src.clip = Constant("bed", 0.05f, 1000);
    src.Play();
    src.PlayOneShot(Constant("hit", 0.2f, 1000));
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.activeOneShots(), 0);
    EXPECT_EQ(NextLeft(), 0.0f);
}

// Level is sample times source volume times the scale given to PlayOneShot: 0.4 * 0.5 * 0.5 = 0.1,
// then 0.4 * 1.0 * 0.5 = 0.2. The volume is changed while the voice plays, so it has to be read
// during mixing rather than fixed at the start.
TEST_F(AudioSourceTest, SourceVolumeAndVolumeScaleMultiplyAndApplyLive) {
    AudioSource src;
    src.volume = 0.5f;
    src.PlayOneShot(Constant("hit", 0.4f, 1000), 0.5f);
    EXPECT_NEAR(NextLeft(), 0.1f, kMixTolerance);
    src.volume = 1.0f;
    EXPECT_NEAR(NextLeft(), 0.2f, kMixTolerance);
    src.volume = 3.0f;  // beyond full reads as full
    EXPECT_NEAR(NextLeft(), 0.2f, kMixTolerance);
}

TEST_F(AudioSourceTest, StereoKeepsItsSidesAndMonoFeedsBoth) {
    AudioSource stereo, mono;
    // Four interleaved samples on two channels make two frames, left 0.1 and right 0.2. The mono
    // 0.05 is added to both sides, giving 0.15 and 0.25.
    stereo.clip = AudioClip::FromSamples("st", {0.1f, 0.2f, 0.1f, 0.2f}, 2, AudioEngine::kSampleRate);
    mono.clip = Constant("mono", 0.05f, 2);
    stereo.Play();
    mono.Play();
    const std::vector<float> out = Render(2);
    EXPECT_THAT(out, ElementsAre(FloatNear(0.15f, kMixTolerance), FloatNear(0.25f, kMixTolerance), FloatNear(0.15f, kMixTolerance),
                                 FloatNear(0.25f, kMixTolerance)));
}

TEST_F(AudioSourceTest, MixIsClampedToFullScale) {
    AudioSource src;
    // The three voices sum to 1.8, which must come out as exactly 1.0.
    for (int i = 0; i < 3; ++i) src.PlayOneShot(Constant("loud", 0.6f, 10));
    const std::vector<float> out = Render(1);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.0f);
}

TEST_F(AudioSourceTest, OneShotsBeyondTheLimitReplaceTheOldest) {
    AudioSource src;
    src.PlayOneShot(Ramp("oldest", 1000));
    Render(500);
    // Counts from 1 because the ramp already holds one place; this fills the limit without
    // replacing anything.
    for (int i = 1; i < AudioSource::kMaxOneShots; ++i) src.PlayOneShot(Constant("c", 0.01f, 1000));
    Render(10);
    src.PlayOneShot(Constant("c", 0.01f, 1000));
    EXPECT_EQ(src.activeOneShots(), AudioSource::kMaxOneShots);
    // The ramp (now near 0.51) is gone; eight constant voices remain.
    EXPECT_NEAR(NextLeft(), AudioSource::kMaxOneShots * 0.01f, kMixTolerance);
}

TEST_F(AudioSourceTest, DestroyedSourceFallsSilent) {
    // Counts are compared with this starting value, so sources registered elsewhere do not matter.
    const int before = AudioEngine::Get().sourceCount();
    {
        auto src = std::make_unique<AudioSource>();
        src->clip = Constant("bed", 0.3f, 10000);
        src->Play();
        src->PlayOneShot(Constant("hit", 0.3f, 10000));
        EXPECT_EQ(AudioEngine::Get().sourceCount(), before + 1);
        EXPECT_NEAR(NextLeft(), 0.6f, kMixTolerance);
        src.reset();
    }
    EXPECT_EQ(AudioEngine::Get().sourceCount(), before);
    EXPECT_EQ(NextLeft(), 0.0f);
}

TEST_F(AudioSourceTest, StartsAreRecordedAsEvents) {
    AudioSource music, sfx;
    sfx.Play();  // no clip: nothing starts, nothing is recorded
    music.clip = Constant("theme", 0.1f, 10);
    music.Play();
    sfx.PlayOneShot(Constant("claps", 0.1f, 10));
    sfx.PlayOneShot(nullptr);
    // Nothing has been rendered at this point, so the events come from the start calls themselves,
    // in call order. The clipless Play and the null one-shot leave no entry.
    EXPECT_THAT(AudioEngine::Get().events(),
                ElementsAre(AllOf(Field(&PlayEvent::clip, "theme"), Field(&PlayEvent::oneShot, false),
                                  Field(&PlayEvent::source, &music)),
                            AllOf(Field(&PlayEvent::clip, "claps"), Field(&PlayEvent::oneShot, true),
                                  Field(&PlayEvent::source, &sfx))));
    EXPECT_FALSE(sfx.isPlaying());
    AudioEngine::Get().ClearEvents();
    EXPECT_TRUE(AudioEngine::Get().events().empty());
}

// Past the cap the oldest go first, and the rest keep the order they were played in, across the
// point where the record wraps round; a clear starts it afresh.
TEST_F(AudioSourceTest, EventsBeyondTheCapDropTheOldest) {
    AudioSource sfx;
    const auto a = Constant("a", 0.1f, 10), b = Constant("b", 0.1f, 10);
    const size_t cap = AudioEngine::kMaxEvents;
    // Plays 0 to 4 and the last two use b, the rest a. With three dropped, play i ends up at
    // events[i - 3], so play 5, the first a, is at index 2. The change of letter near each end
    // exposes a record that drops one too many or too few.
    for (size_t i = 0; i < cap + 3; ++i) sfx.PlayOneShot(i < 5 || i >= cap + 1 ? b : a);
    auto events = AudioEngine::Get().events();
    ASSERT_EQ(events.size(), cap);
    // Played: b b b b b a ... a b b; the first three are gone.
    EXPECT_EQ(events[0].clip, "b");
    EXPECT_EQ(events[1].clip, "b");
    EXPECT_EQ(events[2].clip, "a");
    EXPECT_EQ(events[cap - 3].clip, "a");
    EXPECT_EQ(events[cap - 2].clip, "b");
    EXPECT_EQ(events[cap - 1].clip, "b");
    AudioEngine::Get().ClearEvents();
    // One play after the clear must give one event, which shows that nothing from the wrapped
    // record returns.
    sfx.PlayOneShot(a);
    events = AudioEngine::Get().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].clip, "a");
}

}  // namespace
