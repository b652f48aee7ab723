/*
 * Checks how LocalAnalytics turns a custom event into one line of JSON, appends it to a file,
 * keeps it in memory and passes it to listeners. The format tests call the static ToJsonLine
 * directly, with no file involved. The others send events through CustomEvent and compare the
 * file's lines, events() and what the listeners heard. Failure paths are covered too: bytes that
 * are not UTF-8, no file at all, and a path that cannot be opened.
 */
#include "platform/services/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/log.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, not an error. A last line without its newline
// still counts as a line.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LocalAnalyticsTest : public ::testing::Test {
 protected:
  // Must stay declared before dir_, which is initialised from it.
  test::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

TEST(AnalyticsJsonLineTest, Format) {
  struct Case {
    const char* what;
    std::string name;
    AnalyticsParams params;
    std::string line;
  };
  // Floats are expected in their shortest form: 0.1f widened to double would print as
  // 0.10000000149011612. The whole number 2.0f keeps its ".0", which tells it apart from an int.
  const Case cases[] = {
      {"no params still gives an object", "AppOpen", {}, R"({"event":"AppOpen","params":{}})"},
      {"int", "LevelStart", {{"levelindex_v_20", 3}}, R"({"event":"LevelStart","params":{"levelindex_v_20":3}})"},
      {"sending order, not alphabetical",
       "LevelEnd",
       {{"zeta", 1}, {"alpha", "won"}, {"mid", -2}},
       R"({"event":"LevelEnd","params":{"zeta":1,"alpha":"won","mid":-2}})"},
      {"floats as the game wrote them",
       "Timing",
       {{"tenth", 0.1f}, {"whole", 2.0f}, {"neg", -1.25f}, {"small", 1e-7f}},
       R"({"event":"Timing","params":{"tenth":0.1,"whole":2.0,"neg":-1.25,"small":1e-07}})"},
      {"a string of digits stays a string", "Slot", {{"id", "42"}}, R"({"event":"Slot","params":{"id":"42"}})"},
      {"escapes keep it on one line",
       "Say \"hi\"",
       {{"text", "line1\nline2\t\\"}},
       R"({"event":"Say \"hi\"","params":{"text":"line1\nline2\t\\"}})"},
      {"no NaN in JSON",
       "Bad",
       {{"nan", std::numeric_limits<float>::quiet_NaN()}, {"inf", std::numeric_limits<float>::infinity()}},
       R"({"event":"Bad","params":{"nan":null,"inf":null}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LocalAnalytics::ToJsonLine(c.name, c.params), c.line);
  }
}

TEST(AnalyticsJsonLineTest, InvalidUtf8IsReplacedNotThrown) {
  std::string line;
  // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that the string cuts short.
  // Each becomes U+FFFD, the bytes EF BF BD; the JSON library's default dump would throw here.
  ASSERT_NO_THROW(line = LocalAnalytics::ToJsonLine("Level\xFF", {{"name", "caf\xC3"}}));
  const auto parsed = nlohmann::json::parse(line);
  EXPECT_EQ(parsed["event"], "Level\xEF\xBF\xBD");
  EXPECT_EQ(parsed["params"]["name"], "caf\xEF\xBF\xBD");
}

TEST_F(LocalAnalyticsTest, AppendsOneLinePerEventAfterEarlierSessions) {
  // The test does not create "logs", so the lines can only arrive if LocalAnalytics makes the
  // folder.
  const fs::path file = dir_ / "logs" / "analytics.jsonl";
  {
    LocalAnalytics first(file);
    first.CustomEvent("AppOpen", {});
  }
  LocalAnalytics second(file);
  second.CustomEvent("LevelStart", {{"levelindex_v_20", 3}});
  second.CustomEvent("LevelEnd", {{"levelindex_v_20", 3}, {"time", 12.5f}});
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{
                                 R"({"event":"AppOpen","params":{}})",
                                 R"({"event":"LevelStart","params":{"levelindex_v_20":3}})",
                                 R"({"event":"LevelEnd","params":{"levelindex_v_20":3,"time":12.5}})",
                             }));
  // Two, although the file has three lines: events() holds what this instance was sent, not what
  // an earlier one wrote.
  ASSERT_EQ(second.events().size(), 2u);
  EXPECT_EQ(second.events()[1].name, "LevelEnd");
  EXPECT_EQ(second.events()[1].params, (AnalyticsParams{{"levelindex_v_20", 3}, {"time", 12.5f}}));
}

TEST_F(LocalAnalyticsTest, ListenersRunInOrderOnceTheLineIsOnDisk) {
  const fs::path file = dir_ / "analytics.jsonl";
  LocalAnalytics analytics(file);
  std::vector<std::string> calls;
  analytics.AddListener([&](const std::string& name, const AnalyticsParams& params) {
    // Reading the file from inside the listener proves the order: were listeners told before the
    // write, the counts would be 0 and 1 instead of 1 and 2.
    const auto lines = ReadLines(file);
    calls.push_back("first " + name + " " + std::to_string(params.size()) + " on disk " + std::to_string(lines.size()));
  });
  analytics.AddListener([&](const std::string& name, const AnalyticsParams& params) {
    calls.push_back("second " + name + " " + std::get<std::string>(params.at(0).second));
  });
  analytics.CustomEvent("Hint", {{"kind", "arrow"}});
  analytics.CustomEvent("Hint", {{"kind", "glow"}});
  EXPECT_EQ(calls, (std::vector<std::string>{"first Hint 1 on disk 1", "second Hint arrow", "first Hint 1 on disk 2",
                                             "second Hint glow"}));
}

TEST(LocalAnalyticsMemoryTest, EmptyPathKeepsEventsAndStillTellsListeners) {
  LocalAnalytics analytics;
  int heard = 0;
  analytics.AddListener([&](const std::string&, const AnalyticsParams&) { ++heard; });
  analytics.CustomEvent("AppOpen", {});
  EXPECT_EQ(heard, 1);
  ASSERT_EQ(analytics.events().size(), 1u);
  EXPECT_EQ(analytics.events()[0].name, "AppOpen");
}

TEST_F(LocalAnalyticsTest, UnwritableFileIsLoggedAndEventsStillFlow) {
  // A regular file stands where the path needs a folder, so opening fails whatever the user's
  // permissions.
  std::ofstream(dir_ / "file") << "occupied";
  Log::SetEcho(false);
  LogCapture log;
  LocalAnalytics analytics(dir_ / "file" / "analytics.jsonl");
  Log::SetEcho(true);
  // Checked before any event is sent, so the warning has to come from the constructor.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "analytics.jsonl"));
  int heard = 0;
  analytics.AddListener([&](const std::string&, const AnalyticsParams&) { ++heard; });
  analytics.CustomEvent("AppOpen", {});
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(analytics.events().size(), 1u);
}

}  // namespace
}  // namespace hp
