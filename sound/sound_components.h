#pragma once
// Registers the sound library's component types (and their serialised
// fields) with a World's registry: SoundManager, SoundConfig, SoundButton.
// Call once per World before loading documents that hold them; the
// templates also need the engine's AudioSource (registered by the Engine).

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterSoundComponents(engine::ComponentRegistry& registry);

}  // namespace ink
