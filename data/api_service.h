#pragma once
// APIService: the HTTP client of the data service.
//
//   APIService::getInstance()->RequestVersion("main",
//       [](bool ok, int error_code, std::optional<RequestVersionResponse> reply) { ... });
//
// Requests go through the World's engine::HttpClient; the console shows
// "Request: <url>" for each. Every request carries the headers
// "_kx_platform" ("android") and "_kx_version" (Constants::APP_VERSION_CODE),
// after the caller's own. A GET times out after `timeout` seconds
// (REQUEST_TIME_OUT, 15, when 0 or less); a POST after REQUEST_TIME_OUT.
//
// Replies: no reply at all, or a status other than 200 and 304, calls back
// (false, -1, none). A 200 or 304 body is parsed as JSON on a worker thread
// (the frame goes on meanwhile); back on the main thread a body that is not
// a well-formed reply calls back (false, -1, none), an envelope with
// success 1 calls back (true, 0, reply) and any other (false, error_code,
// reply).
//
// Threads. Callbacks always run on the main thread, in a later frame (never
// inside the call that sent the request). Only the parsing runs on the
// worker; it touches nothing but the body text. Destroying the service (its
// scene object, or the World) cancels what is under way: those callbacks
// never run.
//
// Addresses come from DataServiceConfig (data/data_service_config.h); a
// URL that is neither https:// nor http:// on the loopback host is not
// requested (the callback reports (false, -1, none)).

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/api_responses.h"
#include "data/db_records.h"
#include "engine/core/component.h"
#include "engine/net/http_client.h"

namespace engine {
class ComponentRegistry;
}
namespace platform {
class Worker;
}

namespace ink {

// Receives the time each request took (no logger is set in this game).
class APILogger {
 public:
  virtual ~APILogger() = default;
  // `path` is the path of the request URL ("/api/request_version"); `time`
  // the game seconds from sending to the reply.
  virtual void LogTime(const std::string& path, float time) = 0;
};

class APIService : public engine::Component {
 public:
  static constexpr const char* API_REQUEST_VERSION = "/api/request_version";
  static constexpr const char* API_UPDATE_VERSION = "/api/update_version";
  static constexpr const char* API_LOGIN = "/login/login_device";
  static constexpr const char* API_LOGIN_WITH_FB = "/login/login_firebase";
  static constexpr const char* API_LOGIN_WITH_FB_FIRST = "/login/login_firebase_first";

  static inline int REQUEST_TIME_OUT = 15;  // seconds
  static inline int UPDATE_TIME_OUT = 3;    // seconds

  template <class T>
  using Callback = std::function<void(bool ok, int error_code, std::optional<T> result)>;

  std::string_view typeName() const override { return "APIService"; }

  static inline engine::Handle<APIService> instance;
  // The registered instance; else one found in the loaded scenes; else a
  // new scene object "APIServices" with one. Null without a running World.
  static APIService* getInstance();

  // Base address of the data service (no trailing "/") and of the asset
  // server, from DataServiceConfig when the service wakes.
  std::string API_ENDPOINT;
  std::string ASSETS_ENDPOINT;
  std::shared_ptr<APILogger> logger;

  // GET API_ENDPOINT/api/request_version?config_set_name=<name>, 15 s.
  void RequestVersion(const std::string& config_set_name, Callback<RequestVersionResponse> callback);
  // GET API_ENDPOINT/api/update_version?config_set_name=..&client_version=..
  // &<name>_version=<version> for every local record, 3 s.
  void UpdateVersion(const std::vector<DBConfigVersion>& localVersions, const std::string& config_set_name,
                     Callback<UpdateVersionResponse> callback);

  // Generic requests, typed by the reply record (a type with
  // `static std::optional<T> Parse(std::string_view body, std::string* problem)`
  // deriving from BaseResponse).
  template <class T>
  void SendBaseRequest(const std::string& url, Callback<T> callback, int timeout = 0,
                       const engine::HttpHeaders& customHeader = {});
  template <class T>
  void SendBasePost(const std::string& url, const std::string& jsonBody, Callback<T> callback,
                    const engine::HttpHeaders& customHeader = {});

  // The query texts (URL-encoded forms) of the two requests.
  static std::string RequestVersionQuery(const std::string& config_set_name);
  static std::string UpdateVersionQuery(const std::vector<DBConfigVersion>& localVersions,
                                        const std::string& config_set_name);

  // Requests sent whose callback has not run yet.
  size_t PendingCount() const { return pending_ ? pending_->size() : 0; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  // A parsed reply travels as std::any holding std::optional<T>; an empty
  // std::any stands for none.
  using Parser = std::any (*)(std::string_view body, std::string* problem);
  using Delivery = std::function<void(std::any result)>;
  using PendingTable = std::unordered_map<uint64_t, Delivery>;

  template <class T>
  static Delivery MakeDelivery(Callback<T> callback);
  template <class T>
  static std::any ParseAs(std::string_view body, std::string* problem) {
    return std::any(T::Parse(body, problem));
  }

  void Register();
  void Send(engine::HttpRequest request, int timeout, Parser parser, Delivery delivery);
  void OnReply(uint64_t id, Parser parser, const std::string& path, double startTime, engine::HttpResponse response);
  void ProcessData(uint64_t id, Parser parser, std::string body);
  // Runs the delivery of `id` (on the main thread), at once.
  void Finish(uint64_t id, std::any result);
  // The same from a later frame.
  void FinishLater(uint64_t id);

  std::shared_ptr<PendingTable> pending_ = std::make_shared<PendingTable>();
  std::unordered_map<uint64_t, engine::HttpRequestId> inFlight_;
  std::unique_ptr<platform::Worker> worker_;
  uint64_t nextId_ = 1;
};

template <class T>
APIService::Delivery APIService::MakeDelivery(Callback<T> callback) {
  return [callback = std::move(callback)](std::any result) {
    if (!callback) return;
    std::optional<T> reply;
    if (result.has_value()) reply = std::any_cast<std::optional<T>>(std::move(result));
    if (!reply) {
      callback(false, -1, std::nullopt);
    } else if (reply->success == 1) {
      callback(true, 0, std::move(reply));
    } else {
      const int code = reply->error_code;
      callback(false, code, std::move(reply));
    }
  };
}

template <class T>
void APIService::SendBaseRequest(const std::string& url, Callback<T> callback, int timeout,
                                 const engine::HttpHeaders& customHeader) {
  engine::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.headers = customHeader;
  Send(std::move(request), timeout, &ParseAs<T>, MakeDelivery<T>(std::move(callback)));
}

template <class T>
void APIService::SendBasePost(const std::string& url, const std::string& jsonBody, Callback<T> callback,
                              const engine::HttpHeaders& customHeader) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.body = jsonBody;
  request.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  request.headers.insert(request.headers.end(), customHeader.begin(), customHeader.end());
  Send(std::move(request), REQUEST_TIME_OUT, &ParseAs<T>, MakeDelivery<T>(std::move(callback)));
}

void RegisterAPIService(engine::ComponentRegistry& registry);

}  // namespace ink
