/*
 * Plays named animations on tracks and blends them into one skeleton pose. An entry moves from a
 * track's queue to its current slot, may live on as the source of its successor's fade, and then
 * waits in a disposal list until pending events are delivered. Calls that change tracks queue
 * their events while they work and deliver them at the end, so listeners find the tracks in a
 * settled state. update() moves time along and decides take-overs; apply() reads the result
 * without advancing it.
 */
#include "engine/anim/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/base/console.h"

namespace engine::anim {

namespace {

// The signed difference b - a in degrees, taken the shorter way round.
float shortestTurn(float a, float b) {
  // fmod keeps the sign of b - a and stays between -360 and 360, so one correction is enough: from
  // 350 to 10 gives -340, then 20; from 10 to 350 gives 340, then -20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace

float TrackEntry::animationTime() const {
  double d = animation_->duration;
  // Leaving early keeps fmod from dividing by zero. With duration 2 and track time 5, a looping
  // entry samples at 1 and a non-looping one at 2.
  if (d <= 0) return 0;
  if (loop_) return static_cast<float>(std::fmod(time_, d));
  return static_cast<float>(std::min(time_, d));
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data)
    : data_(data ? std::move(data) : std::make_shared<const SkeletonData>()) {}

AnimationState::~AnimationState() = default;

AnimationState::Track* AnimationState::trackFor(int track, std::string_view name) {
  if (track < 0 || track >= kMaxTracks) {
    console::warning("AnimationState: track " + std::to_string(track) + " is outside 0.." +
                     std::to_string(kMaxTracks - 1) + " (animation \"" + std::string(name) + "\")");
    return nullptr;
  }
  // Growing the vector may move the Track objects, so the returned pointer holds only until the
  // next growth. Callers are done with it before deliverEvents(), where a listener may add a
  // track.
  if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
  return &tracks_[static_cast<size_t>(track)];
}

Handle<TrackEntry> AnimationState::setAnimation(int track, std::string_view name, bool loop) {
  const Animation* animation = findAnimation(name);
  if (!animation) {
    console::warning("AnimationState: no animation named \"" + std::string(name) + "\"");
    return {};
  }
  Track* t = trackFor(track, name);
  if (!t) return {};
  for (auto& queued : t->queue) dispose(std::move(queued));
  t->queue.clear();

  // The constructor is private and open to AnimationState as a friend, which std::make_unique is
  // not, hence the plain new. The entry points at an animation inside data_, which the state keeps
  // alive.
  std::unique_ptr<TrackEntry> entry(new TrackEntry(*animation, track, loop, 0));
  Handle<TrackEntry> handle(entry.get());
  if (t->current) {
    // The mix is looked up and End queued while the old entry is still in current, since the move
    // below empties that pointer. End must also go in before makeCurrent() queues Start.
    entry->mixDuration_ = mix(t->current->name(), name);
    t->current->ended_ = true;
    queueEvent(AnimationEventType::End, *t->current);
    pruneFades(*t->current);
    // Kept for the fade even at mix 0, so a mix duration set on the returned
    // entry still applies; update() drops it once the fade is over.
    entry->mixingFrom_ = std::move(t->current);
  }
  makeCurrent(*t, std::move(entry));
  deliverEvents();
  return handle;
}

Handle<TrackEntry> AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
  const Animation* animation = findAnimation(name);
  if (!animation) {
    console::warning("AnimationState: no animation named \"" + std::string(name) + "\"");
    return {};
  }
  Track* t = trackFor(track, name);
  if (!t) return {};

  std::unique_ptr<TrackEntry> entry(new TrackEntry(*animation, track, loop, delay));
  Handle<TrackEntry> handle(entry.get());
  if (!t->current && t->queue.empty()) {
    if (delay <= 0) {
      makeCurrent(*t, std::move(entry));
      deliverEvents();
      return handle;
    }
    // With no predecessor to measure on, the delay counts against idleTime, which advanceTrack()
    // grows while the track has no current entry.
    entry->startAt_ = delay;
    entry->startResolved_ = true;
    t->idleTime = 0;
    t->queue.push_back(std::move(entry));
    return handle;
  }
  // The predecessor may itself still be queued. The mix is fixed here, so a later setMix() does
  // not change this entry. resolveFront() acts on it only if it is first behind a current entry;
  // otherwise its start is settled by a later makeCurrent().
  const TrackEntry& predecessor = t->queue.empty() ? *t->current : *t->queue.back();
  entry->mixDuration_ = mix(predecessor.name(), name);
  t->queue.push_back(std::move(entry));
  resolveFront(*t);
  return handle;
}

Handle<TrackEntry> AnimationState::current(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return {};
  return Handle<TrackEntry>(tracks_[static_cast<size_t>(track)].current.get());
}

void AnimationState::endCurrent(Track& track) {
  if (!track.current) return;
  track.current->ended_ = true;
  queueEvent(AnimationEventType::End, *track.current);
  // The queued End holds a raw pointer to this entry, so it is handed to dispose() instead of
  // being destroyed here.
  dispose(std::move(track.current));
}

void AnimationState::clearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
  Track& t = tracks_[static_cast<size_t>(track)];
  endCurrent(t);
  for (auto& queued : t.queue) dispose(std::move(queued));
  t.queue.clear();
  t.idleTime = 0;
  deliverEvents();
}

void AnimationState::clearTracks() {
  for (Track& t : tracks_) {
    endCurrent(t);
    for (auto& queued : t.queue) dispose(std::move(queued));
    t.queue.clear();
    t.idleTime = 0;
  }
  // Delivered after the loop because a listener may start an animation on a new track, and that
  // resize would invalidate the loop's iterators.
  deliverEvents();
}

void AnimationState::reset() {
  for (Track& t : tracks_) {
    if (t.current) t.current->ended_ = true;
    // When reset() runs inside a listener, pending events may still point at these entries, so
    // they are disposed before the tracks are cleared.
    dispose(std::move(t.current));
    for (auto& queued : t.queue) dispose(std::move(queued));
  }
  tracks_.clear();
  deliverEvents();
}

void AnimationState::setMix(std::string_view from, std::string_view to, float seconds) {
  mixes_[{std::string(from), std::string(to)}] = seconds > 0 ? seconds : 0;
}

float AnimationState::mix(std::string_view from, std::string_view to) const {
  auto it = mixes_.find({std::string(from), std::string(to)});
  // A pair stored with 0 is still found, so it switches at once even when the default mix is
  // longer.
  return it == mixes_.end() ? defaultMix_ : it->second;
}

int AnimationState::addListener(AnimationListener listener) {
  int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void AnimationState::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// ---------------------------------------------------------------- time

void AnimationState::update(float dt) {
  double step = (dt > 0 ? static_cast<double>(dt) : 0.0) * static_cast<double>(timeScale_);
  // No listener runs inside this loop, so the Track reference held by advanceTrack() cannot be
  // invalidated by a resize.
  for (size_t i = 0; i < tracks_.size(); ++i) advanceTrack(tracks_[i], step);
  deliverEvents();
}

void AnimationState::makeCurrent(Track& track, std::unique_ptr<TrackEntry> entry) {
  entry->started_ = true;
  entry->time_ = 0;
  entry->mixTime_ = 0;
  TrackEntry& e = *entry;
  // The old entry must already have been moved out of current: assigning over it would destroy an
  // entry that pending events may point to.
  track.current = std::move(entry);
  track.idleTime = 0;
  queueEvent(AnimationEventType::Start, e);
  resolveFront(track);
}

// Fixes when the front of the queue takes over, on the current entry's track
// time. Done once, when the entry reaches the front behind a current entry.
void AnimationState::resolveFront(Track& track) {
  if (track.queue.empty() || !track.current) return;
  TrackEntry& next = *track.queue.front();
  if (next.startResolved_) return;
  const TrackEntry& p = *track.current;
  double d = p.duration();
  double at;
  if (next.delay_ > 0) {
    at = next.delay_;
  } else if (p.loop_) {
    // With duration 2 and track time 5, two loops are done and the third ends at (2 + 1) * 2 = 6.
    // A zero-length loop has no end to wait for, so the take-over is due now.
    at = d > 0 ? (std::floor(p.time_ / d) + 1) * d : p.time_;
  } else {
    at = d;
  }
  next.startAt_ = std::max(at, p.time_);
  next.startResolved_ = true;
}

void AnimationState::advanceEntry(TrackEntry& entry, double dt) {
  // The whole fade chain advances together, so an entry that is fading out also carries on with
  // its own unfinished fade.
  for (TrackEntry* e = &entry; e; e = e->mixingFrom_.get()) {
    e->time_ += dt;
    e->mixTime_ += dt;
  }
}

void AnimationState::advanceTrack(Track& track, double dt) {
  double remaining = dt;
  if (!track.current) {
    if (track.queue.empty()) return;
    track.idleTime += remaining;
    double startAt = track.queue.front()->startAt_;
    if (track.idleTime < startAt) return;
    // With a delay of 1 and 0.9 already waited, an update of 0.3 leaves 0.2 for the new entry to
    // play.
    remaining = track.idleTime - startAt;
    std::unique_ptr<TrackEntry> first = std::move(track.queue.front());
    track.queue.erase(track.queue.begin());
    makeCurrent(track, std::move(first));
  }
  // Each pass runs the current entry up to the next take-over (or to the end
  // of dt); the newcomer then runs on with the time left over.
  while (true) {
    TrackEntry& c = *track.current;
    double step = remaining;
    bool takeOver = false;
    if (!track.queue.empty()) {
      // If the take-over is at 2, the track time 1.75 and 0.5 remains, this entry runs for 0.25
      // and the newcomer gets the other 0.25.
      double until = track.queue.front()->startAt_ - c.time_;
      if (until <= remaining) {
        step = std::max(until, 0.0);
        takeOver = true;
      }
    }
    double before = c.time_;
    advanceEntry(c, step);
    // Land exactly on the take-over time (before + (at - before) may round below it).
    if (takeOver) c.time_ = std::max(c.time_, track.queue.front()->startAt_);
    emitCompletes(c, before, c.time_, step);
    // Each further pass takes one entry off the queue and none are added meanwhile, so the loop
    // ends even when zero-length entries take over with a step of 0.
    if (!takeOver) break;
    remaining -= step;
    std::unique_ptr<TrackEntry> next = std::move(track.queue.front());
    track.queue.erase(track.queue.begin());
    c.ended_ = true;
    queueEvent(AnimationEventType::End, c);
    pruneFades(c);
    next->mixingFrom_ = std::move(track.current);
    makeCurrent(track, std::move(next));
  }
  pruneFades(*track.current);
}

void AnimationState::emitCompletes(TrackEntry& entry, double before, double now, double step) {
  double d = entry.duration();
  bool complete;
  if (!entry.loop_) {
    complete = !entry.completed_ && now >= d;
  } else if (d > 0) {
    // At most one event per call: with duration 1, going from 0.75 to 3.5 passes three loop ends
    // but reports once.
    complete = std::floor(now / d) > std::floor(before / d);
  } else {
    complete = step > 0 || !entry.completed_;
  }
  if (!complete) return;
  entry.completed_ = true;
  queueEvent(AnimationEventType::Complete, entry);
}

void AnimationState::pruneFades(TrackEntry& entry) {
  if (!entry.mixingFrom_) return;
  // A mix duration of 0 passes at once. Disposing the source takes its whole chain along, because
  // each entry owns the one it fades from.
  if (entry.mixTime_ >= static_cast<double>(entry.mixDuration_)) {
    dispose(std::move(entry.mixingFrom_));
    return;
  }
  pruneFades(*entry.mixingFrom_);
}

void AnimationState::dispose(std::unique_ptr<TrackEntry> entry) {
  if (entry) disposed_.push_back(std::move(entry));
}

// ---------------------------------------------------------------- events

void AnimationState::queueEvent(AnimationEventType type, TrackEntry& entry) { events_.push_back({type, &entry}); }

void AnimationState::deliverEvents() {
  if (delivering_) return;  // the outer delivery picks up what was queued
  delivering_ = true;
  // Runs on every way out of the function. The events go before the entries they point to.
  struct Done {
    AnimationState& s;
    ~Done() {
      s.events_.clear();
      s.disposed_.clear();
      s.delivering_ = false;
    }
  } done{*this};
  std::vector<int> ids;
  // Listeners may queue more events (and dispose entries) as we go: walk by
  // index, and keep every disposed entry alive until the walk is over.
  for (size_t i = 0; i < events_.size(); ++i) {
    // Copied because a listener may queue events and make events_ reallocate.
    PendingEvent pending = events_[i];
    AnimationEvent event{pending.type, pending.entry->track_, *pending.entry};
    if (pending.entry->listener_) {
      // The copy keeps the function alive if the listener replaces itself through setListener().
      AnimationListener own = pending.entry->listener_;
      own(event);
    }
    ids.clear();
    // The ids are taken per event, so a listener added during this event first hears the next one.
    for (const auto& l : listeners_) ids.push_back(l.first);
    for (int id : ids) {
      auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
      if (it == listeners_.end()) continue;  // removed by an earlier listener
      AnimationListener listener = it->second;
      listener(event);
    }
  }
}

// ---------------------------------------------------------------- pose

bool AnimationState::apply(Skeleton& skeleton) const {
  // Poses are matched to bones and slots by index alone, so the data must be the same object, not
  // merely equal.
  if (skeleton.sharedData().get() != data_.get()) {
    console::warning("AnimationState: apply() to a skeleton made from other data");
    return false;
  }
  bool any = std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.current != nullptr; });
  if (!any) return false;

