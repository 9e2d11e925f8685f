/*
 * Collects routes, registers them with httplib and gives handlers their shared tools for answers,
 * form fields and log text. add() fills the table, then installOn() copies the handlers and a JSON
 * index of them into the server, so a route added later is neither served nor listed. FieldValues
 * splits and decodes the raw query and URL-encoded body itself, using the helpers above it.
 */
#include "tools/devserver/route_table.h"

#include <algorithm>
#include <cstdio>

namespace ink::devserver {
namespace {

// A literal path as a std::regex pattern (httplib matches routes by regex).
std::string literalPattern(const std::string& path) {
  std::string pattern;
  for (char c : path) {
    // Without the backslash the '.' in "/images/sample.png" would match any character, so
    // "/images/sampleXpng" would reach the same handler.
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
  // One path may be used by both GET and POST; only the same pair is a duplicate. A refused route
  // leaves the table unchanged, and the caller learns of it only from the result.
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
  // The index is captured by copy, so answering it does not need the table. This route itself is
  // not in the list.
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
  // A prefix test, because parameters such as "; charset=utf-8" or a multipart boundary may follow
  // the type.
  return startsWith(type, "application/x-www-form-urlencoded") || startsWith(type, "multipart/form-data");
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form-URL decoding: '+' is a space, %XX a byte; a malformed escape stays as written.
std::string decodeFormText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Every value of `name` in "a=1&b=2&a=3", in order. httplib's own parsing
// keeps one copy of a pair given twice ("token=x&token=x"), which would let
// a field given twice pass as given once.
void collectFormValues(std::string_view text, const std::string& name, std::vector<std::string>& out) {
  while (!text.empty()) {
    // Pairs are split before decoding, so an encoded "%26" stays part of a value. With no '&'
    // left, npos makes substr take all the rest.
    const size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    // Names are compared decoded, so "%61=1" counts as a value of "a". A pair without '=' is all
    // name and gives an empty value; "a=b=c" gives "b=c".
    if (decodeFormText(pair.substr(0, eq)) != name) continue;
    out.push_back(eq == std::string_view::npos ? std::string() : decodeFormText(pair.substr(eq + 1)));
  }
}

}  // namespace

std::vector<std::string> FieldValues(const httplib::Request& req, const std::string& name) {
  std::vector<std::string> values;
  // The raw query text of the request line, then a URL-encoded body.
  const std::string_view target(req.target);
  if (const size_t q = target.find('?'); q != std::string_view::npos) {
    std::string_view query = target.substr(q + 1);
    query = query.substr(0, query.find('#'));
    collectFormValues(query, name, values);
  }
  if (startsWith(req.get_header_value("Content-Type"), "application/x-www-form-urlencoded")) {
    collectFormValues(req.body, name, values);
  }
  // Multipart parts come already parsed from httplib; equal_range yields each part of that name,
  // so repeats show up in the count here too.
  auto [ffirst, flast] = req.files.equal_range(name);
  for (auto it = ffirst; it != flast; ++it) {
    values.push_back(it->second.content);
  }
  return values;
}

std::string ForLog(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex digits
  // instead of a sign-extended number.
  for (unsigned char c : text) {
    // '%' is escaped too, which keeps the log unambiguous: a real newline becomes "%0A", while the
    // literal text "%0A" becomes "%250A".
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
