#pragma once
// LanguageConfig: texts of the packaged language file "Data/quill_maze_language"
// in the device's language (MyUtils::GetLanguageCode), with no fall-back.
//
//   std::string caption = LanguageConfig::getInstance()->FindTextByLanguage("tut_play");
//
// The file is one JSON object: text id -> {language code -> text}. It is
// read on first use (or when the component starts) and kept. A missing or
// unreadable file writes the error "File not found: quill_maze_language"
// once per load and reads as {} : every look-up is then the empty text, as
// is an id or a language the file does not hold. Main thread only.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class LanguageConfig : public engine::Component {
 public:
  static constexpr const char* RESOURCE_PATH = "Data/quill_maze_language";

  std::string_view typeName() const override { return "LanguageConfig"; }

  // The parsed file, none before the first load.
  std::optional<nlohmann::json> jLanguage;

  static inline engine::Handle<LanguageConfig> instance;
  // The live instance; else one found in the loaded scenes; else a new
  // scene object "LanguageConfig" with one. Null without a running World.
  static LanguageConfig* getInstance();

  void LoadLanguage();
  std::string FindTextByLanguage(const std::string& key);

 protected:
  void awake() override;
  void start() override;

 private:
  void Register();
};

void RegisterLanguageConfig(engine::ComponentRegistry& registry);

}  // namespace ink
