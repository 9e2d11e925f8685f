#pragma once
// MyUtils: the game's shared static helpers.
//
// - clock and platform, time formats, time frames, mission ids
// - text files under "<persistent data folder>/Data/" and the image cache
//   under "<persistent data folder>/CachedImages/"
// - random shuffles and names, colours
// - 2D directions and rotations, screen and world positions
// - scene objects: destroying, finding children, pop-in / pop-out scale
//   animations, the notice badge, vibration
// - UI elements (RectTransform): hit test, copies, fitting, conversions
//
// Units: angles in degrees unless a name says radians; screen positions in
// pixels with the origin at the bottom-left (RectTransformToScreenSpace
// answers a top-left one, see there); world positions in world units; time
// in seconds. Everything runs on the main thread; the operations that need
// the World use World::current() (none running: see each operation).
//
// A few operations write straight to the engine console (not through
// SimpleLog, so test-mode switches do not silence them); the lines are
// listed with each.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/render_types.h"
#include "engine/tween/tween_service.h"
#include "utils/date_time.h"
#include "utils/field_map.h"

namespace engine {
class Camera;
class Device;
class RectTransform;
class SkeletonAnimation;
class SkeletonGraphic;
}  // namespace engine

namespace ink {

// The platforms the game knows; this build always runs as Android.
enum class RuntimePlatform { Android, IPhonePlayer };

// (frame start, frame end, frame index, frame key)
using TimeFrame = std::tuple<UtcTime, UtcTime, int32_t, std::string>;

class MyUtils {
 public:
  // ---------------------------------------------------------------- clock
  // Seconds (with fraction) since 1970-01-01 00:00:00 UTC, wall clock.
  static double GetCurrentTimeInSeconds();
  static double GetCurrentTimeInMilliseconds();
  // "android".
  static std::string GetCurrentRuntimePlatform();
  static constexpr RuntimePlatform platform = RuntimePlatform::Android;

  // ------------------------------------------------------ device language
  // The lower-case two-letter code of the device's system language
  // ("Vietnamese" -> "vn", "Chinese" -> "cn"); every language outside the
  // table (Chinese Simplified and Traditional, Unknown...) is "en". Console:
  // "Lang: <code in upper case>". "en" without a running World.
  static std::string GetLanguageCode();
  // The code of a system-language name as the device reports it; none for
  // a name outside the table.
  static std::optional<std::string> LanguageCodeOf(std::string_view systemLanguage);

  // --------------------------------------------------------- time formats
  // 5 -> "5h", 50 -> "2D 2h"
  static std::string FormatTimeHours(int hours);
  // 45 -> "45m", 135 -> "2h15m"
  static std::string FormatTimeMinutes(int mins);
  // 135 -> "2h15m", 1500 -> "1D 1h"
  static std::string FormatTimeDayOrHour(int mins);
  // 5 -> "0m5s", 3725 -> "1h2m5s"
  static std::string FormatTimeSeconds(int seconds);
  // As FormatTimeSeconds without a zero seconds part: 120 -> "2m", 61 -> "1m1s"
  static std::string FormatTimeSecondsSimple(int seconds);
  // "mm:ss", each part rounded to a whole number: 125.4 -> "02:05", 59.6 -> "00:60"
  static std::string ConvertSecondsToTime(float timer);
  // Whole minutes of "<number><unit>", unit d, h or m: "1.5h" -> 90,
  // "2d" -> 2880. The number is read with a point as the decimal
  // separator whatever the system locale ("1,5h" is 0). Empty text, a
  // missing or unknown unit, or an unreadable or non-finite number give 0;
  // results beyond the int range saturate.
  static int ParseTime(std::string_view timeString);

