/*
 * Stores posted screenshots as numbered PNG files and keeps one JSON line per upload. A post is
 * checked, written to disk under the mutex that guards the next file number, and only then
 * recorded, so a file that failed to write gets no line. The listing reads the store alone and
 * does not look in the folder. The constructor takes the next number from the files already there.
 */
#include "tools/devserver/uploads.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace ink::devserver {
namespace {

double wallSeconds() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

// The eight bytes are the PNG signature, and at least one more byte must follow. The picture
// itself is not decoded.
bool isPng(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0; }

// Works byte by byte: "my shot(1).png" becomes "my_shot_1_.png", and a two-byte UTF-8 letter
// becomes two underscores. The result goes into the record and never names a file on disk.
std::string recordedName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (out.size() == 64) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out;
}

// The N of "N.png", 0 for any other name.
uint64_t uploadNumber(const std::string& name) {
  // The shortest fit is "1.png". At most 18 digits are let through, so neither n nor the
  // constructor's n + 1 can overflow.
  if (name.size() < 5 || name.size() > 22 || name.compare(name.size() - 4, 4, ".png") != 0) return 0;
  uint64_t n = 0;
  auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size() - 4, n);
  return ec == std::errc() && ptr == name.data() + name.size() - 4 ? n : 0;
}

}  // namespace

UploadsEndpoint::UploadsEndpoint(const std::filesystem::path& dataDir)
    : folder_(dataDir / FOLDER), store_(dataDir / FILE_NAME) {
  std::error_code ec;
  // A missing folder sets ec and skips the loop, so numbering starts at 1. With 1.png and 7.png
  // present the next is 8: gaps are not refilled.
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const uint64_t n = uploadNumber(it->path().filename().string());
    if (n >= next_) next_ = n + 1;
  }
}

void UploadsEndpoint::addRoutes(RouteTable& routes) {
  routes.add({Method::Post, PATH, "a screenshot upload (multipart: frameCount, fileUpload)",
              [this](const httplib::Request& req, httplib::Response& res) { handlePost(req, res); }});
  routes.add({Method::Get, RECEIVED_PATH, "every stored screenshot upload",
              [this](const httplib::Request& req, httplib::Response& res) { handleReceived(req, res); }});
}

void UploadsEndpoint::handlePost(const httplib::Request& req, httplib::Response& res) {
  if (!req.is_multipart_form_data()) {
    SendError(res, 415, "the upload must be multipart/form-data");
    return;
  }
  const std::vector<std::string> frames = FieldValues(req, "frameCount");
  const auto files = req.files.equal_range("fileUpload");
  const size_t fileCount = static_cast<size_t>(std::distance(files.first, files.second));
  if (frames.size() != 1 || fileCount != 1) {
    SendError(res, 400, "frameCount and fileUpload must each be given exactly once");
    return;
  }
  int64_t frame = -1;
  const std::string& text = frames.front();
  // from_chars takes no leading space or '+', the ptr test refuses "12a", and a number too big for
  // 64 bits sets ec.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), frame);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || frame < 0) {
    SendError(res, 400, "frameCount wants a whole number 0 or more");
    return;
  }
  const httplib::MultipartFormData& file = files.first->second;
  if (!isPng(file.content)) {
    SendError(res, 400, "fileUpload is not a PNG file");
    return;
  }
  std::string stored;
  {
    // One lock covers choosing the number, writing and counting up, so two uploads at once cannot
    // take the same name.
    std::lock_guard lock(mutex_);
    std::error_code dirError;
    std::filesystem::create_directories(folder_, dirError);
    const std::string name = std::to_string(next_) + ".png";
    std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
    out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    out.close();
    // Tested after close(), so a failed open, write or final flush shows here. next_ has not moved
    // yet, so the next upload reuses the number and truncates any remains.
    if (dirError || !out) {
      SendError(res, 500, "the upload could not be written");
      return;
    }
    ++next_;
    stored = std::string(FOLDER) + "/" + name;
  }
  nlohmann::json line = {{"received_at", wallSeconds()},
                         {"frame_count", frame},
                         {"file", stored},
                         {"bytes", file.content.size()},
                         {"filename", recordedName(file.filename)}};
  if (!store_.append(line)) {
    SendError(res, 500, "the upload's record could not be written");
    return;
  }
  SendJson(res, 200, {{"success", 1}, {"file", stored}, {"bytes", file.content.size()}});
}

void UploadsEndpoint::handleReceived(const httplib::Request&, httplib::Response& res) const {
  nlohmann::json data = nlohmann::json::array();
  for (nlohmann::json& line : store_.readAll()) data.push_back(std::move(line));
  SendJson(res, 200, {{"success", 1}, {"data", data}});
}

}  // namespace ink::devserver
