/*
 * Supplies the fixed platform name that install records carry.
 */
#include "analytics/orlen_utils.h"

namespace ink {

std::string OrlenUtils::GetCurrentRuntimePlatform() { return "android"; }

}  // namespace ink