  const auto& bones = data_->bones();
  const auto& slots = data_->slots();
  pose_.bones.resize(bones.size());
  pose_.slots.resize(slots.size());
  for (size_t i = 0; i < bones.size(); ++i) pose_.bones[i] = bones[i].rest;
  for (size_t i = 0; i < slots.size(); ++i) pose_.slots[i] = {slots[i].color, slots[i].attachment};

  for (const Track& t : tracks_) {
    if (!t.current) continue;
    // Both sides of a crossfade are sampled over what the lower tracks gave, so that pose is kept
    // apart from the one being written.
    base_ = pose_;
    evaluate(*t.current, base_, pose_);
  }

  std::copy(pose_.bones.begin(), pose_.bones.end(), skeleton.bones().begin());
  std::copy(pose_.slots.begin(), pose_.slots.end(), skeleton.slots().begin());
  return true;
}

void AnimationState::samplePose(const TrackEntry& entry, const Pose& base, Pose& out) const {
  out.bones = base.bones;
  out.slots = base.slots;
  float t = entry.animationTime();
  const auto& rest = data_->bones();
  for (const BoneTimelines& tl : entry.animation().bones) {
    auto index = static_cast<size_t>(tl.bone);
    BonePose& p = out.bones[index];
    const BonePose& r = rest[index].rest;
    // Keys are relative to the rest pose, not to the base: with rest rotation 30 and a key of 10
    // the result is 40, whatever a lower track set.
    if (!tl.translate.empty()) p.position = r.position + tl.translate.sample(t);
    if (!tl.rotate.empty()) p.rotation = r.rotation + tl.rotate.sample(t);
    if (!tl.scale.empty()) {
      Vec2 s = tl.scale.sample(t);
      p.scale = {r.scale.x * s.x, r.scale.y * s.y};
    }
  }
  for (const SlotTimelines& tl : entry.animation().slots) {
    SlotPose& p = out.slots[static_cast<size_t>(tl.slot)];
    if (!tl.color.empty()) p.color = tl.color.sample(t);
    // Must follow the colour line, so that an alpha timeline overrides the alpha that came with
    // the colour.
    if (!tl.alpha.empty()) p.color.a = tl.alpha.sample(t);
    if (!tl.attachment.empty()) p.attachment = tl.attachment.sample(t);
  }
}

