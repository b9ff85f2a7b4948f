/*
 * Pins down the numeric behaviour and axis conventions of the math types with hand-worked values
 * and identities. Near, SameRotation and NearMatrix compare within a tolerance and say what
 * differed. Tables of cases run through parameterised fixtures, one test per row, while plain
 * tests hold single rules and degenerate input. The matrix part builds on the rotation part:
 * ProjectionTest takes its camera axes from LookRotation and checks view and projection matrices
 * against them.
 */
#include "platform/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

static std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
static std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

namespace {

constexpr float kTol = 1e-5f;

// Compares component by component, not by distance. A NaN on either side fails, since comparisons
// with NaN are false, and so does an infinity.
testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = kTol) {
    if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::fabs(a.x - b.x) <= tol &&
        std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " vs " << b;
}

// Same rotation (q and -q are the same rotation) and a unit quaternion.
testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tol = 1e-4f) {
    // The length of a is checked by itself, because a wrong length in a could be balanced by one
    // in b and still give a dot product of 1.
    const float na = std::sqrt(Quaternion::Dot(a, a));
    // For unit quaternions this is the cosine of half the angle between the rotations, and fabs
    // folds -q onto q. The default tolerance of 1e-4 lets through differences of up to about 1.6
    // degrees.
    const float d = std::fabs(Quaternion::Dot(a, b));
    if (std::isfinite(d) && std::fabs(na - 1.0f) <= tol && std::fabs(d - 1.0f) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " vs " << b;
}

float AngleDiff(float a, float b) { return std::fabs(Mathf::DeltaAngle(a, b)); }

// ---- rotations ----------------------------------------------------------------------------------

struct AxisCase {
    float degrees;
    Vector3 axis, in, out;
};
class AngleAxisTest : public testing::TestWithParam<AxisCase> {};
TEST_P(AngleAxisTest, RotatesKnownVectors) {
    const AxisCase c = GetParam();
    EXPECT_TRUE(Near(Quaternion::AngleAxis(c.degrees, c.axis) * c.in, c.out));
}
// Beyond the right angles, an axis of length 5 must turn like a unit one, 120 degrees about the
// diagonal moves x to y, and a zero axis must leave the vector alone.
INSTANTIATE_TEST_SUITE_P(Math, AngleAxisTest,
                         testing::Values(AxisCase{90, Vector3::up(), Vector3::forward(), Vector3::right()},
                                         AxisCase{-90, Vector3::up(), Vector3::forward(), Vector3::left()},
                                         AxisCase{90, Vector3::right(), Vector3::forward(), Vector3::down()},
                                         AxisCase{90, Vector3::forward(), Vector3::up(), Vector3::left()},
                                         AxisCase{180, Vector3::up(), Vector3::right(), Vector3::left()},
                                         AxisCase{90, Vector3{0, 5, 0}, Vector3{0, 0, 2}, Vector3{2, 0, 0}},
                                         AxisCase{120, Vector3{1, 1, 1}, Vector3::right(), Vector3::up()},
                                         AxisCase{45, Vector3::zero(), Vector3::forward(), Vector3::forward()}));

// In pitch * yaw the yaw goes first: forward becomes right, which lies on the pitch axis and
// stays. In yaw * pitch, forward becomes down, which lies on the yaw axis and stays.
TEST(Math, QuaternionProductAppliesRightOperandFirst) {
    const Quaternion yaw = Quaternion::AngleAxis(90, Vector3::up());
    const Quaternion pitch = Quaternion::AngleAxis(90, Vector3::right());
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward(), Vector3::down()));
}

// The two-axis cases fail under the opposite order. In Euler(90, 90, 0) pitch takes forward to
// down and yaw leaves it there; yaw first would give right. In Euler(0, 90, 90) roll takes up to
// left, then yaw takes left to forward.
TEST(Math, EulerAppliesZThenXThenY) {
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 90) * Vector3::up(), Vector3::forward()));
    EXPECT_TRUE(SameRotation(Quaternion::Euler(Vector3{10, 20, 30}), Quaternion::Euler(10, 20, 30)));
}

