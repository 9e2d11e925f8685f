/*
 * Turns the command-line arguments into ServerOptions or a single error text. ParseServerOptions
 * goes through them once from left to right, finds each option's value, checks it and stops at the
 * first one it refuses. Values collect in a local ServerOptions that is moved into the result only
 * at the end, so a refused command line leaves result.options unset. An option given again
 * overwrites the earlier value.
 */
#include "tools/devserver/options.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace ink::devserver {
namespace {

std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be used up: "80x" stops at the x and is refused, as are "+80" and " 80".
  // "-5" does parse, so range checks are left to the caller.
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> readTokenFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::string line;
  std::getline(in, line);
  // getline drops the '\n', but a file with Windows line ends still leaves a '\r', which would
  // become part of the token. An empty file gives an empty token, not none, and is refused later
  // as empty.
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
    line.pop_back();
  }
  return line;
}

}  // namespace

bool IsAnswerStatus(int status) { return status >= 200 && status <= 599; }

std::string ServerUsage() {
  return "usage: inktrail-devserver (--token TOKEN | --token-file FILE)\n"
         "                          [--port N] [--data-dir DIR] [--status CODE] [--content-dir DIR]\n"
         "                          [--image-dir DIR]\n"
         "  --port N           port on 127.0.0.1, 0 for a free one (default 0)\n"
         "  --data-dir DIR     folder for received records (default devserver-data)\n"
         "  --status CODE      status answered to user-acquisition posts, 200..599 (default 200)\n"
         "  --token TOKEN      access token user-acquisition posts must carry\n"
         "  --token-file FILE  the access token, from the first line of FILE\n"
         "  --content-dir DIR  the data service's versions.json and languages.json\n"
         "  --image-dir DIR    pictures served by /images/file\n";
}

ParsedOptions ParseServerOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  ServerOptions options;
  bool haveToken = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first '=' only, so "--token=a=b" gives the value "a=b". "--port=" sets an
    // empty value, which keeps the next argument from being taken in its place.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Ends parsing at once, so mistakes after --help are not reported, while one before it already
    // is.
    if (name == "--help" || name == "-h") {
      result.help = true;
      return result;
    }
    // Names are checked before a value is looked for, so a mistyped last option is called unknown
    // instead of lacking a value. It also means the final else below can only be --token-file.
    if (name != "--port" && name != "--data-dir" && name != "--status" && name != "--token" &&
        name != "--token-file" && name != "--content-dir" && name != "--image-dir") {
      result.error = "unknown option " + name;
      return result;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        result.error = name + " needs a value";
        return result;
      }
      // Takes the next argument whatever it looks like: in "--token --port" the token is "--port".
      value = args[++i];
    }
    if (name == "--port") {
      auto port = parseInt(*value);
      if (!port || *port < 0 || *port > 65535) {
        result.error = "--port wants a number 0..65535";
        return result;
      }
      options.port = *port;
    } else if (name == "--data-dir") {
      if (value->empty()) {
        result.error = "--data-dir wants a folder";
        return result;
      }
      options.dataDir = *value;
    } else if (name == "--status") {
      auto status = parseInt(*value);
      if (!status || !IsAnswerStatus(*status)) {
        result.error = "--status wants an HTTP status 200..599";
        return result;
      }
      options.status = *status;
    } else if (name == "--content-dir") {
      // The error_code overload turns a failed lookup into the usage error below instead of an
      // exception.
      std::error_code ec;
      if (value->empty() || !std::filesystem::is_directory(*value, ec)) {
        result.error = "--content-dir wants an existing folder";
        return result;
      }
      options.contentDir = *value;
    } else if (name == "--image-dir") {
      std::error_code ec;
      if (value->empty() || !std::filesystem::is_directory(*value, ec)) {
        result.error = "--image-dir wants an existing folder";
        return result;
      }
      options.imageDir = *value;
    } else if (name == "--token") {
      options.token = *value;
      haveToken = true;
    } else {  // --token-file
      auto token = readTokenFile(*value);
      if (!token) {
        result.error = "cannot read the token file " + *value;
        return result;
      }
      options.token = *token;
      haveToken = true;
    }
  }
  if (!haveToken) {
    result.error = "an access token is required (--token or --token-file)";
    return result;
  }
  // Separate from haveToken because "--token=" does give a token, just an empty one.
  if (options.token.empty()) {
    result.error = "the access token is empty";
    return result;
  }
  result.options = std::move(options);
  return result;
}

}  // namespace ink::devserver
