#pragma once
// The game's maths: vectors, rotations, colours, rectangles and 4x4 matrices.
//
// World convention: left-handed, y up, z forward, x right. A positive angle about an axis turns
// clockwise when looking along that axis, so turning forward (0,0,1) by +90 degrees about up gives
// right (1,0,0). Every angle at this interface is in degrees, except Mathf::Sin/Cos/Atan2.
#include <cassert>
#include <cmath>
#include <limits>

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Smallest step above 1; a safe threshold for "is this effectively zero" at unit scale.
inline constexpr float Epsilon = std::numeric_limits<float>::epsilon();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline float Abs(float v) { return std::fabs(v); }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }
inline int Max(int a, int b) { return a > b ? a : b; }
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Sin(float radians) { return std::sin(radians); }
inline float Cos(float radians) { return std::cos(radians); }
inline float Tan(float radians) { return std::tan(radians); }
inline float Asin(float v) { return std::asin(v); }
inline float Acos(float v) { return std::acos(v); }
inline float Atan(float v) { return std::atan(v); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Pow(float v, float p) { return std::pow(v, p); }
inline float Exp(float v) { return std::exp(v); }
inline float Floor(float v) { return std::floor(v); }
inline float Ceil(float v) { return std::ceil(v); }
inline float Round(float v) { return std::round(v); }
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
inline int RoundToInt(float v) { return static_cast<int>(std::round(v)); }
// Zero counts as positive, so a sign can always be multiplied in.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Where v lies between a and b, 0..1; 0 when the range is empty.
inline float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

// t wrapped into [0, length); 0 for a non-positive length rather than a NaN.
inline float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    if (r >= length) r = 0.0f;  // rounding can land exactly on length
    if (r < 0.0f) r = 0.0f;
    return r;
}
// Goes 0 -> length -> 0 as t runs over 2*length.
inline float PingPong(float t, float length) {
    float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Shortest signed turn from current to target, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// Interpolates the shorter way round; the result is not wrapped (350 -> 10 at t=1 gives 370).
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return current + d;
    return MoveTowards(current, current + d, maxDelta);
}

// Critically damped spring towards target (no overshoot); velocity is carried between calls.
// A non-positive deltaTime leaves everything as it is.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
    constexpr bool operator==(const Vector2&) const = default;

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector2{};
    }

    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
        Vector2 d = target - current;
        float dist = d.magnitude();
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d / dist * maxDelta;
    }

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 right() { return {1, 0}; }
    static constexpr Vector2 left() { return {-1, 0}; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;

    // 0 -> x, 1 -> y, 2 -> z.
    float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Vectors shorter than 1e-5 have no usable direction and become zero.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float dist = d.magnitude();
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d / dist * maxDelta;
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is (near) zero. atan2 of |cross| and
    // dot stays accurate for nearly parallel vectors, where acos of a rounded cosine loses it all.
    static float Angle(Vector3 from, Vector3 to) {
        if (from.sqrMagnitude() < 1e-10f || to.sqrMagnitude() < 1e-10f) return 0.0f;
        float s = Cross(from, to).magnitude();
        float c = Dot(from, to);
        return Mathf::Clamp(std::atan2(s, c) * Mathf::Rad2Deg, 0.0f, 180.0f);
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        float sq = onNormal.sqrMagnitude();
        if (sq < 1e-12f) return {};
        return onNormal * (Dot(v, onNormal) / sq);
    }
    // A zero normal defines no plane; v comes back unchanged.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) {
        float sq = normal.sqrMagnitude();
        if (sq < 1e-12f) return v;
        return v - normal * (Dot(v, normal) / sq);
    }
    static Vector3 Min(Vector3 a, Vector3 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)}; }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4& operator+=(Vector4 o) { *this = *this + o; return *this; }
    constexpr Vector4& operator-=(Vector4 o) { *this = *this - o; return *this; }
    constexpr Vector4& operator*=(float s) { *this = *this * s; return *this; }
    constexpr bool operator==(const Vector4&) const = default;

    constexpr Vector3 xyz() const { return {x, y, z}; }
    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }
};
constexpr Vector4 operator*(float s, Vector4 v) { return v * s; }

