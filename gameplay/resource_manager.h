#pragma once
// ResourceManager: turns resource paths into the game's assets.
//
//   auto level = ResourceManager::LoadLevel(7);        // template of "Levels/LV_7", or nullptr
//   world.instantiate(*level);
//
// Level assets and the success icon are asset templates. A level asset is
// a template whose root carries a GameLevelController; anything else at a
// level path answers none. Templates come from the running World's
// resources (which cache them for the run); the success icon is also kept
// here once loaded, for the whole run. Audio clips come from the World's
// AudioDevice service, images answer the file of their resource path.
// Failures answer none: a missing audio clip logs an error through
// SimpleLog. Main thread only; everything answers none without a running
// World.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class ObjectTemplate;
class AudioClip;
}  // namespace engine

namespace ink {

class ResourceManager {
 public:
  static constexpr std::string_view LEVEL_PATH_PREFIX = "Levels/LV_";
  static constexpr std::string_view ICON_SUCCESS_PATH = "Prefabs/LevelDesign/iconSuccess";

  // The success icon template once loaded.
  static inline std::shared_ptr<const engine::ObjectTemplate> m_PrefabIconSuccess;

  // "Levels/LV_" followed by the number in decimal.
  static std::string GetLevelPath(int level);
  // The level asset template at GetLevelPath(level), or nullptr when it is
  // missing or its root carries no GameLevelController.
  static std::shared_ptr<const engine::ObjectTemplate> LoadLevel(int level);
  // The success icon template: loaded the first time, then the same one.
  static std::shared_ptr<const engine::ObjectTemplate> LoadIconSuccess();
  // The clip at resource path `path` (.wav or .ogg), or nullptr after the
  // error "Audio missing - <fileName> - Path: <path>".
  static std::shared_ptr<const engine::AudioClip> LoadAudio(std::string_view fileName, std::string_view path);
  // The image file at resource path `path` (.png or .jpg), or none.
  static std::optional<std::filesystem::path> LoadImage(std::string_view fileName, std::string_view path);

  // Forgets the kept success icon (tools and tests that switch resource folders).
  static void ClearCache() { m_PrefabIconSuccess.reset(); }
};

}  // namespace ink
