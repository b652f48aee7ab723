/*
 * Exercises preference stores first in memory, through a recording backend, and then against real
 * SQLite files in a temporary folder. Values set on a store stay pending until Commit hands them
 * to the backend, and a failed commit leaves them pending, so the tests check both what the store
 * reports and what landed on disk. A second raw SQLite connection plays the other writer, plants
 * odd schemas and reads the file independently of the store. The later tests damage or replace the
 * file before opening it, then check that the old bytes were moved aside under a UTC-stamped name
 * and an empty store took their place.
 */
#include "platform/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>

#include "platform/core/log.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string rather than failing here, so callers that
// need content must check for it themselves.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The size comparison has to come first: with a shorter text the unsigned subtraction would wrap
// round to a huge offset.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits "prefs.db.corrupt-YYYYMMDD-HHMMSS[-N]" into its stamp and counter ("" when none).
struct MovedName {
  std::string stamp;
  std::string counter;
};
// Accepts the exact shape and nothing looser. "prefs.db.corrupt-20240102-030405-2" gives stamp
// "20240102-030405" and counter "2"; without the "-2" the counter is empty. A wrong prefix, a
// short stamp or trailing text gives nullopt.
std::optional<MovedName> ParseMovedName(const std::string& name) {
  const std::string prefix = "prefs.db.corrupt-";
  if (name.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string rest = name.substr(prefix.size());
  // Refuses a range that runs past the end, so the loop never indexes outside the text. A count of
  // 0 is accepted as all digits.
  auto digits = [&](size_t from, size_t count) {
    if (rest.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
      if (rest[i] < '0' || rest[i] > '9') return false;
    return true;
  };
  // The length test stands before rest[8] so that the separator is read only when the whole
  // 15-character stamp (8 digits, a dash, 6 digits) can be there.
  if (!digits(0, 8) || rest.size() < 15 || rest[8] != '-' || !digits(9, 6)) return std::nullopt;
  MovedName parsed{rest.substr(0, 15), ""};
  if (rest.size() == 15) return parsed;
  // A name ending in a bare "-" has 16 characters here, and the digit check passes on its empty
  // tail, so that length is refused separately.
  if (rest[15] != '-' || !digits(16, rest.size() - 16) || rest.size() == 16) return std::nullopt;
  parsed.counter = rest.substr(16);
  return parsed;
}

// Replaces whatever the file held. The stream closes on return, which flushes the bytes before a
// test opens the file again.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A plain SQLite connection, for making files of other shapes and looking behind the store's back.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << file;
  }
  // Closing also rolls back a transaction still open on this connection; the locked-file test
  // counts on that to undo its update.
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs one or several statements separated by semicolons. The error text is allocated by SQLite
  // and must be released with sqlite3_free, which accepts the null left by a successful run.
  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << sql << ": " << error;
    sqlite3_free(error);
  }
  int ExecCode(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  // Returns the first column of the first row. A query that cannot be prepared or has no row
  // records a test failure and gives -1, so a broken query does not pass for a count of 0.
  int QueryInt(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int result = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      result = sqlite3_column_int(stmt, 0);
    else
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    // Finalized on both paths: a statement left open would make sqlite3_close refuse to close the
    // connection. Finalizing the null statement of a failed prepare does nothing.
    sqlite3_finalize(stmt);
    return result;
  }
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class TempDirTest : public ::testing::Test {
 protected:
  // The stores opened here log errors and warnings on purpose, so echoing is off for the length of
  // each test and back on afterwards.
  void SetUp() override { Log::SetEcho(false); }
  void TearDown() override { Log::SetEcho(true); }

  // The main files moved aside (their -wal and -shm companions are left out).
  std::vector<fs::path> MovedAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".corrupt-") != std::string::npos && !EndsWith(name, "-wal") && !EndsWith(name, "-shm") &&
          !EndsWith(name, "-journal"))
        found.push_back(entry.path());
    }
    // Directory iteration has no defined order. Sorting makes results repeatable and is required
    // by the set_difference in the test of taken names.
    std::sort(found.begin(), found.end());
    return found;
  }

  // Must stay declared before dir_, since members are initialised in declaration order and dir_ is
  // taken from this object.
  test::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

