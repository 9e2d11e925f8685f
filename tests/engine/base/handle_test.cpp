/*
 * Checks that a handle follows its object through base and derived types and reads as null after
 * the object is destroyed.
 */
#include "engine/base/handle.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

struct Base : Trackable { int value = 1; };
struct Derived : Base { int extra = 2; };

TEST(Handle, ReadsAsNoneOnceTheTargetIsDestroyed) {
  Handle<Base> h;
  EXPECT_TRUE(h.empty());
  EXPECT_FALSE(h);
  {
    auto d = std::make_unique<Derived>();
    h = d.get();
    Handle<Derived> hd = d->handle<Derived>();
    Handle<Base> up = hd;
    EXPECT_EQ(h.get(), up.get());
    EXPECT_EQ(h.as<Derived>().get(), d.get());
    EXPECT_EQ(h->value, 1);
  }
  EXPECT_FALSE(h);
  // A handle that lost its target still differs from one never set: get() is null, yet empty()
  // stays false.
  EXPECT_FALSE(h.empty());
  EXPECT_EQ(h.get(), nullptr);
  EXPECT_FALSE(h.as<Derived>());
}

TEST(Handle, InstanceIdsAreUnique) {
  Base a, b;
  EXPECT_NE(a.instanceId(), b.instanceId());
}

}  // namespace
}  // namespace engine
