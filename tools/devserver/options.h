#pragma once
// The inktrail-devserver command line:
//
//   inktrail-devserver --token TOKEN | --token-file FILE
//                      [--port N] [--data-dir DIR] [--status CODE]
//
//   --port N           TCP port on 127.0.0.1; 0 (the default) takes a free one.
//   --data-dir DIR     where received records are written (made when missing;
//                      default "devserver-data" in the working folder).
//   --status CODE      HTTP status answered to every accepted user-acquisition
//                      post, 200..599 (default 200). A status outside 2xx
//                      stores nothing.
//   --token TOKEN      the access token user-acquisition posts must carry.
//   --token-file FILE  the same, read from the first line of FILE (keeps the
//                      token out of the process list).
//   --content-dir DIR  the data service's content (versions.json,
//                      languages.json, optionally country.json; see
//                      data_service.h). Without it those routes answer 503.
//   --image-dir DIR    pictures served by /images/file (images.h); without
//                      it that route answers 503 (the generated ones work).
//
// Every option also takes the form --name=value. One of --token and
// --token-file is required: the server never runs with a built-in token.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ink::devserver {

struct ServerOptions {
  int port = 0;
  std::filesystem::path dataDir = "devserver-data";
  int status = 200;
  std::string token;
  std::optional<std::filesystem::path> contentDir;
  std::optional<std::filesystem::path> imageDir;
};

struct ParsedOptions {
  std::optional<ServerOptions> options;  // set when the command line is good
  bool help = false;                     // --help was given
  std::string error;                     // why the command line was refused
};

ParsedOptions ParseServerOptions(const std::vector<std::string>& args);

// The usage text printed by --help and after a usage error.
std::string ServerUsage();

// True for the statuses --status and the control route accept (200..599).
bool IsAnswerStatus(int status);

}  // namespace ink::devserver
