#pragma once
// How the tween service blends values. TweenValue<V> answers two things:
//   lerp(a, b, t)        the value a fraction t of the way from a to b (t may
//                        leave [0, 1] for overshooting eases)
//   offset(base, delta)  the end value of a relative tween: base moved by delta
//
// Out of the box: arithmetic types, anything with a static V::lerp(a, b, t)
// (Color), anything with + - and * float (Vec2, Vec3), anything with a free
// lerp(a, b, t) found next to its type, and Quat (shortest-path slerp; a
// relative rotation turns the start by delta: end = delta * start).
// Specialise TweenValue for a type that needs something else.

#include <cmath>
#include <concepts>
#include <type_traits>

#include "engine/base/math.h"

namespace engine {

namespace tween_detail {

template <class V>
concept HasStaticLerp = requires(const V& a, float t) {
  { V::lerp(a, a, t) } -> std::convertible_to<V>;
};
template <class V>
concept HasLinearOps = requires(const V& a, float t) {
  { a + (a - a) * t } -> std::convertible_to<V>;
};
template <class V>
concept HasFreeLerp = requires(const V& a, float t) {
  { lerp(a, a, t) } -> std::same_as<V>;
};
template <class V>
concept HasPlus = requires(const V& a) {
  { a + a } -> std::convertible_to<V>;
};

// Outside TweenValue so that the call is not hidden by TweenValue::lerp.
template <class V>
V freeLerp(const V& a, const V& b, float t) {
  return lerp(a, b, t);
}

}  // namespace tween_detail

template <class V>
struct TweenValue {
  static V lerp(const V& a, const V& b, float t) {
    if constexpr (std::is_floating_point_v<V>) {
      return a + (b - a) * static_cast<V>(t);
    } else if constexpr (std::is_integral_v<V>) {
      return static_cast<V>(std::llround(static_cast<double>(a) + static_cast<double>(b - a) * static_cast<double>(t)));
    } else if constexpr (tween_detail::HasStaticLerp<V>) {
      return V::lerp(a, b, t);
    } else if constexpr (tween_detail::HasLinearOps<V>) {
      return a + (b - a) * t;
    } else {
      static_assert(tween_detail::HasFreeLerp<V>, "no way to blend this type: give it lerp() or specialise TweenValue");
      return tween_detail::freeLerp(a, b, t);
    }
  }

  static V offset(const V& base, const V& delta)
    requires tween_detail::HasPlus<V>
  {
    return base + delta;
  }
};

template <>
struct TweenValue<Color> {
  static Color lerp(const Color& a, const Color& b, float t) { return Color::lerp(a, b, t); }
  static Color offset(const Color& base, const Color& delta) {
    return {base.r + delta.r, base.g + delta.g, base.b + delta.b, base.a + delta.a};
  }
};

template <>
struct TweenValue<Quat> {
  // Spherical blend along the shorter arc; nearly equal rotations blend
  // linearly (and renormalise) where slerp would divide by ~0.
  static Quat lerp(const Quat& a, const Quat& b, float t) {
    Quat q = b;
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (cosine < 0.0f) {
      cosine = -cosine;
      q = {-b.x, -b.y, -b.z, -b.w};
    }
    float wa, wb;
    if (cosine > 0.9995f) {
      wa = 1.0f - t;
      wb = t;
    } else {
      const float angle = std::acos(cosine);
      const float sine = std::sin(angle);
      wa = std::sin((1.0f - t) * angle) / sine;
      wb = std::sin(t * angle) / sine;
    }
    return Quat{wa * a.x + wb * q.x, wa * a.y + wb * q.y, wa * a.z + wb * q.z, wa * a.w + wb * q.w}.normalized();
  }
  static Quat offset(const Quat& base, const Quat& delta) { return (delta * base).normalized(); }
};

}  // namespace engine