class EulerRoundTrip : public testing::TestWithParam<Vector3> {};
TEST_P(EulerRoundTrip, AnglesComeBackInRange) {
    const Vector3 in = GetParam();
    const Vector3 out = Quaternion::Euler(in).eulerAngles();
    // Each component must land in [0, 360), so -30 has to come back as 330; the comparison with
    // the input therefore goes round the circle.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(out[i], 0.0f) << out;
        EXPECT_LT(out[i], 360.0f) << out;
        EXPECT_LT(AngleDiff(out[i], in[i]), 1e-2f) << in << " -> " << out;
    }
}
// The triple (180 - x, y + 180, z + 180) describes the same rotation. The rows keep x less than 90
// degrees from level, 300 counting as -60, so the result can be compared with the input directly.
INSTANTIATE_TEST_SUITE_P(Math, EulerRoundTrip,
                         testing::Values(Vector3{0, 0, 0}, Vector3{30, 45, 60}, Vector3{10, 200, 350},
                                         Vector3{300, 10, 20}, Vector3{-30, -45, -60}, Vector3{0, 359.5f, 0},
                                         Vector3{80, 170, 190}));

// At a pitch of 90 or -90, yaw and roll turn about the same line, so (90, 30, 40) is the same
// rotation as (90, -10, 0). The angles may therefore change, and only the rotations built from
// them are compared.
TEST(Math, EulerAnglesAtGimbalLockStillDescribeTheRotation) {
    for (Vector3 e : {Vector3{90, 30, 40}, Vector3{-90, 30, 40}, Vector3{270, 0, 10}}) {
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 out = q.eulerAngles();
        EXPECT_TRUE(SameRotation(Quaternion::Euler(out), q, 1e-3f)) << e << " -> " << out;
    }
}

class LookRotationTest : public testing::TestWithParam<Vector3> {};
TEST_P(LookRotationTest, PointsForwardAtTheDirectionWithoutRoll) {
    const Vector3 dir = GetParam();
    const Quaternion q = Quaternion::LookRotation(dir);
    // Comparing q with its normalised self tests its length, since SameRotation requires the first
    // argument to be a unit quaternion.
    EXPECT_TRUE(SameRotation(q, q.normalized()));
    EXPECT_TRUE(Near(q * Vector3::forward(), dir.normalized()));
    // Right stays level and up stays orthogonal to the view direction.
    EXPECT_NEAR((q * Vector3::right()).y, 0.0f, kTol);
    EXPECT_NEAR(Vector3::Dot(q * Vector3::up(), dir.normalized()), 0.0f, kTol);
    // For a vertical view direction the up vector lies flat and its y has no meaningful sign, so
    // that case is left out.
    if (std::fabs(dir.normalized().y) < 0.99f) {
        EXPECT_GT((q * Vector3::up()).y, 0.0f);
    }
}
INSTANTIATE_TEST_SUITE_P(Math, LookRotationTest,
                         testing::Values(Vector3::forward(), Vector3::right(), Vector3::back(), Vector3::left(),
                                         Vector3{1, 1, 1}, Vector3{0, -3, 4}, Vector3::up(), Vector3::down(),
                                         Vector3{0, 7, 0}));

TEST(Math, LookRotationDegenerateInputs) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
    // Looking straight up/down is a plain pitch from forward.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::up()), Quaternion::AngleAxis(-90, Vector3::right())));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down()), Quaternion::AngleAxis(90, Vector3::right())));
    // A custom up is honoured, and a custom up parallel to forward still gives a valid rotation.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::forward(), Vector3::right()) * Vector3::up(), Vector3::right()));
    // Forward and up are parallel, so their cross product is zero and yields no right axis; the
    // result must still be an upright pose.
    const Quaternion q = Quaternion::LookRotation(Vector3::right(), Vector3::right());
    EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(Near(q * Vector3::up(), Vector3::up()));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::forward(), Vector3::zero()) * Vector3::forward(),
                     Vector3::forward()));
}

