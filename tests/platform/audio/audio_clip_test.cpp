/*
 * Feeds sound files built byte by byte to AudioClip and checks what comes out. Small writers
 * assemble a WAV from a description and a list of samples, a fixture stores it in a temporary
 * directory, and AudioClip::LoadFile reads it back. Good files are compared with the samples they
 * were made from, within a tolerance for each format. Damaged ones must give null and a message
 * naming the file and the fault. Clips made directly from samples are tested for refusal and
 * clipping.
 */
#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "audio_fixture.h"
#include "platform/log.h"

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Little-endian RIFF/WAVE writer, so every test states exactly which bytes it feeds the loader.
struct WavSpec {
    std::uint16_t format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    // Written only in the extensible format, where `format` no longer tells integer samples from
    // float ones.
    std::uint16_t subFormat = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 48000;
    std::uint16_t bits = 16;
};

// Low byte first. Bits above the sixteenth are dropped, which Put32 relies on as little as
// possible by masking its lower half itself.
void Put16(std::string& b, std::uint32_t v) { b.push_back(char(v & 0xFF)), b.push_back(char((v >> 8) & 0xFF)); }
void Put32(std::string& b, std::uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

std::string FmtChunk(const WavSpec& w) {
    std::string c;
    const bool ext = w.format == 0xFFFE;
    c += "fmt ";
    // The size of the chunk's body. The extensible form adds 24 bytes: a 2-byte length field and
    // the 22 bytes it announces.
    Put32(c, ext ? 40 : 16);
    Put16(c, w.format);
    Put16(c, w.channels);
    Put32(c, w.rate);
    // Bytes per second, then bytes per frame: 48000 Hz stereo at 16 bits gives 192000 and 4. Both
    // follow from the other fields, so a file made here agrees with itself unless a test alters
    // it.
    Put32(c, w.rate * w.channels * w.bits / 8);
    Put16(c, w.channels * w.bits / 8);
    Put16(c, w.bits);
    if (ext) {
        Put16(c, 22);
        Put16(c, w.bits);
        Put32(c, w.channels == 2 ? 3 : 4);
        Put16(c, w.subFormat);
        // The length is given because the bytes begin with a zero; without it the string would end
        // there and add nothing.
        c += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return c;
}

// Expects samples between -1 and 1. Integer formats are rounded to the file's own step, so the
// written value may already differ slightly from the one passed in.
std::string Encode(const WavSpec& w, const std::vector<float>& samples) {
    std::string d;
    for (float s : samples) {
        const bool isFloat = w.format == 3 || (w.format == 0xFFFE && w.subFormat == 3);
        if (isFloat && w.bits == 32) {
            char b[4];
            std::memcpy(b, &s, 4);
            d.append(b, 4);
        } else if (isFloat) {
            const double v = s;
            char b[8];
            std::memcpy(b, &v, 8);
            d.append(b, 8);
        } else if (w.bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0.5 becomes 64 + 128 = 192.
            d.push_back(char(static_cast<int>(std::lround(s * 127.0f)) + 128));
        } else {
            const double scale = std::ldexp(1.0, w.bits - 1) - 1;
            // Passing through a signed 32-bit value keeps the two's complement pattern, so the
            // loop below can take the low two, three or four bytes of a negative sample as they
            // are.
            const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(s * scale)));
            for (int k = 0; k < w.bits / 8; ++k) d.push_back(char((v >> (8 * k)) & 0xFF));
        }
    }
    return d;
}

std::string Riff(const std::string& chunks) {
    std::string b = "RIFF";
    // The size covers the WAVE tag and the chunks, but not the RIFF tag and the size field itself.
    Put32(b, static_cast<std::uint32_t>(4 + chunks.size()));
    return b + "WAVE" + chunks;
}

// The declared size is separate from the payload, so a test can promise more data than the file
// holds.
std::string DataChunk(const std::string& payload, std::uint32_t declared) {
    std::string c = "data";
    Put32(c, declared);
    return c + payload;
}

std::string Wav(const WavSpec& w, const std::vector<float>& samples) {
    const std::string payload = Encode(w, samples);
    return Riff(FmtChunk(w) + DataChunk(payload, static_cast<std::uint32_t>(payload.size())));
}

class ClipFileTest : public AudioTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and taken down last, with the directory's life inside
        // it.
        AudioTest::SetUp();
        dir_ = fs::temp_directory_path() / ("cr_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        AudioTest::TearDown();
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        // Binary mode keeps the bytes unchanged on any platform, and the temporary stream closes
        // the file before the path is returned.
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    fs::path dir_;
};

// Clips keep 16-bit samples: whatever the file's format, a sample is within half a step of it.
constexpr float kHalfStep = 0.5f / AudioClip::kFullScale;

