/*
 * One loop turns pending SDL events into engine input or World notifications. Mouse and finger
 * positions both pass through toScreen, so listeners get a single coordinate space. A close
 * request is only noted while the queue drains and is reported after it.
 */
#include "engine/app/window_events.h"

#include <SDL.h>

#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// SDL's window points have a top-left origin; screen pixels a bottom-left one.
Vec2 toScreen(Renderer& r, float windowX, float windowY) { return r.windowPointToScreen({windowX, windowY}); }

}  // namespace

bool pumpWindowEvents(World& world, Renderer& renderer) {
  bool closed = false;
  SDL_Event e;
  Input& in = world.input();
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closed = true;
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) in.push({InputEvent::Kind::Back, 0, {}});
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL also synthesises mouse events from touches and marks them SDL_TOUCH_MOUSEID. They
        // are dropped here because the finger cases report the same touch; otherwise it would
        // arrive twice, as pointer 0 and under its own id.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          in.push({InputEvent::Kind::Down, 0, toScreen(renderer, static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
        break;
      case SDL_MOUSEMOTION:
        // Motion counts only while the left button is held, so hovering pushes no Move.
        if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID)
          in.push({InputEvent::Kind::Move, 0, toScreen(renderer, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          in.push({InputEvent::Kind::Up, 0, toScreen(renderer, static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int w = 0, h = 0;
        // Finger coordinates are fractions of the window, so its size scales them: x = 0.5 in a
        // window 800 points wide gives 400.
        SDL_GetWindowSize(renderer.sdlWindow(), &w, &h);
        Vec2 p = toScreen(renderer, e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
        // Adding 1 keeps id 0 for the mouse; finger 2345 becomes 346.
        int id = 1 + static_cast<int>(e.tfinger.fingerId % 1000);
        InputEvent::Kind kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::Down
                                : e.type == SDL_FINGERUP ? InputEvent::Kind::Up
                                                         : InputEvent::Kind::Move;
        in.push({kind, id, p});
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: world.notifyFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: world.notifyFocus(false); break;
          case SDL_WINDOWEVENT_MINIMIZED: world.notifyPause(true); break;
          case SDL_WINDOWEVENT_RESTORED: world.notifyPause(false); break;
          case SDL_WINDOWEVENT_CLOSE: closed = true; break;
          default: break;
        }
        break;
      default:
        break;
    }
  }
  // Closing the last window can queue both a window close and SDL_QUIT; the flag merges those
  // drained together into one notification.
  if (closed) world.notifyQuit();
  return closed;
}

}  // namespace engine
