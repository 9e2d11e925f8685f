#pragma once
// The development server's routes. Each endpoint family (user acquisition,
// control, and later the data service) adds its routes to one table, which
// is installed on the HTTP server once before it starts listening.
//
// Paths are literal (no patterns) and matched without the query text, so a
// client that asks for "/user-acquisition?" or "/user-acquisition?a=b"
// reaches the route "/user-acquisition". Handlers run on the server's worker
// threads, several at a time: whatever they share must be synchronised.

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ink::devserver {

enum class Method { Get, Post };

const char* MethodName(Method method);

struct Route {
  Method method = Method::Get;
  std::string path;     // literal, e.g. "/user-acquisition"
  std::string summary;  // one line for the route index at "/"
  httplib::Server::Handler handler;
};

class RouteTable {
 public:
  // Adds a route; a second route with the same method and path is refused
  // (answers false) so two endpoint families cannot shadow each other.
  bool add(Route route);
  const std::vector<Route>& routes() const { return routes_; }
  // Registers every route, plus the index "GET /" listing them, on `server`.
  void installOn(httplib::Server& server) const;

 private:
  std::vector<Route> routes_;
};

// Sets `status` and a JSON body.
void SendJson(httplib::Response& res, int status, const nlohmann::json& body);

// The reply of a refused request: {"success":0,"error_code":status,"message":message}.
void SendError(httplib::Response& res, int status, const std::string& message);

// Every value given for the field `name`, from the query text, a URL-encoded
// body and multipart parts alike (in that order). Read from the raw texts:
// a pair given twice counts twice (httplib's own parsing keeps one copy).
std::vector<std::string> FieldValues(const httplib::Request& req, const std::string& name);

// True when the body is a form (URL-encoded or multipart) rather than a document.
bool HasFormBody(const httplib::Request& req);

// `text` with control characters and non-ASCII bytes written as %XX, so a
// request path cannot forge or split log lines.
std::string ForLog(const std::string& text);

}  // namespace ink::devserver
