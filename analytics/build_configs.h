#pragma once
// BuildConfigs: the build-time configuration asset with the ids and keys of
// the outside services, read from the JSON data asset
// "BuildConfig/BuildConfigs" (resources/BuildConfig/BuildConfigs.json):
//
//   { "IronSrcKey": "...", "AppLovinKey": "...", "UnityIOSId": "...",
//     "UnityAndroidId": "...", "OneSignalKey": "...", "AdjustKey": "...",
//     "AdjustSecrets": [secretId, info1, info2, info3, info4] }
//
// A field left out keeps its default (empty text, secrets all 0); a field of
// the wrong type, or AdjustSecrets not being five integers, makes the asset
// unreadable (a console warning, then none).
//
// AdjustSecrets is the attribution service's app secret: hand it to the
// attribution client and nothing else. It is never logged, and the record
// has no JSON writer so the logging facade cannot print it by accident.
//
// Lifetime: NullableInstance() loads the asset on first use and keeps it for
// the running World (one run of the game); a later World (a restarted
// engine, another test) loads it afresh from its own resources. Without a
// World, or when the asset is missing or broken, it answers none. Callers
// normally read it without a check: the asset is a required part of the
// build. Main thread only (it reads World::current()); the answer stays
// valid as long as it is held, so it may be handed to another thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ink {

struct BuildConfigs {
  static constexpr const char* RESOURCE_PATH = "BuildConfig/BuildConfigs";

  std::string IronSrcKey;      // app key of the IronSrc mediation
  std::string AppLovinKey;     // SDK key of the AdLovin network
  std::string UnityIOSId;      // UnityAds game id on iOS
  std::string UnityAndroidId;  // UnityAds game id on Android
  std::string OneSignalKey;    // app id of the push service
  std::string AdjustKey;       // app token of the attribution service
  // The attribution app secret: secret id, then four info parts. Secret.
  std::array<int64_t, 5> AdjustSecrets{};

  // The loaded asset, or none (see above).
  static std::shared_ptr<const BuildConfigs> NullableInstance();
};

// Reads the asset's JSON object; throws on a wrong shape (never quoting values).
void from_json(const nlohmann::json& j, BuildConfigs& config);

// Build constants that come from BuildConfigs (empty without the asset).
struct BuildConstants {
  static std::string UNITY_GAME_ID_IOS();
  static std::string UNITY_GAME_ID_ANDROID();
};

}  // namespace ink
