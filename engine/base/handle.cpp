/*
 * Gives each Trackable its own anchor and an id counted up from 1, and clears the anchor on
 * destruction.
 */
#include "engine/base/handle.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextInstanceId{1};
}

Trackable::Trackable()
    : anchor_(std::make_shared<detail::Anchor>()), instanceId_(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {
  anchor_->target = this;
}

Trackable::~Trackable() { invalidateHandles(); }

}  // namespace engine
