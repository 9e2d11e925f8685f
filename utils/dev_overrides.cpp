/*
 * Reads a named override from the process environment, or warns about it where overrides are
 * refused.
 */
#include "utils/dev_overrides.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/base/console.h"

namespace ink {

std::optional<std::string> DevOverrides::Get(std::string_view variable, bool allowed) {
  const std::string name(variable);
  const char* value = std::getenv(name.c_str());
  if (!value || !*value) return std::nullopt;
  if (allowed) return std::string(value);
  static std::mutex mutex;
  static std::set<std::string> reported;
  bool first = false;
  {
    std::lock_guard lock(mutex);
    // insert().second is true just the first time a name is seen; the flag lets the console be
    // called after the lock is released.
    first = reported.insert(name).second;
  }
  if (first) engine::console::warning(name + " is set but ignored: this build takes no development overrides");
  return std::nullopt;
}

}  // namespace ink
