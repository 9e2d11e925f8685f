#pragma once
// Platform names of the user-acquisition reporter.

#include <string>

namespace ink {

struct OrlenUtils {
  // The engine's identifier of the running platform.
  static constexpr const char* platform = "Android";
  // The platform name written into install records: "android".
  static std::string GetCurrentRuntimePlatform();
};

}  // namespace ink
