/*
 * Sends the data service's requests and leads each reply to its callback. Send files the delivery
 * in pending_ under a fresh id, and later steps pass that id on: OnReply sorts replies by status,
 * ProcessData parses a usable body on the worker, and Finish, FinishLater or the posted task takes
 * the delivery out of the table and runs it. Taking it out first keeps a callback from running
 * twice. Destroying the service drops the table, and with it the callbacks still waiting.
 */
#include "data/api_service.h"

#include <utility>

#include "data/api_helper.h"
#include "data/data_service_config.h"
#include "engine/base/console.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "platform/worker.h"
#include "utils/constants.h"
#include "utils/my_utils.h"
#include "utils/service_url.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// The path of a URL: from the first "/" after the authority up to the query.
std::string UrlPath(const std::string& url) {
  // With "://" at index 5, the search for "/" starts at 8, past the scheme's own slashes. Cutting
  // the query gives the logger one path whatever the parameters.
  const size_t scheme = url.find("://");
  const size_t from = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (from == std::string::npos) return "/";
  const size_t to = url.find_first_of("?#", from);
  return url.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

}  // namespace

APIService* APIService::getInstance() {
  if (APIService* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  for (APIService* found : world->findObjectsOfType<APIService>(true)) {
    if (found->gameObject().destroyPending()) continue;
    found->Register();
    return found;
  }
  APIService& created = world->createObject("APIServices").addComponent<APIService>();
  // Adding the component may already have run awake, and so Register; the test avoids loading the
  // configuration twice.
  if (!instance.get()) created.Register();
  return &created;
}

// The first registered service wins, and a later one destroys its own scene object. One that
// getInstance has already registered returns at once.
void APIService::awake() {
  APIService* live = instance.get();
  if (live == this) return;
  if (live) {
    world().destroy(gameObject());
    return;
  }
  Register();
}

// Has to run before a request is sent, since the request URLs start with API_ENDPOINT.
void APIService::Register() {
  instance = this;
  world().dontDestroyOnLoad(gameObject());
  const DataServiceConfig config = DataServiceConfig::Load(world());
  API_ENDPOINT = config.apiEndpoint;
  ASSETS_ENDPOINT = config.assetsEndpoint;
  APIHelper::API_GET_COUNTRY = config.countryUrl;
}

void APIService::onDestroy() {
  if (auto* http = world().service<engine::HttpClient>()) {
    for (const auto& entry : inFlight_) http->cancel(entry.second);
  }
  inFlight_.clear();
  // Joins the worker; parses not yet started are dropped. A finished one
  // may still sit in the main-thread queue: it finds no table and does nothing.
  worker_.reset();
  // With the table's lasting owner gone, weak references to it no longer lock, so tasks still
  // queued end without calling back. Send and Finish use pending_ unchecked and must not be called
  // after this.
  pending_.reset();
}

// ------------------------------------------------------------- requests

std::string APIService::RequestVersionQuery(const std::string& config_set_name) {
  return "config_set_name=" + FormUrlEncode(config_set_name);
}

std::string APIService::UpdateVersionQuery(const std::vector<DBConfigVersion>& localVersions,
                                           const std::string& config_set_name) {
  std::string query = "config_set_name=" + FormUrlEncode(config_set_name) +
                      "&client_version=" + std::to_string(Constants::APP_VERSION_CODE);
  // A record named language at version 3 adds "&language_version=3"; an empty list adds nothing.
  for (const DBConfigVersion& version : localVersions) {
    query += '&';
    query += FormUrlEncode(version.name + "_version");
    query += '=';
    query += std::to_string(version.version);
  }
  return query;
}

void APIService::RequestVersion(const std::string& config_set_name, Callback<RequestVersionResponse> callback) {
  SendBaseRequest<RequestVersionResponse>(
      API_ENDPOINT + API_REQUEST_VERSION + "?" + RequestVersionQuery(config_set_name), std::move(callback));
}

void APIService::UpdateVersion(const std::vector<DBConfigVersion>& localVersions, const std::string& config_set_name,
                               Callback<UpdateVersionResponse> callback) {
  SendBaseRequest<UpdateVersionResponse>(
      API_ENDPOINT + API_UPDATE_VERSION + "?" + UpdateVersionQuery(localVersions, config_set_name),
      std::move(callback), UPDATE_TIME_OUT);
}

void APIService::Send(engine::HttpRequest request, int timeout, Parser parser, Delivery delivery) {
  engine::console::info("Request: " + request.url);
  const double startTime = world().time().time;
  const uint64_t id = nextId_++;
  // Filed before the checks below, because FinishLater and OnReply's later steps look the delivery
  // up by id.
  pending_->emplace(id, std::move(delivery));

  if (timeout <= 0) timeout = REQUEST_TIME_OUT;
  SimpleLog::Log("Set Time out", timeout);
  request.timeoutSeconds = timeout;
  request.headers.emplace_back("_kx_platform", MyUtils::GetCurrentRuntimePlatform());
  request.headers.emplace_back("_kx_version", std::to_string(Constants::APP_VERSION_CODE));

  auto* http = world().service<engine::HttpClient>();
  if (!http || !DataServiceConfig::IsAllowedUrl(request.url)) {
    if (http) engine::console::warning("Data service: not requested (https://, or http:// on the loopback host only): " + request.url);
    FinishLater(id);
    return;
  }
  const std::string path = UrlPath(request.url);
  engine::Handle<APIService> self(this);
  // The handle covers a reply that comes after the service is gone. OnReply erases this inFlight_
  // entry, so send must return before it calls back, or a finished request would stay listed.
  inFlight_[id] = http->send(std::move(request), [self, id, parser, path, startTime](engine::HttpResponse response) {
    if (APIService* service = self.get()) service->OnReply(id, parser, path, startTime, std::move(response));
  });
}

void APIService::OnReply(uint64_t id, Parser parser, const std::string& path, double startTime,
                         engine::HttpResponse response) {
  inFlight_.erase(id);
  if (logger) logger->LogTime(path, static_cast<float>(world().time().time - startTime));
  if (!response.ok()) {
    SimpleLog::Log("Request response null");
    Finish(id, {});
  } else if (response.status == 200 || response.status == 304) {
    ProcessData(id, parser, std::move(response.body));
  } else {
    SimpleLog::Log("Request response", response.status);
    Finish(id, {});
  }
}

void APIService::ProcessData(uint64_t id, Parser parser, std::string body) {
  if (!worker_) worker_ = std::make_unique<platform::Worker>();
  std::weak_ptr<PendingTable> table = pending_;
  std::weak_ptr<engine::MainThreadQueue> queue = world().mainThreadQueue();
  // The task holds only the body, the parser and weak references: nothing
  // of the World is touched off the main thread.
  worker_->post([id, parser, body = std::move(body), table, queue]() mutable {
    SimpleLog::Log("Process data: ", body);
    std::string problem;
    // A failed parse still gives a filled std::any, holding an empty optional; MakeDelivery
    // reports it just like an empty std::any.
    std::any result = parser(body, &problem);
    if (!problem.empty()) SimpleLog::LogWarning("Process data:", problem);
    std::shared_ptr<engine::MainThreadQueue> main = queue.lock();
    if (!main) return;
    main->post([id, table, result = std::move(result)]() mutable {
      std::shared_ptr<PendingTable> pending = table.lock();
      if (!pending) return;
      auto it = pending->find(id);
      if (it == pending->end()) return;
      // Moved out and erased before it runs, because the callback may send another request and so
      // change the table. The local pending keeps the table alive even if the callback destroys
      // the service.
      Delivery delivery = std::move(it->second);
      pending->erase(it);
      delivery(std::move(result));
    });
  });
}

void APIService::Finish(uint64_t id, std::any result) {
  auto it = pending_->find(id);
  if (it == pending_->end()) return;
  Delivery delivery = std::move(it->second);
  pending_->erase(it);
  // Comes last because the callback may destroy this service; no member is used after it.
  delivery(std::move(result));
}

// Lets Send turn a request down without running the callback inside the caller's own call. The
// task holds the table weakly and does not capture this, so it may outlive the service.
void APIService::FinishLater(uint64_t id) {
  std::weak_ptr<PendingTable> table = pending_;
  world().mainThreadQueue()->post([id, table] {
    std::shared_ptr<PendingTable> pending = table.lock();
    if (!pending) return;
    auto it = pending->find(id);
    if (it == pending->end()) return;
    Delivery delivery = std::move(it->second);
    pending->erase(it);
    delivery(std::any());
  });
}

void RegisterAPIService(engine::ComponentRegistry& registry) { registry.add<APIService>("APIService"); }

}  // namespace ink
