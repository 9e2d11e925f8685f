/*
 * Passes one component registry to each utility's own registration function, so a caller needs a
 * single call; further utility components are added to this list.
 */
#include "utils/utils_components.h"

#include "utils/call_func_delay.h"
#include "utils/main_thread_executor.h"
#include "utils/my_mini_profiler.h"
#include "utils/notification_center.h"
#include "utils/pooling.h"

namespace ink {

void RegisterUtilsComponents(engine::ComponentRegistry& registry) {
  RegisterMyMiniProfiler(registry);
  RegisterCallFuncDelay(registry);
  RegisterMainThreadExecutor(registry);
  RegisterPooling(registry);
  RegisterNotificationCenter(registry);
}

}  // namespace ink
