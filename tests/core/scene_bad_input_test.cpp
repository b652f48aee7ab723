// Scene files written by hand or damaged on the way: every mistake is reported with its file,
// object and field, the running scene stays as it was, and nothing crashes, hangs or reads a
// file outside the assets folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/scene/scene_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

class BadInputGauge : public Behaviour {
 public:
  int count = 0;
  float speed = 1.f;
  glm::vec3 offset{0.f};
  std::vector<int> numbers;
  static void Describe(ClassInfo<BadInputGauge>& c) {
    c.Field("count", &BadInputGauge::count);
    c.Field("speed", &BadInputGauge::speed);
    c.Field("offset", &BadInputGauge::offset);
    c.Field("numbers", &BadInputGauge::numbers);
  }
};
HP_COMPONENT(BadInputGauge);

struct SceneBadInput : ::testing::Test {
  SceneBadInput() {
    for (const char* d : {"scenes", "prefabs", "levels"}) fs::create_directories(root / d);
    Write("scenes/Good.json", R"({"objects": [{"name": "Keep"}]})");
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel, std::ios::binary) << text; }

  // Loads "Good", then asks for "Bad" the way the game does; returns the issues of "Bad" and
  // checks that "Good" is still the scene in play.
  std::vector<LoadIssue> LoadBad() {
    test::TestEngine engine(root);
    EXPECT_TRUE(engine->scenes().LoadNow("Good").empty());
    std::vector<LoadIssue> issues = engine->scenes().LoadNow("Bad");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Good");
    EXPECT_NE(engine.world().FindPath("/Keep"), nullptr);
    return issues;
  }

  test::TempDir temp;
  fs::path root = temp.path();
};

std::string SceneBadInputNested(const std::string& open, const std::string& middle, const std::string& close,
                                int depth) {
  std::string s;
  s.reserve((open.size() + close.size()) * static_cast<std::size_t>(depth) + middle.size());
  for (int i = 0; i < depth; ++i) s += open;
  s += middle;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST_F(SceneBadInput, ValuesOfTheWrongKindOrRangeAreReportedWhereTheyAre) {
  struct Case {
    std::string scene;
    std::string level;  // level-01.json, when the scene lists level 1
    const char* file;
    const char* object;
    const char* field;
    const char* message;
  };
  const std::string gauge = R"({"objects": [{"name": "A", "components": [{"type": "BadInputGauge", )";
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "children": [null]}]})", "", "scenes/Bad.json", "/A/?", "",
       "must be a JSON object"},
      {R"({"objects": [5]})", "", "scenes/Bad.json", "/?", "", "must be a JSON object"},
      {R"({"objects": [], "levels": [1]})", R"({"level": 1, "root": 5})", "levels/level-01.json", "/?", "",
       "must be a JSON object"},
      {R"({"objects": [{"name": 5}]})", "", "scenes/Bad.json", "/?", "name", "must be a string"},
      {gauge + R"("speed": 1e999}]}]})", "", "scenes/Bad.json", "", "",
       "at objects[0].components[0].speed: [json.exception.out_of_range.406] number overflow"},
      {gauge + R"("speed": 1e300}]}]})", "", "scenes/Bad.json", "/A", "BadInputGauge.speed",
       "out of range for a float"},
      {gauge + R"("offset": [0, -1e300, 0]}]}]})", "", "scenes/Bad.json", "/A", "BadInputGauge.offset", "out of range"},
      {gauge + R"("count": 20000000000}]}]})", "", "scenes/Bad.json", "/A", "BadInputGauge.count", "out of range"},
      {gauge + R"("count": -20000000000}]}]})", "", "scenes/Bad.json", "/A", "BadInputGauge.count", "out of range"},
      {gauge + R"("numbers": [1, 4294967297]}]}]})", "", "scenes/Bad.json", "/A", "BadInputGauge.numbers[1]",
       "out of range"},
      {R"({"objects": [{"name": "A", "scale": 1e300}]})", "", "scenes/Bad.json", "/A", "scale", "out of range"},
      {R"({"objects": [], "levels": [2000000000]})", "", "scenes/Bad.json", "", "levels", "from 1 to 999"},
      {R"({"objects": [], "levels": [18446744073709551615]})", "", "scenes/Bad.json", "", "levels", "from 1 to 999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Write("scenes/Bad.json", c.scene);
    if (!c.level.empty()) Write("levels/level-01.json", c.level);
    std::vector<LoadIssue> issues = LoadBad();
    ASSERT_FALSE(issues.empty());
    bool found = false;
    for (auto& i : issues)
      found |= i.file == c.file && i.object == c.object && i.field == c.field &&
               i.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << issues[0].ToString();
  }
}

