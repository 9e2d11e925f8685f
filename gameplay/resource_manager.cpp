/*
 * Builds resource paths and has the running World load what lies there, checking that a level
 * asset really is a level. Apart from the success icon, nothing is kept here between calls.
 */
#include "gameplay/resource_manager.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/core/resources.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "utils/audio_loading.h"
#include "utils/simple_log.h"

namespace ink {

std::string ResourceManager::GetLevelPath(int level) { return std::string(LEVEL_PATH_PREFIX) + std::to_string(level); }

std::shared_ptr<const engine::ObjectTemplate> ResourceManager::LoadLevel(int level) {
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  auto tmpl = w->resources().loadTemplate(GetLevelPath(level));
  if (!tmpl || tmpl->roots().empty()) return nullptr;
  // Roots are indexes into the node list, and the check for an empty list above is what makes
  // front() valid. Only the first root is examined.
  const auto& components = tmpl->nodes()[tmpl->roots().front()].components;
  const bool isLevel = std::any_of(components.begin(), components.end(),
                                   [](const auto& c) { return c.type == "GameLevelController"; });
  // This warning marks an asset that loaded but is no level; one that did not load has already
  // answered null without it.
  if (!isLevel) {
    SimpleLog::LogWarning("Level asset " + GetLevelPath(level) + " has no GameLevelController");
    return nullptr;
  }
  return tmpl;
}

std::shared_ptr<const engine::ObjectTemplate> ResourceManager::LoadIconSuccess() {
  if (m_PrefabIconSuccess) return m_PrefabIconSuccess;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  // A failed load leaves the pointer null, so the next call tries again.
  m_PrefabIconSuccess = w->resources().loadTemplate(ICON_SUCCESS_PATH);
  return m_PrefabIconSuccess;
}

std::shared_ptr<const engine::AudioClip> ResourceManager::LoadAudio(std::string_view fileName, std::string_view path) {
  return LoadAudioClip(fileName, path);
}

std::optional<std::filesystem::path> ResourceManager::LoadImage(std::string_view /*fileName*/, std::string_view path) {
  engine::World* w = engine::World::current();
  if (!w) return std::nullopt;
  return w->resources().resolve(path, {".png", ".jpg"});
}

}  // namespace ink
