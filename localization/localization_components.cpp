/*
 * Passes one registry to both components' registration functions, so callers need a single call.
 */
#include "localization/localization_components.h"

#include "localization/language_config.h"
#include "localization/localize_text.h"

namespace ink {

void RegisterLocalizationComponents(engine::ComponentRegistry& registry) {
  RegisterLocalizeText(registry);
  RegisterLanguageConfig(registry);
}

}  // namespace ink
