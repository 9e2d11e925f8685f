#pragma once
// HttpUtils::Get: a plain GET whose JSON reply is parsed into a record.
//
//   HttpUtils::Get<RequestVersionResponse>(url,
//       [](const RequestVersionResponse& reply) { ... },
//       [] { /* no reply, a status other than 200, or a body that does not parse */ });
//
// On status 200 the body is written to the engine console and parsed with
// T::Parse (see api_responses.h); `action` gets the record. Anything else
// (no reply at all included) calls `onFailed` when one is given. The URL
// follows the data service's rule (https://, or http:// on the loopback
// host); another is not requested and fails. Callbacks run on the main
// thread in a later frame. Without a running World nothing is sent and
// onFailed runs at once.

#include <functional>
#include <string>
#include <utility>

#include "data/api_service.h"
#include "data/data_service_config.h"
#include "engine/base/console.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/world.h"
#include "engine/net/http_client.h"

namespace ink {

class HttpUtils {
 public:
  template <class T>
  static void Get(const std::string& url, std::function<void(const T&)> action, std::function<void()> onFailed = {}) {
    engine::World* world = engine::World::current();
    auto* http = world ? world->service<engine::HttpClient>() : nullptr;
    if (!http || !DataServiceConfig::IsAllowedUrl(url)) {
      if (world) {
        world->mainThreadQueue()->post([onFailed] {
          if (onFailed) onFailed();
        });
      } else if (onFailed) {
        onFailed();
      }
      return;
    }
    engine::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = APIService::REQUEST_TIME_OUT;
    http->send(std::move(request), [action = std::move(action), onFailed = std::move(onFailed)](engine::HttpResponse r) {
      if (r.ok() && r.status == 200) {
        engine::console::info(r.body);
        if (std::optional<T> record = T::Parse(r.body, nullptr)) {
          if (action) action(*record);
          return;
        }
      }
      if (onFailed) onFailed();
    });
  }
};

}  // namespace ink
