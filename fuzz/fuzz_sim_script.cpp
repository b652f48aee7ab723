// Fuzz target: the sim's script reader. Any bytes give steps or one error with a line number;
// the reader never crashes, throws or runs out of stack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/sim_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  hp::sim::Script script = hp::sim::ParseScript(in);
  if (script.error && script.error->line < 1) std::abort();
  for (const hp::sim::Step& step : script.steps) {
    if (step.line < 1) std::abort();
    // What the runner prints of a step must stay printable.
    (void)step.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