// Sees exactly what the base class hands to the backend, and can refuse it.
class RecordingStore final : public PreferenceStore {
 public:
  // One entry per Persist call, in call order, refused calls included, so its size also tells how
  // often the backend was asked.
  std::vector<std::map<std::string, PrefValue>> persisted;
  bool succeed = true;

 protected:
  // Records before answering, so a test can see what a refused commit tried to write.
  bool Persist(const std::map<std::string, PrefValue>& changes) override {
    persisted.push_back(changes);
    return succeed;
  }
};

// ---------------------------------------------------------------------------------------------
// In-memory behaviour, shared by every backend

TEST(PreferenceStoreTest, AbsentKeysAndOtherKindsReadAsEmpty) {
  MemoryPreferenceStore store;
  store.SetInt("stars", 3);
  store.SetString("name", "Ada");
  store.SetString("digits", "42");  // a string of digits is still a string

  struct Case {
    const char* key;
    bool has;
    int asInt;
    const char* asString;
  };
  const Case cases[] = {
      {"missing", false, 0, ""},
      {"stars", true, 3, ""},
      {"name", true, 0, "Ada"},
      {"digits", true, 0, "42"},
  };
  // Each key is read as both kinds. The wrong kind gives that type's empty value, 0 or "", with no
  // conversion: "digits" holds "42" yet reads as the integer 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.HasKey(c.key), c.has);
    EXPECT_EQ(store.GetInt(c.key), c.asInt);
    EXPECT_EQ(store.GetString(c.key), c.asString);
  }
  EXPECT_FALSE(store.HasKey("missing")) << "reading an absent key must not create it";
}

TEST(PreferenceStoreTest, WritingTheOtherKindReplacesTheValue) {
  MemoryPreferenceStore store;
  store.SetInt("slot", 7);
  store.SetString("slot", "seven");
  EXPECT_EQ(store.GetInt("slot"), 0);
  EXPECT_EQ(store.GetString("slot"), "seven");
  store.SetInt("slot", 8);
  EXPECT_EQ(store.GetString("slot"), "");
  // Comparing the whole map shows that a key has one slot for both kinds; a leftover string entry
  // beside the integer would be caught here.
  EXPECT_EQ(store.All(), (std::map<std::string, PrefValue>{{"slot", 8}}));
}

// Pending writes collapse per key: setting "a" to 1 and then 2 persists just 2. Once a commit
// succeeds its changes are dropped, so the next one carries "c" alone.
TEST(PreferenceStoreTest, CommitHandsOnlyTheLatestPendingChangesToTheBackend) {
  RecordingStore store;
  EXPECT_TRUE(store.Commit());
  EXPECT_TRUE(store.persisted.empty()) << "nothing pending: the backend must not be called";

  store.SetInt("a", 1);
  store.SetInt("a", 2);
  store.SetString("b", "x");
  EXPECT_TRUE(store.HasPendingWrites());
  EXPECT_EQ(store.GetInt("a"), 2) << "reads see writes before commit";
  ASSERT_TRUE(store.Commit());
  EXPECT_FALSE(store.HasPendingWrites());

  store.SetInt("c", 3);
  ASSERT_TRUE(store.Commit());
  // Nothing has changed since the last commit, so this must succeed without reaching the backend;
  // the size of 2 checked below would be 3 otherwise.
  EXPECT_TRUE(store.Commit());

  ASSERT_EQ(store.persisted.size(), 2u);
  EXPECT_EQ(store.persisted[0], (std::map<std::string, PrefValue>{{"a", 2}, {"b", "x"}}));
  EXPECT_EQ(store.persisted[1], (std::map<std::string, PrefValue>{{"c", 3}}));
  EXPECT_EQ(store.All(), (std::map<std::string, PrefValue>{{"a", 2}, {"b", "x"}, {"c", 3}}));
}

TEST(PreferenceStoreTest, FailedCommitKeepsChangesForTheNextOne) {
  RecordingStore store;
  store.succeed = false;
  store.SetInt("a", 1);
  store.SetString("b", "keep");
  EXPECT_FALSE(store.Commit());
  EXPECT_TRUE(store.HasPendingWrites());
  EXPECT_EQ(store.GetInt("a"), 1);

  store.succeed = true;
  store.SetInt("a", 2);
  store.SetInt("c", 3);
  ASSERT_TRUE(store.Commit());
  EXPECT_FALSE(store.HasPendingWrites());
  // The refused attempt is entry 0 and the retry is entry 1. The retry merges old and new: "a"
  // takes its later value 2, "b" survives from the failed commit and "c" is added.
  ASSERT_EQ(store.persisted.size(), 2u);
  EXPECT_EQ(store.persisted[1], (std::map<std::string, PrefValue>{{"a", 2}, {"b", "keep"}, {"c", 3}}));
}