// A rotation as a unit quaternion (x, y, z vector part, w scalar part).
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // (a * b) applies b first, then a.
    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Rotates v (assumes a unit quaternion).
    Vector3 operator*(Vector3 v) const {
        const Vector3 q{x, y, z};
        const Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;

    // The zero quaternion has no rotation in it and normalises to identity.
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        if (m < 1e-8f) return identity();
        return {x / m, y / m, z / m, w / m};
    }

    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // A zero axis gives identity.
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 n = axis.normalized();
        if (n == Vector3::zero()) return identity();
        float half = degrees * Mathf::Deg2Rad * 0.5f;
        float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }

    // z about forward first, then x about right, then y about up.
    static Quaternion Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

    // Inverse of Euler, each angle in [0, 360). At x = +-90 (gimbal lock) the z turn is folded into y.
    Vector3 eulerAngles() const {
        const Quaternion q = normalized();
        const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
        const float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
        float ax, ay, az;
        if (std::fabs(sx) < 0.99999f) {
            ax = std::asin(sx);
            ay = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
            az = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        } else {
            ax = sx > 0 ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
            ay = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
            az = 0.0f;
        }
        auto wrap = [](float rad) {
            float d = Mathf::Repeat(rad * Mathf::Rad2Deg, 360.0f);
            return d == 0.0f ? 0.0f : d;  // no -0
        };
        return {wrap(ax), wrap(ay), wrap(az)};
    }

    // Rotation whose columns are the given orthonormal (right, up, forward) basis.
    static Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
        // m(row, col): column 0 = r, 1 = u, 2 = f.
        const float m00 = r.x, m01 = u.x, m02 = f.x;
        const float m10 = r.y, m11 = u.y, m12 = f.y;
        const float m20 = r.z, m21 = u.z, m22 = f.z;
        const float trace = m00 + m11 + m22;
        Quaternion q;
        if (trace > 0.0f) {
            float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.normalized();
    }

    // Takes +z to forward with +y as close to up as possible. A zero forward gives identity; when
    // forward is parallel to up (or up is zero) another up is chosen: world up for a level forward,
    // otherwise back when looking up and forward when looking down, so the pitch stays a plain tilt.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
        const Vector3 f = forward.normalized();
        if (f == Vector3::zero()) return identity();
        Vector3 r = Vector3::Cross(up, f);
        if (r.sqrMagnitude() < 1e-10f) {
            Vector3 alt = std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3{0, 0, f.y > 0 ? -1.0f : 1.0f};
            r = Vector3::Cross(alt, f);
        }
        r = r.normalized();
        const Vector3 u = Vector3::Cross(f, r);
        return FromBasis(r, u, f);
    }

    // Shortest rotation taking the direction of from to that of to; identity if either is zero.
    static Quaternion FromToRotation(Vector3 from, Vector3 to) {
        const Vector3 a = from.normalized(), b = to.normalized();
        if (a == Vector3::zero() || b == Vector3::zero()) return identity();
        const float d = Vector3::Dot(a, b);
        if (d < -0.999999f) {
            // Half a turn about any axis perpendicular to from.
            Vector3 axis = Vector3::Cross(Vector3::right(), a);
            if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
            return AngleAxis(180.0f, axis);
        }
        const Vector3 c = Vector3::Cross(a, b);
        return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
    }

    static Quaternion Inverse(Quaternion q) {
        float n = Dot(q, q);
        if (n < 1e-12f) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }

    // Takes the shorter arc; t is not clamped.
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
        a = a.normalized();
        b = b.normalized();
        float d = Dot(a, b);
        if (d < 0.0f) {
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        float wa, wb;
        if (d > 0.9995f) {
            // Nearly the same rotation: the sine below would vanish, a straight blend is exact enough.
            wa = 1.0f - t;
            wb = t;
        } else {
            const float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
            const float s = std::sin(theta);
            wa = std::sin((1.0f - t) * theta) / s;
            wb = std::sin(t * theta) / s;
        }
        return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
            .normalized();
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

    // Normalised straight blend, shorter arc, t clamped.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) {
        t = Mathf::Clamp01(t);
        if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .normalized();
    }

    // Angle in degrees (0..180) of the turn taking a to b.
    static float Angle(Quaternion a, Quaternion b) {
        const float d = Mathf::Min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
        return 2.0f * std::acos(d) * Mathf::Rad2Deg;
    }

    // Turns from towards to by at most maxDegrees, never past it.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
        const float angle = Angle(from, to);
        if (angle == 0.0f) return to;
        return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
    }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }

    static Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
    static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};
constexpr Color operator*(float s, Color c) { return c * s; }

// Axis-aligned rectangle; (x, y) is the min corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr Rect(Vector2 position, Vector2 size_) : x(position.x), y(position.y), width(size_.x), height(size_.y) {}

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    // Min edges inclusive, max edges exclusive, so rects that tile share no point.
    constexpr bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Column-major (OpenGL order): element (row r, column c) lives at m[c * 4 + r], so m can be handed
