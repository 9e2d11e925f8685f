#pragma once
// Resources: assets loaded by resource path (relative to the resources
// folder, no extension: "Prefabs/Manager/SoundConfig"). Everything loaded is
// cached for the run. A missing or broken resource answers none and logs a
// warning; it never throws.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/console.h"

namespace engine {

class ObjectTemplate;

class Resources {
 public:
  explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // The file of a resource path with one of these extensions (in order), or none.
  std::optional<std::filesystem::path> resolve(std::string_view path,
                                               std::initializer_list<std::string_view> extensions) const;
  bool exists(std::string_view path, std::initializer_list<std::string_view> extensions) const {
    return resolve(path, extensions).has_value();
  }

  // Text assets: .txt, .json, .csv, .xml, .bytes or no extension.
  std::optional<std::string> loadText(std::string_view path);
  std::optional<nlohmann::json> loadJson(std::string_view path);

  // A JSON data asset mapped onto a record type with nlohmann from_json.
  template <class T>
  std::optional<T> loadData(std::string_view path) {
    auto j = loadJson(path);
    if (!j) return std::nullopt;
    try {
      return j->get<T>();
    } catch (const std::exception& e) {
      console::warning("Resources: data asset '" + std::string(path) + "' does not match its record: " + e.what());
      return std::nullopt;
    }
  }

  // Asset templates and scenes (object-tree documents), parsed once.
  std::shared_ptr<const ObjectTemplate> loadTemplate(std::string_view path);
  std::shared_ptr<const ObjectTemplate> loadScene(std::string_view name) { return loadTemplate("Scenes/" + std::string(name)); }

  // Resource paths of everything with these extensions directly in a folder
  // (recursive when asked), sorted.
  std::vector<std::string> list(std::string_view folder, std::initializer_list<std::string_view> extensions,
                                bool recursive = false) const;
  std::vector<std::shared_ptr<const ObjectTemplate>> loadAllTemplates(std::string_view folder);

  // Drops cached templates (tools that edit assets use it).
  void clearCache();

 private:
  std::filesystem::path root_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const ObjectTemplate>> templates_;
  std::unordered_map<std::string, bool> missingLogged_;
};

}  // namespace engine
