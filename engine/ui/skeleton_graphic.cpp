/*
 * Loads a skeleton resource, poses it and submits its attachments to a canvas. load() replaces
 * data, pose and state together; after that each update() advances the state and pose() turns it
 * into items_, the list draw() walks. The playing calls and draw() go through ensureLoaded(), so
 * whichever comes first triggers the load. dirty_ means items_ may lag behind the state, and
 * draw() then poses again before submitting.
 */
#include "engine/ui/skeleton_graphic.h"

#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/ui/canvas.h"

namespace engine {

// Both objects exist from construction, on an empty skeleton, so pose_ and state_ are never null
// before a load. The state reads pose_->sharedData(), which relies on pose_ being declared ahead
// of state_ in the class.
SkeletonGraphic::SkeletonGraphic()
    : pose_(std::make_unique<anim::Skeleton>(nullptr)),
      state_(std::make_unique<anim::AnimationState>(pose_->sharedData())) {}

SkeletonGraphic::~SkeletonGraphic() = default;

void SkeletonGraphic::awake() {
  Graphic::awake();
  ensureLoaded();
}

void SkeletonGraphic::ensureLoaded() {
  // tried_ is set by a failed load too, so a missing resource is not looked up again every frame;
  // only an explicit load() retries it.
  if (!tried_) load();
}

bool SkeletonGraphic::load(std::string resourcePath) {
  skeletonPath = std::move(resourcePath);
  return load();
}

bool SkeletonGraphic::load() {
  tried_ = true;
  data_.reset();
  textures_.clear();
  items_.clear();
  dirty_ = true;
  std::shared_ptr<const anim::SkeletonData> data;
  if (!skeletonPath.empty()) {
    // Parsed once per resource path; every graphic of it shares the data.
    auto r = world().resources().loadCached<anim::SkeletonData>(
        skeletonPath, [&]() -> std::pair<std::shared_ptr<const anim::SkeletonData>, std::string> {
          auto file = world().resources().resolve(skeletonPath, {".json"});
          if (!file) return {nullptr, "no skeleton at '" + skeletonPath + "'"};
          anim::SkeletonLoadResult loaded = anim::SkeletonData::loadFile(*file);
          return {loaded.data, loaded.error};
        });
    data = r.data;
    if (!data && r.fresh) console::warning("SkeletonGraphic '" + gameObject().name() + "': " + r.error);
  }
  data_ = data;
  // A null data gives an empty skeleton and a state without animations.
  pose_ = std::make_unique<anim::Skeleton>(data);
  // The state is built on the pose's own data: without a resource that is
  // the pose's empty data, so applying the state to it is never a mismatch.
  auto state = std::make_unique<anim::AnimationState>(pose_->sharedData());
  state->setTimeScale(timeScale);
  state_ = std::move(state);
  if (data_ && !animation.empty()) state_->setAnimation(0, animation, loop);
  // Fills items_ for the new skeleton at once, so a draw before the next update() does not find
  // the list empty.
  pose();
  return data_ != nullptr;
}

void SkeletonGraphic::pose() {
  // The order matters: the state sets the pose, the world transforms are computed from that pose,
  // and the draw items carry those transforms.
  state_->apply(*pose_);
  pose_->updateWorldTransforms();
  pose_->drawItems(items_);
  dirty_ = false;
}

void SkeletonGraphic::update() {
  ensureLoaded();
  // Copied every frame, so a plain assignment to timeScale takes effect at the next update.
  state_->setTimeScale(timeScale);
  state_->update(static_cast<float>(world().time().deltaTime));
  pose();
}

Handle<anim::TrackEntry> SkeletonGraphic::setAnimation(int track, std::string_view name, bool looping) {
  ensureLoaded();
  dirty_ = true;
  return state_->setAnimation(track, name, looping);
}

Handle<anim::TrackEntry> SkeletonGraphic::addAnimation(int track, std::string_view name, bool looping, float delay) {
  ensureLoaded();
  dirty_ = true;
  return state_->addAnimation(track, name, looping, delay);
}

void SkeletonGraphic::clearTrack(int track) {
  ensureLoaded();
  state_->clearTrack(track);
}

void SkeletonGraphic::clearTracks() {
  ensureLoaded();
  state_->clearTracks();
}

const anim::Animation* SkeletonGraphic::findAnimation(std::string_view name) {
  ensureLoaded();
  return state_->findAnimation(name);
}

Handle<anim::TrackEntry> SkeletonGraphic::current(int track) {
  ensureLoaded();
  return state_->current(track);
}

std::string SkeletonGraphic::currentAnimationName(int track) {
  Handle<anim::TrackEntry> e = current(track);
  return e ? e->name() : std::string();
}

anim::AnimationState& SkeletonGraphic::state() {
  ensureLoaded();
  return *state_;
}

anim::Skeleton& SkeletonGraphic::skeleton() {
  ensureLoaded();
  return *pose_;
}

void SkeletonGraphic::draw(CanvasDrawContext& context, const RectLayout& layout) {
  ensureLoaded();
  if (dirty_) pose();
  Color tint = drawColor();
  tint.a *= context.alpha;
  if (tint.a <= 0 || items_.empty()) return;
  // Skeleton units are scaled first and then mapped to the screen: at 100 pixelsPerUnit, a point
  // 0.5 units from the origin lies 50 canvas units from the pivot.
  const Affine2 base = layout.toScreen * Affine2::scale({pixelsPerUnit, pixelsPerUnit});
  for (const anim::DrawItem& item : items_) {
    const Affine2 model = base * item.world;
    const Color c = item.color * tint;
    if (const Shape* shape = item.attachment->shape()) {
      context.list.submitShape(context.key, *shape, model, c);
    } else if (const ImageRef* image = item.attachment->image()) {
      if (!context.textures) continue;
      auto it = textures_.find(image->path);
      // An empty handle in the map is a remembered failure and is not tried or warned about again
      // until load() clears the map. A handle that was set but is no longer alive is loaded anew.
      if (it == textures_.end() || (!it->second.empty() && !it->second.alive())) {
        TextureHandle tex;
        if (auto file = world().resources().resolve(image->path, {".png"})) tex = context.textures->load(file->string());
        else console::warning("SkeletonGraphic '" + gameObject().name() + "': no image resource '" + image->path + "'");
        it = textures_.insert_or_assign(image->path, tex).first;
      }
      if (it->second) context.list.submitImage(context.key, it->second, *image, model, c);
    }
  }
}

}  // namespace engine
