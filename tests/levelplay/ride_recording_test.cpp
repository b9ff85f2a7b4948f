// The packed path and the recording's file: what goes in comes out, within the rounding, and a
// file that is damaged, cut short or of another version is told apart.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "levelplay/pose_decoder.h"
#include "levelplay/pose_encoder.h"
#include "levelplay/ride_recording.h"
#include "levelplay/round_archive.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {
// The pose depends on the step number alone, so the decoding loop can work out the wanted pose
// again instead of keeping a copy of the path.
struct Path {
    const char* name;
    std::function<void(int, Vector3&, float&)> at;  // the pose of step i
};

class PackedPath : public ::testing::TestWithParam<Path> {};

// The allowed error is the same at step 2999 as at step 0, so rounding errors must not add up
// along the path. The small extra term leaves room for float arithmetic.
TEST_P(PackedPath, DecodesWithinHalfARoundingStep) {
    constexpr int kSteps = 3000;
    PoseEncoder encoder(16 * 1024);
    for (int i = 0; i < kSteps; ++i) {
        Vector3 p;
        float yaw = 0;
        GetParam().at(i, p, yaw);
        ASSERT_TRUE(encoder.Append(p, yaw)) << "full at step " << i;
    }
    PoseDecoder decoder;
    decoder.Reset(&encoder.bytes(), encoder.steps());
    for (int i = 0; i < kSteps; ++i) {
        Vector3 want, got;
        float wantYaw = 0, gotYaw = 0;
        GetParam().at(i, want, wantYaw);
        ASSERT_TRUE(decoder.Next(got, gotYaw)) << i;
        EXPECT_LE(std::fabs(got.x - want.x), 0.5f * PoseEncoder::kPositionStep + 1e-4f) << i;
        EXPECT_LE(std::fabs(got.y - want.y), 0.5f * PoseEncoder::kPositionStep + 1e-4f) << i;
        EXPECT_LE(std::fabs(got.z - want.z), 0.5f * PoseEncoder::kPositionStep + 1e-4f) << i;
        // The heading comes back unwrapped: the same direction, maybe whole turns apart.
        const float off = std::remainder(gotYaw - wantYaw, 360.0f);
        EXPECT_LE(std::fabs(off), 0.5f * PoseEncoder::kYawStep + 1e-3f) << i;
    }
    Vector3 p;
    float yaw;
    EXPECT_FALSE(decoder.Next(p, yaw)) << "no pose past the end";
    // A minute of riding in a few kilobytes.
    EXPECT_LT(encoder.bytes().size(), 6u * 1024u);
}

