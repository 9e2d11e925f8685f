#include "utils/utils_components.h"

#include "utils/my_mini_profiler.h"

namespace ink {

void RegisterUtilsComponents(engine::ComponentRegistry& registry) { RegisterMyMiniProfiler(registry); }

}  // namespace ink
