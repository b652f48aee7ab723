// Plays a sim script the way CI plays a shipped one: every error line and every failed
// expectation is a test failure of its own, with the line that said so.
#pragma once
#include <gtest/gtest.h>

#include <istream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/sim.h"

namespace hp::test {

struct ScriptRun {
  int code = 0;
  int expectations = 0;  // how many `expect` lines the run printed
};

inline ScriptRun PlayShippedScript(const sim::SimOptions& options, std::istream& script) {
  std::ostringstream out;
  ScriptRun run;
  run.code = sim::RunSim(options, script, out);
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) {
    const nlohmann::json line = nlohmann::json::parse(l);
    if (line["type"] == "error") ADD_FAILURE() << line.dump();
    if (line["type"] == "expect") {
      ++run.expectations;
      EXPECT_TRUE(line["ok"].get<bool>()) << line.dump();
    }
  }
  return run;
}

}  // namespace hp::test
