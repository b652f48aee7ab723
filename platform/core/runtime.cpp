// The runtime: modules, parts and the ranked handlers of each phase.
#include "platform/core/runtime.h"

#include <algorithm>

namespace hp {
namespace {
Runtime* g_currentRuntime = nullptr;
}

Runtime::Runtime(std::filesystem::path assetsDir, std::filesystem::path dataDir, std::uint64_t seed)
    : assetsDir_(std::move(assetsDir)),
      dataDir_(std::move(dataDir)),
      random_(static_cast<std::mt19937::result_type>(seed)),
      previous_(g_currentRuntime) {
  g_currentRuntime = this;
}

Runtime::~Runtime() { g_currentRuntime = previous_; }

Runtime& Runtime::Current() {
  if (!g_currentRuntime) throw std::logic_error("no engine is running");
  return *g_currentRuntime;
}
Runtime* Runtime::CurrentOrNull() { return g_currentRuntime; }

void Runtime::AddPhaseHandler(Phase phase, Rank rank, std::function<void()> fn) {
  auto& handlers = phases_[static_cast<int>(phase)];
  Handler h{static_cast<int>(rank), handlersAdded_++, std::move(fn)};
  // After every handler of a rank not above its own: equal ranks keep the order of adding.
  auto at = std::upper_bound(handlers.begin(), handlers.end(), h.rank,
                             [](int r, const Handler& other) { return r < other.rank; });
  handlers.insert(at, std::move(h));
}

void Runtime::RunPhase(Phase phase) {
  auto& handlers = phases_[static_cast<int>(phase)];
  // A module made during the phase adds its handlers to the list being walked: one ranked after
  // the handler that made it still runs this frame, one ranked before waits for the next.
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    const std::uint64_t order = handlers[i].order;
    auto fn = handlers[i].fn;
    fn();
    if (handlers[i].order != order)
      for (std::size_t j = 0; j < handlers.size(); ++j)
        if (handlers[j].order == order) {
          i = j;
          break;
        }
  }
}

}  // namespace hp
