#pragma once
// Desktop window events into the engine: the mouse's left button is touch
// 0, native touches are touches 1 and up, escape is the back key, focus
// changes raise the focus hooks, minimising and restoring raise the pause
// hooks, closing raises quit.

namespace engine {

class World;
class Renderer;

// Drains SDL's event queue; answers true when the window was closed.
bool pumpWindowEvents(World& world, Renderer& renderer);

}  // namespace engine