TEST(Math, FromToRotationMapsDirections) {
    // Opposite pairs are the hard ones: their cross product is zero and gives no axis. Any
    // perpendicular axis will do, because the loop checks just where from ends up. The last row
    // has lengths 2 and 5, hence the normalising.
    const std::vector<std::pair<Vector3, Vector3>> cases = {{Vector3::forward(), Vector3::right()},
                                                            {Vector3::forward(), Vector3::back()},
                                                            {Vector3::right(), Vector3::left()},
                                                            {Vector3::up(), Vector3::down()},
                                                            {Vector3{1, 2, 3}, Vector3{1, 2, 3}},
                                                            {Vector3{0, 2, 0}, Vector3{3, 0, 4}}};
    for (auto [from, to] : cases)
        EXPECT_TRUE(Near(Quaternion::FromToRotation(from, to) * from.normalized(), to.normalized()))
            << from << " -> " << to;
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(Math, InverseUndoesARotation) {
    const Quaternion q = Quaternion::Euler(20, 130, -40);
    const Vector3 v{1, -2, 3};
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
}

TEST(Math, SlerpAndLerpClampT) {
    const Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 70, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 40, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2), b));
    // At t = 2 the 60 degrees between a and b are covered twice: 10 + 120 = 130.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 130, 0)));

    EXPECT_EQ(Vector3::Lerp(Vector3::zero(), Vector3::one(), 1.5f), Vector3::one());
    EXPECT_EQ(Vector3::Lerp(Vector3::zero(), Vector3::one(), -0.5f), Vector3::zero());
    EXPECT_TRUE(Near(Vector3::LerpUnclamped(Vector3::zero(), Vector3::one(), 1.5f), Vector3{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(Vector2::Lerp(Vector2::zero(), Vector2::one(), 3.0f), Vector2::one());
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 2), 4);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 2), 6);
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), -1), Color::black());
}

TEST(Math, SlerpTakesTheShorterArc) {
    const Quaternion a = Quaternion::identity();
    // 270 one way is 90 the other: halfway must be -45, not +135.
    const Quaternion b = Quaternion::AngleAxis(270, Vector3::up());
    // A 270 degree turn has w = cos 135, about -0.71, so its dot product with the identity is
    // negative. One end must be negated before blending, or the path goes the long way round.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(-45, Vector3::up())));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(-45, Vector3::up())));
    // -q is the same rotation as q, so nothing should move at all.
    const Quaternion negA{-a.x, -a.y, -a.z, -a.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negA, 0.5f), a));
}

TEST(Math, QuaternionAngleAndRotateTowards) {
    const Quaternion from = Quaternion::identity(), to = Quaternion::AngleAxis(90, Vector3::up());
    EXPECT_NEAR(Quaternion::Angle(from, to), 90.0f, 1e-3f);
    // Exact zero is required, though rounding can leave the dot product slightly off 1, where acos
    // gives a small angle or NaN.
    EXPECT_EQ(Quaternion::Angle(to, to), 0.0f);
    EXPECT_NEAR(Quaternion::Angle(from, Quaternion::AngleAxis(270, Vector3::up())), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(from, Quaternion::RotateTowards(from, to, 30)), 30.0f, 1e-3f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 200), to));  // no overshoot
}

// ---- vectors and scalars ------------------------------------------------------------------------

struct VecAngleCase {
    Vector3 a, b;
    float degrees;
};
class VectorAngleTest : public testing::TestWithParam<VecAngleCase> {};
TEST_P(VectorAngleTest, IsFiniteAndCorrect) {
    const VecAngleCase c = GetParam();
    const float got = Vector3::Angle(c.a, c.b);
    ASSERT_TRUE(std::isfinite(got));
    EXPECT_NEAR(got, c.degrees, 1e-3f);
}
// A zero vector counts as an angle of 0. Vectors 1e-4 radians apart, or 0.0057296 degrees, have a
// cosine of about 1 - 5e-9, which a float rounds to 1; a plain float acos would answer 0 and miss
// the tolerance. The final row takes the same small angle off 180.
INSTANTIATE_TEST_SUITE_P(Math, VectorAngleTest,
                         testing::Values(VecAngleCase{Vector3::forward(), Vector3::forward(), 0},
                                         VecAngleCase{Vector3::forward(), Vector3{0, 0, 9}, 0},
                                         VecAngleCase{Vector3::forward(), Vector3::right(), 90},
                                         VecAngleCase{Vector3::forward(), Vector3::back(), 180},
                                         VecAngleCase{Vector3{1, 1, 0}, Vector3{1, 0, 0}, 45},
                                         VecAngleCase{Vector3::zero(), Vector3::forward(), 0},
                                         VecAngleCase{Vector3::up(), Vector3::zero(), 0},
                                         VecAngleCase{Vector3{0.3f, 0.4f, 0.5f}, Vector3{0.3f, 0.4f, 0.5000001f},
                                                      0},
                                         VecAngleCase{Vector3{0, 0, 1}, Vector3{1e-4f, 0, 1}, 0.0057296f},
                                         VecAngleCase{Vector3{1, 0, 0}, Vector3{-1, 1e-4f, 0}, 179.99427f}));

