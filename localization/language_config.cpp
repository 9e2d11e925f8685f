/*
 * Keeps one component alive across scene loads and answers text look-ups from a JSON object parsed
 * on demand. getInstance finds, adopts or creates that component, awake settles which copy
 * survives, and both record the winner through Register. start loads the file, while a look-up
 * made before then loads it itself.
 */
#include "localization/language_config.h"

#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/core/resources.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "utils/my_utils.h"

namespace ink {

LanguageConfig* LanguageConfig::getInstance() {
  if (LanguageConfig* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  for (LanguageConfig* found : world->findObjectsOfType<LanguageConfig>(true)) {
    // An object already queued for destruction, such as a duplicate turned away by awake, must not
    // become the instance.
    if (found->gameObject().destroyPending()) continue;
    found->Register();
    return found;
  }
  LanguageConfig& created = world->createObject("LanguageConfig").addComponent<LanguageConfig>();
  // awake may already have registered the component while it was being added.
  if (!instance.get()) created.Register();
  return &created;
}

void LanguageConfig::awake() {
  LanguageConfig* live = instance.get();
  if (live == this) return;
  if (live) {
    world().destroy(gameObject());
    return;
  }
  Register();
}

void LanguageConfig::Register() {
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

void LanguageConfig::start() { LoadLanguage(); }

void LanguageConfig::LoadLanguage() {
  std::optional<std::string> text = world().resources().loadText(RESOURCE_PATH);
  engine::JsonReadResult parsed;
  if (text) parsed = engine::parseJson(*text, RESOURCE_PATH);
  if (!text || !parsed || !parsed.value->is_object()) {
    engine::console::error("File not found: quill_maze_language");
    // An empty object, not none, so that FindTextByLanguage does not read the file again on every
    // call.
    jLanguage = nlohmann::json::object();
    return;
  }
  jLanguage = std::move(parsed.value);
}

std::string LanguageConfig::FindTextByLanguage(const std::string& key) {
  if (!jLanguage) LoadLanguage();
  auto entry = jLanguage->find(key);
  if (entry == jLanguage->end()) return {};
  return engine::jsonString(*entry, MyUtils::GetLanguageCode(), "");
}

void RegisterLanguageConfig(engine::ComponentRegistry& registry) { registry.add<LanguageConfig>("LanguageConfig"); }

}  // namespace ink
