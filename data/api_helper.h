#pragma once
// APIHelper: the data service's flows on top of APIService.
//
//   APIHelper::CONFIG_SET_NAME = MyFirebase::GetConfigSetName();   // start-up
//   APIHelper::UpdateGameVersion([](bool ok) { ... });             // language rows up to date
//   APIHelper::RequestCountry([](const std::string& code) { ... }); // "" when unknown
//
// The update flow. It sends the versions held locally (a set without a row
// is sent as version 0, e.g. language_version=0 on a fresh install). On a
// successful reply, in one database transaction: the reply's language rows
// (when it carries "languages") replace every stored row, then each handled
// set's version row takes the reply's version (a set the reply does not
// list keeps its row). A failed request stores nothing; a failed write
// undoes the whole update and reports false. onFinish runs on the main
// thread with the outcome.
//
// Main thread only. Nothing in the game starts these flows; they are
// offered to callers.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/api_responses.h"
#include "engine/core/routine.h"

namespace ink {

class APIHelper {
 public:
  // Tokens of a logged-in player (nothing sets them in this game).
  static inline std::string TEST_TOKEN;
  static inline std::string PLAYER_TOKEN;
  // The config set whose versions are asked for; set at start-up.
  static inline std::string CONFIG_SET_NAME = "main";
  // The IP-to-country look-up (DataServiceConfig's CountryUrl, filled when
  // APIService wakes).
  static inline std::string API_GET_COUNTRY;

  // The content sets the update flow handles, in order.
  static const std::vector<std::string>& HandledSets();

  // APIService::RequestVersion(CONFIG_SET_NAME, ...); logs "request version "
  // with the outcome and the reply, then hands (ok, error_code, reply) on.
  static void RequestVersion(std::function<void(bool, int, std::optional<RequestVersionResponse>)> callback);
  static void UpdateGameVersion(std::function<void(bool)> onFinish);
  // True when the local version table is missing or empty.
  static bool IsNeedUpdateVersion();
  static bool IsLoggedIn() { return !PLAYER_TOKEN.empty(); }
  // GET API_GET_COUNTRY; the reply's "countryCode" on status 200 or 304,
  // the empty text on any other outcome. Never fails toward the caller;
  // the callback runs on the main thread in a later frame.
  static void RequestCountry(std::function<void(const std::string&)> callback);
  // Starts a timed routine hosted by the APIService instance.
  static engine::RoutineId StartRoutine(engine::Routine routine);

  // The update flow's handling of a reply (the network part left out).
  static bool ApplyUpdate(const UpdateVersionResponse& reply);
};

}  // namespace ink
