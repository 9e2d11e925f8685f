/*
 * Runs coroutines that suspend on timed waits. Starting one puts its frame into entries_, indexes
 * it by id and runs it to its first wait; each phase then asks due about the suspended ones and
 * resumes those that are ready. Stopping only marks an entry, and sweep later drops marked entries
 * and destroys their frames. While running_ names an executing routine, sweep does nothing, so a
 * frame is not destroyed underneath its own code.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <string>

#include "engine/base/console.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_) {
    if (e->handle) e->handle.destroy();
  }
}

RoutineId RoutineScheduler::start(Routine routine, Handle<Trackable> owner, Options options) {
  // An invalid routine gives the zero id, which no entry can have because nextId_ starts at 1.
  if (!routine.valid()) return {};
  auto h = routine.release();
  return adopt(h, &h.promise(), std::move(owner), std::move(options), 0);
}

RoutineId RoutineScheduler::startChild(Routine child, detail::RoutinePromiseBase& parent) {
  if (!child.valid()) return {};
  Entry* pe = nullptr;
  if (auto it = byId_.find(parent.id); it != byId_.end()) pe = it->second;
  // The child takes over owner and timer flag, so stopping by owner or on deactivation treats
  // parent and child alike.
  Handle<Trackable> owner = pe ? pe->owner : Handle<Trackable>{};
  Options o;
  if (pe) o.timer = pe->timer;
  auto h = child.release();
  RoutineId id = adopt(h, &h.promise(), owner, o, parent.id);
  if (pe && !pe->owned) {
    // An engine-owned parent makes an engine-owned child.
    if (auto it = byId_.find(id.value); it != byId_.end()) it->second->owned = false;
  }
  return id;
}

RoutineId RoutineScheduler::adopt(std::coroutine_handle<> h, detail::RoutinePromiseBase* p, Handle<Trackable> owner,
                                  Options options, uint64_t parent) {
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->parent = parent;
  e->handle = h;
  e->promise = p;
  e->owned = !owner.empty();
  e->ownerId = owner ? owner->instanceId() : 0;
  e->owner = std::move(owner);
  e->timer = options.timer;
  e->name = std::move(options.name);
  p->scheduler = this;
  p->id = e->id;
  Entry& ref = *e;
  // Registered before the first resume, because the body may start children at once and startChild
  // looks up the parent here.
  byId_[e->id] = e.get();
  entries_.push_back(std::move(e));
  ++liveCount_;
  // The owner was given but no longer resolves, so the routine is stopped without running a step.
  if (ref.owned && !ref.owner) {
    stopEntry(ref);
  } else {
    resume(ref);
  }
  return RoutineId{ref.id};
}

void RoutineScheduler::markWait(detail::RoutinePromiseBase& p, detail::WaitKind kind) {
  p.wait = kind;
  p.suspendFrame = time_.frameCount;
  p.suspendPhase = phase_;
}

void RoutineScheduler::resume(Entry& e) {
  // A child is resumed inside its parent's resume, so the outer id must be put back: with routine
  // 5 starting child 6, running_ goes 5, 6, 5 and then 0.
  uint64_t outer = running_;
  running_ = e.id;
  e.promise->wait = detail::WaitKind::None;
  e.handle.resume();
  running_ = outer;
  if (e.handle.done()) {
    if (e.promise->error) {
      try {
        std::rethrow_exception(e.promise->error);
      } catch (const std::exception& ex) {
        console::error(std::string("routine ") + (e.name.empty() ? "" : "'" + e.name + "' ") + "failed: " + ex.what());
      } catch (...) {
        console::error("routine failed with an unknown error");
      }
      e.promise->error = nullptr;
    }
    e.finished = true;
    // A routine may have been stopped during its own last run; stopEntry has then lowered
    // liveCount_ already.
    if (!e.stopped) {
      e.stopped = true;
      --liveCount_;
    }
    dirty_ = true;
  }
  if (e.stopped && !e.finished) dirty_ = true;
}

bool RoutineScheduler::isRunning(RoutineId id) const {
  auto it = byId_.find(id.value);
  return it != byId_.end() && !it->second->stopped;
}

bool WaitRoutine::await_ready() const noexcept { return id.value == 0; }

void RoutineScheduler::stopEntry(Entry& e) {
  if (e.stopped) return;
  // Set before the children are visited. The entry stays in entries_, so callers can keep looping
  // over the vector.
  e.stopped = true;
  --liveCount_;
  dirty_ = true;
  // Children end with their parent.
  for (auto& c : entries_) {
    if (c->parent == e.id && !c->stopped) stopEntry(*c);
  }
}

void RoutineScheduler::stop(RoutineId id) {
  if (auto it = byId_.find(id.value); it != byId_.end()) stopEntry(*it->second);
}

// Matches top-level routines only; children stopped along with them are not in the count.
size_t RoutineScheduler::stopNamed(uint64_t ownerId, std::string_view name, bool timersOnly) {
  size_t n = 0;
  for (auto& e : entries_) {
    if (!e->stopped && e->ownerId == ownerId && e->parent == 0 && e->name == name && (!timersOnly || e->timer)) {
      stopEntry(*e);
      ++n;
    }
  }
  return n;
}

bool RoutineScheduler::hasNamed(uint64_t ownerId, std::string_view name, bool timersOnly) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const std::unique_ptr<Entry>& e) {
    return !e->stopped && e->ownerId == ownerId && e->parent == 0 && e->name == name && (!timersOnly || e->timer);
  });
}

size_t RoutineScheduler::stopOwnedBy(uint64_t ownerId, bool includeTimers) {
  size_t n = 0;
  for (auto& e : entries_) {
    if (!e->stopped && e->owned && e->ownerId == ownerId && (includeTimers || !e->timer)) {
      stopEntry(*e);
      ++n;
    }
  }
  return n;
}

size_t RoutineScheduler::stopTimersOf(uint64_t ownerId) {
  size_t n = 0;
  for (auto& e : entries_) {
    if (!e->stopped && e->owned && e->ownerId == ownerId && e->timer) {
      stopEntry(*e);
      ++n;
    }
  }
  return n;
}

void RoutineScheduler::stopOnDeactivate(const std::unordered_set<uint64_t>& ownerIds) {
  if (ownerIds.empty() || liveCount_ == 0) return;
  for (auto& e : entries_) {
    if (!e->stopped && e->owned && !e->timer && ownerIds.count(e->ownerId)) stopEntry(*e);
  }
}

void RoutineScheduler::stopAll() {
  for (auto& e : entries_) stopEntry(*e);
  // Inside a running routine this returns at once, and dirty_ stays set for a later sweep.
  sweep();
}

bool RoutineScheduler::due(const Entry& e, bool endOfFramePhase) const {
  const auto& p = *e.promise;
  if (p.suspendPhase >= phase_) return false;  // began waiting in this very phase
  using detail::WaitKind;
  if (endOfFramePhase) return p.wait == WaitKind::EndOfFrame;
  if (p.wait == WaitKind::EndOfFrame || p.wait == WaitKind::None) return false;
  if (p.suspendFrame >= time_.frameCount) return false;  // never in the frame the wait began
  switch (p.wait) {
    case WaitKind::NextFrame: return true;
    // A wait of 0.5 begun at time 2.0 has until = 2.5, so a frame at 2.4 is passed over and one at
    // 2.55 resumes it.
    case WaitKind::GameTime: return time_.time >= p.until;
    case WaitKind::RealTime: return time_.realtimeSinceStartup >= p.until;
    case WaitKind::Condition: return !p.condition || p.condition();
    // A child sits after its parent in entries_, so when it ends during the walk the parent has
    // already been passed over and resumes in a later frame.
    case WaitKind::Routine: return !isRunning(RoutineId{p.awaited});
    default: return false;
  }
}

void RoutineScheduler::runPhase(bool endOfFrame) {
  ++phase_;
  const size_t n = entries_.size();  // routines started during the walk wait for the next phase
  for (size_t i = 0; i < n; ++i) {
    // Looked up by index on every turn, since a resumed routine may start others and make the
    // vector reallocate; the Entry itself does not move.
    Entry& e = *entries_[i];
    if (e.stopped) continue;
    if (e.owned && !e.owner) {  // the owning component is gone
      stopEntry(e);
      continue;
    }
    if (!due(e, endOfFrame)) continue;
    resume(e);
  }
  sweep();
}

void RoutineScheduler::runRoutinePhase() { runPhase(false); }
void RoutineScheduler::runEndOfFramePhase() { runPhase(true); }

void RoutineScheduler::sweep() {
  if (!dirty_ || running_ != 0) return;
  dirty_ = false;
  // Dead entries leave both containers before a frame is destroyed, so destructors that call back
  // in find consistent tables. Whatever they stop sets dirty_ again for the next sweep.
  std::vector<std::unique_ptr<Entry>> dead;
  auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& e) { return !e->stopped; });
  for (auto d = it; d != entries_.end(); ++d) dead.push_back(std::move(*d));
  entries_.erase(it, entries_.end());
  for (auto& e : dead) byId_.erase(e->id);
  // Destroying a frame may run destructors that stop or start routines.
  for (auto& e : dead) {
    if (e->handle) {
      auto h = std::exchange(e->handle, {});
      h.destroy();
    }
  }
}

}  // namespace engine
