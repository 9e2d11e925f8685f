/*
 * Maps resource paths to files under one root folder and loads text, JSON and object templates
 * from them. The loaders find their file through resolve(), which refuses unsuitable paths and
 * tries extensions in order. Templates are cached by path, whereas text and plain JSON are read
 * again on each call. mutex_ guards the cache maps but is released during file reading and
 * parsing.
 */
#include "engine/core/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/base/json_document.h"
#include "engine/core/serialization.h"

namespace engine {

namespace {
// A leading slash is refused because joining an absolute path would discard the root. Whole
// components are compared, so "a..b" passes and "a/../b" does not.
bool safeRelative(std::string_view path) {
  // Resource paths stay inside the resources folder.
  if (path.empty() || path.front() == '/') return false;
  std::filesystem::path p{std::string(path)};
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}
}  // namespace

std::optional<std::filesystem::path> Resources::resolve(std::string_view path,
                                                        std::initializer_list<std::string_view> extensions) const {
  if (!safeRelative(path)) return std::nullopt;
  std::error_code ec;
  for (std::string_view ext : extensions) {
    // The extension is appended, not substituted, so "v1.2" with ".json" becomes "v1.2.json".
    std::filesystem::path f = root_ / (std::string(path) + std::string(ext));
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::loadText(std::string_view path) {
  // Order decides between files sharing a name: .txt wins over .json. The empty extension comes
  // last and also accepts a path that already carries its suffix.
  auto f = resolve(path, {".txt", ".json", ".csv", ".xml", ".bytes", ""});
  if (!f) {
    console::warning("Resources: no text asset at '" + std::string(path) + "'");
    return std::nullopt;
  }
  std::ifstream in(*f, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!in && !in.eof()) {
    console::warning("Resources: cannot read '" + f->string() + "'");
    return std::nullopt;
  }
  return ss.str();
}

std::optional<nlohmann::json> Resources::loadJson(std::string_view path) {
  auto f = resolve(path, {".json"});
  if (!f) {
    console::warning("Resources: no JSON asset at '" + std::string(path) + "'");
    return std::nullopt;
  }
  JsonReadResult read = readJsonFile(*f);
  if (!read) {
    console::warning("Resources: " + read.error);
    return std::nullopt;
  }
  return std::move(read.value);
}

std::shared_ptr<const ObjectTemplate> Resources::loadTemplate(std::string_view path) {
  const std::string key(path);
  {
    std::lock_guard lock(mutex_);
    if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  }
  auto f = resolve(path, {".json"});
  if (!f) {
    std::lock_guard lock(mutex_);
    // The lookup inserts false on the first miss, so the warning appears once per path until
    // clearCache(). The file itself is looked for again on each call.
    if (!missingLogged_[key]) {
      missingLogged_[key] = true;
      console::warning("Resources: no asset template at '" + key + "'");
    }
    return nullptr;
  }
  JsonReadResult read = readJsonFile(*f);
  if (!read) {
    console::warning("Resources: " + read.error);
    return nullptr;
  }
  std::string error;
  std::shared_ptr<const ObjectTemplate> t = ObjectTemplate::parse(*read.value, key, &error);
  if (!t) {
    console::warning("Resources: '" + key + "': " + error);
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  // Two threads may both get here for one key. The later result replaces the cached one, and the
  // earlier caller keeps its own through the shared pointer.
  templates_[key] = t;
  return t;
}

std::vector<std::string> Resources::list(std::string_view folder, std::initializer_list<std::string_view> extensions,
                                         bool recursive) const {
  std::vector<std::string> out;
  // An empty folder means the root itself, so it bypasses the check that would refuse it.
  if (!folder.empty() && !safeRelative(folder)) return out;
  std::filesystem::path dir = root_ / std::string(folder);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return out;
  auto consider = [&](const std::filesystem::directory_entry& e) {
    if (!e.is_regular_file()) return;
    std::string ext = e.path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) return;
    // Relative to the root, not to the listed folder, so results can go straight to the loaders:
    // listing "Prefabs" yields "Prefabs/A" for A.json.
    std::filesystem::path rel = std::filesystem::relative(e.path(), root_, ec);
    rel.replace_extension();
    out.push_back(rel.generic_string());
  };
  if (recursive) {
    for (auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) consider(e);
  } else {
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) consider(e);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::shared_ptr<const ObjectTemplate>> Resources::loadAllTemplates(std::string_view folder) {
  std::vector<std::shared_ptr<const ObjectTemplate>> out;
  for (const std::string& p : list(folder, {".json"})) {
    // Templates that fail to load are left out, so the result can be shorter than the listing.
    if (auto t = loadTemplate(p)) out.push_back(std::move(t));
  }
  return out;
}

Resources::Resources(std::filesystem::path root) {
  // Absolute, so that a resolved path handed on (to the texture cache, a
  // tool) does not get the root put in front a second time.
  std::error_code ec;
  root_ = root.empty() ? root : std::filesystem::absolute(root, ec).lexically_normal();
  // If no absolute form can be made, the root is kept as given.
  if (ec) root_ = std::move(root);
}

void Resources::clearCache() {
  std::lock_guard lock(mutex_);
  templates_.clear();
  assets_.clear();
  missingLogged_.clear();
}

}  // namespace engine
