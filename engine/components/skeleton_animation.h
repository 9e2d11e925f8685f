#pragma once
// A skeletal animation in the world: the picture of a skeleton JSON
// resource ("Anim/flag") posed by an animation state, drawn at the object's
// transform (one skeleton unit = one world unit). Updated on game time.
//
// Playback: setAnimation(track, name, loop), addAnimation(track, name,
// loop, delay) — delay counted from the start of the current entry —
// clearTracks(), findAnimation(name) (none for an unknown name),
// reinitialize() (empty tracks, rest pose), a default mix duration.

#include <memory>
#include <string>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"
#include "engine/components/renderable.h"

namespace engine {

class ComponentRegistry;

class SkeletonAnimation : public Renderable {
 public:
  std::string_view typeName() const override { return "SkeletonAnimation"; }
  std::string skeletonPath;   // resource path of the skeleton JSON
  std::string animationName;  // played looping on track 0 when it wakes; empty: none
  bool loop = true;
  float timeScale = 1;
  float defaultMix = 0;

  bool valid() const { return state_ != nullptr; }
  Handle<anim::TrackEntry> setAnimation(int track, const std::string& name, bool loop);
  Handle<anim::TrackEntry> addAnimation(int track, const std::string& name, bool loop, float delay);
  void clearTracks();
  const anim::Animation* findAnimation(const std::string& name) const;
  void reinitialize();
  anim::AnimationState* state() { return state_.get(); }
  anim::Skeleton* skeleton() { return skeleton_.get(); }
  // Loads (again) from skeletonPath; answers false when it cannot.
  bool load();

  void submit(RenderContext& context) override;

 protected:
  void awake() override;
  void update() override;

 private:
  std::shared_ptr<const anim::SkeletonData> data_;
  std::unique_ptr<anim::Skeleton> skeleton_;
  std::unique_ptr<anim::AnimationState> state_;
};

void registerSkeletonAnimation(ComponentRegistry& registry);

}  // namespace engine
