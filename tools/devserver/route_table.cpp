#include "tools/devserver/route_table.h"

#include <algorithm>
#include <cstdio>

namespace ink::devserver {
namespace {

// A literal path as a std::regex pattern (httplib matches routes by regex).
std::string literalPattern(const std::string& path) {
  std::string pattern;
  for (char c : path) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern;
}

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

const char* MethodName(Method method) { return method == Method::Get ? "GET" : "POST"; }

bool RouteTable::add(Route route) {
  auto same = [&route](const Route& r) { return r.method == route.method && r.path == route.path; };
  if (route.path.empty() || route.path.front() != '/' || !route.handler ||
      std::any_of(routes_.begin(), routes_.end(), same)) {
    return false;
  }
  routes_.push_back(std::move(route));
  return true;
}

void RouteTable::installOn(httplib::Server& server) const {
  for (const Route& route : routes_) {
    std::string pattern = literalPattern(route.path);
    if (route.method == Method::Get) {
      server.Get(pattern, route.handler);
    } else {
      server.Post(pattern, route.handler);
    }
  }
  nlohmann::json index = nlohmann::json::array();
  for (const Route& route : routes_) {
    index.push_back({{"method", MethodName(route.method)}, {"path", route.path}, {"summary", route.summary}});
  }
  server.Get("/", [index](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, {{"success", 1}, {"routes", index}});
  });
}

void SendJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
  SendJson(res, status, {{"success", 0}, {"error_code", status}, {"message", message}});
}

bool HasFormBody(const httplib::Request& req) {
  const std::string type = req.get_header_value("Content-Type");
  return startsWith(type, "application/x-www-form-urlencoded") || startsWith(type, "multipart/form-data");
}

std::vector<std::string> FieldValues(const httplib::Request& req, const std::string& name) {
  std::vector<std::string> values;
  auto [first, last] = req.params.equal_range(name);
  for (auto it = first; it != last; ++it) {
    values.push_back(it->second);
  }
  auto [ffirst, flast] = req.files.equal_range(name);
  for (auto it = ffirst; it != flast; ++it) {
    values.push_back(it->second.content);
  }
  return values;
}

std::string ForLog(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x21 || c >= 0x7f || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace ink::devserver
