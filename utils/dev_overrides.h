#pragma once
// Development overrides: environment variables that point a service of a
// development build (or a test) at another address, such as a local
// development server.
//
//   if (auto url = DevOverrides::Get("INKTRAIL_UA_BASE_URL")) baseUrl = *url;
//
// They are honoured only where the build allows them: the CMake option
// INK_DEV_OVERRIDES (on by default, so development builds and the tests
// have them; off for a release package: -DINK_DEV_OVERRIDES=OFF). A
// release build ignores a set variable and says so once per variable on
// the engine console, so a build shipped to players keeps the addresses
// of its own configuration whatever the environment says. The values are
// never logged (an address may carry credentials).
//
// Names: "INKTRAIL_" + service + "_BASE_URL" (INKTRAIL_UA_BASE_URL for the
// user-acquisition report). Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace ink {

class DevOverrides {
 public:
  static constexpr bool ALLOWED =
#ifdef INK_DEV_OVERRIDES
      true;
#else
      false;
#endif

  // The variable's value when it is set, not empty and the build allows
  // overrides; none otherwise.
  static std::optional<std::string> Get(std::string_view variable) { return Get(variable, ALLOWED); }
  // The same with the build's switch given (tests of both kinds of build).
  static std::optional<std::string> Get(std::string_view variable, bool allowed);
};

}  // namespace ink