void AnimationState::evaluate(const TrackEntry& entry, const Pose& base, Pose& out) const {
  float alpha = entry.mixDuration_ > 0 ? clamp01(static_cast<float>(entry.mixTime_ / static_cast<double>(entry.mixDuration_))) : 1.0f;
  if (!entry.mixingFrom_ || alpha >= 1.0f) {
    samplePose(entry, base, out);
    return;
  }
  Pose from;
  // The source may be in a fade of its own, so it is evaluated recursively. A part the new
  // animation does not key fades towards the base pose.
  evaluate(*entry.mixingFrom_, base, from);
  samplePose(entry, base, out);
  for (size_t i = 0; i < out.bones.size(); ++i) {
    const BonePose& a = from.bones[i];
    BonePose& b = out.bones[i];
    b.position = interpolate(a.position, b.position, alpha);
    // From 350 to 10 at alpha 0.25 this gives 350 + 20 * 0.25 = 355. The result is not wrapped and
    // may pass 360.
    b.rotation = a.rotation + shortestTurn(a.rotation, b.rotation) * alpha;
    b.scale = interpolate(a.scale, b.scale, alpha);
  }
  for (size_t i = 0; i < out.slots.size(); ++i) out.slots[i].color = interpolate(from.slots[i].color, out.slots[i].color, alpha);
}

}  // namespace engine::anim
