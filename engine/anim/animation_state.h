#pragma once
// Plays a SkeletonData's animations on tracks and poses a Skeleton.
//
// Tracks are numbered 0..kMaxTracks-1. Each track has a current entry, the
// entries queued after it, and the entries it is crossfading from. Higher
// tracks are applied over lower ones: a bone or slot part keyed by the higher
// track's animation replaces what the lower tracks gave.
//
// Per frame: update(dt) advances time and fires events, then apply(skeleton)
// writes the pose (see skeleton.h for the rest of the frame). Main thread
// only; one state may pose several skeletons made from the same data (a
// world-space and a canvas view sharing one animation).
//
// Timing, in seconds of update time times the state's time scale:
// - setAnimation(track, name, loop) replaces the track's current entry at
//   once and drops everything queued on that track (queued entries that never
//   started fire no events). The new entry starts at track time 0.
// - addAnimation(track, name, loop, delay) queues after the last entry of the
//   track. Measured on its predecessor's track time (time since that entry
//   started):
//     delay > 0: it takes over `delay` seconds after the predecessor STARTED,
//                whether the predecessor is shorter, longer or looping.
//     delay <= 0: it takes over when the predecessor completes: a non-looping
//                predecessor at its duration, a looping one at the end of the
//                loop in progress when the queued entry reaches the front of
//                the queue (its first loop if it has not started yet).
//   If that moment has already passed when the entry reaches the front of the
//   queue, it takes over on the next update. A take-over inside an update is
//   exact: the newcomer's track time is the time left over past that moment.
//   On an empty track, addAnimation with delay <= 0 starts the entry at once
//   (like setAnimation); with delay > 0 it starts after `delay` seconds of
//   updates.
// - A non-looping entry holds its last pose once its track time passes its
//   duration, until it is replaced or cleared.
//
// Crossfade: when an entry replaces another (set or queued take-over) it fades
// from the old entry's pose to its own over its mix duration: the per-pair mix
// set with setMix(from, to), else the default mix. Mix 0 switches at once. The
// old entry keeps playing (its time advancing) during the fade, and fires no
// more events. Bone rotation fades along the shorter way round; attachments
// switch to the new entry's at once.
//
// Pose: while any track has an entry, apply() writes every bone and slot:
// the rest pose, then each track's animations over it. A part no animation on
// any track keys is at rest. When no track has an entry (after clearTracks(),
// say) apply() writes nothing, so the skeleton keeps its last pose.
//
// Events, for each entry: Start when it becomes current; Complete when its
// track time reaches its duration (once for a non-looping entry; for a looping
// one each time a loop ends, at most once per update); End when it stops being
// current (replaced, taken over or cleared). Order within one take-over:
// Complete of the old entry (if it completed), End of the old, Start of the
// new. Events raised by update() are delivered after the update has advanced
// every track, in the order they happened. Events raised by setAnimation,
// addAnimation or clearTrack(s) are delivered before those calls return,
// unless they were called from a listener, in which case they are delivered
// after the current event. Listeners may therefore call setAnimation,
// addAnimation, clearTrack(s) or reset() freely; the entry of the event stays
// alive until every pending event has been delivered. Listeners must not
// throw and must not destroy the state.
//
// Entries are handed out as Handle<TrackEntry>: it reads as none once the
// entry has ended and no longer takes part in a crossfade.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"
#include "engine/base/handle.h"

namespace engine::anim {

class TrackEntry;

enum class AnimationEventType { Start, Complete, End };

struct AnimationEvent {
  AnimationEventType type;
  int track;
  TrackEntry& entry;
};

using AnimationListener = std::function<void(const AnimationEvent&)>;

class TrackEntry : public Trackable {
 public:
  const Animation& animation() const { return *animation_; }
  const std::string& name() const { return animation_->name; }
  int track() const { return track_; }
  bool loop() const { return loop_; }
  float delay() const { return delay_; }
  float duration() const { return animation_->duration; }

  // Seconds since the entry started (scaled; 0 before it starts). Keeps
  // growing past the duration.
  float trackTime() const { return static_cast<float>(time_); }
  // The time the animation is sampled at: wrapped into [0, duration) when
  // looping, held at the duration otherwise.
  float animationTime() const;
  bool started() const { return started_; }
  bool ended() const { return ended_; }
  // True once a non-looping entry has reached its end, or a looping one has
  // completed a loop.
  bool completed() const { return completed_; }

  // Seconds to fade in from the entry it replaces. Taken from the state's
  // mixes when the entry is made; may be changed until the fade is over.
  float mixDuration() const { return mixDuration_; }
  void setMixDuration(float seconds) { mixDuration_ = seconds > 0 ? seconds : 0; }
  float mixTime() const { return static_cast<float>(mixTime_); }
  // The entry this one is fading in from, or null.
  const TrackEntry* mixingFrom() const { return mixingFrom_.get(); }

