#pragma once
// Screenshot uploads of the game's ImageUploader (a development component):
//
//   POST /cgi-bin/env.cgi       (the game posts to "/cgi-bin/env.cgi?post")
//     a multipart/form-data body with
//       frameCount   the game's frame counter, a whole number 0 or more
//       fileUpload   the screenshot, a PNG file (its own file name is kept
//                    in the record, cut to letters, digits, '.', '-', '_')
//     each exactly once. Answers:
//       415  the body is not multipart/form-data
//       400  a field missing, given twice, or not as above (not a PNG)
//       200  {"success":1,"file":"uploads/N.png","bytes":B}: stored
//       500  the file or its record could not be written
//     Bodies above the server's 1 MiB bound are refused with 413 before
//     this runs (a screenshot of the game's 640 x 1136 screen is a few
//     hundred KiB).
//   GET /uploads/received
//     {"success":1,"data":[...]}: every stored upload, oldest first.
//
// Files: <data-dir>/uploads/<N>.png (N counts up, also across runs) and one
// line per upload in <data-dir>/uploads.jsonl:
//   {"received_at":<seconds since 1970 UTC>,"frame_count":12,"file":"uploads/3.png",
//    "bytes":48213,"filename":"screenshot.png"}

#include <filesystem>
#include <mutex>

#include "tools/devserver/jsonl_store.h"
#include "tools/devserver/route_table.h"

namespace ink::devserver {

class UploadsEndpoint {
 public:
  static constexpr const char* PATH = "/cgi-bin/env.cgi";
  static constexpr const char* RECEIVED_PATH = "/uploads/received";
  static constexpr const char* FILE_NAME = "uploads.jsonl";
  static constexpr const char* FOLDER = "uploads";

  explicit UploadsEndpoint(const std::filesystem::path& dataDir);
  void addRoutes(RouteTable& routes);

 private:
  void handlePost(const httplib::Request& req, httplib::Response& res);
  void handleReceived(const httplib::Request& req, httplib::Response& res) const;

  const std::filesystem::path folder_;
  JsonLinesStore store_;
  std::mutex mutex_;  // the numbering of the files
  uint64_t next_ = 1;
};

}  // namespace ink::devserver
