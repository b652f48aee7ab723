// AnalyticsInitScript: the dependency check and the collection switch.
#include "game/services/analytics_init_script.h"

#include <exception>

#include "platform/core/log.h"
#include "platform/services/services.h"

namespace hp {

void AnalyticsInitScript::Start() {
  AnalyticsClient* client = &Services().analyticsClient();
  try {
    // The continuation runs on the client's thread: it must reach nothing but the client, which
    // outlives its own checks.
    client->CheckAndFixDependenciesAsync([client](DependencyStatus) { client->SetAnalyticsCollectionEnabled(true); });
  } catch (const std::exception& e) {
    // A client that cannot even start its check must not stop the scene.
    Log::Warning(std::string("Analytics client did not start: ") + e.what());
  }
}

HP_COMPONENT(AnalyticsInitScript);

}  // namespace hp