TEST(Math, VectorBasics) {
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    EXPECT_EQ((Vector3{1e-6f, 0, 0}).normalized(), Vector3::zero());
    EXPECT_EQ(Vector2::zero().normalized(), Vector2::zero());
    EXPECT_TRUE(Near((Vector3{0, 3, 4}).normalized(), Vector3{0, 0.6f, 0.8f}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(Vector3{1, 2, 3}, Vector3{0, 5, 0}), Vector3{1, 0, 3}));
    // A zero normal defines no plane and leaves the vector unchanged. The extra parentheses keep
    // the macro from splitting the braces at their commas.
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3{1, 2, 3}, Vector3::zero()), (Vector3{1, 2, 3}));
    EXPECT_EQ(2.0f * Vector3(1, 2, 3), Vector3(2, 4, 6));
}

TEST(Math, MoveTowardsStopsAtTheTarget) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 1, 5), 1);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(5, 0, 2), 3);
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3{3, 4, 0}, 10), (Vector3{3, 4, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), Vector3{3, 4, 0}, 2), Vector3{1.2f, 1.6f, 0}));
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // A step of 50 exceeds the 20 degrees to go and must stop at the target; AngleDiff accepts 10
    // and 370 alike.
    EXPECT_LT(AngleDiff(Mathf::MoveTowardsAngle(350, 10, 50), 10), kTol);
}

struct DeltaCase {
    float current, target, delta;
};
class DeltaAngleTest : public testing::TestWithParam<DeltaCase> {};
TEST_P(DeltaAngleTest, WrapsToTheShortWay) {
    const DeltaCase c = GetParam();
    EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f);
}
// A half turn from 0 comes out as +180, not -180. From 0 to -190 the short way is -190 + 360 =
// 170, and from 720 to 10 the whole turns drop out.
INSTANTIATE_TEST_SUITE_P(Math, DeltaAngleTest,
                         testing::Values(DeltaCase{350, 10, 20}, DeltaCase{10, 350, -20}, DeltaCase{0, 180, 180},
                                         DeltaCase{0, -190, 170}, DeltaCase{720, 10, 10}, DeltaCase{-45, 45, 90},
                                         DeltaCase{5, 5, 0}));

TEST(Math, LerpAngleGoesThroughZero) {
    EXPECT_LT(AngleDiff(Mathf::LerpAngle(350, 10, 0.5f), 0), 1e-4f);
    EXPECT_LT(AngleDiff(Mathf::LerpAngle(10, 350, 0.5f), 0), 1e-4f);
    // A quarter of the 20 degrees from 350 to 10 is 5, hence 355; a plain Lerp would give 265.
    EXPECT_LT(AngleDiff(Mathf::LerpAngle(350, 10, 0.25f), 355), 1e-4f);
    EXPECT_LT(AngleDiff(Mathf::LerpAngle(350, 10, 3), 10), 1e-4f);
    EXPECT_LT(AngleDiff(Mathf::LerpAngle(350, 10, -3), 350), 1e-4f);
}

