/*
 * Keeps tweens in two lists and moves the active ones by the frame's time. add() puts a new node
 * in pending_ and answers a 64-bit key; handles and builders reach the node again through find(),
 * so a released key leads nowhere. update() moves pending_ into active_, walks it through
 * advance(), then runs the completions queued meanwhile. Ending a node marks it dead and frees its
 * slot at once, but its memory stays until the outermost Busy closes and sweep() runs. adopt()
 * instead takes a pending node out and gives it to a sequence.
 */
#include "engine/tween/tween_service.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/console.h"

namespace engine {

using tween_detail::CallbackNode;
using tween_detail::RunContext;
using tween_detail::SequenceNode;
using tween_detail::TweenNode;

namespace {

enum Placement { kAppend, kJoin, kInsert };

double nonNegative(double seconds) { return seconds > 0 ? seconds : 0.0; }  // NaN reads as 0 too

}  // namespace

// ---------------------------------------------------------------- handles

TweenHandle::TweenHandle(TweenService* service, uint64_t key) : service_(service), key_(key) {}

bool TweenHandle::alive() const {
  const TweenService* s = service();
  return s && s->find(key_);
}

bool TweenHandle::isPlaying() const {
  const TweenService* s = service();
  const TweenNode* n = s ? s->find(key_) : nullptr;
  return n && !n->paused;
}

bool TweenHandle::isPaused() const {
  const TweenService* s = service();
  const TweenNode* n = s ? s->find(key_) : nullptr;
  return n && n->paused;
}

void TweenHandle::kill(bool complete) const {
  if (TweenService* s = service()) s->kill(*this, complete);
}

void TweenHandle::pause() const {
  TweenService* s = service();
  if (TweenNode* n = s ? s->find(key_) : nullptr) n->paused = true;
}

void TweenHandle::resume() const {
  TweenService* s = service();
  if (TweenNode* n = s ? s->find(key_) : nullptr) n->paused = false;
}

double TweenHandle::elapsed() const {
  const TweenService* s = service();
  const TweenNode* n = s ? s->find(key_) : nullptr;
  return n ? n->elapsed : 0.0;
}

// Null makes the builder's edit() skip the change, so chained settings on an ended or running
// tween do nothing.
TweenNode* TweenHandle::editable() const {
  TweenService* s = service();
  return s ? s->editable(key_) : nullptr;
}

// -------------------------------------------------------------- sequences

SequenceBuilder& SequenceBuilder::append(const TweenHandle& step) { return place(step, kAppend, 0); }
SequenceBuilder& SequenceBuilder::join(const TweenHandle& step) { return place(step, kJoin, 0); }
SequenceBuilder& SequenceBuilder::insert(float seconds, const TweenHandle& step) { return place(step, kInsert, seconds); }

SequenceBuilder& SequenceBuilder::appendInterval(float seconds) {
  return edit([&](TweenNode& n) {
    auto& seq = static_cast<SequenceNode&>(n);
    // Taken before the length grows, so a join after an interval starts with the gap. At length 2,
    // an interval of 0.5 gives lastStart 2 and length 2.5, and the join goes to 2.
    seq.lastStart = seq.length;
    seq.length += nonNegative(seconds);
  });
}

SequenceBuilder& SequenceBuilder::appendCallback(std::function<void()> f) {
  return edit([&](TweenNode& n) {
    auto& seq = static_cast<SequenceNode&>(n);
    seq.add(seq.length, std::make_unique<CallbackNode>(std::move(f)));
  });
}

SequenceBuilder& SequenceBuilder::insertCallback(float seconds, std::function<void()> f) {
  return edit([&](TweenNode& n) {
    static_cast<SequenceNode&>(n).add(nonNegative(seconds), std::make_unique<CallbackNode>(std::move(f)));
  });
}

double SequenceBuilder::duration() const {
  const TweenService* s = service();
  const TweenNode* n = s ? s->find(key_) : nullptr;
  return n ? static_cast<const SequenceNode*>(n)->length : 0.0;
}

SequenceBuilder& SequenceBuilder::place(const TweenHandle& step, int where, float seconds) {
  TweenService* s = service();
  if (!s) return *this;
  // A key only indexes the slots of its own service; here it could match an unrelated tween. A
  // step with no service ends up in this branch too.
  if (step.service() != s) {
    console::error("tween sequence: the step belongs to another tween service; ignored");
    return *this;
  }
  s->adopt(key_, step.key_, where, nonNegative(seconds));
  return *this;
}

// ---------------------------------------------------------------- service

class TweenService::Busy {
 public:
  explicit Busy(TweenService& service) : service_(service) { ++service_.depth_; }
  // Nested calls made from callbacks only lower the count; the last one out sweeps, when no walk
  // up the stack still holds a node.
  ~Busy() {
    if (--service_.depth_ == 0) service_.sweep();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  TweenService& service_;
};

TweenService::~TweenService() {
  // Handles read as ended from here on, even from the nodes' destructors.
  invalidateHandles();
  slots_.clear();
  live_ = 0;
  // The lists move to locals so that the members are already empty while node destructors run at
  // the end of this body.
  auto active = std::move(active_);
  auto pending = std::move(pending_);
}

// The key holds the slot's generation in the high 32 bits and its index in the low 32: generation
// 3 in slot 5 gives 3 * 2^32 + 5 = 12884901893.
uint64_t TweenService::add(std::unique_ptr<Node> node) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // Taken only after emplace_back, which may move the whole array.
  Slot& slot = slots_[index];
  slot.node = node.get();
  node->slot = index;
  ++live_;
  pending_.push_back(std::move(node));
  return (static_cast<uint64_t>(slot.generation) << 32) | index;
}

TweenNode* TweenService::find(uint64_t key) const {
  const auto index = static_cast<uint32_t>(key);
  const auto generation = static_cast<uint32_t>(key >> 32);
  if (index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[index];
  // A reused slot has a newer generation, so old keys answer null rather than the slot's new
  // tween.
  return slot.generation == generation ? slot.node : nullptr;
}

TweenNode* TweenService::editable(uint64_t key) const {
  TweenNode* n = find(key);
  // An ended tween answers null without the warning. `completing` and `started` cover a pending
  // tween that is completed before its first update, when `active` is still false.
  if (n && (n->active || n->started || n->completing)) {
    console::warning("tween: settings changed after the tween started; ignored");
    return nullptr;
  }
  return n;
}

void TweenService::release(Node& node) {
  Slot& slot = slots_[node.slot];
  slot.node = nullptr;
  // The new generation makes every key to this node stale. Zero is skipped on wrap-around so that
  // the key 0 of a default handle matches no slot.
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots_.push_back(node.slot);
  --live_;
}

void TweenService::killNode(Node& node) {
  if (node.dead) return;
  // Marked dead and released before onKill runs: the callback sees the tween as ended, and a
  // second kill from inside it returns at the top.
  node.dead = true;
  garbage_ = true;
  release(node);
  if (node.callbacks.onKill) node.callbacks.onKill();
}

void TweenService::completeNode(Node& node) {
  // A step callback may ask to complete the tween that is being completed; `completing` stops that
  // recursion.
  if (node.dead || node.completing) return;
  Busy busy(*this);
  node.completing = true;
  if (node.loopCount() < 0) {
    // Never-ending: finish the loop it is in.
    const double length = node.passDuration();
    // Time without the delay. With delay 1, length 2 and elapsed 6, u is 5 and ceil(2.5) gives 3
    // loops, ending at 7. At u = 4, exactly on a loop end, it stays at 2 loops. The two while
    // loops correct a quotient that rounding pushed across a boundary.
    const double u = node.elapsed - node.delay;
    // The loop k with (k - 1) * length < u <= k * length, as the walk decides it.
    double loopsDone = u > 0 ? std::ceil(u / length) : 1.0;
    while (loopsDone > 1 && (loopsDone - 1) * length >= u) loopsDone -= 1;
    while (loopsDone * length < u) loopsDone += 1;
    // A finite count makes totalDuration() finite below. The cap is needed because converting a
    // larger double to int is undefined.
    node.loops = static_cast<int>(std::min(loopsDone, static_cast<double>(std::numeric_limits<int>::max())));
  }
  RunContext ctx{&node};
  const double from = node.elapsed;
  node.elapsed = node.totalDuration();
  // A tween that was never updated still has its events at time 0 to fire.
  const bool inclusive = node.firstVisit;
  node.firstVisit = false;
  node.seek(from, node.elapsed, inclusive, false, ctx);
  node.completing = false;
  // A callback killed it during the walk and onKill has fired, so onComplete must not follow.
  if (node.dead) return;
  if (ctx.targetLost) {
    killNode(node);
    return;
  }
  node.dead = true;
  garbage_ = true;
  release(node);
  if (node.callbacks.onComplete) node.callbacks.onComplete();
}

void TweenService::requestComplete(Node& node) {
  if (walking_) {
    // Queued by key, not by pointer: if the tween ends before the queue runs, or is queued twice,
    // find() answers null and the entry is skipped.
    deferredCompletes_.push_back((static_cast<uint64_t>(slots_[node.slot].generation) << 32) | node.slot);
  } else {
    completeNode(node);
  }
}

void TweenService::advance(Node& node, double dt) {
  RunContext ctx{&node};
  const double total = node.totalDuration();
  const double from = node.elapsed;
  // Time past the end is dropped: from 1.4 with dt 0.25 and total 1.5 it lands on 1.5. A
  // never-ending total is infinity, so the minimum is from + dt and the end test below fails.
  node.elapsed = std::min(from + dt, total);
  const bool inclusive = node.firstVisit;
  node.firstVisit = false;
  node.seek(from, node.elapsed, inclusive, false, ctx);
  if (node.dead) return;
  if (ctx.targetLost) {
    killNode(node);
    return;
  }
  // Holds for a tween of zero total on its first walk, even with dt 0.
  if (node.elapsed >= total) {
    node.dead = true;
    garbage_ = true;
    release(node);
    if (node.callbacks.onComplete) node.callbacks.onComplete();
  }
}

void TweenService::update(float gameDelta, float realDelta) {
  // The depth counts every Busy, so callbacks fired by a kill outside update() are refused as
  // well.
  if (depth_ > 0) {
    console::error("TweenService::update called from inside a tween callback; ignored");
    return;
  }
  Busy busy(*this);
  for (auto& node : pending_) {
    node->active = true;
    active_.push_back(std::move(node));
  }
  pending_.clear();

  // Read once, so a setSpeed() from a callback counts from the next update and all tweens of this
  // walk share one factor.
  const double factor = speed_;
  const double game = nonNegative(gameDelta) * factor;
  const double real = nonNegative(realDelta) * factor;

  // Nothing is added to active_ during the walk (new tweens wait in
  // pending_) and nothing is removed before the sweep.
  walking_ = true;
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    Node& node = *active_[i];
    if (node.dead) continue;
    // Tested before `paused`, so a paused tween whose target is gone is killed too.
    if (node.lostTarget()) {
      killNode(node);
      continue;
    }
    if (node.paused) continue;
    // With a delta of 0.1, speed 2 and time scale 0.5, the tween moves 0.1 seconds.
    advance(node, (node.timeMode == TimeMode::Game ? game : real) * node.timeScale);
  }
  walking_ = false;

  // walking_ is already false, so a completion asked for by these callbacks runs at once and the
  // queue does not grow under the loop.
  for (size_t i = 0; i < deferredCompletes_.size(); ++i) {
    if (Node* node = find(deferredCompletes_[i])) completeNode(*node);
  }
  deferredCompletes_.clear();
}

void TweenService::setSpeed(float factor) { speed_ = factor > 0 ? factor : 0.0f; }

SequenceBuilder TweenService::sequence() { return SequenceBuilder(this, add(std::make_unique<SequenceNode>())); }

CallBuilder TweenService::delayedCall(float seconds, std::function<void()> f) {
  auto node = std::make_unique<CallbackNode>(std::move(f));
  // The wait is the node's delay, since a callback has no length; calling delay() on the builder
  // replaces it.
  node->delay = nonNegative(seconds);
  return CallBuilder(this, add(std::move(node)));
}

template <class Match>
int TweenService::killMatching(Match match, bool complete) {
  Busy busy(*this);
  // Keys first: callbacks fired by the kills may add tweens to the lists.
  std::vector<uint64_t> keys;
  for (const auto* list : {&active_, &pending_}) {
    for (const auto& n : *list) {
      // The dead test must come first: a dead node's slot may already belong to a newer tween, and
      // the key would then name that one.
      if (!n->dead && match(*n)) keys.push_back((static_cast<uint64_t>(slots_[n->slot].generation) << 32) | n->slot);
    }
  }
  int ended = 0;
  for (uint64_t key : keys) {
    Node* n = find(key);
    // An earlier kill's callback may have ended this one or put it in a sequence; it is not
    // counted here.
    if (!n) continue;
    ++ended;
    if (complete) {
      requestComplete(*n);
    } else {
      killNode(*n);
    }
  }
  return ended;
}

template <class Match>
bool TweenService::anyMatching(Match match) const {
  for (const auto* list : {&active_, &pending_}) {
    for (const auto& n : *list) {
      if (!n->dead && match(*n)) return true;
    }
  }
  return false;
}

int TweenService::kill(const TweenId& id, bool complete) {
  if (id.empty()) return 0;
  return killMatching([&](const Node& n) { return n.id == id; }, complete);
}

int TweenService::kill(const TweenHandle& tween, bool complete) {
  if (tween.service() != this) return 0;
  Node* n = find(tween.key_);
  if (!n) return 0;
  Busy busy(*this);
  if (complete) {
    requestComplete(*n);
  } else {
    killNode(*n);
  }
  return 1;
}

int TweenService::killTarget(const Trackable* target, bool complete) {
  // A lost target reads as null, so a null argument would otherwise match every bound tween whose
  // target is gone.
  if (!target) return 0;
  return killMatching([&](const Node& n) { return n.bound && n.target.get() == target; }, complete);
}

int TweenService::killAll(bool complete) {
  return killMatching([](const Node&) { return true; }, complete);
}

bool TweenService::isTweening(const TweenId& id) const {
  if (id.empty()) return false;
  return anyMatching([&](const Node& n) { return n.id == id; });
}

bool TweenService::isTweeningTarget(const Trackable* target) const {
  if (!target) return false;
  return anyMatching([&](const Node& n) { return n.bound && n.target.get() == target; });
}

bool TweenService::adopt(uint64_t sequenceKey, uint64_t stepKey, int where, double seconds) {
  Node* seqNode = find(sequenceKey);
  if (!seqNode) return false;
  if (seqNode->active || seqNode->started || seqNode->completing) {
    console::error("tween sequence: steps can only be added before the sequence's first update; ignored");
    return false;
  }
  Node* step = find(stepKey);
  if (!step || step == seqNode || step->active || step->started || step->completing) {
    console::error("tween sequence: a step must be a new tween, not yet updated nor in a sequence; ignored");
    return false;
  }
  // A live node that was not updated yet is owned by pending_; ownership has to leave that list
  // before the sequence can take it.
  auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& n) { return n.get() == step; });
  if (it == pending_.end()) return false;
  std::unique_ptr<Node> owned = std::move(*it);
  pending_.erase(it);
  release(*owned);  // the sequence plays it now: its own handle reads as ended

  if (owned->loops < 0) {
    console::warning("tween sequence: a never-ending step plays once");
    // An infinite step would have no end to place on the sequence's timeline.
    owned->loops = 1;
  }
  auto& seq = static_cast<SequenceNode&>(*seqNode);
  // With length 2 and lastStart 1.5, append places the step at 2 and join at 1.5; `seconds` counts
  // only for insert.
  const double at = where == kAppend ? seq.length : where == kJoin ? seq.lastStart : seconds;
  seq.add(at, std::move(owned));
  return true;
}

void TweenService::sweep() {
  if (!garbage_) return;
  // Cleared before anything is destroyed, so a kill made by a destructor sets it again and that
  // call's own Busy sweeps.
  garbage_ = false;
  std::vector<std::unique_ptr<Node>> graveyard;
  auto collect = [&](std::vector<std::unique_ptr<Node>>& list) {
    // The stable partition keeps the survivors in creation order, which is the order update()
    // walks them in.
    auto dead = std::stable_partition(list.begin(), list.end(), [](const auto& n) { return !n->dead; });
    for (auto it = dead; it != list.end(); ++it) graveyard.push_back(std::move(*it));
    list.erase(dead, list.end());
  };
  collect(active_);
  collect(pending_);
  // The graveyard goes last, with the lists already consistent: destroying
  // a callback's captures may run code that calls back into the service.
}

}  // namespace engine
