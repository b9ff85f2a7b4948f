// One audio callback's worth of mixing: 10 ms at 48 kHz with sixteen sources sounding, half of them
// stereo loops through a mixer group and half mono loops, four of them with a one-shot on top.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio.h"

namespace {

void BM_Render10msWith16Sources(benchmark::State& state) {
    AudioEngine& engine = AudioEngine::Get();
    engine.ResetForTests();
    AudioMixer mixer("music");
    AudioMixerGroup* group = mixer.AddGroup("Master");
    mixer.SetFloat("volume", -6.0f);

    std::vector<float> stereo(2 * 48000), mono(24000);
    for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = 0.01f * static_cast<float>(i % 97);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.01f * static_cast<float>(i % 89);
    auto loopClip = AudioClip::FromSamples("loop", stereo, 2, AudioEngine::kSampleRate);
    auto hitClip = AudioClip::FromSamples("hit", mono, 1, AudioEngine::kSampleRate);

    std::vector<std::unique_ptr<AudioSource>> sources;
    for (int i = 0; i < 16; ++i) {
        auto s = std::make_unique<AudioSource>();
        s->volume = 0.05f;
        if (i % 2 == 0) {
            s->clip = loopClip;
            s->loop = true;
            s->outputAudioMixerGroup = group;
            s->Play();
        } else {
            s->clip = hitClip;
            s->loop = true;
            s->Play();  // a looping bed so every source sounds in every iteration
        }
        sources.push_back(std::move(s));
    }
    // One-shots on top of some sources, restarted whenever they end.
    for (int i = 1; i < 16; i += 4) sources[i]->PlayOneShot(hitClip, 0.5f);

    std::vector<float> out(2 * 480);
    for (auto _ : state) {
        engine.Render(out.data(), 480);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (int i = 1; i < 16; i += 4)
            if (sources[i]->activeOneShots() == 0) sources[i]->PlayOneShot(hitClip, 0.5f);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(BM_Render10msWith16Sources)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
