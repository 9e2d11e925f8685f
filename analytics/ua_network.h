#pragma once
// UANetwork: posts the stored install record to the user-acquisition
// server, once per installation.
//
// The server's base address and the reporter's access token are settings
// of the resource "BuildConfig/UAConfig" ({"BaseUrl": ..., "Token": ...});
// in a development build (and the tests) the environment variable
// INKTRAIL_UA_BASE_URL overrides the base address (DevOverrides); a release
// package, built with -DINK_DEV_OVERRIDES=OFF, ignores it, so the token
// only ever goes to the configured server. The base address must be
// https://, except a plain http:// address on the loopback host
// (127.0.0.1, localhost, [::1]).
// The token goes into the request's query text only: it is never written
// to the console, a preference or a file.
//
// Main thread only. Replies arrive through the World's HttpClient, so
// callbacks run in a later frame, on the main thread.

#include <functional>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace ink {

struct UAServerConfig {
  std::string baseUrl;  // without the trailing "/"
  std::string token;

  static constexpr const char* RESOURCE_PATH = "BuildConfig/UAConfig";
  static constexpr const char* BASE_URL_ENV = "INKTRAIL_UA_BASE_URL";
  // Reads the settings; none (with a console warning) when the resource is
  // missing or malformed, or the base address is not allowed.
  static std::optional<UAServerConfig> Load(engine::World& world);
  // Whether `url` is https://, or http:// on the loopback host.
  static bool IsAllowedBaseUrl(const std::string& url);
};

class UANetwork {
 public:
  static constexpr const char* PATH = "/user-acquisition?";

  // Sends the stored record unless "ua_sent_to_server" is above 0; on
  // success stores 1 there (a failure stores nothing).
  static void SendGameUser();
  // Sends the stored record and reports success to `callback`; an empty
  // stored record reports failure at once, without a request.
  static void SendGameUser(std::function<void(bool)> callback);
  // Posts a fixed sample record; logs "Test send ok" / "Test send failed".
  static void TestSend();
  // The URL-encoded form text "game_id=...&token=...".
  static std::string FormText(const std::string& gameId, const std::string& token);
};

}  // namespace ink
