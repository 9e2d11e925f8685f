/*
 * Checks a service address by cutting it down step by step, from scheme to authority to host and
 * port, and refuses it at the first broken rule. For http the remaining host must also be a
 * loopback name or address. The form encoder is independent of this check.
 */
#include "utils/service_url.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace ink {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Empty text fails, which refuses both "127..0.1" and a port that is just a colon.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// 127.x.y.z with four numbers 0..255.
bool IsLoopbackIPv4(std::string_view host) {
  int parts = 0;
  size_t start = 0;
  // The <= matters for a trailing dot: "127.0.0.1." gives one more, empty part and is refused.
  while (start <= host.size()) {
    const size_t dot = host.find('.', start);
    const std::string_view part = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // The length limit keeps the value at 999 or less before atoi sees it.
    if (!AllDigits(part) || part.size() > 3 || std::atoi(std::string(part).c_str()) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

std::string UrlLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool IsAllowedServiceUrl(std::string_view url) {
  bool secure = false;
  if (StartsWithNoCase(url, "https://")) {
    secure = true;
    url.remove_prefix(8);
  } else if (StartsWithNoCase(url, "http://")) {
    url.remove_prefix(7);
  } else {
    return false;
  }
  for (char c : url) {
    // Covers the path and query as well as the host. Backslashes are refused because some URL
    // parsers read them as slashes.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
  }
  const std::string_view authority = url.substr(0, url.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  std::string_view port;
  // Brackets come first because an IPv6 address contains colons itself: "[::1]:8080" splits into
  // "[::1]" and ":8080".
  if (host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon);
    host = host.substr(0, colon);
  }
  if (!port.empty() && (port.front() != ':' || !AllDigits(port.substr(1)))) return false;
  if (host.empty()) return false;
  if (secure) return true;
  const std::string lower = UrlLower(host);
  return lower == "localhost" || lower == "[::1]" || IsLoopbackIPv4(lower);
}

std::string FormUrlEncode(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // High four bits first, then the low four: '/' is 0x2F and becomes "%2F".
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

}  // namespace ink