struct FormatCase {
    const char* label;
    WavSpec wav;
    float tolerance;
};

class WavFormatTest : public ClipFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WavFormatTest, DecodesSamplesOfEveryFormat) {
    const FormatCase& c = GetParam();
    // Six samples divide evenly into mono and stereo frames: 6 or 3.
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f, -0.99f, 0.75f};
    std::string error;
    auto clip = AudioClip::LoadFile(Write("jump.wav", Wav(c.wav, samples)), &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->name(), "jump");
    EXPECT_EQ(clip->channels(), c.wav.channels);
    ASSERT_EQ(clip->frames(), static_cast<std::int64_t>(samples.size() / c.wav.channels));
    EXPECT_DOUBLE_EQ(clip->lengthSeconds(), clip->frames() / 48000.0);
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(clip->sample(i), samples[i], c.tolerance) << i;
}

// The 16-bit cases allow more than half a step, because the writer has already rounded each sample
// and 1e-4 is about three steps. The 8-bit file is much coarser and gets 1/100.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavFormatTest,
    ::testing::Values(FormatCase{"pcm8", {1, 1, 1, 48000, 8}, 1.0f / 100},
                      FormatCase{"pcm16", {1, 1, 1, 48000, 16}, 1e-4f},
                      FormatCase{"pcm16_stereo", {1, 1, 2, 48000, 16}, 1e-4f},
                      FormatCase{"pcm24", {1, 1, 1, 48000, 24}, kHalfStep},
                      FormatCase{"pcm32", {1, 1, 2, 48000, 32}, kHalfStep},
                      FormatCase{"float32", {3, 3, 1, 48000, 32}, kHalfStep},
                      FormatCase{"float64", {3, 3, 2, 48000, 64}, kHalfStep},
                      FormatCase{"extensible_pcm16", {0xFFFE, 1, 2, 48000, 16}, 1e-4f},
                      FormatCase{"extensible_float", {0xFFFE, 3, 1, 48000, 32}, kHalfStep}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ClipFileTest, OtherRatesAreResampledToTheMixRate) {
    std::string error;
    auto clip = AudioClip::LoadFile(Write("slow.wav", Wav({3, 3, 1, 24000, 32}, {0.0f, 0.2f, 0.4f, 0.6f})), &error);
    ASSERT_NE(clip, nullptr) << error;
    ASSERT_EQ(clip->frames(), 8);
    // Doubling the rate turns 4 frames into 8, with each new one halfway between its neighbours.
    // The last has no successor, so it repeats 0.6.
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.6f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(clip->sample(i), expected[i], kHalfStep) << i;
}

TEST_F(ClipFileTest, SkipsUnknownChunksAndOddPadding) {
    const WavSpec w{1, 1, 1, 48000, 16};
    std::string list = "LIST";
    // The declared size leaves out the pad byte. A reader that moved on by 3 would start the next
    // chunk on the padding and miss the "fmt " tag.
    Put32(list, 3);
    list += std::string("abc\0", 4);  // odd size, one pad byte
    const std::string payload = Encode(w, {0.5f, -0.5f});
    std::string error;
    auto clip = AudioClip::LoadFile(Write("pad.wav", Riff(list + FmtChunk(w) + DataChunk(payload, 4))), &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_NEAR(clip->sample(1), -0.5f, 1e-4f);
}

struct BadFileCase {
    const char* label;
    // A std::string and not a C string, since the files contain zero bytes.
    std::string bytes;
    const char* why;
};

std::vector<BadFileCase> BadFiles() {
    const WavSpec mono16{1, 1, 1, 48000, 16};
    const std::string payload = Encode(mono16, {0.1f, 0.2f, 0.3f, 0.4f});
    // The data stays the same and is declared correctly, so the fault lies in the format chunk
    // alone.
    auto withFmt = [&](WavSpec w) { return Riff(FmtChunk(w) + DataChunk(payload, payload.size())); };
    std::string badAlign = FmtChunk(mono16);
    // Offset 20 counts from the chunk's tag: 4 for the tag, 4 for the size, 2 for the format, 2
    // for the channels, 4 for the rate and 4 for the bytes per second. The correct value would be
    // 2.
    badAlign[20] = 3;  // block size 3 for one 16-bit channel
    return {
        {"empty", "", "empty"},
        {"text", "this is not a sound file at all", "neither a WAV nor an Ogg Vorbis file"},
        {"riff_only", std::string("RIFF\x04\x00\x00\x00WAVE", 12), "no 'fmt ' chunk"},
        {"no_data", Riff(FmtChunk(mono16)), "no 'data' chunk"},
        {"short_fmt", Riff(std::string("fmt \x08\x00\x00\x00", 8) + std::string(8, '\x01')), "too short"},
        {"truncated_data", Riff(FmtChunk(mono16) + DataChunk(payload, 4000)), "runs past the end"},
        {"adpcm", withFmt({2, 2, 1, 48000, 4}), "unsupported sample format"},
        {"pcm12", withFmt({1, 1, 1, 48000, 12}), "unsupported sample format"},
        {"float16", withFmt({3, 3, 1, 48000, 16}), "unsupported sample format"},
        {"six_channels", withFmt({1, 1, 6, 48000, 16}), "6 channels"},
        {"no_channels", withFmt({1, 1, 0, 48000, 16}), "0 channels"},
        {"bad_block_size", Riff(badAlign + DataChunk(payload, payload.size())), "block size"},
        {"zero_rate", withFmt({1, 1, 1, 0, 16}), "sample rate 0 Hz"},
        {"empty_data", Riff(FmtChunk(mono16) + DataChunk("", 0)), "no audio data"},
        {"garbage_ogg", std::string("OggS\0\x02", 6) + std::string(200, '\x5A'), "not a valid Ogg Vorbis stream"},
    };
}

class BadClipFileTest : public ClipFileTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadClipFileTest, GivesNullAndAnErrorNamingFileAndFault) {
    const BadFileCase& c = GetParam();
    const fs::path path = Write(std::string(c.label) + ".wav", c.bytes);
    std::string error;
    EXPECT_EQ(AudioClip::LoadFile(path, &error), nullptr);
    EXPECT_THAT(error, HasSubstr(path.string()));
    EXPECT_THAT(error, HasSubstr(c.why));
}

