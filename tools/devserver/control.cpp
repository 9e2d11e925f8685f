#include "tools/devserver/control.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "tools/devserver/options.h"

namespace ink::devserver {
namespace {

std::optional<int> requestedStatus(const httplib::Request& req) {
  // A JSON body wins, whatever Content-Type came with it (curl -d sends a
  // form type by default).
  if (!req.body.empty() && !req.is_multipart_form_data()) {
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_discarded()) {
      if (body.is_object() && body.contains("status") && body["status"].is_number_integer()) {
        auto status = body["status"].get<std::int64_t>();
        if (status < 0 || status > 999) {
          return std::nullopt;
        }
        return static_cast<int>(status);
      }
      return std::nullopt;
    }
  }
  auto values = FieldValues(req, "status");
  if (values.size() != 1) {
    return std::nullopt;
  }
  int status = 0;
  const std::string& text = values.front();
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), status);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return status;
}

}  // namespace

bool AnswerStatus::set(int status) {
  if (!IsAnswerStatus(status)) {
    return false;
  }
  status_.store(status);
  return true;
}

void AddControlRoutes(RouteTable& routes, AnswerStatus& status) {
  routes.add({Method::Get, "/control/status", "the status answered to user-acquisition posts",
              [&status](const httplib::Request&, httplib::Response& res) {
                SendJson(res, 200, {{"success", 1}, {"status", status.get()}});
              }});
  routes.add({Method::Post, "/control/status", "sets the status answered to user-acquisition posts",
              [&status](const httplib::Request& req, httplib::Response& res) {
                auto wanted = requestedStatus(req);
                if (!wanted || !status.set(*wanted)) {
                  SendError(res, 400, "status wants a whole number 200..599");
                  return;
                }
                SendJson(res, 200, {{"success", 1}, {"status", status.get()}});
              }});
}

}  // namespace ink::devserver
