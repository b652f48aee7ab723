// The crash harness: the game is killed (SIGKILL) at random moments of scripted play and of
// purchases, started again, and its saved data checked after every kill. Nothing may be moved
// aside as damaged, no coin may be lost, and every purchase the store approved is credited
// exactly once. A short run here; scripts/crash-harness runs it long with a seed and a count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

long CrashEnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One start of the game, killed after `killAfter` (never when absent); true when it ran to its end.
struct CrashRun {
  bool finished = false;
  int status = -1;
};
CrashRun CrashStart(const std::string& bin, const std::vector<std::string>& args, const fs::path& output,
                    std::optional<std::chrono::microseconds> killAfter) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 1), ::dup2(fd, 2);
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  CrashRun run;
  int status = 0;
  if (killAfter) {
    const auto until = std::chrono::steady_clock::now() + *killAfter;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        run.finished = WIFEXITED(status);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, SIGKILL);
  }
  ::waitpid(pid, &status, 0);
  run.finished = WIFEXITED(status);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A database file as the next start finds it: opened for writing, so that SQLite rolls back
// what a killed writer left half done, then checked.
std::string CrashCheckDatabase(const fs::path& file) {
  if (!fs::exists(file)) return "ok";
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else
      result = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

long long CrashQuery(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  long long value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

// Transaction ids the store reported as approved ("processed") in a run's output.
void CrashApprovedIds(const fs::path& output, std::set<std::string>& ids) {
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"purchase\"") == std::string::npos) continue;
    try {
      const nlohmann::json j = nlohmann::json::parse(line);
      if (j.value("stage", "") == "processed") ids.insert(j.value("transactionId", ""));
    } catch (const std::exception&) {
      // the last line of a killed run may be cut short
    }
  }
}

// One start of the game, killed the moment its output holds `line` (or left to its end when it
// never does); true when it ran to its end.
CrashRun CrashStartUntilLine(const std::string& bin, const std::vector<std::string>& args, const fs::path& output,
                             const std::string& line) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 1), ::dup2(fd, 2);
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  CrashRun run;
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      run.finished = WIFEXITED(status);
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return run;
    }
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find(line) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return run;
}

