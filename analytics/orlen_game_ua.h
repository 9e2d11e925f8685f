#pragma once
// OrlenGameUA: turns attributions into the install record of the
// user-acquisition reporter, stores it under "ua_saved_game_user" and has
// UANetwork post it until the server has accepted it once.
//
// Start-up: InitSDK(game_id, token) on the main thread before the first
// attribution (the token from UAServerConfig::Load). RecordUA runs on the
// main thread (MyAdjust queues the attribution there); the advertising-id
// query and the post complete asynchronously and continue on the main
// thread. The token is never written anywhere but into the request.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/attribution_client.h"
#include "utils/singleton_object.h"

namespace ink {

class OrlenGameUA : public SingletonObject<OrlenGameUA> {
 public:
  static constexpr const char* GAME_ID = "ink_trail";

  static inline std::string ua_game_id;
  static inline std::string ua_token;

  static OrlenGameUA* getInstance() { return SingletonObject::getInstance("OrlenGameUA"); }

  void InitSDK(const std::string& game_id, const std::string& token);
  void RecordUA(const platform::Attribution& attribution);
  // A second install source: an attribution as a map from text to value.
  void RecordUA(const nlohmann::ordered_json& kochavaAttribution);
  void CheckSendUser();
  void RecordInstall(const std::string& advertisingId, const platform::Attribution& attribution);
  void RecordInstall(const std::string& advertisingId, const nlohmann::ordered_json& attributionDictionary);
  // Answers the stored advertising id at once, or asks the attribution
  // client and stores what it answers; runs `callback` on the main thread.
  void CheckAdvertisingId(std::function<void(const std::string&)> callback);

  // The request routine: posts `json`, then `done(success, replyBody)` on
  // the main thread (empty text on failure).
  void PostRecord(const std::string& json, std::function<void(bool, const std::string&)> done);

  // The raw map of an attribution as compact JSON (absent values null,
  // costAmount the empty text when absent).
  static std::string RawData(const platform::Attribution& attribution);

 private:
  void StoreRecord(const std::string& json);
};

}  // namespace ink
