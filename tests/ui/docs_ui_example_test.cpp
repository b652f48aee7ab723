// The example in docs/ui.md must load and land where the page says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/screen.h"
#include "platform/ui/ui_module.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// Cuts the first JSON block out of the page, wraps it into a scene file in a temporary folder and
// loads that, so a change to either the page or the loader that breaks the example fails here.
TEST(UiDocsExample, TheCanvasExampleLoadsAndThePauseButtonIsWhereThePageSays) {
  std::ifstream doc(fs::path(HEARTPATH_TEST_DIR) / ".." / "docs" / "ui.md");
  std::stringstream text;
  text << doc.rdbuf();
  const std::string md = text.str();
  const std::size_t start = md.find("```json");
  // The search starts 7 characters on, the length of the opening fence, or it would find that
  // fence again.
  const std::size_t end = md.find("```", start + 7);
  ASSERT_NE(end, std::string::npos);
  test::TempDir temp;
  fs::create_directories(temp / "scenes");
  // The block is spliced in after a first object and a comma, so the page must show bare array
  // elements without the enclosing brackets. The unnamed stream closes at the end of the
  // statement, before the load reads the file.
  std::ofstream(temp / "scenes" / "Example.json")
      << R"({"objects": [{"name": "Gameplay", "components": [{"type": "GameplayController"}]}, )"
      << md.substr(start + 7, end - start - 7) << "]}";
  Screen::SetSize(1080, 1920);
  test::TestEngine engine(temp.path());
  std::vector<LoadIssue> issues = engine->scenes().LoadNow("Example");
  for (auto& i : issues) ADD_FAILURE() << i.ToString();
  GameObject* pause = engine.world().FindPath("/UI/Pause");
  ASSERT_NE(pause, nullptr);
  glm::vec4 rect;
  ASSERT_TRUE(UiModule::Current().ScreenRect(*pause, rect));
  EXPECT_EQ(rect, glm::vec4(40, 60, 150, 150));
  glm::vec2 centre;
  EXPECT_EQ(UiModule::Current().PressPoint(*pause, centre), "");
}

}  // namespace
}  // namespace hp