  // ----------------------------------------------------------- time frames
  // The calendar day of `time_to_check` in 24 / hourInterval frames (see the
  // .cpp); a time on a boundary belongs to the earlier frame; the hours after
  // the last whole frame answer (00:00:00, 23:59:59, 0, "<y>_<m>_<d>_0").
  // Intervals must be 1 or more.
  static TimeFrame GetTimeFrame(int hourInterval, UtcTime time_to_check);
  static std::string GetTimeFrameStr(int hour_interval, UtcTime timeCheck);
  static std::string GetTimeFrameNow(int hour_interval);
  // Frames of `daysInterval` days counted from 1 January; key "<y>_<index>".
  static TimeFrame GetTimeFrameOfYear(int daysInterval, UtcTime time_to_check);
  // Frames of `hoursInterval` hours counted from 2000-01-01 00:00:00 UTC; key "h_<index>".
  static TimeFrame GetTimeFrameHoursSince2000(int hoursInterval, UtcTime timeToCheck);

  // Mission ids "a_b": true when m2 is empty or missing, or m1 comes after
  // m2 (greater a, or equal a and greater b). A malformed id writes an error
  // line to the engine console and answers false.
  static bool CompareMission(std::optional<std::string_view> m1, std::optional<std::string_view> m2);

  // ------------------------------------------- text files (under P/Data/)
  // P is the World's persistent data path; all text is UTF-8, no BOM;
  // writing replaces the file. Needs a running World.
  // Names stay inside their folder: a file name must be one plain name (not
  // empty, ".", ".." and without '/', '\\' or NUL), a directoryPath plain
  // names joined by '/'. Any other name is refused the way each operation
  // reports errors: IsFileExist answers false, GetTextureFromFile none, the
  // three-argument save false with its warning, and the rest throw
  // std::filesystem::filesystem_error (std::errc::invalid_argument) before
  // touching a file.
  static bool IsFileExist(std::string_view fileName);
  static std::string GetFilePath(std::string_view fileName);
  // Console: "Save string from file: <path>", "Data: <data>". Creates P/Data/.
  // File-system errors are thrown (std::filesystem::filesystem_error).
  static void SaveStringToFile(std::string_view data, std::string_view fileName);
  // Into P/<directoryPath>/<fileName>; console lines as above. Errors become
  // false with the console warning "Save string fail: <message>".
  static bool SaveStringToFile(std::string_view data, std::string_view directoryPath, std::string_view fileName);
  // Console: "Read string from file: <path>", then "Data: <text>" (just
  // "Data: " for a missing file, which answers none). Read errors are thrown.
  static std::optional<std::string> ReadStringFromFile(std::string_view fileName);
  static std::optional<std::string> ReadStringFromFile(std::string_view directoryPath, std::string_view fileName);

  // ------------------------------------------ image cache (P/CachedImages/)
  // 32 lower-case hexadecimal digits of the MD5 of the text's bytes.
  static std::string Md5Sum(std::string_view strToEncrypt);
  // Writes the image as PNG to P/CachedImages/<filename> (no extension
  // added) and answers that path; throws std::runtime_error when it cannot.
  static std::string SaveTextureToFile(const engine::RgbaImage& texture, std::string_view filename);
  // The image decoded (PNG or JPEG) from P/CachedImages/<filename>, or none
  // when the file is missing or does not decode. The renderer samples
  // images bilinearly when it uploads them.
  static std::optional<engine::RgbaImage> GetTextureFromFile(std::string_view filename);
  static void CacheImage(const engine::RgbaImage& texture, std::string_view url);
  // Console: "Load image cache: <url> from file: <P>/CachedImages/<digest>".
  static std::optional<engine::RgbaImage> LoadImageCache(std::string_view url);

  // ---------------------------------------------------------------- random
  // A uniform integer in [min, maxExclusive); min itself when the range is
  // empty (the engine's integer range).
  using IntRange = std::function<int(int min, int maxExclusive)>;
  static IntRange RangeOf(std::mt19937& rng);

