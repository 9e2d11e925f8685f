#pragma once
// Looking at generated art the way the engine will show it: load the text
// the generator writes, pose it at a moment of an animation, and measure
// what is drawn. Used by `inktrail-art list`, the preview and the tests.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"
#include "tools/art/catalogue.h"

namespace ink::art {

struct Box {
  Vec2 lo{1e9f, 1e9f};
  Vec2 hi{-1e9f, -1e9f};
  bool empty() const { return lo.x > hi.x; }
  void add(Vec2 p);
  void add(const Box& b);
  Vec2 size() const { return empty() ? Vec2{} : hi - lo; }
};

// The asset's skeleton as the engine reads the generated text.
engine::anim::SkeletonLoadResult LoadArt(const ArtAsset& asset);

// The skeleton posed `time` seconds into `animation` (played on track 0,
// looping as asked); an empty name is the rest pose.
std::unique_ptr<engine::anim::Skeleton> PoseAt(const std::shared_ptr<const engine::anim::SkeletonData>& data,
                                              const std::string& animation, bool loop, float time);

// What the posed skeleton draws that can be seen (alpha above 2 %, not
// scaled to nothing), in skeleton units.
Box DrawnBox(const engine::anim::Skeleton& skeleton);
// The union of the drawn boxes at `samples` moments spread over the animation.
Box AnimationBox(const std::shared_ptr<const engine::anim::SkeletonData>& data, const std::string& animation,
                 bool loop, int samples = 48);

// The largest difference between what two poses show: for every slot seen
// in either, its placement (matrix entries, units) and
// colour; 1 when a slot shows in one and not the other, or shows another
// attachment.
float PoseDifference(const engine::anim::Skeleton& a, const engine::anim::Skeleton& b);

}  // namespace ink::art