INSTANTIATE_TEST_SUITE_P(Damaged, BadClipFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return std::string(info.param.label); });

// Without a string to receive the message, the loader logs it; the caller still gets null.
TEST_F(ClipFileTest, MissingFileIsReportedToTheLogWhenNoErrorStringIsGiven) {
    Log::SetEchoToStderr(false);
    LogCapture log;
    EXPECT_EQ(AudioClip::LoadFile(dir_ / "absent.ogg", nullptr), nullptr);
    Log::SetEchoToStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("absent.ogg: cannot be read"));
}

TEST_F(ClipFileTest, NonFiniteFloatSamplesLoadAsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::string error;
    auto clip = AudioClip::LoadFile(Write("nan.wav", Wav({3, 3, 1, 48000, 32}, {nan, 0.5f, inf})), &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->sample(0), 0.0f);
    EXPECT_EQ(clip->sample(1), 0.5f);
    // The bad sample is replaced, not dropped, so the samples after it would keep their places and
    // the channels stay in step.
    EXPECT_EQ(clip->sample(2), 0.0f);
}

struct BadSamplesCase {
    const char* label;
    std::vector<float> samples;
    int channels;
    int rate;
};

class BadSamplesTest : public AudioTest, public ::testing::WithParamInterface<BadSamplesCase> {};

// FromSamples takes no error string, so a refusal shows as a null result and one log line with the
// clip's name.
TEST_P(BadSamplesTest, FromSamplesRefusesWithALoggedError) {
    const BadSamplesCase& c = GetParam();
    Log::SetEchoToStderr(false);
    LogCapture log;
    EXPECT_EQ(AudioClip::FromSamples("bad", c.samples, c.channels, c.rate), nullptr);
    Log::SetEchoToStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("audio clip 'bad'"));
}

INSTANTIATE_TEST_SUITE_P(Invalid, BadSamplesTest,
                         ::testing::Values(BadSamplesCase{"no_samples", {}, 1, 48000},
                                           BadSamplesCase{"three_channels", {0, 0, 0}, 3, 48000},
                                           BadSamplesCase{"partial_frame", {0, 0, 0}, 2, 48000},
                                           BadSamplesCase{"zero_rate", {0, 0}, 1, 0},
                                           BadSamplesCase{"absurd_rate", {0, 0}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// Full scale and beyond is clipped to the 16-bit range, as the mix clips its output; the rest is
// kept to the nearest step.
TEST_F(AudioTest, SamplesBeyondFullScaleAreClippedWhenTheClipIsMade) {
    auto clip = AudioClip::FromSamples("loud", {1.0f, -1.0f, 1.5f, -7.0f, 0.3f, -0.3f}, 2, 48000);
    ASSERT_NE(clip, nullptr);
    // The 16-bit range is not symmetric, so 1.0 ends at 32767 while -1.0 reaches -32768. Samples
    // are stored interleaved: three stereo frames give six values.
    const std::int16_t expected[] = {32767, -32768, 32767, -32768, 9830, -9830};
    ASSERT_EQ(clip->samples().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(clip->samples()[i], expected[i]) << i;
}

}  // namespace
