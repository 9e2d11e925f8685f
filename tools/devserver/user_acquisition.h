#pragma once
// The user-acquisition endpoint: the game posts each install record once.
//
//   POST /user-acquisition   (also reached as "/user-acquisition?...")
//     game_id, token   form fields: in the query text (the game's form), in a
//                      URL-encoded body or in multipart parts.
//     the record       the install record as a JSON object: the whole body
//                      when the body is not a form (the game sends it with
//                      Content-Type application/json), else the form field
//                      "game_user".
//   Answers, in this order of checks:
//     403  the token is missing, given twice or not the accepted one
//     400  game_id missing, empty or given twice; the record missing, not
//          JSON or not a JSON object
//     the answer status (AnswerStatus): 2xx stores the post and answers
//          {"success":1}; any other status stores nothing and answers
//          {"success":0,"error_code":status,...}
//     500  the record could not be written (nothing is reported as stored)
//
//   GET /user-acquisition/received
//     {"success":1,"data":[...]}: every stored post, oldest first.
//
// Each accepted post is one line of <data-dir>/user_acquisition.jsonl:
//   {"game_id":"...","received_at":<seconds since 1970 UTC>,"record":{...}}
// The token is checked and dropped: it is never stored, listed or logged.

#include <filesystem>
#include <string>

#include "tools/devserver/control.h"
#include "tools/devserver/jsonl_store.h"
#include "tools/devserver/route_table.h"

namespace ink::devserver {

class UserAcquisitionEndpoint {
 public:
  static constexpr const char* PATH = "/user-acquisition";
  static constexpr const char* RECEIVED_PATH = "/user-acquisition/received";
  static constexpr const char* RECORD_FIELD = "game_user";
  static constexpr const char* FILE_NAME = "user_acquisition.jsonl";

  // `status` must outlive this endpoint; the endpoint must outlive the server
  // its routes are installed on.
  UserAcquisitionEndpoint(std::string token, const std::filesystem::path& dataDir, const AnswerStatus& status);

  void addRoutes(RouteTable& routes);

 private:
  void handlePost(const httplib::Request& req, httplib::Response& res);
  void handleReceived(const httplib::Request& req, httplib::Response& res) const;
  bool tokenAccepted(const httplib::Request& req) const;

  const std::string token_;
  const AnswerStatus& status_;
  JsonLinesStore store_;
};

}  // namespace ink::devserver
