/*
 * Passes the given component registry to both data services' registration functions.
 */
#include "data/data_components.h"

#include "data/api_service.h"
#include "data/db_service.h"

namespace ink {

void RegisterDataComponents(engine::ComponentRegistry& registry) {
  RegisterDBService(registry);
  RegisterAPIService(registry);
}

}  // namespace ink