// ---------------------------------------------------------------------------------------------
// SQLite file

using SqlitePreferenceStoreTest = TempDirTest;

TEST_F(SqlitePreferenceStoreTest, CreatesMissingFoldersAndStartsEmpty) {
  const fs::path file = dir_ / "data" / "save" / "prefs.db";
  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->path(), file);
  EXPECT_TRUE(store->All().empty());
  EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(SqlitePreferenceStoreTest, CommittedValuesSurviveReopenAndUncommittedOnesDoNot) {
  const fs::path file = dir_ / "prefs.db";
  // Picked to break careless storage: quotes and SQL inside a key, the limits of int, empty
  // strings, and NUL bytes in both key and value. The strings with a NUL are built with explicit
  // lengths because a plain literal would stop at the first NUL.
  const std::map<std::string, PrefValue> values = {
      {"", "empty key"},
      {"'); DROP TABLE prefs; --", 1},
      {"level_max", INT_MAX},
      {"level_min", INT_MIN},
      {"negative", -12},
      {"empty", ""},
      {"nul", std::string("a\0b", 3)},
      {std::string("key\0with nul", 12), 5},
      {"unicode \xE2\x99\xA5", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"long", std::string(100000, 'x')},
      {"kind_change", "was an int"},
      {"rewritten", 2},
  };
  {
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store);
    // Committed first so that the second commit meets existing rows: one has to change from
    // integer to string, the other from 1 to 2.
    store->SetInt("kind_change", 10);
    store->SetInt("rewritten", 1);
    ASSERT_TRUE(store->Commit());
    for (const auto& [key, value] : values) {
      if (const int* number = std::get_if<int>(&value))
        store->SetInt(key, *number);
      else
        store->SetString(key, std::get<std::string>(value));
    }
    ASSERT_TRUE(store->Commit());
    // Left pending when the store is destroyed. Closing must not commit them, so after reopening
    // "uncommitted" is absent and "rewritten" is still 2, not 99.
    store->SetInt("uncommitted", 1);
    store->SetInt("rewritten", 99);
  }
  auto reopened = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->All(), values);
  EXPECT_FALSE(reopened->HasPendingWrites());
  EXPECT_TRUE(MovedAside().empty()) << "a healthy store must be opened in place";
}

TEST_F(SqlitePreferenceStoreTest, WritesReachTheFileOnlyAtCommit) {
  const fs::path file = dir_ / "prefs.db";
  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  // Opened after the store, which has created the prefs table by then, so the count below reads an
  // existing but empty table.
  RawDb raw(file);

  store->SetInt("stars", 3);
  EXPECT_EQ(store->GetInt("stars"), 3);
  EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM prefs"), 0);
  ASSERT_TRUE(store->Commit());
  EXPECT_EQ(raw.QueryInt("SELECT int_value FROM prefs WHERE key = 'stars'"), 3);
}

TEST_F(SqlitePreferenceStoreTest, CommitBlockedByAnotherWriterFailsAndKeepsChanges) {
  const fs::path file = dir_ / "prefs.db";
  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  LogCapture log;
  {
    RawDb other(file);
    // IMMEDIATE takes SQLite's write lock at once instead of at the first write, so the store's
    // commit is blocked although this connection changes nothing.
    other.Exec("BEGIN IMMEDIATE");
    store->SetInt("stars", 3);
    EXPECT_FALSE(store->Commit());
    EXPECT_TRUE(store->HasPendingWrites());
    EXPECT_EQ(store->GetInt("stars"), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    other.Exec("ROLLBACK");
  }
  // No value is set again before this retry, so what reaches the file can only be the change kept
  // from the blocked commit.
  ASSERT_TRUE(store->Commit());
  EXPECT_FALSE(store->HasPendingWrites());
  store.reset();
  auto reopened = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->GetInt("stars"), 3);
}

