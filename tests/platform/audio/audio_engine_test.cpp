#include <atomic>
#include <thread>

#include "audio_fixture.h"

namespace {

using AudioEngineTest = AudioTest;

TEST_F(AudioEngineTest, GlobalPauseSilencesAtOnceAndResumesWhereItWas) {
    AudioEngine& engine = AudioEngine::Get();
    AudioSource music, sfx;
    music.clip = Ramp("ramp", 1000);
    music.Play();
    sfx.PlayOneShot(Constant("claps", 0.1f, 300));
    Render(200);

    engine.SetPaused(true);
    EXPECT_TRUE(engine.paused());
    for (float s : Render(480)) ASSERT_EQ(s, 0.0f);
    engine.Advance(1.0);  // time passing during a pause moves nothing either
    sfx.PlayOneShot(Constant("late", 0.5f, 100));  // waits at its start
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(sfx.activeOneShots(), 2);

    engine.SetPaused(false);
    EXPECT_NEAR(NextLeft(), 0.200f + 0.1f + 0.5f, kMixTolerance);
    EXPECT_NEAR(NextLeft(), 0.201f + 0.1f + 0.5f, kMixTolerance);
}

TEST_F(AudioEngineTest, AdvanceMovesVoicesWithoutOutputAndCarriesFractions) {
    AudioEngine& engine = AudioEngine::Get();
    AudioSource music, sfx;
    music.clip = Ramp("ramp", 1000);
    music.Play();
    sfx.PlayOneShot(Constant("click", 0.1f, 2400));  // 50 ms

    for (int i = 0; i < 4; ++i) engine.Advance(0.5 / engine.sampleRate());  // two frames in halves
    EXPECT_EQ(sfx.activeOneShots(), 1);
    EXPECT_NEAR(NextLeft(), 0.002f + 0.1f, kMixTolerance);

    engine.Advance(0.05);
    EXPECT_EQ(sfx.activeOneShots(), 0);
    EXPECT_FALSE(music.isPlaying());  // 1000 frames is shorter than 50 ms and it does not loop
}

TEST_F(AudioEngineTest, LoopingVoiceWrapsUnderAdvance) {
    AudioSource music;
    music.clip = Ramp("ramp", 100);
    music.loop = true;
    music.Play();
    AudioEngine::Get().Advance(1050.0 / AudioEngine::kSampleRate);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_NEAR(NextLeft(), 0.050f, kMixTolerance);
}

// The mix runs on its own thread while the main thread starts, routes, re-levels and destroys
// sources and mixers; the sanitizer build turns any unguarded access into a failure.
TEST_F(AudioEngineTest, MixOnAnotherThreadSurvivesChurn) {
    const int sourcesBefore = AudioEngine::Get().sourceCount();
    std::atomic<bool> stop{false};
    std::atomic<bool> outOfRange{false};
    std::atomic<long> rendered{0};
    std::thread audio([&] {
        std::vector<float> buf(2 * 256);
        while (!stop.load()) {
            AudioEngine::Get().Render(buf.data(), 256);
            for (float s : buf) {
                if (!(s >= -1.0f && s <= 1.0f)) outOfRange = true;
            }
            rendered.fetch_add(1);
        }
    });
    auto clip = Constant("c", 0.01f, 2000);
    for (int i = 0; i < 300; ++i) {
        auto mixer = std::make_unique<AudioMixer>("m");
        auto group = mixer->AddGroup("Master");
        auto src = std::make_unique<AudioSource>();
        src->clip = clip;
        src->loop = (i % 2) == 0;
        src->outputAudioMixerGroup = group;
        src->Play();
        src->PlayOneShot(clip, 0.5f);
        mixer->SetFloat("volume", -6.0f * (i % 5));
        src->volume = 0.5f;
        AudioEngine::Get().SetPaused(i % 7 == 0);
        if (i % 3 == 0) mixer.reset();  // the source outlives its mixer
        src.reset();
    }
    while (rendered.load() < 10) std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_FALSE(outOfRange.load());
    EXPECT_EQ(AudioEngine::Get().sourceCount(), sourcesBefore);
}

}  // namespace