TEST(Math, RepeatPingPongAndSign) {
    // Unlike fmod, which would give -1, Repeat wraps negatives to the top of the range.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Mathf::Repeat(725, 360), 5);
    EXPECT_EQ(Mathf::Repeat(5, 0), 0.0f);
    // With length 2 the wave has period 4: 3 is on the way down at 4 - 3 = 1, and 5 is 1 into the
    // next period.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
    EXPECT_EQ(Mathf::Sign(0), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.5f), -1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(Math, SmoothDampApproachesWithoutOvershoot) {
    // SmoothDamp keeps its speed in vel between calls, so one motion must pass the same variable
    // at each step.
    float v = 0, vel = 0, prev = 0;
    for (int i = 0; i < 240; ++i) {
        v = Mathf::SmoothDamp(v, 10, vel, 0.3f, 1.0f / 60.0f);
        ASSERT_GE(v, prev);
        ASSERT_LE(v, 10.0f);
        prev = v;
    }
    EXPECT_NEAR(v, 10.0f, 1e-2f);
    // With no time elapsed the value must stay put, and vel must not pick up a NaN from dividing
    // by the zero step.
    float still = Mathf::SmoothDamp(3, 10, vel, 0.3f, 0);
    EXPECT_EQ(still, 3.0f);
    EXPECT_TRUE(std::isfinite(vel));
}

TEST(Math, RectContainsMinEdgesButNotMaxEdges) {
    const Rect r{1, 2, 3, 4};
    EXPECT_EQ(r.max(), (Vector2{4, 6}));
    EXPECT_EQ(r.center(), (Vector2{2.5f, 4}));
    // Half-open edges give a point on the border of two touching rectangles to just one of them.
    // By the same rule an empty rectangle lacks even its own corner.
    const std::vector<std::pair<Vector2, bool>> cases = {
        {{1, 2}, true},     {{3.999f, 5.999f}, true}, {{4, 3}, false},  {{2, 6}, false},
        {{0.999f, 3}, false}, {{2, 1.999f}, false},   {{2.5f, 4}, true}};
    for (auto [p, inside] : cases) EXPECT_EQ(r.Contains(p), inside) << p.x << "," << p.y;
    EXPECT_FALSE(Rect{}.Contains(Vector2{0, 0}));
}

// ---- matrices -----------------------------------------------------------------------------------

testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
    // The condition is written as not (difference <= tol) so that a NaN element fails; difference
    // > tol would be false for NaN.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol)) return testing::AssertionFailure() << "element " << i;
    return testing::AssertionSuccess();
}

TEST(Math, MatrixLayoutIsColumnMajor) {
    const Matrix4x4 t = Matrix4x4::TRS(Vector3{1, 2, 3}, Quaternion::identity(), Vector3::one());
    // Element (row, column) sits at m[column * 4 + row], so the translation in column 3 fills
    // m[12] to m[14].
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t.at(0, 3), 1.0f);
    EXPECT_EQ(t.transpose().at(3, 0), 1.0f);
}

TEST(Math, TrsAppliesScaleRotateTranslateAndInverts) {
    // The uneven scale matters: with equal factors, scaling before or after the rotation would
    // give the same result.
    const Vector3 t{1, -2, 3}, s{2, 3, 0.5f}, p{0.5f, 1, -2};
    const Quaternion q = Quaternion::Euler(10, 120, -30);
    const Matrix4x4 m = Matrix4x4::TRS(t, q, s);
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), t + q * Vector3::Scale(s, p), 1e-4f));
    // This agrees with MultiplyPoint3x4 because the bottom row of a TRS matrix is 0, 0, 0, 1, so
    // dividing by w changes nothing.
    EXPECT_TRUE(Near(m.MultiplyPoint(p), t + q * Vector3::Scale(s, p), 1e-4f));
    EXPECT_TRUE(Near(m.MultiplyVector(p), q * Vector3::Scale(s, p), 1e-4f));
    EXPECT_TRUE(NearMatrix(m * m.inverse(), Matrix4x4::Identity()));
    EXPECT_TRUE(NearMatrix(m.inverse() * m, Matrix4x4::Identity()));
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f));

    const Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.1f, 100);
    EXPECT_TRUE(NearMatrix(proj * proj.inverse(), Matrix4x4::Identity()));
    // The zero y scale makes the determinant 0, and a default-constructed matrix is the answer
    // expected for that.
    EXPECT_EQ(Matrix4x4::TRS(t, q, Vector3{1, 0, 1}).inverse(), Matrix4x4{});  // singular
}