TEST_F(SqlitePreferenceStoreTest, CommitFailingHalfwayWritesNothing) {
  const fs::path file = dir_ / "prefs.db";
  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  RawDb raw(file);
  // Keys are written in order, so "a" is already in the transaction when "poison" fails.
  raw.Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  store->SetInt("a", 1);
  store->SetString("poison", "x");
  {
    LogCapture log;
    EXPECT_FALSE(store->Commit());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
  }
  // A count of 1 would mean that "a" had been written on its own; 0 shows the whole transaction
  // was rolled back.
  EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM prefs"), 0);
  EXPECT_TRUE(store->HasPendingWrites());

  // The connection is usable again: no transaction was left open.
  raw.Exec("DROP TRIGGER refuse");
  ASSERT_TRUE(store->Commit());
  EXPECT_EQ(raw.QueryInt("SELECT count(*) FROM prefs"), 2);
}

TEST_F(SqlitePreferenceStoreTest, UnusableFolderGivesNoStore) {
  const fs::path notAFolder = dir_ / "file";
  WriteBytes(notAFolder, "occupied");
  LogCapture log;
  // The parent of the path is a regular file, so no folder can be created there. Open has to
  // report that with a null store and leave the occupying file as it was.
  EXPECT_EQ(SqlitePreferenceStore::Open(notAFolder / "prefs.db"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, (notAFolder / "prefs.db").string()));
  EXPECT_EQ(ReadBytes(notAFolder), "occupied");
}

// Another process holding the file is no sign of damage: moving it aside would lose progress.
TEST_F(SqlitePreferenceStoreTest, FileLockedByAnotherProcessIsLeftAlone) {
  const fs::path file = dir_ / "prefs.db";
  {
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store);
    store->SetInt("stars", 3);
    ASSERT_TRUE(store->Commit());
  }
  {
    RawDb other(file);
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode shuts
    // them out too. The update is never committed, so closing the connection discards the 4 and
    // the last check finds 3.
    other.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET int_value = 4");
    LogCapture log;
    EXPECT_EQ(SqlitePreferenceStore::Open(file), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    EXPECT_TRUE(MovedAside().empty());
  }
  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("stars"), 3);
}

// The child commits and is killed without closing anything; the parent must find the commit.
TEST_F(SqlitePreferenceStoreTest, CommitSurvivesAKilledProcess) {
  const fs::path file = dir_ / "prefs.db";
  // The child leaves through _exit or the signal, never by returning, so it does not run the
  // fixture's cleanup or the remaining tests. Its exit codes tell the failing step: 2 for opening,
  // 3 and 4 for the first and second commit.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto store = SqlitePreferenceStore::Open(file);
    if (!store) ::_exit(2);
    store->SetInt("level", 4);
    store->SetString("name", "first");
    if (!store->Commit()) ::_exit(3);
    store->SetString("name", "second");
    if (!store->Commit()) ::_exit(4);
    store->SetInt("uncommitted", 1);
    store->SetInt("level", 99);
    // SIGKILL cannot be caught, so no destructor runs and SQLite gets no chance to copy its log
    // into the main file on close.
    std::raise(SIGKILL);
    ::_exit(5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "child did not get to the kill; exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  // The commits are still only in the log; reopening has to recover them from it.
  EXPECT_GT(fs::file_size(file.string() + "-wal"), 0u);

  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->All(), (std::map<std::string, PrefValue>{{"level", 4}, {"name", "second"}}));
  EXPECT_TRUE(MovedAside().empty());
}

// Sets TZ for the life of the object, so a local-time stamp cannot pass for UTC.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The old value is copied into a string, because the pointer from getenv may no longer be
    // valid once setenv has changed the variable.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all, in which case the destructor removes the variable instead of
  // setting it to an empty string.
  std::optional<std::string> old_;
};

// Uses timegm because mktime would apply the local zone. "19700101-000010" gives 10; text that
// does not parse gives -1, which falls before the expected time window and fails the check.
std::time_t ParseUtcStamp(const std::string& stamp) {
  std::tm tm{};
  std::istringstream in(stamp);
  in >> std::get_time(&tm, "%Y%m%d-%H%M%S");
  return in.fail() ? -1 : ::timegm(&tm);
}

