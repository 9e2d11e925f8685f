#pragma once
// Resources: assets loaded by resource path (relative to the resources
// folder, no extension: "Prefabs/Manager/SoundConfig"). Everything loaded is
// cached for the run. A missing or broken resource answers none and logs a
// warning; it never throws. JSON assets are read with engine::readJsonFile
// (size and nesting bounded); object-tree documents have the limits of
// ObjectTemplate::Limits.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/console.h"

namespace engine {

class ObjectTemplate;

class Resources {
 public:
  // The root is made absolute (relative to the working folder).
  explicit Resources(std::filesystem::path root);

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

  // Data of the layers above (skeletons, ...) loaded once per resource path
  // and type and kept for the run, failures included: `load` runs on the
  // first request only and answers the data, or null and an error text.
  // `fresh` tells the caller whether this request did the loading (so that
  // a failure is reported once, not by every component that asks).
  template <class T>
  struct Cached {
    std::shared_ptr<const T> data;
    std::string error;
    bool fresh = false;
  };
  template <class T, class Load>
  Cached<T> loadCached(std::string_view path, Load&& load) {
    std::string key = std::string(typeid(T).name()) + '\n' + std::string(path);
    {
      std::lock_guard lock(mutex_);
      if (auto it = assets_.find(key); it != assets_.end()) {
        return {std::static_pointer_cast<const T>(it->second.data), it->second.error, false};
      }
    }
    std::pair<std::shared_ptr<const T>, std::string> loaded = load();
    std::lock_guard lock(mutex_);
    auto [it, inserted] = assets_.try_emplace(std::move(key), AnyAsset{loaded.first, loaded.second});
    return {std::static_pointer_cast<const T>(it->second.data), it->second.error, inserted};
  }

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
  struct AnyAsset {
    std::shared_ptr<const void> data;
    std::string error;
  };
  std::unordered_map<std::string, AnyAsset> assets_;
};

}  // namespace engine
