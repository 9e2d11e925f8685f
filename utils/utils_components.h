#pragma once
// Registers the utils library's component types (and their serialised
// fields) with a World's registry: MyMiniProfiler, CallFuncDelay,
// MainThreadExecutor, Pooling. Call once per World
// before loading documents that hold them.

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterUtilsComponents(engine::ComponentRegistry& registry);

}  // namespace ink
