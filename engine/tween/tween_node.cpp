#include "engine/tween/tween_node.h"

#include <algorithm>
#include <cmath>

namespace engine::tween_detail {

namespace {

struct PassPoint {
  int64_t pass;
  double position;  // within the pass, [0, length]
};

int64_t lastPass(int64_t pass, int64_t loops) {
  if (pass < 0) return 0;
  return loops > 0 ? std::min(pass, loops - 1) : pass;
}

// The loop a forward move ending at u (seconds after the delay) stands in.
// A point on a loop boundary is the end of the earlier loop, so that loop's
// end value is set before the next one begins: the loop k with
// k * length < u <= (k + 1) * length. Decided by those comparisons alone, so
// the same u always lands in the same loop whichever way it is found; `hint`
// is a likely answer that saves the division.
PassPoint pointEndingAt(double u, double length, int64_t loops, int64_t hint = -1) {
  if (u <= 0) return {0, 0};
  auto begins = [&](int64_t pass) { return static_cast<double>(pass) * length; };
  int64_t pass = hint;
  if (pass < 0 || !(begins(pass) < u && u <= begins(pass + 1))) {
    pass = static_cast<int64_t>(std::ceil(u / length)) - 1;
    if (pass < 0) pass = 0;
    while (pass > 0 && begins(pass) >= u) --pass;
    while (begins(pass + 1) < u) ++pass;
  }
  pass = lastPass(pass, loops);
  return {pass, std::clamp(u - begins(pass), 0.0, length)};
}

// The same for a backward move: a boundary point is the start of the later
// loop (k * length <= u < (k + 1) * length).
PassPoint pointStartingAt(double u, double length, int64_t loops) {
  if (u <= 0) return {0, 0};
  auto begins = [&](int64_t pass) { return static_cast<double>(pass) * length; };
  int64_t pass = static_cast<int64_t>(std::floor(u / length));
  if (pass < 0) pass = 0;
  while (pass > 0 && begins(pass) > u) --pass;
  while (begins(pass + 1) <= u) ++pass;
  pass = lastPass(pass, loops);
  return {pass, std::clamp(u - begins(pass), 0.0, length)};
}

}  // namespace

bool TweenNode::checkTarget(RunContext& ctx, bool& skip) {
  skip = false;
  if (!lostTarget()) return true;
  if (this == ctx.root) {
    ctx.targetLost = true;
    return false;
  }
  skip = true;  // a nested tween whose target went away sits out; the rest plays on
  return true;
}

bool TweenNode::seek(double from, double to, bool inclusive, bool reverse, RunContext& ctx) {
  bool skip = false;
  if (!checkTarget(ctx, skip)) return false;
  if (skip) return true;
  const double total = totalDuration();
  from = std::clamp(from, 0.0, total);
  to = std::clamp(to, 0.0, total);
  if (to > from || (to == from && !reverse)) return seekForward(from, to, inclusive, ctx);
  return seekBackward(from, to, inclusive, ctx);
}

bool TweenNode::renderPass(int64_t pass, double from, double to, bool inclusive, bool reverse, RunContext& ctx) {
  if (loopMode == LoopMode::Yoyo && pass % 2 == 1) {
    return render(length - from, length - to, inclusive, !reverse, ctx);
  }
  return render(from, to, inclusive, reverse, ctx);
}

bool TweenNode::seekForward(double a, double b, bool inclusive, RunContext& ctx) {
  if (b < delay) return true;
  inclusive = inclusive || a < delay;  // crossing the end of the delay visits time 0
  if (b == a && !inclusive) return true;

  if (!started) {
    started = true;
    begin();
    if (!fire(callbacks.onStart, ctx)) return false;
  }

  const int64_t loopsToPlay = loopCount();
  const bool reachesEnd = b >= totalDuration();

  if (length <= 0) {
    // Takes no time: every loop plays the moment the playhead gets here.
    for (int64_t pass = 0; pass < loopsToPlay; ++pass) {
      if (!renderPass(pass, 0, 0, true, false, ctx)) return false;
      if (!fire(callbacks.onStepComplete, ctx)) return false;
    }
  } else {
    const PassPoint start = pointEndingAt(std::max(a - delay, 0.0), length, loopsToPlay);
    // The last end is pinned: accumulated time may fall a hair short of it.
    const PassPoint end =
        reachesEnd ? PassPoint{loopsToPlay - 1, length} : pointEndingAt(b - delay, length, loopsToPlay, start.pass);
    for (int64_t pass = start.pass; pass <= end.pass; ++pass) {
      const bool first = pass == start.pass;
      const bool alreadyEnded = first && start.position >= length;
      if (alreadyEnded && pass < end.pass) continue;  // the last move stopped exactly on this loop's end
      const double from = first ? start.position : 0.0;
      const double to = pass == end.pass ? end.position : length;
      // A restart jumps back to 0 (a new point); a yoyo turns on a point it just visited.
      const bool passInclusive = first ? inclusive : loopMode == LoopMode::Restart;
      if (!renderPass(pass, from, to, passInclusive, false, ctx)) return false;
      if (to >= length && !alreadyEnded && !fire(callbacks.onStepComplete, ctx)) return false;
    }
  }

  if (!fire(callbacks.onUpdate, ctx)) return false;
  // A top-level node's onComplete is fired by the service once it has ended it.
  if (reachesEnd && this != ctx.root && !fire(callbacks.onComplete, ctx)) return false;
  return true;
}

bool TweenNode::seekBackward(double a, double b, bool inclusive, RunContext& ctx) {
  if (a < delay || (a == delay && !inclusive)) return true;
  if (!started) return true;  // never played forward: nothing to rewind

  const int64_t loopsToPlay = loopCount();

  if (length <= 0) {
    if (b > delay) return true;
    if (!renderPass(0, 0, 0, true, true, ctx)) return false;
    return fire(callbacks.onUpdate, ctx);
  }

  const PassPoint start =
      a >= totalDuration() ? PassPoint{loopsToPlay - 1, length} : pointStartingAt(a - delay, length, loopsToPlay);
  const PassPoint end = pointStartingAt(std::max(b - delay, 0.0), length, loopsToPlay);
  for (int64_t pass = start.pass; pass >= end.pass; --pass) {
    const bool first = pass == start.pass;
    if (first && start.position <= 0 && pass > end.pass) continue;
    const double from = first ? start.position : length;
    const double to = pass == end.pass ? end.position : 0.0;
    const bool passInclusive = first ? inclusive : loopMode == LoopMode::Restart;
    if (!renderPass(pass, from, to, passInclusive, true, ctx)) return false;
  }
  return fire(callbacks.onUpdate, ctx);
}

void SequenceNode::add(double at, std::unique_ptr<TweenNode> node) {
  const double end = at + node->totalDuration();
  auto place = std::upper_bound(children.begin(), children.end(), at,
                                [](double t, const Child& child) { return t < child.start; });
  children.insert(place, Child{at, std::move(node)});
  extend(end);
  lastStart = at;
}

bool SequenceNode::render(double from, double to, bool inclusive, bool reverse, RunContext& ctx) {
  // A long move is cut at every child start and end inside it, so events
  // happen in time order even when steps overlap: a callback at 0.1 s fires
  // before a tween ending at 0.2 s completes, whatever the step size.
  const bool forward = to > from || (to == from && !reverse);
  double cursor = from;
  bool first = true;
  while (true) {
    double next = to;
    for (const Child& child : children) {
      const double s = child.start;
      const double e = s + child.node->totalDuration();
      for (double edge : {s, e}) {
        if (forward ? (edge > cursor && edge < next) : (edge < cursor && edge > next)) next = edge;
      }
    }
    if (!walk(cursor, next, first ? inclusive : false, forward, ctx)) return false;
    if (next == to) return true;
    cursor = next;
    first = false;
  }
}

bool SequenceNode::walk(double from, double to, bool inclusive, bool forward, RunContext& ctx) {
  if (forward) {
    // Children in start order, so at a shared instant an ending step goes
    // before a starting one, and a later step wins a shared property.
    for (Child& child : children) {
      const double s = child.start;
      if (s > to) break;
      const double e = s + child.node->totalDuration();
      if (inclusive ? e < from : e <= from) continue;
      const bool childInclusive = inclusive ? s >= from : s > from;
      if (!child.node->seek(from - s, to - s, childInclusive, false, ctx)) return false;
    }
  } else {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const double s = it->start;
      const double e = s + it->node->totalDuration();
      if (e < to) continue;
      if (inclusive ? s > from : s >= from) continue;
      const bool childInclusive = inclusive ? e <= from : e < from;
      if (!it->node->seek(from - s, to - s, childInclusive, true, ctx)) return false;
    }
  }
  return true;
}

}  // namespace engine::tween_detail
