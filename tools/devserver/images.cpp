/*
 * Answers GET requests for pictures, read from an optional folder or drawn and encoded anew for
 * the request. The route handlers capture this endpoint's address, so it must outlive the server
 * that calls them. Helpers that check parameters or read files write the error answer themselves
 * and report failure, so a handler just returns; good answers go out through sendPicture. The
 * handlers share only imageDir_, which is not changed after construction.
 */
#include "tools/devserver/images.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tools/devserver/png_image.h"

namespace ink::devserver {
namespace {

// The one value of a parameter: none when absent; false when given twice.
bool singleValue(const httplib::Request& req, const std::string& name, std::optional<std::string>& value,
                 httplib::Response& res) {
  // FieldValues gathers the query and form bodies together, so a name given once in each also
  // counts as given twice.
  std::vector<std::string> values = FieldValues(req, name);
  if (values.size() > 1) {
    SendError(res, 400, name + " is given more than once");
    return false;
  }
  value = values.empty() ? std::nullopt : std::optional<std::string>(values.front());
  return true;
}

// A whole number within [low, high]; `fallback` when absent. False (and a
// 400) otherwise.
bool boundedNumber(const httplib::Request& req, const std::string& name, int64_t low, int64_t high, int64_t fallback,
                 int64_t& out, httplib::Response& res) {
  std::optional<std::string> text;
  if (!singleValue(req, name, text, res)) return false;
  if (!text) {
    out = fallback;
    return true;
  }
  int64_t value = 0;
  const char* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, value);
  // from_chars stops at the first character it cannot use, so "12px" is caught by ptr != end, and
  // a number too big for int64_t by ec. A parameter that is present but empty ("width=") is
  // refused too; the fallback is for an absent one only.
  if (text->empty() || ec != std::errc() || ptr != end || value < low || value > high) {
    SendError(res, 400, name + " wants a whole number " + std::to_string(low) + ".." + std::to_string(high));
    return false;
  }
  out = value;
  return true;
}

void sendPicture(httplib::Response& res, std::string bytes, const char* type) {
  res.status = 200;
  res.set_header("Cache-Control", "no-store");
  res.set_content(std::move(bytes), type);
}

bool plainFileName(const std::string& name) {
  // Refusing a leading dot rules out "." and ".." as well as hidden files. With separators refused
  // below, the name can only be a direct entry of the folder it is joined to. A NUL would end the
  // name early once it reaches the system as a C string.
  if (name.empty() || name.front() == '.' || name.size() > 255) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

const char* typeByExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // Lower-cases ASCII letters only, independent of the locale, so "A.PNG" is typed like "a.png".
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

// The file's bytes, or none (with the answer set) when it cannot be served.
std::optional<std::string> readServed(const std::filesystem::path& file, httplib::Response& res) {
  std::error_code ec;
  // Also false for a folder, which is therefore answered 404 like a missing file. The error_code
  // overload keeps a failed lookup from throwing.
  if (!std::filesystem::is_regular_file(file, ec)) {
    SendError(res, 404, "no such picture");
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(file, ec);
  // Checked before reading, so an oversized file is not loaded into memory. A file of exactly
  // 16777216 bytes still passes.
  if (ec || size > ImagesEndpoint::MAX_FILE_BYTES) {
    SendError(res, 500, ec ? "the picture cannot be read" : "the picture is larger than 16 MiB");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    SendError(res, 500, "the picture cannot be read");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

ImagesEndpoint::ImagesEndpoint(std::optional<std::filesystem::path> imageDir) : imageDir_(std::move(imageDir)) {}

void ImagesEndpoint::addRoutes(RouteTable& routes) {
  routes.add({Method::Get, SAMPLE_PATH, "the sample picture RemoteSprite shows by default",
              [this](const httplib::Request& req, httplib::Response& res) { handleSample(req, res); }});
  routes.add({Method::Get, GENERATED_PATH, "a generated PNG (width, height, seed, fault, delay_ms)",
              [this](const httplib::Request& req, httplib::Response& res) { handleGenerated(req, res); }});
  routes.add({Method::Get, FILE_PATH, "a picture from --image-dir (name)",
              [this](const httplib::Request& req, httplib::Response& res) { handleFile(req, res); }});
}

void ImagesEndpoint::handleSample(const httplib::Request&, httplib::Response& res) const {
  std::error_code ec;
  // The generated picture stands in only when sample.png is absent. One that exists but cannot be
  // served gets the error from readServed, with no fallback.
  if (imageDir_ && std::filesystem::is_regular_file(*imageDir_ / "sample.png", ec)) {
    if (auto bytes = readServed(*imageDir_ / "sample.png", res)) sendPicture(res, std::move(*bytes), "image/png");
    return;
  }
  sendPicture(res, EncodePng(GeneratePicture(256, 256, 1)), "image/png");
}

void ImagesEndpoint::handleGenerated(const httplib::Request& req, httplib::Response& res) const {
  int64_t width = 0, height = 0, seed = 0, delay = 0;
  std::optional<std::string> fault;
  // The chain stops at the first bad parameter, so only one error answer is written. The upper
  // bound for seed is the largest uint32_t, so the casts further down lose nothing.
  if (!boundedNumber(req, "width", 1, MAX_SIDE, 256, width, res) ||
      !boundedNumber(req, "height", 1, MAX_SIDE, 256, height, res) ||
      !boundedNumber(req, "seed", 0, 4294967295LL, 1, seed, res) ||
      !boundedNumber(req, "delay_ms", 0, MAX_DELAY_MS, 0, delay, res) || !singleValue(req, "fault", fault, res)) {
    return;
  }
  if (fault && *fault != "not_image" && *fault != "truncated" && *fault != "huge" && *fault != "empty") {
    SendError(res, 400, "fault wants not_image, truncated, huge or empty");
    return;
  }
  // Sleeps on the thread serving this request, and only after the parameters passed, so a refused
  // request is answered without the delay.
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  std::string bytes;
  // "truncated" starts from the same picture as a good request and keeps the first half: 1001
  // bytes become 500, with the PNG signature intact but the end missing. "empty" matches no branch
  // and leaves bytes empty.
  if (!fault || *fault == "truncated") {
    bytes = EncodePng(GeneratePicture(static_cast<int>(width), static_cast<int>(height), static_cast<uint32_t>(seed)));
    if (fault) bytes.resize(bytes.size() / 2);
  } else if (*fault == "not_image") {
    bytes = "this is not a picture\n";
  } else if (*fault == "huge") {
    // Only 45 bytes: the 8-byte signature, a 25-byte IHDR chunk and a 12-byte IEND chunk. No pixel
    // memory is needed for the size it declares.
    bytes = PngHeaderOnly(65535, 65535);
  }
  sendPicture(res, std::move(bytes), "image/png");
}

void ImagesEndpoint::handleFile(const httplib::Request& req, httplib::Response& res) const {
  if (!imageDir_) {
    SendError(res, 503, "no picture folder (--image-dir)");
    return;
  }
  std::optional<std::string> name;
  if (!singleValue(req, "name", name, res)) return;
  if (!name || !plainFileName(*name)) {
    SendError(res, 400, "name wants one plain file name");
    return;
  }
  const std::filesystem::path file = *imageDir_ / *name;
  if (auto bytes = readServed(file, res)) sendPicture(res, std::move(*bytes), typeByExtension(file));
}

}  // namespace ink::devserver
