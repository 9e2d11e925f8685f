#include "engine/core/input.h"

#include <algorithm>

namespace engine {

const Touch* Input::findTouch(int fingerId) const {
  for (const Touch& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

void Input::claimForUI(int fingerId) {
  for (auto& h : held_) {
    if (h.touch.fingerId == fingerId) h.touch.overUI = true;
  }
  for (Touch& t : touches_) {
    if (t.fingerId == fingerId) t.overUI = true;
  }
}

void Input::beginFrame() {
  // Touches that ended or were cancelled last frame are gone now.
  held_.erase(std::remove_if(held_.begin(), held_.end(), [](const Held& h) { return h.ended || h.cancelled; }),
              held_.end());
  for (auto& h : held_) {
    h.beganThisFrame = false;
    h.lastFramePosition = h.touch.position;
  }
  back_ = false;

  // A touch lifted in the same frame it went down still gets its Began
  // frame: its up (and whatever follows for that id) waits a frame. Same
  // for a new down on an id that ended this frame.
  std::vector<InputEvent> deferred;
  auto isDeferred = [&](int id) {
    return std::any_of(deferred.begin(), deferred.end(), [id](const InputEvent& d) { return d.id == id; });
  };
  for (const InputEvent& e : queued_) {
    if (e.kind != InputEvent::Kind::Back && isDeferred(e.id)) {
      deferred.push_back(e);
      continue;
    }
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.touch.fingerId == e.id; });
    switch (e.kind) {
      case InputEvent::Kind::Back:
        back_ = true;
        break;
      case InputEvent::Kind::Down:
        if (it != held_.end() && (it->ended || it->cancelled)) {
          deferred.push_back(e);
        } else if (it != held_.end()) {
          it->touch.position = e.position;  // a repeated down moves the held touch
        } else {
          Held h;
          h.touch.fingerId = e.id;
          h.touch.position = e.position;
          h.lastFramePosition = e.position;
          h.beganThisFrame = true;
          held_.push_back(h);
        }
        break;
      case InputEvent::Kind::Move:
        if (it != held_.end() && !it->ended && !it->cancelled) it->touch.position = e.position;
        break;
      case InputEvent::Kind::Up:
        if (it != held_.end() && it->beganThisFrame) {
          deferred.push_back(e);
        } else if (it != held_.end() && !it->cancelled) {
          it->touch.position = e.position;
          it->ended = true;
        }
        break;
      case InputEvent::Kind::Cancel:
        if (it != held_.end() && it->beganThisFrame) deferred.push_back(e);
        else if (it != held_.end() && !it->ended) it->cancelled = true;
        break;
    }
  }
  queued_ = std::move(deferred);

  touches_.clear();
  for (auto& h : held_) {
    Touch t = h.touch;
    t.deltaPosition = h.beganThisFrame ? Vec2{} : t.position - h.lastFramePosition;
    if (h.cancelled) t.phase = TouchPhase::Cancelled;
    else if (h.beganThisFrame) t.phase = TouchPhase::Began;
    else if (h.ended) t.phase = TouchPhase::Ended;
    else if (t.deltaPosition.sqrMagnitude() > 0) t.phase = TouchPhase::Moved;
    else t.phase = TouchPhase::Stationary;
    touches_.push_back(t);
  }
}

}  // namespace engine
