#pragma once
// Easing curves for tweens: Robert Penner's standard set, each in / out /
// in-out. A curve maps normalised time t in [0, 1] to progress; progress may
// leave [0, 1] in between (back, elastic) but is exactly 0 at t <= 0 and
// exactly 1 at t >= 1 for every curve, so a tween always lands on its end
// value. The curves themselves come from tweeny (Debian libtweeny-dev).

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// What a tween uses when no ease is given.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Progress of `curve` at normalised time t (clamped to [0, 1]).
float ease(Ease curve, float t);

// A hand-made curve: normalised time in, progress out. Should map 0 to 0 and
// 1 to 1; the tween lands on its end value at the end either way.
using EaseFunction = std::function<float(float)>;

// Names as data files spell them: "linear", "inQuad", "outQuad", "inOutQuad",
// ... "inOutBounce" (case-sensitive).
std::string_view easeName(Ease curve);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace engine
