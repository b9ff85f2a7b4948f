// The mix may run on a real-time audio thread, where taking the allocator's lock can glitch the
// sound: count every allocation and release made on the mixing thread.
#include <cstdlib>
#include <new>

#include "audio_fixture.h"

namespace {
thread_local long t_heapCalls = 0;
}

void* operator new(std::size_t n) {
    ++t_heapCalls;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    ++t_heapCalls;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ++t_heapCalls;
    std::free(p);
}

namespace {

TEST_F(AudioTest, RenderNeitherAllocatesNorFreesEvenWhenVoicesEnd) {
    AudioMixer mixer("music");
    AudioSource music, sfx;
    music.outputAudioMixerGroup = mixer.AddGroup("Master");
    music.clip = Constant("theme", 0.1f, 300);
    music.loop = true;
    music.Play();
    sfx.clip = Constant("once", 0.1f, 200);
    sfx.Play();
    sfx.PlayOneShot(Constant("claps", 0.1f, 100));  // only the voice holds this clip

    std::vector<float> buf(2 * 480);
    t_heapCalls = 0;
    for (int i = 0; i < 4; ++i) AudioEngine::Get().Render(buf.data(), 480);
    AudioEngine::Get().Advance(0.01);
    const long calls = t_heapCalls;

    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(sfx.isPlaying());
    EXPECT_EQ(sfx.activeOneShots(), 0);
    EXPECT_TRUE(music.isPlaying());
}

}  // namespace
