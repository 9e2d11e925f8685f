#pragma once
// SkeletonGraphic: a skeletal animation (engine/anim) shown on a canvas.
//
// It owns a Skeleton and an AnimationState built from a skeleton JSON
// resource (`skeletonPath`, a resource path such as "Anim/flag"; the format is
// docs/skeleton-format.md). The skeleton's origin sits at the object's pivot
// and one skeleton unit is `pixelsPerUnit` canvas units; the attachments
// draw in slot order, tinted by the graphic's colour. Its rectangle is what
// touches hit (the skeleton is not clipped to it).
//
// Loading: at awake, or at the first call that needs the data, or on
// load(). A resource that is missing or does not parse logs a warning and
// leaves an empty skeleton (nothing drawn, no animations). When `animation`
// is set it is played on track 0 (looping when `loop`) right after loading.
//
// Time: update() advances the state by the frame's game time
// (Time::deltaTime) times `timeScale`, then poses the skeleton. Animation
// calls take effect at once (the next draw shows them). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/graphic.h"

namespace engine {

class SkeletonGraphic : public Graphic {
 public:
  SkeletonGraphic();
  ~SkeletonGraphic() override;
  std::string_view typeName() const override { return "SkeletonGraphic"; }

  std::string skeletonPath;  // resource path of the skeleton JSON
  std::string animation;     // played on track 0 after loading; empty: none
  bool loop = true;
  float timeScale = 1;
  float pixelsPerUnit = 100;

  // (Re)loads `skeletonPath` from its resource path; false when it failed (the
  // skeleton is then empty).
  bool load();
  bool load(std::string resourcePath);
  bool loaded() const { return data_ != nullptr; }

  // ---- playing (forwarded to the state; see animation_state.h) ----
  Handle<anim::TrackEntry> setAnimation(int track, std::string_view name, bool loop);
  Handle<anim::TrackEntry> addAnimation(int track, std::string_view name, bool loop, float delay = 0);
  void clearTrack(int track);
  void clearTracks();
  const anim::Animation* findAnimation(std::string_view name);
  bool hasAnimation(std::string_view name) { return findAnimation(name) != nullptr; }
  Handle<anim::TrackEntry> current(int track = 0);
  // The name of the track's current animation, or "".
  std::string currentAnimationName(int track = 0);

  anim::AnimationState& state();
  anim::Skeleton& skeleton();

  void draw(CanvasDrawContext& context, const RectLayout& layout) override;

 protected:
  void awake() override;
  void update() override;

 private:
  void ensureLoaded();
  void pose();

  std::shared_ptr<const anim::SkeletonData> data_;
  std::unique_ptr<anim::Skeleton> pose_;
  std::unique_ptr<anim::AnimationState> state_;
  std::vector<anim::DrawItem> items_;
  std::map<std::string, TextureHandle, std::less<>> textures_;
  bool tried_ = false;
  bool dirty_ = true;
};

}  // namespace engine
