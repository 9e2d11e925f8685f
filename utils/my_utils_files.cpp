// MyUtils: text files under the persistent data folder and the image cache.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include <openssl/evp.h>

#include "engine/base/console.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "utils/my_utils.h"

namespace ink {

namespace fs = std::filesystem;

namespace {

// P: the running World's persistent data path, as text.
std::string dataRoot() {
  engine::World* w = engine::World::current();
  // Throwing here keeps the functions below from forming a path without a root. The three-argument
  // SaveStringToFile turns it into false; the other callers let it through.
  if (!w) throw std::logic_error("MyUtils: no World is running (no persistent data folder)");
  return w->device().persistentDataPath().string();
}

// The trailing slash lets callers append a file name directly. The folder may not exist yet; the
// saving functions create it.
std::string dataFolder() { return dataRoot() + "/Data/"; }
std::string imageFolder() { return dataRoot() + "/CachedImages/"; }

// Reads errno, so callers set it to 0 before they open a stream. A stream that failed without
// setting errno is reported as EIO, since code 0 would mean success.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw fs::filesystem_error(what, fs::path(path), std::error_code(errno ? errno : EIO, std::generic_category()));
}

// Replaces the file with exactly these bytes.
void writeText(const std::string& path, std::string_view data) {
  // Without this, fail() could report an errno left over from an unrelated earlier call.
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) fail("cannot open for writing", path);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // Closing flushes the buffered bytes, so an error such as a full disk may show only now. The
  // check below must stay after it.
  out.close();
  if (!out) fail("cannot write", path);
}

// The file's text (a UTF-8 byte-order mark dropped), or none when there is
// no such file.
std::optional<std::string> readText(const std::string& path) {
  // A missing path or a folder gives none, but this overload throws when the status itself cannot
  // be determined.
  if (!fs::is_regular_file(path)) return std::nullopt;
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open for reading", path);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail("cannot read", path);
  // compare() clips to the text's length, so a file shorter than three bytes just fails to match.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// A name joined onto a folder must stay in it: one plain name, not empty,
// not "." or "..", without a separator ('/' or '\\') or a NUL.
bool IsPlainName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set; a view built from the bare literal would stop
  // before it.
  static constexpr std::string_view kSeparators("/\\\0", 3);
  return !name.empty() && name != "." && name != ".." && name.find_first_of(kSeparators) == std::string_view::npos;
}

// A relative folder: plain names joined by '/'.
bool IsRelativeFolder(std::string_view folder) {
  if (folder.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = folder.find('/', start);
    // Empty pieces fail IsPlainName, so "/a", "a/" and "a//b" are refused while "a/b" passes. For
    // "a/" the last piece starts at the end of the text and is empty.
    if (!IsPlainName(folder.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start)))
      return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// Same exception type as fail(), so one catch of filesystem_error covers both a bad name and a
// failed file operation; the code invalid_argument tells them apart.
[[noreturn]] void refuse(const char* what, std::string_view name) {
  throw fs::filesystem_error(what, fs::path(std::string(name)), std::make_error_code(std::errc::invalid_argument));
}

void requireFileName(std::string_view name) {
  if (!IsPlainName(name)) refuse("not a plain file name (it would leave its folder)", name);
}

void requireFolder(std::string_view folder) {
  if (!IsRelativeFolder(folder)) refuse("not a relative folder of plain names (it would leave the data folder)", folder);
}

// The log shows a missing file and an empty one alike, as empty data; only the returned optional
// tells them apart.
std::optional<std::string> readLogged(const std::string& path) {
  engine::console::info("Read string from file: " + path);
  std::optional<std::string> text = readText(path);
  engine::console::info("Data: " + text.value_or(std::string()));
  return text;
}

}  // namespace

// ------------------------------------------------------------ text files

bool MyUtils::IsFileExist(std::string_view fileName) {
  // A name that could not be a file counts as an absent file here, while GetFilePath throws for
  // it.
  if (!IsPlainName(fileName)) return false;
  std::error_code ec;
  // With ec passed in, an unreadable status gives false instead of an exception. dataFolder()
  // still throws when no World is running.
  return fs::is_regular_file(dataFolder() + std::string(fileName), ec);
}

