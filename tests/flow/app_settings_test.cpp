// The configured strings: a good file, and every way a file can be bad without a crash.
#include "game/flow/app_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"

namespace hp::test {
namespace {

// Loads settings through LoadAppSettings and checks the strings that come back: first from the
// shipped app.json, then from a temporary file rewritten for each bad case. A bad file must give
// the default strings and an error in the log, never a failed load.
TEST(FlowAppSettings, TheShippedFileNamesEveryString) {
  const AppSettings s =
      LoadAppSettings(std::filesystem::path(HEARTPATH_TEST_DIR) / ".." / "assets" / "settings" / "app.json");
  EXPECT_FALSE(s.applicationIdentifier.empty());
  // rfind from position 0 can match only at the start, so this is a "begins with" test.
  EXPECT_EQ(s.privacyPolicyUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(s.storeUrl.rfind("https://", 0), 0u);
  EXPECT_NE(s.shareText.find(s.storeUrl), std::string::npos);
}

TEST(FlowAppSettings, BadFilesKeepTheDefaultsAndSaySo) {
  const auto dir = std::filesystem::temp_directory_path() / "heartpath-app-settings-test";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
    const char* storeUrl;
    bool error;
  };
  for (const Case& c : {Case{"missing", nullptr, "", true},
                        {"not json", "{ \"storeUrl\": ", "", true},
                        {"an array", "[1, 2]", "", true},
                        {"a number where a string belongs", R"({"storeUrl": 5})", "", true},
                        {"a field left out", R"({"storeUrl": "https://x"})", "https://x", false}}) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "app.json";
    // Clears the previous case's file, or one left by an earlier run, so that "missing" really
    // finds none.
    std::filesystem::remove(file);
    if (c.text) std::ofstream(file) << c.text;
    LogCapture log;
    const AppSettings s = LoadAppSettings(file);
    EXPECT_EQ(s.storeUrl, c.storeUrl);
    EXPECT_EQ(s.applicationIdentifier, AppSettings{}.applicationIdentifier);
    // Checked both ways: a field left out keeps its default without an error.
    EXPECT_EQ(log.Contains(LogLevel::Error, "App settings"), c.error);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hp::test
