#include "engine/components/skeleton_animation.h"

#include "engine/base/console.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"

namespace engine {

namespace {

// Parsed once per resource path; every component showing it shares the data.
Resources::Cached<anim::SkeletonData> loadSkeletonData(Resources& resources, const std::string& path) {
  return resources.loadCached<anim::SkeletonData>(path, [&]() -> std::pair<std::shared_ptr<const anim::SkeletonData>, std::string> {
    auto file = resources.resolve(path, {".json"});
    if (!file) return {nullptr, "no skeleton at '" + path + "'"};
    anim::SkeletonLoadResult r = anim::SkeletonData::loadFile(*file);
    return {r.data, r.error};
  });
}

}  // namespace

bool SkeletonAnimation::load() {
  data_.reset();
  skeleton_.reset();
  state_.reset();
  if (skeletonPath.empty()) return false;
  auto result = loadSkeletonData(world().resources(), skeletonPath);
  if (!result.data) {
    if (result.fresh) console::warning("SkeletonAnimation on '" + gameObject().name() + "': " + result.error);
    return false;
  }
  data_ = result.data;
  skeleton_ = std::make_unique<anim::Skeleton>(data_);
  state_ = std::make_unique<anim::AnimationState>(data_);
  state_->setDefaultMix(defaultMix);
  skeleton_->setToRestPose();
  skeleton_->updateWorldTransforms();
  return true;
}

void SkeletonAnimation::awake() {
  if (load() && !animationName.empty()) setAnimation(0, animationName, loop);
}

Handle<anim::TrackEntry> SkeletonAnimation::setAnimation(int track, const std::string& name, bool doLoop) {
  if (!state_) return {};
  return state_->setAnimation(track, name, doLoop);
}

Handle<anim::TrackEntry> SkeletonAnimation::addAnimation(int track, const std::string& name, bool doLoop, float delay) {
  if (!state_) return {};
  return state_->addAnimation(track, name, doLoop, delay);
}

void SkeletonAnimation::clearTracks() {
  if (state_) state_->clearTracks();
}

const anim::Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
  return state_ ? state_->findAnimation(name) : nullptr;
}

void SkeletonAnimation::reinitialize() {
  if (!state_) return;
  state_->reset();
  state_->setDefaultMix(defaultMix);
  skeleton_->setToRestPose();
  skeleton_->updateWorldTransforms();
}

void SkeletonAnimation::update() {
  if (!state_) return;
  state_->setTimeScale(timeScale);
  state_->update(static_cast<float>(world().time().deltaTime));
  state_->apply(*skeleton_);
  skeleton_->updateWorldTransforms();
}

void SkeletonAnimation::submit(RenderContext& ctx) {
  if (!skeleton_) return;
  const Affine2 model = ctx.worldToScreen * transform().localToWorld2D();
  const DrawKey key{sortingLayer, orderInLayer};
  std::vector<anim::DrawItem> items;
  skeleton_->drawItems(items);
  for (const anim::DrawItem& item : items) {
    const Affine2 m = model * item.world;
    if (const Shape* shape = std::get_if<Shape>(&item.attachment->visual)) {
      ctx.list.submitShape(key, *shape, m, item.color);
    } else if (const ImageRef* img = std::get_if<ImageRef>(&item.attachment->visual)) {
      if (TextureHandle tex = loadImage(ctx, img->path)) ctx.list.submitImage(key, tex, *img, m, item.color);
    }
  }
}

void registerSkeletonAnimation(ComponentRegistry& r) {
  r.add<SkeletonAnimation>("SkeletonAnimation")
      .field("sortingLayer", &SkeletonAnimation::sortingLayer)
      .field("orderInLayer", &SkeletonAnimation::orderInLayer)
      .field("skeletonPath", &SkeletonAnimation::skeletonPath)
      .field("animationName", &SkeletonAnimation::animationName)
      .field("loop", &SkeletonAnimation::loop)
      .field("timeScale", &SkeletonAnimation::timeScale)
      .field("defaultMix", &SkeletonAnimation::defaultMix);
}

}  // namespace engine