  // In-place shuffle: for every position i, j is drawn from 0 to count - 2
  // (0 for a single element) and the elements at i and j are swapped. The
  // last position is never drawn, so two elements always end swapped.
  // This is the game's own mix (stored level orders depend on it), not a
  // uniform shuffle.
  template <class List>
  static void MixRandom(List& input, const IntRange& range) {
    const int count = static_cast<int>(std::size(input));
    for (int i = 0; i < count; ++i) {
      const int j = range(0, count - 1);
      using std::swap;
      swap(input[static_cast<size_t>(i)], input[static_cast<size_t>(j)]);
    }
  }
  template <class List>
  static void MixRandom(List& input, std::mt19937& rng) {
    MixRandom(input, RangeOf(rng));
  }
  // With a generator freshly seeded from the system.
  template <class List>
  static void MixRandom(List& input) {
    std::mt19937 rng(std::random_device{}());
    MixRandom(input, rng);
  }

  // 8 characters of A-Z, a-z, 0-9, from a generator seeded for this call.
  static std::string RandomName();

  // --------------------------------------------------------------- numbers
  // Computed in single precision.
  static double ConvertBytesToMb(int64_t bytes);
  static double ConvertKbToMb(int64_t kilobytes);

  // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (the "#" may be left out) or an
  // HTML colour name (red, lightblue, ...); anything else is transparent
  // black (0, 0, 0, 0).
  static engine::Color ParseColor(std::string_view colorHTML);

  // Copies every field `target` lists to which `source` lists a namesake
  // (see utils/field_map.h); answers target.
  template <class T, class TU>
  static T& Map(T& target, const TU& source) {
    return MapFields(target, source);
  }

  // ============================================= 2D directions and rotations
  static constexpr engine::Vec2 s_Center{0.5f, 0.5f};
  static constexpr float kRad2Deg = 57.29578f;
  static constexpr float kDeg2Rad = 0.017453292f;

  // About the view axis by atan2(dir.y, dir.x) * percent (degrees).
  static engine::Quat LookToTarget2D(engine::Vec3 dir, float percent);
  // About the view axis by `tan` (an angle in radians) * percent.
  static engine::Quat LookToTarget2D(float tan, float percent);
  // About the view axis by the unsigned angle between dir and SelfDir (x, y).
  static engine::Quat LookToTarget2D(engine::Vec3 dir, engine::Vec3 SelfDir);
  // From selfRotate toward the direction of dir, by the factor
  // frame time * angleLimit * 0.017453292 (clamped to 0..1); the frame time
  // is the running World's scaled delta time (0 without a World).
  static engine::Quat LookToTarget2D(engine::Vec3 dir, float angleLimit, engine::Quat selfRotate);
  // By min(unsigned angle(dirV, dirS), angleLimit) about (0, 0, -1) when the
  // target is above (tarP.y > selfP.y), else about (0, 0, 1).
  // Console: "Angle: <angle>".
  static engine::Quat LookToTarget2D(engine::Vec2 dirV, engine::Vec2 dirS, engine::Vec2 tarP, engine::Vec2 selfP,
                                     float angleLimit);
  // 0..180 degrees; 0 when either vector is (nearly) zero.
  static float UnsignedAngle(engine::Vec2 a, engine::Vec2 b);
  // Counter-clockwise by `degrees`.
  static engine::Vec2 RotateVector2(engine::Vec2 v, float degrees);
  // The quadratic Bezier point at t (clamped to 0..1).
  static engine::Vec2 Bezier(float t, engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3);
  // Spherical interpolation along the shorter arc, t clamped to 0..1.
  static engine::Quat Slerp(engine::Quat a, engine::Quat b, float t);

  // ===================================================== screen and world
  // The diagonal in inches: |(width / dpi, height / dpi)|; 0 when the dpi
  // is not positive or no World runs.
  static float GetScreenSizeInInches();
  static float GetScreenSizeInInches(const engine::Device& device);
  // Where the camera's ray through the screen point meets the plane z = `z`
  // (a ray parallel to it answers its origin). The main-camera form answers
  // (0, 0, z) with a console warning when there is no main camera.
  static engine::Vec3 GetWorldPosition(engine::Vec3 screenPosition, float z);
  static engine::Vec3 GetWorldPosition(const engine::Camera& camera, engine::Vec3 screenPosition, float z);

