/*
 * Checks the clips that SynthesizeClip generates: length, loudness, repeatability and how they
 * end, for four of the kinds. A second test compares clips prepared ahead with ones made directly.
 * Samples are read straight from the clips and nothing is rendered, so the engine fixture is not
 * used.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "audio_fixture.h"

namespace {

struct SynthCase {
    const char* label;
    SynthKind kind;
    double minSeconds, maxSeconds;
    // Selects the check on the last frame: meeting the first frame for a loop, near silence
    // otherwise.
    bool loops;
};

class ToneSynthTest : public ::testing::TestWithParam<SynthCase> {};

TEST_P(ToneSynthTest, IsAudibleUnclippedDeterministicAndEndsCleanly) {
    const SynthCase& c = GetParam();
    auto clip = SynthesizeClip(c.kind);
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->lengthSeconds(), c.minSeconds);
    EXPECT_LE(clip->lengthSeconds(), c.maxSeconds);

    std::vector<float> s(clip->samples().size());
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = clip->sample(i);
    float peak = 0.0f;
    double energy = 0.0;
    for (float v : s) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::abs(v));
        energy += double(v) * v;
    }
    EXPECT_LE(peak, 0.9f);
    EXPECT_GE(peak, 0.5f);
    // Root mean square over all samples. A single 0.9 spike in 2400 silent samples gives about
    // 0.018 and fails.
    EXPECT_GT(std::sqrt(energy / s.size()), 0.02);  // more than a lone spike

    auto again = SynthesizeClip(c.kind);
    // Stored samples are compared without tolerance, so any noise in a clip has to repeat exactly
    // from call to call.
    EXPECT_TRUE(std::ranges::equal(clip->samples(), again->samples()));

    // A one-off clip must fade to nothing; a loop's last frame must run into its first without a jump.
    const int ch = clip->channels();
    for (int k = 0; k < ch; ++k) {
        // Samples are interleaved, so the last frame starts ch samples before the end, and s[k] is
        // the same channel in the first frame.
        const float last = s[s.size() - ch + k];
        if (c.loops) {
            EXPECT_NEAR(last, s[k], 0.05f) << "channel " << k;
        } else {
            EXPECT_NEAR(last, 0.0f, 0.01f) << "channel " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToneSynthTest,
                         ::testing::Values(SynthCase{"music", SynthKind::Music, 8.0, 16.0, true},
                                           SynthCase{"applause", SynthKind::Applause, 1.5, 2.5, false},
                                           SynthCase{"dismay", SynthKind::Dismay, 0.8, 1.2, false},
                                           SynthCase{"click", SynthKind::Click, 0.04, 0.06, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Made ahead on the worker, each kind is the clip that kind makes on the spot, sample for sample,
// handed over once; asked for again, it is made afresh.
TEST(ToneSynthAhead, EachKindIsTheOneMadeOnTheSpot) {
    const SynthKind kinds[] = {SynthKind::LoseSting, SynthKind::Music,          SynthKind::Hoofbeat,
                               SynthKind::Click,     SynthKind::ArenaAmbience,  SynthKind::Dismay,
                               SynthKind::WinSting,  SynthKind::MeadowAmbience, SynthKind::Applause};
    std::vector<std::shared_ptr<AudioClip>> fresh;
    // These reference clips must be made before PrepareClipsAhead is called, or they could be the
    // prepared ones.
    for (SynthKind k : kinds) fresh.push_back(SynthesizeClip(k));
    PrepareClipsAhead();
    // The repeated request must not lead to a clip being handed over twice.
    PrepareClipsAhead();
    for (size_t i = 0; i < std::size(kinds); ++i) {
        auto made = SynthesizeClip(kinds[i]);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->name(), fresh[i]->name());
        EXPECT_TRUE(std::ranges::equal(made->samples(), fresh[i]->samples())) << made->name();
        // The clip in made is still held here, so a new clip cannot reuse its address and the
        // pointer comparison is reliable.
        EXPECT_NE(SynthesizeClip(kinds[i]), made) << "handed over twice: " << made->name();
    }
}

}  // namespace
