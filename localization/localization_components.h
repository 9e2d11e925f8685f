#pragma once
// Registers the localisation components (LocalizeText, LanguageConfig) for
// scenes and templates.

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterLocalizationComponents(engine::ComponentRegistry& registry);

}  // namespace ink
