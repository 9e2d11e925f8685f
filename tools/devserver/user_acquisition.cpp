#include "tools/devserver/user_acquisition.h"

#include <chrono>

#include "engine/base/json_document.h"

namespace ink::devserver {
namespace {

// Compares without stopping at the first difference, so the answer time does
// not tell a sender how much of a guessed token was right.
bool sameSecret(const std::string& given, const std::string& expected) {
  unsigned char diff = given.size() == expected.size() ? 0 : 1;
  for (size_t i = 0; i < given.size(); ++i) {
    unsigned char e = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0;
    diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(given[i]) ^ e));
  }
  return diff == 0;
}

// An install record is a small flat object: deep nesting is refused before
// anything walks it (dump(), the listing), which would recurse.
const engine::JsonLimits RECORD_LIMITS{1u << 20, 32};

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

UserAcquisitionEndpoint::UserAcquisitionEndpoint(std::string token, const std::filesystem::path& dataDir,
                                                 const AnswerStatus& status)
    : token_(std::move(token)), status_(status), store_(dataDir / FILE_NAME) {}

void UserAcquisitionEndpoint::addRoutes(RouteTable& routes) {
  routes.add({Method::Post, PATH, "stores one install record (fields game_id, token; the record as JSON)",
              [this](const httplib::Request& req, httplib::Response& res) { handlePost(req, res); }});
  routes.add({Method::Get, RECEIVED_PATH, "lists the stored install records",
              [this](const httplib::Request& req, httplib::Response& res) { handleReceived(req, res); }});
}

bool UserAcquisitionEndpoint::tokenAccepted(const httplib::Request& req) const {
  auto tokens = FieldValues(req, "token");
  return tokens.size() == 1 && sameSecret(tokens.front(), token_);
}

void UserAcquisitionEndpoint::handlePost(const httplib::Request& req, httplib::Response& res) {
  if (!tokenAccepted(req)) {
    SendError(res, 403, "the access token is missing or not accepted");
    return;
  }
  auto gameIds = FieldValues(req, "game_id");
  if (gameIds.size() != 1 || gameIds.front().empty()) {
    SendError(res, 400, "one non-empty game_id is required");
    return;
  }
  std::string recordText;
  if (HasFormBody(req)) {
    auto records = FieldValues(req, RECORD_FIELD);
    if (records.size() != 1) {
      // Appended, not chained with +: GCC 12 takes the chain for an overflow (-Warray-bounds).
      std::string message = "one ";
      message += RECORD_FIELD;
      message += " field is required";
      SendError(res, 400, message);
      return;
    }
    recordText = records.front();
  } else {
    recordText = req.body;
  }
  engine::JsonReadResult parsed = engine::parseJson(recordText, "the install record", RECORD_LIMITS);
  if (!parsed) {
    SendError(res, 400, parsed.error);  // "the install record: nested deeper than 32 levels"
    return;
  }
  nlohmann::json record = std::move(*parsed.value);
  if (!record.is_object()) {
    SendError(res, 400, "the install record is not a JSON object");
    return;
  }

  const int status = status_.get();
  if (status < 200 || status > 299) {
    SendError(res, status, "the server is set to answer " + std::to_string(status));
    return;
  }
  nlohmann::json line = {{"game_id", gameIds.front()}, {"received_at", secondsNow()}, {"record", std::move(record)}};
  if (!store_.append(line)) {
    SendError(res, 500, "the record could not be stored");
    return;
  }
  SendJson(res, status, {{"success", 1}});
}

void UserAcquisitionEndpoint::handleReceived(const httplib::Request&, httplib::Response& res) const {
  SendJson(res, 200, {{"success", 1}, {"data", store_.readAll()}});
}

}  // namespace ink::devserver
