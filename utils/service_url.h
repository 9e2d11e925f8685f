#pragma once
// The addresses our services may be sent to: https:// anywhere, plain
// http:// only to the loopback host (the development server and tests).
// No user part ("http://127.0.0.1:80@example.com" goes to example.com), no
// spaces or control characters, a numeric port. Used for every configured
// or overridden base address (user-acquisition report, data service).

#include <string>
#include <string_view>

namespace ink {

bool IsAllowedServiceUrl(std::string_view url);

// Form encoding of a query or body value: letters, digits and -_.~ stay, a
// space is "+", every other byte %XX.
std::string FormUrlEncode(std::string_view text);

}  // namespace ink
