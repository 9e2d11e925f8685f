#pragma once
// AudioClipRef: a clip field of a component, kept in documents as the clip's
// resource path and loaded on first use.
//
//   "sfx_click": {"asset": "Audio/UI/click"}     // or just "Audio/UI/click"; null: unset
//
// get() loads the clip the first time it is asked (from the running World's
// resources, .wav before .ogg, through its AudioDevice) and keeps it; a path
// that names no clip logs one console warning and reads as none from then
// on. An empty path reads as none without a warning. set() puts a loaded
// clip in directly (with the path it came from, so the field writes back).
// Main thread only, like the World and the device.

#include <memory>
#include <string>

#include "engine/core/serialization.h"

namespace engine {
class AudioClip;
}

namespace ink {

struct AudioClipRef {
  AudioClipRef() = default;
  explicit AudioClipRef(std::string resourcePath) : path(std::move(resourcePath)) {}

  std::string path;  // resource path without extension, "Audio/UI/click"; empty: unset

  // The clip, loaded on the first call; nullptr when unset or missing.
  std::shared_ptr<const engine::AudioClip> get() const;
  // Sets the clip (and the path it was loaded from).
  void set(std::shared_ptr<const engine::AudioClip> clip, std::string resourcePath);
  // Unset: no path and no clip.
  void reset();
  bool empty() const { return path.empty() && !(loaded_ && clip_); }

 private:
  // What `path` gave when it was last looked up (or set); a changed path
  // is looked up again.
  mutable std::shared_ptr<const engine::AudioClip> clip_;
  mutable std::string loadedPath_;
  mutable bool loaded_ = false;
};

// Loads the clip at a resource path (.wav, else .ogg) from the running
// World, quietly: nullptr when there is no World, no AudioDevice service or
// no such file. A file that is there but does not decode is reported by the
// device.
std::shared_ptr<const engine::AudioClip> LoadClipQuietly(const std::string& resourcePath);

// The resource path (with extension, "Audio/UI/click.wav") of a clip loaded
// from the running World's resources folder; empty for a clip from
// elsewhere or without a World. engine::AudioSource plays by such a path.
std::string ClipResourceFile(const engine::AudioClip& clip);

}  // namespace ink

namespace engine {

template <>
struct FieldCodec<ink::AudioClipRef> {
  static void read(ink::AudioClipRef& value, const Json& j, LoadContext&) {
    value.reset();
    if (j.is_null()) return;
    value.path = j.is_string() ? j.get<std::string>() : j.at("asset").get<std::string>();
  }
  static Json write(const ink::AudioClipRef& value, SaveContext&) {
    return value.path.empty() ? Json(nullptr) : Json{{"asset", value.path}};
  }
};

}  // namespace engine