  // Called for this entry's events, before the state's listeners.
  void setListener(AnimationListener listener) { listener_ = std::move(listener); }

 private:
  friend class AnimationState;
  TrackEntry(const Animation& animation, int track, bool loop, float delay)
      : animation_(&animation), track_(track), loop_(loop), delay_(delay) {}

  const Animation* animation_;
  int track_;
  bool loop_;
  float delay_;
  double time_ = 0;
  double startAt_ = 0;  // predecessor track time (or idle time) at which it takes over
  bool startResolved_ = false;
  float mixDuration_ = 0;
  double mixTime_ = 0;
  bool started_ = false;
  bool ended_ = false;
  bool completed_ = false;
  std::unique_ptr<TrackEntry> mixingFrom_;
  AnimationListener listener_;
};

class AnimationState {
 public:
  static constexpr int kMaxTracks = 16;

  // A null `data` gives a state with no animations.
  explicit AnimationState(std::shared_ptr<const SkeletonData> data);
  ~AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  const SkeletonData& data() const { return *data_; }
  // Null for an unknown name.
  const Animation* findAnimation(std::string_view name) const { return data_->findAnimation(name); }

  // None (with a console warning) for an unknown name or a track outside
  // 0..kMaxTracks-1; the track is then left as it was.
  Handle<TrackEntry> setAnimation(int track, std::string_view name, bool loop);
  Handle<TrackEntry> addAnimation(int track, std::string_view name, bool loop, float delay = 0);
  // The track's current entry, or none.
  Handle<TrackEntry> current(int track) const;

  // End the current entry (End event), drop queued ones and fades. The
  // skeleton keeps its pose.
  void clearTrack(int track);
  void clearTracks();
  // Back to a fresh state from the data: every track emptied with no events.
  // Listeners, mixes and the time scale stay.
  void reset();

  void setDefaultMix(float seconds) { defaultMix_ = seconds > 0 ? seconds : 0; }
  float defaultMix() const { return defaultMix_; }
  // Mix for a change from one animation to another (by name, one way).
  void setMix(std::string_view from, std::string_view to, float seconds);
  float mix(std::string_view from, std::string_view to) const;

  // Multiplies every update's dt; 0 pauses, negative counts as 0.
  void setTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }
  float timeScale() const { return timeScale_; }

  // Advances every track by dt seconds (negative counts as 0) and delivers
  // the events that happened.
  void update(float dt);
  // Writes the pose of every track into `skeleton`, which must be made from
  // this state's data (else a warning, nothing written, false). Answers
  // whether it wrote anything (false when no track has an entry).
  bool apply(Skeleton& skeleton) const;

  // Listeners see every entry's events. Answers an id for removeListener.
  int addListener(AnimationListener listener);
  void removeListener(int id);

 private:
  struct Track {
    std::unique_ptr<TrackEntry> current;
    std::vector<std::unique_ptr<TrackEntry>> queue;
    double idleTime = 0;  // time waited on an empty track for the first queued entry
  };
  struct PendingEvent {
    AnimationEventType type;
    TrackEntry* entry;
  };
  struct Pose {
    std::vector<BonePose> bones;
    std::vector<SlotPose> slots;
  };

  Track* trackFor(int track, std::string_view name);
  void advanceTrack(Track& track, double dt);
  void advanceEntry(TrackEntry& entry, double dt);
  void resolveFront(Track& track);
  void makeCurrent(Track& track, std::unique_ptr<TrackEntry> entry);
  void endCurrent(Track& track);
  void emitCompletes(TrackEntry& entry, double before, double now, double step);
  void pruneFades(TrackEntry& entry);
  void dispose(std::unique_ptr<TrackEntry> entry);
  void queueEvent(AnimationEventType type, TrackEntry& entry);
  void deliverEvents();

  void samplePose(const TrackEntry& entry, const Pose& base, Pose& out) const;
  void evaluate(const TrackEntry& entry, const Pose& base, Pose& out) const;

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
  std::map<std::pair<std::string, std::string>, float> mixes_;
  float defaultMix_ = 0;
  float timeScale_ = 1;

  std::vector<std::pair<int, AnimationListener>> listeners_;
  int nextListenerId_ = 1;
  std::vector<PendingEvent> events_;
  std::vector<std::unique_ptr<TrackEntry>> disposed_;  // kept alive until events are delivered
  bool delivering_ = false;

  // Scratch poses for apply(), kept to save allocations each frame.
  mutable Pose pose_, base_;
};

}  // namespace engine::anim
