// The complete example in docs/scene-format.md must stay a scene that loads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

TEST(DocsExample, TheSceneFormatExampleLoads) {
  std::ifstream doc(fs::path(HEARTPATH_TEST_DIR) / ".." / "docs" / "scene-format.md");
  std::stringstream text;
  text << doc.rdbuf();
  std::string md = text.str();
  std::size_t heading = md.find("## A small complete example");
  ASSERT_NE(heading, std::string::npos);
  // Searching from the heading skips any JSON block earlier in the document.
  std::size_t start = md.find("```json", heading);
  // The opening fence is 7 characters long. Searching from start + 7 keeps its own backticks from
  // being taken for the closing fence.
  std::size_t end = md.find("```", start + 7);
  ASSERT_NE(end, std::string::npos);
  test::TempDir temp;
  fs::copy(DefaultAssetsDir() / "prefabs", temp / "prefabs", fs::copy_options::recursive);
  fs::create_directories(temp / "scenes");
  // The unnamed stream is closed at the end of this statement, so the whole file is on disk before
  // the engine loads it.
  std::ofstream(temp / "scenes" / "Example.json") << md.substr(start + 7, end - start - 7);
  test::TestEngine engine(temp.path());
  std::vector<LoadIssue> issues = engine->scenes().LoadNow("Example");
  // Each issue becomes its own failure, so one run lists them all.
  for (auto& i : issues) ADD_FAILURE() << i.ToString();
  engine.Frame();
}

}  // namespace
}  // namespace hp