// to glUniformMatrix4fv without transposing. Points are column vectors: M * p.
//
// Camera convention: the world is left-handed (+z forward) but view space follows OpenGL — x right,
// y up, the camera looking down -z. LookAtView does the flip, so Perspective and Ortho are the plain
// OpenGL projections (depth -1 at near, +1 at far).
struct Matrix4x4 {
    float m[16] = {};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4x4 Identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    static Matrix4x4 Rotate(Quaternion q) {
        q = q.normalized();
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Matrix4x4 r = Identity();
        r.at(0, 0) = 1 - 2 * (yy + zz); r.at(0, 1) = 2 * (xy - wz);     r.at(0, 2) = 2 * (xz + wy);
        r.at(1, 0) = 2 * (xy + wz);     r.at(1, 1) = 1 - 2 * (xx + zz); r.at(1, 2) = 2 * (yz - wx);
        r.at(2, 0) = 2 * (xz - wy);     r.at(2, 1) = 2 * (yz + wx);     r.at(2, 2) = 1 - 2 * (xx + yy);
        return r;
    }
    static Matrix4x4 Translate(Vector3 t) {
        Matrix4x4 r = Identity();
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }
    static Matrix4x4 Scale(Vector3 s) {
        Matrix4x4 r = Identity();
        r.at(0, 0) = s.x; r.at(1, 1) = s.y; r.at(2, 2) = s.z;
        return r;
    }
    // Scale first, then rotate, then translate.
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) {
        Matrix4x4 r = Rotate(q);
        for (int row = 0; row < 3; ++row) {
            r.at(row, 0) *= s.x;
            r.at(row, 1) *= s.y;
            r.at(row, 2) *= s.z;
        }
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }

    // OpenGL perspective (gluPerspective): view space looks down -z.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
        const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
        Matrix4x4 r;
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
        r.at(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
        r.at(3, 2) = -1.0f;
        return r;
    }
    // OpenGL orthographic (glOrtho): view space looks down -z; zNear/zFar are distances in front.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        Matrix4x4 r = Identity();
        r.at(0, 0) = 2.0f / (right - left);
        r.at(1, 1) = 2.0f / (top - bottom);
        r.at(2, 2) = -2.0f / (zFar - zNear);
        r.at(0, 3) = -(right + left) / (right - left);
        r.at(1, 3) = -(top + bottom) / (top - bottom);
        r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
        return r;
    }
    // World -> view for an eye looking at target (see the camera convention above). The camera's
    // orientation is LookRotation(target - eye, up), so the degenerate cases match it.
    static Matrix4x4 LookAtView(Vector3 eye, Vector3 target, Vector3 up) {
        const Quaternion q = Quaternion::LookRotation(target - eye, up);
        const Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
        Matrix4x4 v = Identity();
        v.at(0, 0) = r.x;  v.at(0, 1) = r.y;  v.at(0, 2) = r.z;  v.at(0, 3) = -Vector3::Dot(r, eye);
        v.at(1, 0) = u.x;  v.at(1, 1) = u.y;  v.at(1, 2) = u.z;  v.at(1, 3) = -Vector3::Dot(u, eye);
        v.at(2, 0) = -f.x; v.at(2, 1) = -f.y; v.at(2, 2) = -f.z; v.at(2, 3) = Vector3::Dot(f, eye);
        return v;
    }

    Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    Vector4 operator*(Vector4 v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
                at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
                at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
    }
    bool operator==(const Matrix4x4& o) const {
        for (int i = 0; i < 16; ++i)
            if (m[i] != o.m[i]) return false;
        return true;
    }

    // Full transform with the perspective divide; a point on the eye plane (w == 0) is not divided.
    Vector3 MultiplyPoint(Vector3 p) const {
        const Vector4 h = *this * Vector4{p, 1.0f};
        if (h.w == 0.0f) return h.xyz();
        return h.xyz() / h.w;
    }
    // Affine transform: ignores the bottom row.
    Vector3 MultiplyPoint3x4(Vector3 p) const { return (*this * Vector4{p, 1.0f}).xyz(); }
    // Direction: rotation and scale only, no translation.
    Vector3 MultiplyVector(Vector3 v) const { return (*this * Vector4{v, 0.0f}).xyz(); }

    Matrix4x4 transpose() const {
        Matrix4x4 r;
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c) r.at(c, row) = at(row, c);
        return r;
    }

    float determinant() const {
        const float* a = m;
        const float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
        const float s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
        const float c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11];
        const float c3 = a[9] * a[14] - a[13] * a[10], c2 = a[8] * a[15] - a[12] * a[11];
        const float c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
        return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    }

    // A singular matrix has no inverse; the all-zero matrix comes back so the fault shows at once.
    Matrix4x4 inverse() const {
        const float* a = m;
        const float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
        const float s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
        const float c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11];
        const float c3 = a[9] * a[14] - a[13] * a[10], c2 = a[8] * a[15] - a[12] * a[11];
        const float c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
        const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
        Matrix4x4 r;
        if (det == 0.0f || !std::isfinite(det)) return r;
        const float k = 1.0f / det;
        // a[i] is m[i] with i = col*4 + row; this is the 4x4 adjugate written out by 2x2 minors.
        r.m[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
        r.m[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
        r.m[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
        r.m[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
        r.m[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
        r.m[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
        r.m[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
        r.m[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
        r.m[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
        r.m[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
        r.m[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
        r.m[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
        r.m[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
        r.m[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
        r.m[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
        r.m[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
        return r;
    }
};