// The name becomes part of the test's name, so it must hold letters and digits only. The maker
// receives the path the store will open and must leave a non-empty file there.
struct CorruptCase {
  const char* name;
  std::function<void(const fs::path&)> make;
};

// Pages count from 1. Page 1 holds the header and the schema, so damaging a later page leaves a
// file that still looks like a proper SQLite store.
void MakeStoreWithDamagedPage(const fs::path& file, int page) {
  {
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store);
    // 200 rows of 50 characters spread the table and its index over several pages, so that the
    // pages to damage exist and are in use.
    for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(50, 'v'));
    ASSERT_TRUE(store->Commit());
  }
  // With a log left behind, SQLite could read good copies of the pages from it and the damage in
  // the main file would stay hidden.
  ASSERT_FALSE(fs::exists(file.string() + "-wal")) << "closing should have checkpointed";
  std::string bytes = ReadBytes(file);
  ASSERT_GE(bytes.size(), 100u);
  // The page size sits big-endian at offset 16 of the header.
  const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  ASSERT_GE(bytes.size(), (page + 1) * pageSize);
  // With a page size of 4096, page 2 covers bytes 4096 to 8191 and page 3 bytes 8192 to 12287.
  std::fill(bytes.begin() + (page - 1) * pageSize, bytes.begin() + page * pageSize, '\xA5');
  WriteBytes(file, bytes);
}

