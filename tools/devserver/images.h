#pragma once
// Pictures for the game's picture components (RemoteImage, RemoteSprite,
// the picture cache), generated or from a folder (--image-dir DIR):
//
//   GET /images/sample.png
//       the sample picture RemoteSprite shows by default: DIR/sample.png
//       when there is one, else a generated 256 x 256 picture (seed 1).
//   GET /images/generated?width=W&height=H&seed=S&fault=F&delay_ms=D
//       a generated PNG (png_image.h): W, H 1..2048 (default 256), S a whole
//       number 0..4294967295 (default 1). The same query always gives the
//       same bytes, so a test can compare what was cached.
//       fault: bytes a reader must refuse, still answered 200 as image/png:
//         not_image  a line of text
//         truncated  the first half of the PNG
//         huge       a PNG header declaring 65535 x 65535 pixels
//         empty      no bytes at all
//       delay_ms 0..10000: the answer waits that long (ordering tests).
//   GET /images/file?name=NAME
//       DIR/NAME as it is (any bytes), Content-Type by extension (.png,
//       .jpg/.jpeg, else application/octet-stream). NAME is one plain file
//       name (no '/', '\', NUL, no leading '.'); at most 16 MiB. Without
//       --image-dir 503; a missing file 404.
// Every parameter may be given once; a value that is not allowed is 400.
// Answers carry "Cache-Control: no-store".

#include <filesystem>
#include <optional>

#include "tools/devserver/route_table.h"

namespace ink::devserver {

class ImagesEndpoint {
 public:
  static constexpr const char* SAMPLE_PATH = "/images/sample.png";
  static constexpr const char* GENERATED_PATH = "/images/generated";
  static constexpr const char* FILE_PATH = "/images/file";
  static constexpr int MAX_SIDE = 2048;
  static constexpr int MAX_DELAY_MS = 10000;
  static constexpr std::uintmax_t MAX_FILE_BYTES = 16u << 20;

  explicit ImagesEndpoint(std::optional<std::filesystem::path> imageDir);
  void addRoutes(RouteTable& routes);

 private:
  void handleSample(const httplib::Request& req, httplib::Response& res) const;
  void handleGenerated(const httplib::Request& req, httplib::Response& res) const;
  void handleFile(const httplib::Request& req, httplib::Response& res) const;

  std::optional<std::filesystem::path> imageDir_;
};

}  // namespace ink::devserver
