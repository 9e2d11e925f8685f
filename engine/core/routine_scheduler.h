#pragma once
// The engine's runner of timed routines (see routine.h for the contract).
// One per World; main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/handle.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  struct Options {
    std::string name;
    // Timers are not stopped when the owner's object is deactivated.
    bool timer = false;
  };

  // Starts a routine owned by `owner` (none: owned by the engine itself,
  // ends only by itself or by stop). Runs it at once to its first wait.
  RoutineId start(Routine routine, Handle<Trackable> owner, Options options);
  RoutineId start(Routine routine, Handle<Trackable> owner) { return start(std::move(routine), std::move(owner), Options()); }
  template <class P>
  RoutineId startCoroutine(std::coroutine_handle<P> h, Handle<Trackable> owner, Options options, uint64_t parent);

  bool isRunning(RoutineId id) const;
  void stop(RoutineId id);
  // Stops the routines of `ownerId` with that name (timers included when
  // asked); answers how many stopped.
  size_t stopNamed(uint64_t ownerId, std::string_view name, bool timersOnly = false);
  bool hasNamed(uint64_t ownerId, std::string_view name, bool timersOnly = false) const;
  size_t stopOwnedBy(uint64_t ownerId, bool includeTimers = true);
  size_t stopTimersOf(uint64_t ownerId);
  // Stops every non-timer routine of these owners (an object deactivated).
  void stopOnDeactivate(const std::unordered_set<uint64_t>& ownerIds);
  void stopAll();

  // Frame phases.
  void runRoutinePhase();
  void runEndOfFramePhase();

  size_t count() const { return liveCount_; }
  const Time& time() const { return time_; }

  // Used by the awaitables.
  void markWait(detail::RoutinePromiseBase& p, detail::WaitKind kind);
  RoutineId startChild(Routine child, detail::RoutinePromiseBase& parent);

 private:
  struct Entry {
    uint64_t id = 0;
    uint64_t parent = 0;
    std::coroutine_handle<> handle;
    detail::RoutinePromiseBase* promise = nullptr;
    Handle<Trackable> owner;
    uint64_t ownerId = 0;
    bool owned = false;
    bool timer = false;
    bool stopped = false;
    bool finished = false;
    std::string name;
  };

  RoutineId adopt(std::coroutine_handle<> h, detail::RoutinePromiseBase* p, Handle<Trackable> owner,
                  Options options, uint64_t parent);
  void resume(Entry& e);
  bool due(const Entry& e, bool endOfFramePhase) const;
  void stopEntry(Entry& e);
  void sweep();
  void runPhase(bool endOfFrame);

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<uint64_t, Entry*> byId_;
  uint64_t nextId_ = 1;
  uint64_t phase_ = 1;
  size_t liveCount_ = 0;
  uint64_t running_ = 0;
  bool dirty_ = false;
};

// ---- inline parts the awaitables need --------------------------------------

inline void detail::RoutinePromiseBase::beginWait(WaitKind kind) {
  if (scheduler) scheduler->markWait(*this, kind);
  else wait = kind;
}

template <class P>
void WaitSeconds::await_suspend(std::coroutine_handle<P> h) {
  auto& p = h.promise();
  p.until = (p.scheduler ? p.scheduler->time().time : 0) + seconds;
  p.beginWait(detail::WaitKind::GameTime);
}

template <class P>
void WaitRealSeconds::await_suspend(std::coroutine_handle<P> h) {
  auto& p = h.promise();
  p.until = (p.scheduler ? p.scheduler->time().realtimeSinceStartup : 0) + seconds;
  p.beginWait(detail::WaitKind::RealTime);
}

template <class P>
bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<P> parent) {
  auto& pp = parent.promise();
  if (!pp.scheduler) return false;
  RoutineId id = pp.scheduler->startChild(std::move(child), pp);
  if (!pp.scheduler->isRunning(id)) return false;  // finished synchronously
  pp.awaited = id.value;
  pp.beginWait(detail::WaitKind::Routine);
  return true;
}

template <class P>
RoutineId RoutineScheduler::startCoroutine(std::coroutine_handle<P> h, Handle<Trackable> owner, Options options,
                                           uint64_t parent) {
  return adopt(h, &h.promise(), std::move(owner), std::move(options), parent);
}

}  // namespace engine