INSTANTIATE_TEST_SUITE_P(
    Rides, PackedPath,
    ::testing::Values(
        Path{"Gallop", [](int i, Vector3& p, float& yaw) { p = {3, 0, -200 + 0.22f * i}; yaw = 0; }},
        // A full circle and more at a canter: the heading wraps past 180 degrees.
        Path{"Circle", [](int i, Vector3& p, float& yaw) {
                 // 0.012 radians a step on a radius of 20 is 0.24 units of travel, and 3000 steps
                 // make nearly six rounds.
                 const float a = 0.012f * i;
                 p = {20 * std::sin(a), 0, 20 * std::cos(a)};
                 // Adding 90 degrees points the heading along the circle. The remainder keeps it
                 // within 180 either way, so it jumps from about 179.4 at step 130 to about -179.9
                 // at step 131, a change the encoder must take as a small turn.
                 yaw = std::remainder(a * 57.29578f + 90.0f, 360.0f);
             }},
        // A jump every 200 steps: the arc rises and falls fast.
        Path{"Jumps", [](int i, Vector3& p, float& yaw) {
                 // The first 40 steps of each 200 are half a sine wave, 1.8 high at step 20; the
                 // other 160 are flat. Height therefore starts and stops changing abruptly while z
                 // advances evenly.
                 const int k = i % 200;
                 const float h = k < 40 ? 1.8f * std::sin(3.14159f * k / 40.0f) : 0.0f;
                 p = {0, h, 0.16f * i};
                 yaw = 0;
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// The x values jump about (0, 7, 1, 8, ...) so that the poses do not shrink to one repeated step.
// The limit of 1000 ends the loop should Append never refuse, and the step count must equal the
// accepted poses, leaving the refused one out.
TEST(PoseEncoder, AFullBufferRefusesPosesAndKeepsWhatItHas) {
    PoseEncoder encoder(64);
    int kept = 0;
    while (encoder.Append({static_cast<float>(kept * 7 % 13), 0, static_cast<float>(kept)}, 0) && kept < 1000) ++kept;
    EXPECT_LT(kept, 1000);
    EXPECT_LE(encoder.bytes().size(), 64u);
    EXPECT_EQ(encoder.steps(), kept);
}

// A round whose parts agree: two fences, each judged 25 steps after it is entered, one fallen bar
// matching the single penalty, and an end event at the finish step, 340. The poses run on past
// that to step 399.
RideRecording SampleRound() {
    RideRecording r;
    r.progress = 3;
    r.course = 0xC0FFEEu;
    r.fences = 2;
    PoseEncoder encoder(4096);
    for (int i = 0; i < 400; ++i) encoder.Append({0, 0, 0.1f * i}, 0);
    // The count is taken from the encoder, not from the loop, so that it fits the bytes stored
    // beside it.
    r.steps = encoder.steps();
    r.poses = encoder.bytes();
    using K = RideRecording::EventKind;
    r.events = {{0, K::Gear, 0, 0, 3}, {120, K::TakeOff}, {150, K::FenceEntered, 0}, {175, K::FenceJudged, 0, 0, 0},
                {300, K::BarFell, 1, 4}, {310, K::FenceEntered, 1}, {335, K::FenceJudged, 1, 0, 1}, {340, K::RideEnded, 0, 0, 1}};
    r.finishStep = 340;
    r.completed = true;
    r.penalties = 1;
    return r;
}

TEST(RideRecording, ComesBackFromItsFileAsItWas) {
    const RideRecording r = SampleRound();
    RideRecording back;
    std::string why;
    ASSERT_EQ(RideRecording::Parse(r.Serialize(), back, why), RideRecording::ParseResult::Ok) << why;
    EXPECT_EQ(back.progress, 3);
    EXPECT_EQ(back.course, 0xC0FFEEu);
    EXPECT_EQ(back.steps, r.steps);
    EXPECT_EQ(back.poses, r.poses);
    EXPECT_EQ(back.events, r.events);
    EXPECT_EQ(back.finishStep, 340);
    EXPECT_TRUE(back.completed);
    EXPECT_EQ(back.penalties, 1);
    EXPECT_EQ(back.EnteredAt(1), 310);
    EXPECT_FALSE(back.Clean()) << "a knock makes no clean round";
}

// Each bad input must give its own verdict and also a reason in words, since callers get both.
TEST(RideRecording, TellsDamageFromAnotherVersion) {
    const std::string good = SampleRound().Serialize();
    struct Case {
        const char* name;
        std::string bytes;
        RideRecording::ParseResult want;
    };
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::string newer = good;
    // Byte 4 holds the version. Nothing else in the file is brought into line with the change, yet
    // OtherVersion is expected, so a foreign version has to win over any complaint about the
    // contents.
    newer[4] = 2;
    const Case cases[] = {
        {"a byte changed", flipped, RideRecording::ParseResult::Damaged},
        {"cut short", good.substr(0, good.size() - 9), RideRecording::ParseResult::Damaged},
        {"empty", "", RideRecording::ParseResult::Damaged},
        {"another kind of file", "PK\x03\x04 not a round at all", RideRecording::ParseResult::Damaged},
        {"another version", newer, RideRecording::ParseResult::OtherVersion},
    };
    for (const Case& c : cases) {
        RideRecording out;
        std::string why;
        EXPECT_EQ(RideRecording::Parse(c.bytes, out, why), c.want) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

class Archive : public ::testing::Test {
protected:
    // Files are cleared before and after, so no best round passes from one test to the next. The
    // echo is off because the tests provoke log lines; LogCapture still collects them.
    Archive() {
        DataFiles::ClearMemory();
        Log::SetEchoToStderr(false);
    }
    ~Archive() override {
        DataFiles::ClearMemory();
        Log::SetEchoToStderr(true);
    }
    // The events still list the fallen bar and the end at step 340; just the penalties and the
    // finish step change. Clean(340) thus differs from the sample in its penalties alone.
    static RideRecording Clean(int finish) {
        RideRecording r = SampleRound();
        r.penalties = 0;
        r.finishStep = finish;
        return r;
    }
};

// The order matters: the knocked round is refused while the archive is still empty, so its penalty
// is the reason and not a faster rival. Then 340 is stored, 350 is too slow, and 330 replaces it.
TEST_F(Archive, KeepsOnlyAFasterCleanRound) {
    EXPECT_FALSE(RoundArchive::OfferBest(SampleRound())) << "knocked";
    EXPECT_TRUE(RoundArchive::OfferBest(Clean(340)));
    EXPECT_FALSE(RoundArchive::OfferBest(Clean(350)));
    EXPECT_TRUE(RoundArchive::OfferBest(Clean(330)));
    auto best = RoundArchive::LoadBest(3, 0xC0FFEEu);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->finishStep, 330);
}

TEST_F(Archive, IgnoresARoundOfAnotherCourseOrVersionWithOneLine) {
    ASSERT_TRUE(RoundArchive::OfferBest(Clean(340)));
    // Capturing starts after the save, so that the single line counted comes from LoadBest.
    LogCapture log;
    // The file name is made from the progress number alone, so this request finds the stored file
    // and must turn it down by its course.
    EXPECT_FALSE(RoundArchive::LoadBest(3, 0xBADu));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("another course"), std::string::npos) << log.lines()[0].text;

    std::string bytes, error;
    ASSERT_EQ(DataFiles::Read(RoundArchive::FileName(3), bytes, error), DataFiles::ReadResult::Read);
    bytes[4] = 9;
    ASSERT_TRUE(DataFiles::Write(RoundArchive::FileName(3), bytes, error));
    log.Clear();
    // The right course is asked for this time, which leaves the patched version byte as the reason
    // to refuse.
    EXPECT_FALSE(RoundArchive::LoadBest(3, 0xC0FFEEu));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("version 9"), std::string::npos) << log.lines()[0].text;
    // Left where it is, for the game that wrote it.
    EXPECT_EQ(DataFiles::Read(RoundArchive::FileName(3), bytes, error), DataFiles::ReadResult::Read);
}
}  // namespace
