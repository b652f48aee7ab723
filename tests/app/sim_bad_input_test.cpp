// The sim given bytes it cannot use: every line it prints is still JSON in UTF-8, and a script
// line it cannot read stops the run with exit 2 before anything runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/sim.h"
#include "platform/engine/engine.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

class SimBadInputProbe : public Behaviour {
 public:
  int count = 0;
  std::vector<int> list{1, 2, 3};
  static void Describe(ClassInfo<SimBadInputProbe>& c) {
    c.Field("count", &SimBadInputProbe::count);
    c.Field("list", &SimBadInputProbe::list);
  }
};
HP_COMPONENT(SimBadInputProbe);

struct SimBadInput : ::testing::Test {
  SimBadInput() {
    fs::create_directories(root / "assets" / "scenes");
    Write("scenes/First.json", R"({"objects": [{"name": "Probe", "components": [{"type": "SimBadInputProbe"}]}]})");
  }
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(root / "assets" / rel, std::ios::binary) << text;
  }
  // Runs the script; every line printed must parse as JSON (the parser refuses bytes that are
  // not UTF-8), or the test fails.
  int Run(const std::string& script, const std::string& scene = "First") {
    sim::SimOptions o;
    o.scene = scene;
    o.assetsDir = root / "assets";
    o.dataDir = root / "data";
    std::istringstream in(script);
    std::ostringstream out;
    int code = sim::RunSim(o, in, out);
    lines.clear();
    std::istringstream text(out.str());
    for (std::string l; std::getline(text, l);) {
      try {
        lines.push_back(json::parse(l));
      } catch (const std::exception& e) {
        ADD_FAILURE() << "not a JSON line in UTF-8: " << e.what();
      }
    }
    return code;
  }
  bool ErrorSays(const std::string& part) const {
    for (auto& l : lines)
      if (l["type"] == "error" && l.dump().find(part) != std::string::npos) return true;
    return false;
  }

  test::TempDir temp;
  fs::path root = temp.path();
  std::vector<json> lines;
};

TEST_F(SimBadInput, BytesThatAreNotUtf8AreShownReplacedAndABadLineExitsTwo) {
  // In a script line: refused before the run, the line shown with the stray byte replaced.
  EXPECT_EQ(Run("frames 1\nexpect scene \"Fir\xffst\"\n"), 2);
  EXPECT_TRUE(ErrorSays("not UTF-8"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]["line"], 2);

  // In a scene name given on the command line.
  EXPECT_EQ(Run("frames 1\n", "Fir\xc3st"), 2);
  EXPECT_TRUE(ErrorSays("Fir\xEF\xBF\xBDst"));

  // In a scene file's text.
  Write("scenes/Latin1.json", "{\"objects\": [{\"name\": \"Caf\xe9\"}]}");
  EXPECT_EQ(Run("frames 1\n", "Latin1"), 2);
  EXPECT_TRUE(ErrorSays("not valid JSON"));
}

TEST_F(SimBadInput, MalformedStepsExitTwoBeforeAnythingRuns) {
  const std::pair<std::string, const char*> cases[] = {
      {"expect SimBadInputProbe.list[abc] 1\n", "index"},
      {"expect SimBadInputProbe.list[] 1\n", "index"},
      {"expect SimBadInputProbe.list[99999999999999999999999] 1\n", "index"},
      {"expect SimBadInputProbe.list[-1] 1\n", "index"},
      {"prefs-set \"Coins\" 99999999999\n", "from -2147483648 to 2147483647"},
      {"prefs-set \"Coins\" -99999999999\n", "from -2147483648 to 2147483647"},
      {"set SimBadInputProbe.count " + std::string(100000, '[') + std::string(100000, ']') + "\n", "nest deeper"},
      {"set SimBadInputProbe.count 1e999\n", "not a valid value"},
      // Found by fuzzing: converting these to a frame count or a pixel was undefined.
      {"frames 1e115\n", "at most 1e9"},
      {"wait 1e300\n", "at most 1e9"},
      {"tap 1e300 5\n", "at most 1e9"},
      {"where /Probe [0, 1e300, 0]\n", "three numbers"},
  };
  for (const auto& [step, message] : cases) {
    SCOPED_TRACE(step.substr(0, 60));
    EXPECT_EQ(Run("frames 1\n" + step), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["line"], 2);
    EXPECT_TRUE(ErrorSays(message)) << lines[0].dump();
  }
  // An index that is well written reads the element, or says there is none.
  EXPECT_EQ(Run("expect SimBadInputProbe.list[2] 3\n"), 0);
  EXPECT_EQ(Run("expect SimBadInputProbe.list[7] 3\n"), 2);
  EXPECT_TRUE(ErrorSays("no element 7"));
}

TEST_F(SimBadInput, OutOfRangeFieldValuesAreRefused) {
  EXPECT_EQ(Run("set SimBadInputProbe.count 20000000000\n"), 2);
  EXPECT_TRUE(ErrorSays("out of range"));
  EXPECT_EQ(Run("set SimBadInputProbe.count 5\nexpect SimBadInputProbe.count 5\n"), 0);
}

TEST_F(SimBadInput, DumpPrefsListsEveryKeyInOrder) {
  std::string script;
  for (int i = 0; i < 2000; ++i)
    script += "prefs-set \"k" + std::to_string(100000 + i) + "\" " + std::to_string(i) + "\n";
  script += "dump prefs\n";
  ASSERT_EQ(Run(script), 0);
  const json& dump = lines.back();
  ASSERT_EQ(dump["type"], "prefs");
  ASSERT_EQ(dump["values"].size(), 2000u);
  EXPECT_EQ(dump["values"]["k100000"], 0);
  EXPECT_EQ(dump["values"]["k101999"], 1999);
}

}  // namespace
}  // namespace hp
