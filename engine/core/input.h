#pragma once
// Touch input. Screen positions are pixels with the origin at the
// bottom-left. The mouse's left button is touch 0. The back key (escape on
// a desktop) is reported for the frame in which it was pressed.
//
// Phases per frame: Began in the first frame of a touch, Moved when its
// position changed since the last frame, Stationary otherwise, Ended in the
// frame it was lifted, Cancelled when the system took it. A touch that
// ended or was cancelled is gone the frame after.
//
// Sources feed raw events (down/move/up/cancel with a touch id, back); the
// frame loop calls beginFrame() once per frame, which applies every event
// queued since the last frame in order. Scripted input (InputScript)
// queues its events when their time has come.

#include <optional>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels, bottom-left origin
  Vec2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
  // True when the touch began over an interactive UI element; such a touch
  // belongs to the UI (the game's own touch handling should ignore it).
  bool overUI = false;
};

struct InputEvent {
  enum class Kind { Down, Move, Up, Cancel, Back } kind = Kind::Down;
  int id = 0;
  Vec2 position;  // screen pixels
};

class Input {
 public:
  // Raw events, applied at the next beginFrame().
  void push(const InputEvent& e) { queued_.push_back(e); }
  void beginFrame();

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* findTouch(int fingerId) const;
  bool backPressed() const { return back_; }
  // Marks a touch as the UI's (the pointer event system calls it when a
  // touch begins over an interactive element).
  void claimForUI(int fingerId);

 private:
  struct Held {
    Touch touch;
    Vec2 lastFramePosition;
    bool ended = false;
    bool cancelled = false;
    bool beganThisFrame = false;
  };
  std::vector<InputEvent> queued_;
  std::vector<Held> held_;
  std::vector<Touch> touches_;
  bool back_ = false;
};

}  // namespace engine