// A value or a tree of children nested past the limits is refused with a message that says so,
// before anything walks it recursively (which, 100,000 deep, ran off the end of the stack).
TEST_F(SceneBadInput, DeepNestingIsRefusedWithAClearError) {
  struct Case {
    const char* name;
    std::string scene;
    const char* message;
  };
  const std::string deepChildren =
      "{\"objects\": [" + SceneBadInputNested(R"({"name": "n", "children": [)", "", "]}", 50000) + "]}";
  const std::string fortyDeep =
      "{\"objects\": [" + SceneBadInputNested(R"({"name": "n", "children": [)", "", "]}", 40) + "]}";
  const Case cases[] = {
      {"a value 100,000 deep",
       R"({"objects": [{"name": "A", "components": [{"type": "BadInputGauge", "numbers": )" +
           SceneBadInputNested("[", "1", "]", 100000) + "}]}]}",
       "nest deeper than 100"},
      {"an object 100,000 deep", SceneBadInputNested("{\"a\": ", "1", "}", 100000), "nest deeper than 100"},
      {"children 50,000 deep", deepChildren, "nest deeper than 100"},
      {"children 40 deep", fortyDeep, "objects nest deeper than 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("scenes/Bad.json", c.scene);
    std::vector<LoadIssue> issues = LoadBad();
    ASSERT_FALSE(issues.empty());
    bool found = false;
    for (auto& i : issues) found |= i.file == "scenes/Bad.json" && i.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << issues[0].ToString();
  }
  // Nesting within the limits still loads.
  Write("scenes/Bad.json",
        "{\"objects\": [" + SceneBadInputNested(R"({"name": "n", "children": [)", "", "]}", 30) + "]}");
  test::TestEngine engine(root);
  EXPECT_TRUE(engine->scenes().LoadNow("Bad").empty());
}

// Scene and prefab names become file names: a name that climbs out of its folder is refused,
// even though the file it points at exists and would load.
TEST_F(SceneBadInput, NamesStayInsideTheAssetsFolder) {
  std::ofstream(root.parent_path() / (root.filename().string() + "-outside.json"))
      << R"({"name": "Outside", "objects": [{"name": "Outside"}]})";
  const std::string outside = "../../" + root.filename().string() + "-outside";
  Write("scenes/Bad.json", R"({"objects": [{"prefab": ")" + outside + R"("}]})");
  std::vector<LoadIssue> issues = LoadBad();
  ASSERT_FALSE(issues.empty());
  EXPECT_NE(issues[0].ToString().find("may not leave"), std::string::npos) << issues[0].ToString();

  test::TestEngine engine(root);
  for (const std::string& name :
       {outside, std::string("../scenes/Good"), std::string("/etc/passwd"), std::string("Go\0od", 5)}) {
    SCOPED_TRACE(name);
    std::vector<LoadIssue> sceneIssues = engine->scenes().LoadNow(name);
    ASSERT_FALSE(sceneIssues.empty());
    EXPECT_NE(sceneIssues[0].ToString().find("may not leave"), std::string::npos) << sceneIssues[0].ToString();
  }
  fs::remove(root.parent_path() / (root.filename().string() + "-outside.json"));
}

// A FIFO where a level file should be would block the reader for ever.
TEST_F(SceneBadInput, OnlyRegularFilesAreRead) {
  Write("scenes/Bad.json", R"({"objects": [], "levels": [1]})");
  ASSERT_EQ(::mkfifo((root / "levels" / "level-01.json").c_str(), 0600), 0);
  std::vector<LoadIssue> issues = LoadBad();
  ASSERT_FALSE(issues.empty());
  EXPECT_NE(issues[0].ToString().find("not a regular file"), std::string::npos) << issues[0].ToString();
}

}  // namespace
}  // namespace hp
