/*
 * Plain arithmetic on small values; apart from the compound assignments, operations return a new
 * value and leave their operands alone. Products of Quat and of Affine2 compose from right to
 * left: in p * q, q acts first. Degrees become radians just before sine and cosine, and
 * eulerAngles() undoes Quat::euler(), bringing its results into range with wrap360().
 * normalized(), axisAngle() and Affine2::inverse() guard against dividing by almost zero, while
 * the / operators do not.
 */
#pragma once
// Small value types shared by every engine part: vectors, quaternion,
// colour, rectangle and a 2D affine matrix. Units: world units and
// seconds; angles in degrees unless a name says radians.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison without tolerance, so results of different calculations may differ in the
  // last bit.
  constexpr bool operator==(const Vec2&) const = default;
  constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
  // Positive when `o` lies counter-clockwise from this vector with y up: (1, 0) and (0, 1) give 1.
  constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // The result has length 1, or is zero for a vector too short to have a direction: (3, 4) gives
  // (0.6, 0.8), and (0, 0) stays (0, 0).
  Vec2 normalized() const { float m = magnitude(); return m > 1e-12f ? *this / m : Vec2{}; }
  static float distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  constexpr float sqrMagnitude() const { return dot(*this); }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  constexpr Vec2 xy() const { return {x, y}; }
  static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
  static constexpr Vec3 one() { return {1, 1, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// Unit quaternion rotation. 2D code turns about the view axis (z).
struct Quat {
  // w defaults to 1, which makes a default Quat the identity rotation.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr bool operator==(const Quat&) const = default;
  static constexpr Quat identity() { return {}; }
  static Quat axisAngle(Vec3 axis, float degrees) {
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    // The lower bound keeps a zero axis from dividing by zero; x, y and z are then 0 and rotate()
    // leaves vectors as they are.
    Vec3 a = axis / std::max(axis.magnitude(), 1e-12f);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
  }
  // Z-X-Y order, as an editor's Euler fields (degrees).
  static Quat euler(Vec3 degrees) {
    return axisAngle({0, 1, 0}, degrees.y) * axisAngle({1, 0, 0}, degrees.x) * axisAngle({0, 0, 1}, degrees.z);
  }
  static Quat aroundZ(float degrees) { return axisAngle({0, 0, 1}, degrees); }
  Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Short form of q * v * inverse(q), right only for a unit quaternion. For aroundZ(90) and v =
  // (1, 0, 0), u is (0, 0, 0.707) and t is (0, 1.414, 0); t * w adds (0, 1, 0) and the last cross
  // product adds (-1, 0, 0), which gives (0, 1, 0).
  Vec3 rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = u.cross(v) * 2.0f;
    return v + t * w + u.cross(t);
  }
  // Negating the vector part gives the inverse only at unit length; there is no division by the
  // squared length.
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > 1e-12f ? Quat{x / m, y / m, z / m, w / m} : Quat{};
  }
  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
};

inline float wrap360(float degrees) {
  // fmod keeps the sign of its input: -450 leaves -90, which the next step turns into 270.
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle such as -1e-8 plus 360 rounds to exactly 360 in a float; this step makes
  // it 0 and keeps the upper end open.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

inline Vec3 Quat::eulerAngles() const {
  // Inverse of euler(): q = Ry * Rx * Rz.
  float sinX = 2.0f * (w * x - y * z);
  // Rounding can push the value slightly past 1, where asin would give NaN.
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  // Close to 90 degrees up or down about X, the Y and Z turns share one axis and cannot be told
  // apart. The whole turn goes to Y and Z becomes 0: euler({90, 30, 10}) reads back as about (90,
  // 20, 0), the same rotation.
  if (std::abs(sinX) > 0.9999f) {
    ex = std::asin(sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {wrap360(ex * kRadToDeg), wrap360(ey * kRadToDeg), wrap360(ez * kRadToDeg)};
}

// RGBA with components in 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Multiplies component by component, alpha included, so white leaves a colour unchanged.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // t is not clamped: outside 0..1 the result runs past p or q and its components may leave 0..1.
  static constexpr Color lerp(Color p, Color q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
  }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  // All four edges count as inside, so a point on the border shared by two rectangles is in both.
  // A negative width or height contains nothing.
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// 2D affine transform: [a c tx; b d ty] applied to column vectors.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static constexpr Affine2 identity() { return {}; }
  static constexpr Affine2 translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr Affine2 scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2 rotate(float degrees) {
    float r = degrees * kDegToRad, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // Translate * rotate * scale.
  static Affine2 trs(Vec2 t, float degrees, Vec2 s) { return translate(t) * rotate(degrees) * scale(s); }
  // The right operand is applied first. On the point (1, 0), translate({10, 0}) * scale({2, 2})
  // gives (12, 0), and the reverse order gives (22, 0).
  constexpr Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out the translation, for directions and offsets that must not move with the origin.
  constexpr Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  constexpr float determinant() const { return a * d - b * c; }
  Affine2 inverse() const {
    float det = determinant();
    // A matrix that flattens the plane, such as scale({0, 1}), has no inverse and gives the
    // identity.
    if (std::abs(det) < 1e-20f) return identity();
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The new translation is the old one sent through the inverted 2x2 part and negated. For x' =
    // 2x + 10, ia is 0.5 and the translation is -5, so 12 maps back to 1.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
};

// "#RRGGBB" or "#RRGGBBAA" (hex digits in either case) into `out`; false,
// with `out` untouched, for any other text.
inline bool parseHexColor(std::string_view text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Alpha starts at 1, so the short form without alpha digits is opaque.
  float c[4] = {1, 1, 1, 1};
  // Reads one pair of digits per round: 7 characters give three rounds and 9 give four. The pair
  // "80" is 8 * 16 + 0 = 128, stored as about 0.502.
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = digit(text[1 + i * 2]), lo = digit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Not clamped: lerp(2, 4, 1.5) gives 5.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace engine