std::string CrashQueryText(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string value = "<none>";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
        sqlite3_column_text(stmt, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

// Buying a look on the character screen: the coins, the unlock and the choice are one commit, so
// a kill at any moment, and above all just after the game said it bought the look, leaves all of
// them written or none.
TEST(CrashHarness, AKillAroundALookPurchaseLeavesCoinsAndUnlockBothOrNeither) {
  const char* binEnv = std::getenv("HEARTPATH_BIN");
  if (!binEnv) GTEST_SKIP() << "HEARTPATH_BIN is not set (run through ctest)";
  const std::string bin = binEnv;
  const long runs = CrashEnvNumber("HEARTPATH_CRASH_RUNS", 12);
  const long seed = CrashEnvNumber("HEARTPATH_CRASH_SEED", 1);
  std::mt19937_64 random(static_cast<std::uint64_t>(seed));

  test::TempDir temp;
  std::ofstream(temp / "coins.sim") << "prefs-set \"Coins\" 500\nwait 0.1\n";
  std::ofstream(temp / "buy.sim") << "wait 0.3\npress \"/UI/Characters Button\"\nwait 0.2\npress \"/Characters/Next\"\n"
                                     "press \"/Characters/Next\"\npress \"/Characters/Card/Select\"\nwait 0.3\n";
  std::ofstream(temp / "restart.sim") << "wait 0.3\n";
  const fs::path seeded = temp / "seeded";
  ASSERT_EQ(CrashStart(bin, {"sim", "--script", (temp / "coins.sim").string(), "--data-dir", seeded.string()},
                       temp / "seed.jsonl", std::nullopt)
                .status,
            0);
  const std::string bought = "bought Blaze for 300 coins";

  std::chrono::microseconds length{0};
  long both = 0, neither = 0, failures = 0, afterTheLine = 0;
  auto fail = [&](const std::string& what) {
    ++failures;
    ADD_FAILURE() << what;
  };
  for (long i = 0; i < runs; ++i) {
    const fs::path data = temp / ("data-" + std::to_string(i));
    fs::copy(seeded, data, fs::copy_options::recursive);
    const std::vector<std::string> args = {"sim", "--script", (temp / "buy.sim").string(), "--data-dir", data.string()};
    const fs::path output = temp / ("buy-" + std::to_string(i) + ".jsonl");
    // Every other run is killed as soon as the purchase is reported; the rest at a random moment.
    const bool atTheLine = i % 2 == 1 || length.count() == 0;
    const auto started = std::chrono::steady_clock::now();
    CrashRun run;
    if (i == 0) {
      run = CrashStart(bin, args, output, std::nullopt);
      length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    } else if (atTheLine) {
      run = CrashStartUntilLine(bin, args, output, bought);
    } else {
      run = CrashStart(bin, args, output,
                       std::chrono::microseconds(random() % static_cast<std::uint64_t>(length.count() + 1)));
    }
    std::ifstream in(output);
    const bool said =
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()).find(bought) !=
        std::string::npos;
    afterTheLine += i > 0 && atTheLine && said && !run.finished;

    const std::string where = "look purchase run " + std::to_string(i);
    const fs::path prefs = data / "prefs.sqlite";
    if (std::string check = CrashCheckDatabase(prefs); check != "ok") fail(where + ": " + check);
    const CrashRun again =
        CrashStart(bin, {"sim", "--script", (temp / "restart.sim").string(), "--data-dir", data.string()},
                   temp / ("again-" + std::to_string(i) + ".jsonl"), std::nullopt);
    if (!again.finished || again.status != 0)
      fail(where + ": the next start exited with " + std::to_string(again.status));
    const long long coins = CrashQuery(prefs, "SELECT coalesce(max(int_value), 0) FROM prefs WHERE key = 'Coins'");
    const std::string unlock = CrashQueryText(prefs, "SELECT text_value FROM prefs WHERE key = 'Character Blaze'");
    const long long selected =
        CrashQuery(prefs, "SELECT coalesce(max(int_value), 0) FROM prefs WHERE key = 'Selected Character'");
    if (coins == 200 && unlock == "Unlocked" && selected == 2)
      ++both;
    else if (coins == 500 && unlock == "<none>" && selected == 0)
      ++neither;
    else
      fail(where + ": " + std::to_string(coins) + " coins, \"Character Blaze\" " + unlock +
           ", \"Selected Character\" " + std::to_string(selected));
    // Once the game has said it bought the look, the purchase is on disk.
    if (said && !(coins == 200 && unlock == "Unlocked")) fail(where + ": reported bought, but not saved");
  }
  std::cout << "look purchase: seed " << seed << ", " << runs << " runs, " << both << " bought, " << neither
            << " not bought, " << afterTheLine << " killed just after the purchase, " << failures << " failures\n";
  EXPECT_GT(afterTheLine, 0);
}

TEST(CrashHarness, KillsAtRandomMomentsLoseNothingAndCreditEachPurchaseOnce) {
  const char* binEnv = std::getenv("HEARTPATH_BIN");
  if (!binEnv) GTEST_SKIP() << "HEARTPATH_BIN is not set (run through ctest)";
  const std::string bin = binEnv;
  const long runs = CrashEnvNumber("HEARTPATH_CRASH_RUNS", 12);
  const long seed = CrashEnvNumber("HEARTPATH_CRASH_SEED", 1);
  constexpr int kRunsPerFolder = 4;  // a fresh data folder after so many starts
  std::mt19937_64 random(static_cast<std::uint64_t>(seed));

  test::TempDir temp;
  std::ofstream(temp / "shop.sim") << "wait 0.3\ncall IAPManagerGeneral.PurchaseCoins 250\nwait 0.1\n"
                                      "call IAPManagerGeneral.PurchaseCoins 250\nwait 0.1\n"
                                      "call IAPManagerGeneral.PurchaseCoins 250\nwait 0.3\n";
  std::ofstream(temp / "restart.sim") << "wait 0.5\n";
  const std::string solution = fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "levels" / "level-01.solution";
  struct Kind {
    const char* name;
    std::vector<std::string> args;
    std::chrono::microseconds length{0};  // of a run left to its end
  };
  std::vector<Kind> kinds = {
      {"shop", {"sim", "--scene", "MainMenu", "--script", (temp / "shop.sim").string()}},
      {"level", {"sim", "--scene", "Level Game", "--story", "1", "--level", "1", "--script", solution}},
  };
  const std::vector<std::string> restart = {"sim", "--scene", "MainMenu", "--script", (temp / "restart.sim").string()};

  long kills = 0, finished = 0, failures = 0;
  std::size_t credited = 0;
  fs::path data;
  std::set<std::string> approved;
  int levelRuns = 0;
  long long coins = 0;
  auto fail = [&](const std::string& what) {
    ++failures;
    ADD_FAILURE() << what;
  };
  for (long i = 0; i < runs; ++i) {
    if (i % kRunsPerFolder == 0) {
      data = temp / ("data-" + std::to_string(i));
      approved.clear();
      levelRuns = 0;
      coins = 0;
    }
    Kind& kind = kinds[random() % kinds.size()];
    std::vector<std::string> args = kind.args;
    args.insert(args.end(), {"--data-dir", data.string()});
    const fs::path output = temp / ("run-" + std::to_string(i) + ".jsonl");
    std::optional<std::chrono::microseconds> killAfter;
    if (kind.length.count() > 0)
      killAfter = std::chrono::microseconds(random() % static_cast<std::uint64_t>(kind.length.count() + 1));
    const auto started = std::chrono::steady_clock::now();
    const CrashRun run = CrashStart(bin, args, output, killAfter);
    if (run.finished) {
      ++finished;
      // The first run of each kind, left alone, measures how long a whole one takes.
      if (kind.length.count() == 0)
        kind.length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    } else {
      ++kills;
    }
    levelRuns += std::string(kind.name) == "level";
    CrashApprovedIds(output, approved);

    // What the next start finds.
    const std::string where = std::string(kind.name) + " run " + std::to_string(i);
    for (const char* file : {"prefs.sqlite", "sandbox-store.sqlite"})
      if (std::string check = CrashCheckDatabase(data / file); check != "ok") fail(where + ": " + file + ": " + check);
    const fs::path restartOut = temp / ("restart-" + std::to_string(i) + ".jsonl");
    std::vector<std::string> restartArgs = restart;
    restartArgs.insert(restartArgs.end(), {"--data-dir", data.string()});
    const CrashRun again = CrashStart(bin, restartArgs, restartOut, std::nullopt);
    if (!again.finished || again.status != 0)
      fail(where + ": the next start exited with " + std::to_string(again.status));
    CrashApprovedIds(restartOut, approved);
    for (const auto& e : fs::directory_iterator(data))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos)
        fail(where + ": " + e.path().filename().string() + " was moved aside");

    const fs::path prefs = data / "prefs.sqlite";
    const long long now = CrashQuery(prefs, "SELECT coalesce(max(int_value), 0) FROM prefs WHERE key = 'Coins'");
    const long long keys = CrashQuery(prefs, "SELECT count(*) FROM prefs WHERE key LIKE 'Purchase Credited %'");
    const long long owed = CrashQuery(data / "sandbox-store.sqlite", "SELECT count(*) FROM purchases");
    if (owed > 0) fail(where + ": " + std::to_string(owed) + " purchase(s) still owed after the next start");
    if (now < coins) fail(where + ": coins went down from " + std::to_string(coins) + " to " + std::to_string(now));
    // 250 a bundle, 10 a completed level: anything else is a lost or a second credit.
    const long long levelCoins = now - 250 * keys;
    if (levelCoins < 0 || levelCoins % 10 != 0 || levelCoins > 10 * levelRuns)
      fail(where + ": " + std::to_string(now) + " coins for " + std::to_string(keys) + " credited purchase(s) and " +
           std::to_string(levelRuns) + " level run(s)");
    for (const std::string& id : approved)
      if (CrashQuery(prefs, "SELECT count(*) FROM prefs WHERE key = 'Purchase Credited " + id + "'") != 1)
        fail(where + ": approved purchase " + id + " was never credited");
    coins = now;
    if ((i + 1) % kRunsPerFolder == 0 || i + 1 == runs) credited += static_cast<std::size_t>(keys);
  }
  std::cout << "crash harness: seed " << seed << ", " << runs << " runs, " << kills << " killed, " << finished
            << " ran to their end, " << credited << " purchases credited, " << failures << " failures\n";
  RecordProperty("kills", static_cast<int>(kills));
  RecordProperty("failures", static_cast<int>(failures));
}

}  // namespace
}  // namespace hp