struct CameraCase {
    Vector3 eye, target;
};
// Holds a view matrix beside camera axes obtained separately from LookRotation, so the two
// constructions check each other.
class ProjectionTest : public testing::TestWithParam<CameraCase> {
protected:
    void SetUp() override {
        const CameraCase c = GetParam();
        eye = c.eye;
        const Quaternion q = Quaternion::LookRotation(c.target - c.eye);
        f = q * Vector3::forward();
        r = q * Vector3::right();
        u = q * Vector3::up();
        view = Matrix4x4::LookAtView(c.eye, c.target, Vector3::up());
    }
    Vector3 eye, f, r, u;
    Matrix4x4 view;
};

TEST_P(ProjectionTest, PerspectiveMapsViewDirectionsToNdc) {
    const Matrix4x4 vp = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.1f, 100) * view;
    const Vector3 ahead = vp.MultiplyPoint(eye + f * 10);
    EXPECT_TRUE(Near(Vector3{ahead.x, ahead.y, 0}, Vector3::zero(), 1e-4f)) << ahead;
    EXPECT_GT((vp * Vector4{eye + f * 10, 1}).w, 0.0f);
    EXPECT_GT(vp.MultiplyPoint(eye + f * 10 + r).x, 0.0f);
    EXPECT_LT(vp.MultiplyPoint(eye + f * 10 - r).x, 0.0f);
    EXPECT_GT(vp.MultiplyPoint(eye + f * 10 + u).y, 0.0f);
    EXPECT_LT(vp.MultiplyPoint(eye + f * 10 - u).y, 0.0f);
    EXPECT_NEAR(std::fabs(vp.MultiplyPoint(eye + f * 10 + r).y), 0.0f, 1e-4f);
    // Depth grows with distance, from -1 at the near plane, 0.1 ahead, to 1 at the far plane, 100
    // ahead.
    EXPECT_LT(vp.MultiplyPoint(eye + f * 5).z, ahead.z);
    EXPECT_NEAR(vp.MultiplyPoint(eye + f * 0.1f).z, -1.0f, 1e-3f);
    EXPECT_NEAR(vp.MultiplyPoint(eye + f * 100).z, 1.0f, 1e-3f);
}

TEST_P(ProjectionTest, OrthoMapsViewDirectionsToNdc) {
    const Matrix4x4 vp = Matrix4x4::Ortho(-4, 4, -3, 3, 0.5f, 50) * view;
    // 4 right and 3 up is a corner of the box, so x and y reach 1. The expected depth comes from
    // the point on the axis, as sideways offsets do not affect it.
    EXPECT_TRUE(Near(vp.MultiplyPoint(eye + f * 10 + r * 4 + u * 3), Vector3{1, 1, vp.MultiplyPoint(eye + f * 10).z},
                     1e-4f));
    EXPECT_NEAR(vp.MultiplyPoint(eye + f * 0.5f).z, -1.0f, 1e-4f);
    EXPECT_NEAR(vp.MultiplyPoint(eye + f * 50).z, 1.0f, 1e-4f);
}

// In the straight down row the view direction is parallel to the up hint, so LookAtView and
// LookRotation must fall back to the same axes.
INSTANTIATE_TEST_SUITE_P(Math, ProjectionTest,
                         testing::Values(CameraCase{Vector3::zero(), Vector3::forward()},
                                         CameraCase{Vector3{5, 2, -3}, Vector3{-1, 0, 7}},
                                         CameraCase{Vector3{0, 10, 0}, Vector3{0, 0, 0}},  // straight down
                                         CameraCase{Vector3{1, 1, 1}, Vector3{4, 1, 1}}));

TEST(Math, LookAtViewIsTheInverseOfTheCameraPoseWithZFlipped) {
    const Vector3 eye{5, 2, -3};
    const Quaternion q = Quaternion::LookRotation(Vector3{-6, -2, 10});
    // The inverse pose takes world points into camera space with z ahead; the view matrix looks
    // along -z, so the left factor flips z afterwards.
    const Matrix4x4 expected =
        Matrix4x4::Scale(Vector3{1, 1, -1}) * Matrix4x4::TRS(eye, q, Vector3::one()).inverse();
    EXPECT_TRUE(NearMatrix(Matrix4x4::LookAtView(eye, eye + q * Vector3::forward(), Vector3::up()), expected));
}

}  // namespace
