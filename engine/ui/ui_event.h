#pragma once
// A list of listeners for one UI event (a button's click, a toggle's value).
//
//   int id = button.onClick.add([] { ... });
//   button.onClick.remove(id);
//
// invoke() calls the listeners in the order they were added. Listeners may
// add and remove listeners, and may destroy the owner of the event, while it
// runs: listeners added during an invoke wait for the next one, listeners
// removed before their turn are skipped. A listener that throws is logged
// as an error and the others still run. Main thread only.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/console.h"

namespace engine {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UiEvent() = default;
  UiEvent(const UiEvent&) = delete;
  UiEvent& operator=(const UiEvent&) = delete;

  // Answers an id for remove(); ids are never reused by one event.
  int add(Listener listener) {
    const int id = state_->next++;
    state_->entries.push_back({id, std::move(listener)});
    return id;
  }
  // False when there was no listener of that id.
  bool remove(int id) {
    auto& e = state_->entries;
    for (auto it = e.begin(); it != e.end(); ++it) {
      if (it->id == id) {
        e.erase(it);
        return true;
      }
    }
    return false;
  }
  void clear() { state_->entries.clear(); }
  size_t size() const { return state_->entries.size(); }
  bool empty() const { return state_->entries.empty(); }

  void invoke(Args... args) {
    // The state outlives this event if a listener destroys the owner.
    std::shared_ptr<State> state = state_;
    std::vector<int> ids;
    ids.reserve(state->entries.size());
    for (const Entry& e : state->entries) ids.push_back(e.id);
    for (int id : ids) {
      Listener call;
      for (const Entry& e : state->entries) {
        if (e.id == id) {
          call = e.listener;
          break;
        }
      }
      if (!call) continue;
      try {
        call(args...);
      } catch (const std::exception& ex) {
        console::error(std::string("UI event listener threw: ") + ex.what());
      } catch (...) {
        console::error("UI event listener threw");
      }
    }
  }

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  struct State {
    std::vector<Entry> entries;
    int next = 1;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