// GoogleTest picks this up by name to print the parameter; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class SqlitePrefsCorruptFileTest : public TempDirTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SqlitePrefsCorruptFileTest, IsMovedAsideAndReplacedByAFreshStore) {
  const fs::path file = dir_ / "prefs.db";
  GetParam().make(file);
  // Read before Open, which is expected to move this file, so the copy can be compared with the
  // moved one.
  const std::string original = ReadBytes(file);
  ASSERT_FALSE(original.empty());

  ScopedTimeZone zone("HPT-14");  // UTC+14, as far from UTC as clocks go
  LogCapture log;
  // The clock is read on both sides of Open, so the stamp must lie between the two readings. A
  // stamp in local time would be 14 hours ahead and miss that window.
  const std::time_t before = std::time(nullptr);
  auto store = SqlitePreferenceStore::Open(file);
  const std::time_t after = std::time(nullptr);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->All().empty());

  const auto moved = MovedAside();
  ASSERT_EQ(moved.size(), 1u);
  const std::string movedName = moved[0].filename().string();
  const auto parsed = ParseMovedName(movedName);
  ASSERT_TRUE(parsed && parsed->counter.empty()) << movedName;
  const std::time_t stamped = ParseUtcStamp(parsed->stamp);
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
  EXPECT_EQ(ReadBytes(moved[0]), original) << "the moved file must keep the old bytes";

  // The space after the path matters: the moved file's name begins with the same text, so without
  // it a warning naming just the moved file would match both searches.
  bool warned = false;
  for (const LogLine& line : log.lines)
    warned = warned || (line.level == LogLevel::Warning && line.text.find(file.string() + " ") != std::string::npos &&
                        line.text.find(moved[0].string()) != std::string::npos);
  EXPECT_TRUE(warned) << "a warning must name both paths";

  // The fresh store is a real one: it keeps what it is given, and reopens in place.
  store->SetInt("stars", 1);
  ASSERT_TRUE(store->Commit());
  store.reset();
  auto reopened = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->GetInt("stars"), 1);
  // Still one file moved aside, so the replacement store was accepted as healthy on the second
  // opening.
  EXPECT_EQ(MovedAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePrefsCorruptFileTest,
    ::testing::Values(
        CorruptCase{"GarbageBytes",
                    [](const fs::path& file) {
                      std::string bytes(8192, '\0');
                      // A fixed seed gives the same bytes on every run, so a failure can be
                      // repeated.
                      std::mt19937 random(7);
                      for (char& c : bytes) c = static_cast<char>(random());
                      WriteBytes(file, bytes);
                    }},
        CorruptCase{"TextFile", [](const fs::path& file) { WriteBytes(file, "level=3\nstars=2\n"); }},
        CorruptCase{"AnotherAppsDatabase",
                    [](const fs::path& file) {
                      // SQLite opens this file without complaint; what makes it unusable as a
                      // store is that it has no prefs table.
                      RawDb raw(file);
                      raw.Exec("CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
                    }},
        CorruptCase{"PrefsTableOfAnotherShape",
                    [](const fs::path& file) {
                      // The table has the expected name and a key column, but not the int_value
                      // column the store's own table has, so checking the table name would not be
                      // enough.
                      RawDb raw(file);
                      raw.Exec(
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT, updated INTEGER, flags INTEGER);"
                          "INSERT INTO prefs VALUES('a', 'b', 1, 0)");
                    }},
        // Page 2 is the root of the prefs table, page 3 that of its key index. Reading the rows
        // never touches the index, so only the integrity check can find damage there.
        CorruptCase{"DamagedTablePage", [](const fs::path& file) { MakeStoreWithDamagedPage(file, 2); }},
        CorruptCase{"DamagedIndexPage", [](const fs::path& file) { MakeStoreWithDamagedPage(file, 3); }}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

using SqlitePrefsMoveAsideTest = TempDirTest;

// Another app's database in WAL mode, with its table still only in the log: the log belongs to
// that file, so it must move with it, and must not be replayed into the fresh store.
TEST_F(SqlitePrefsMoveAsideTest, LogFilesMoveWithTheirDatabase) {
  const fs::path file = dir_ / "prefs.db";
  {
    RawDb raw(file);
    // By default the last connection to close copies the log into the database and deletes it.
    // Switching that off leaves the table and its rows in the -wal file.
    ASSERT_EQ(sqlite3_db_config(raw.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    raw.Exec("PRAGMA journal_mode=WAL; CREATE TABLE scores(points INTEGER); INSERT INTO scores VALUES(41), (1)");
  }
  const std::string wal = ReadBytes(file.string() + "-wal");
  ASSERT_FALSE(wal.empty());

  Log::SetEcho(false);
  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->All().empty());
  store->SetInt("stars", 2);
  ASSERT_TRUE(store->Commit());

  const auto moved = MovedAside();
  ASSERT_EQ(moved.size(), 1u);
  const fs::path movedDb = moved[0];
  // Compared before the raw connection below opens the moved database, since closing that
  // connection may fold the log into it and delete it.
  EXPECT_EQ(ReadBytes(movedDb.string() + "-wal"), wal);
  RawDb old(movedDb);
  // The rows 41 and 1 exist only in the log, so a sum of 42 shows that it still pairs with its
  // database under the new name.
  EXPECT_EQ(old.QueryInt("SELECT sum(points) FROM scores"), 42);
  // Had the old log stayed beside the new file and been replayed, the scores table would turn up
  // in this schema.
  RawDb fresh(file);
  EXPECT_EQ(fresh.QueryInt("SELECT count(*) FROM sqlite_master WHERE name = 'scores'"), 0);
}

TEST_F(SqlitePrefsMoveAsideTest, TakenNamesGetACounter) {
  const fs::path file = dir_ / "prefs.db";
  WriteBytes(file, "not a database, not at all, not even close to one");
  // Every stamp the move could plausibly use is taken already.
  std::vector<fs::path> taken;
  const std::time_t now = std::time(nullptr);
  // Covers the current second and the two after it, in UTC like the names the store makes. The
  // paths are added in ascending order, which set_difference below needs.
  for (std::time_t t = now; t < now + 3; ++t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    taken.push_back(dir_ / ("prefs.db.corrupt-" + std::string(stamp)));
    WriteBytes(taken.back(), "earlier");
  }
  LogCapture log;
  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  for (const fs::path& path : taken) EXPECT_EQ(ReadBytes(path), "earlier") << path;

  const auto moved = MovedAside();
  // The three planted files plus the one just moved. Taking the planted names out of the sorted
  // list leaves the new one.
  ASSERT_EQ(moved.size(), taken.size() + 1);
  std::vector<fs::path> added;
  std::set_difference(moved.begin(), moved.end(), taken.begin(), taken.end(), std::back_inserter(added));
  ASSERT_EQ(added.size(), 1u);
  const auto parsed = ParseMovedName(added[0].filename().string());
  // The plain stamped name was taken, so the store must have added a counter instead of
  // overwriting the earlier file.
  EXPECT_TRUE(parsed && !parsed->counter.empty()) << added[0];
  EXPECT_EQ(ReadBytes(added[0]), "not a database, not at all, not even close to one");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, added[0].string()));
}

}  // namespace
}  // namespace hp