// Only builds the path: the file need not exist, and no folder is created.
std::string MyUtils::GetFilePath(std::string_view fileName) {
  requireFileName(fileName);
  return dataFolder() + std::string(fileName);
}

void MyUtils::SaveStringToFile(std::string_view data, std::string_view fileName) {
  requireFileName(fileName);
  const std::string folder = dataFolder();
  const std::string path = folder + std::string(fileName);
  engine::console::info("Save string from file: " + path);
  engine::console::info("Data: " + std::string(data));
  // Opening a stream does not create folders, so this must come before writeText. It does nothing
  // when the folder is already there.
  fs::create_directories(folder);
  writeText(path, data);
}

// Reports failures as false plus a logged warning, where the two-argument overload throws.
// directoryPath starts at the data root, not at Data/: "a/b" with "c.txt" gives <root>/a/b/c.txt.
bool MyUtils::SaveStringToFile(std::string_view data, std::string_view directoryPath, std::string_view fileName) {
  try {
    requireFolder(directoryPath);
    requireFileName(fileName);
    const std::string folder = dataRoot() + "/" + std::string(directoryPath);
    const std::string path = folder + "/" + std::string(fileName);
    engine::console::info("Save string from file: " + path);
    engine::console::info("Data: " + std::string(data));
    fs::create_directories(folder);
    writeText(path, data);
    return true;
  } catch (const std::exception& e) {
    engine::console::warning(std::string("Save string fail: ") + e.what());
    return false;
  }
}

std::optional<std::string> MyUtils::ReadStringFromFile(std::string_view fileName) {
  requireFileName(fileName);
  return readLogged(dataFolder() + std::string(fileName));
}

// Reads from the place the three-argument SaveStringToFile writes to. A missing file gives none,
// but a refused folder or name throws, unlike in that save.
std::optional<std::string> MyUtils::ReadStringFromFile(std::string_view directoryPath, std::string_view fileName) {
  requireFolder(directoryPath);
  requireFileName(fileName);
  return readLogged(dataRoot() + "/" + std::string(directoryPath) + "/" + std::string(fileName));
}

// ------------------------------------------------------------ image cache

std::string MyUtils::Md5Sum(std::string_view strToEncrypt) {
  // The unique_ptr frees the context on each way out, including the throw below.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The order matters: the null test comes first, and each digest step needs the one before it to
  // have succeeded.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), strToEncrypt.data(), strToEncrypt.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
    throw std::runtime_error("Md5Sum: the MD5 digest is not available");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, so the byte 0xA5 becomes "a5". The 16 bytes of an MD5 digest give 32
    // characters.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

std::string MyUtils::SaveTextureToFile(const engine::RgbaImage& texture, std::string_view filename) {
  requireFileName(filename);
  const std::string folder = imageFolder();
  fs::create_directories(folder);
  const std::string path = folder + std::string(filename);
  if (!engine::savePngImage(texture, path)) throw std::runtime_error("SaveTextureToFile: cannot write " + path);
  return path;
}

// A refused name, a missing file and an image that cannot be decoded all give none, so callers
// handle a single kind of miss.
std::optional<engine::RgbaImage> MyUtils::GetTextureFromFile(std::string_view filename) {
  if (!IsPlainName(filename)) return std::nullopt;
  const std::string path = imageFolder() + std::string(filename);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  engine::RgbaImage image = engine::loadPngImage(path);  // PNG or JPEG; logs when it cannot decode
  if (image.empty()) return std::nullopt;
  return image;
}

// A URL holds slashes, which requireFileName refuses; its digest is a plain name. LoadImageCache
// must derive the name in the same way or it will not find the image.
void MyUtils::CacheImage(const engine::RgbaImage& texture, std::string_view url) {
  SaveTextureToFile(texture, Md5Sum(url));
}

std::optional<engine::RgbaImage> MyUtils::LoadImageCache(std::string_view url) {
  const std::string digest = Md5Sum(url);
  engine::console::info("Load image cache: " + std::string(url) + " from file: " + imageFolder() + digest);
  return GetTextureFromFile(digest);
}

}  // namespace ink
