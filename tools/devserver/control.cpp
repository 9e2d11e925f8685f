/*
 * Lets a client read and change the one status held in AnswerStatus. A POST passes through
 * requestedStatus, which finds a number in the body or fields, and then through AnswerStatus::set,
 * which decides whether that number is allowed.
 */
#include "tools/devserver/control.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/json_document.h"
#include "tools/devserver/options.h"

namespace ink::devserver {
namespace {

std::optional<int> requestedStatus(const httplib::Request& req) {
  // A JSON body wins, whatever Content-Type came with it (curl -d sends a
  // form type by default).
  if (!req.body.empty() && !req.is_multipart_form_data()) {
    // A body that parses as JSON settles the matter. Text such as status=503 does not parse, and
    // goes on to the form and query fields below.
    const engine::JsonReadResult body = engine::parseJson(req.body, "the control body", engine::JsonLimits{1u << 16, 8});
    if (body) {
      const nlohmann::json& doc = *body.value;
      if (doc.is_object() && doc.contains("status") && doc["status"].is_number_integer()) {
        auto status = engine::jsonToInt(doc["status"], 0, 999);
        // The range here only makes the cast to int fit; 700 gets through and is refused later by
        // set.
        return status ? std::optional<int>(static_cast<int>(*status)) : std::nullopt;
      }
      // Valid JSON without a whole-number status, such as a bare 503, is refused even when the
      // query has a status field.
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
  // The number must use up the whole text: 50x stops at the x and is refused.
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
  // The handlers keep a reference to status, so each request sees its current value.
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