  // ========================================================= scene objects
  // Destroys at the end of the frame once the game runs (an Engine runs or
  // the World has stepped a frame); at once otherwise (tools that build
  // objects without running frames). Null is ignored.
  static void ForceDestroy(engine::SceneObject* go);
  // The first object named withName among fromGameObject and its
  // descendants, inactive ones included, depth-first; null when none.
  static engine::SceneObject* getChildGameObject(engine::SceneObject* fromGameObject, std::string_view withName);
  // ForceDestroy of every active descendant of parent (not parent itself).
  static void RemoveAllChildrenObject(engine::SceneObject* parent);
  // ForceDestroy of the active objects under parent that carry a T, parent
  // itself excepted; with no parent, every such object (enabled T) in the
  // loaded scenes.
  template <class T>
  static void RemoveAllChildrenObject(engine::SceneObject* parent = nullptr);
  // Activates or deactivates the direct child "icon_notice", if any.
  static void ShowNoticeOnObject(engine::SceneObject* obj, bool isShow);
  // True when the skeleton data holds an animation of that name; otherwise
  // the console warning "Anim not found: <name>" and false.
  static bool CheckExistAnim(const engine::SkeletonAnimation* anim, const std::string& animName);
  static bool CheckExistAnim(engine::SkeletonGraphic* anim, const std::string& animName);
  // One default vibration of the running World's device.
  static void DeviceVibrate();
  // Activates obj, sets its scale to 0 and plays, in scaled game time: wait
  // delayTime; scale to targetScale * 1.2 in 0.2 s; scale to targetScale in
  // 0.1 s. The sequence is bound to obj (it ends with it). Without a tween
  // service the end state is set at once and the handle reads as ended.
  static engine::TweenHandle AnimShowByScale(engine::SceneObject* obj, float delayTime = 0, float targetScale = 1);
  // With s = the current x scale: wait delayTime; scale to s * 1.2 in 0.1 s;
  // scale to 0 in 0.2 s. The object stays active at scale 0.
  static engine::TweenHandle AnimHideByScale(engine::SceneObject* obj, float delayTime = 0);

  // ============================================================ UI elements
  // Inside the element's rectangle in its parent's space, bounds included:
  // ax - w*px <= x <= ax + (1 - px)*w, likewise y.
  static bool CheckPoinInsideRectTransform(engine::Vec2 point, const engine::RectTransform& rt);
  // The centre of the element's world corners, divided by the local scale of
  // the canvas scaler's object when the nearest canvas has a scaler.
  static engine::Vec2 GetLocalPosFromRectTransform(const engine::RectTransform& target);
  // Anchors, anchored position, size delta and local scale of rect2 into rect1.
  static void CloneRectTransform(engine::RectTransform& rect1, const engine::RectTransform& rect2);
  // Makes origin cover target: pivot, world position and rotation, scale,
  // size, and both anchors at s_Center.
  static void FitTo(engine::RectTransform& origin, const engine::RectTransform& target);
  // Fills the parent: anchors 0..1, pivot centred, no size delta, unit scale.
  static void Stretch(engine::RectTransform& child);
  // The anchored position for childRect that puts it at the screen point
  // (pixels); (0, 0) when the point cannot be mapped into parentRect.
  static engine::Vec2 ScreenPointToAnchoredPosition(engine::Vec2 screenPosition, const engine::RectTransform& parentRect,
                                                    const engine::RectTransform& childRect);
  // (x, y, width, height) in screen pixels with y measured down from the top.
  static engine::Rect RectTransformToScreenSpace(const engine::RectTransform& transform);
};

template <class T>
void MyUtils::RemoveAllChildrenObject(engine::SceneObject* parent) {
  std::vector<engine::Handle<engine::SceneObject>> doomed;
  if (parent) {
    parent->walk(false, [&](const engine::SceneObject& o) {
      if (&o != parent && o.getComponent<T>()) doomed.emplace_back(const_cast<engine::SceneObject*>(&o));
      return true;
    });
  } else if (engine::World* w = engine::World::current()) {
    for (T* t : w->findObjectsOfType<T>(false)) doomed.emplace_back(&t->gameObject());
  }
  for (auto& h : doomed) ForceDestroy(h.get());
}

}  // namespace ink
