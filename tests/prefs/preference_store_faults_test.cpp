// The preference store when the disk, not the file, is at fault: a full disk or an I/O error at
// start, a file that may only be read, a kill while a damaged file was being moved aside, and
// links planted in the data folder. A healthy store is never moved aside nor overwritten.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

std::string FaultsReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The default file system of SQLite with one fault switched in while it is in scope.
class FaultyDisk {
 public:
  enum class Fault {
    LogCannotBeWritten,  // what a full disk looks like to a store in WAL mode: an I/O error
    FileIsReadOnly,      // the OS lets the file be read only (root ignores chmod, so it is faked)
  };
  explicit FaultyDisk(Fault fault) {
    fault_ = fault;
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "heartpath-faulty-disk";
    vfs_.pNext = nullptr;
    vfs_.xOpen = &FaultyDisk::Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyDisk() { sqlite3_vfs_unregister(&vfs_); }
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

 private:
  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if (fault_ == Fault::LogCannotBeWritten && (flags & SQLITE_OPEN_WAL)) {
      file->pMethods = nullptr;
      return SQLITE_IOERR_WRITE;
    }
    if (fault_ == Fault::FileIsReadOnly && (flags & SQLITE_OPEN_MAIN_DB))
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    return real_->xOpen(real_, name, file, flags, outFlags);
  }
  static inline Fault fault_ = Fault::LogCannotBeWritten;
  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs vfs_{};
};

class PrefsDiskFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store);
    store->SetInt("Coins", 4200);
    store->SetString("Story 2", "Unlocked");
    ASSERT_TRUE(store->Commit());
  }
  void TearDown() override { Log::SetEcho(true); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool AnythingMovedAside() const {
    for (const auto& n : Entries())
      if (n.find(".corrupt-") != std::string::npos) return true;
    return false;
  }
  void ExpectProgressKept() {
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Coins"), 4200);
    EXPECT_EQ(store->GetString("Story 2"), "Unlocked");
  }

  test::TempDir dir;
  fs::path file = dir / "prefs.sqlite";
};

// A full disk at start is an I/O error to SQLite; the file passed its checks before and still
// does, so it stays where it is and the next start finds every coin.
TEST_F(PrefsDiskFaults, AnIoErrorAtStartLeavesAHealthyStoreInPlace) {
  {
    FaultyDisk disk(FaultyDisk::Fault::LogCannotBeWritten);
    LogCapture log;
    EXPECT_EQ(SqlitePreferenceStore::Open(file), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "tried again at the next start"));
  }
  EXPECT_FALSE(AnythingMovedAside());
  ExpectProgressKept();
}

// Read-only is not damage: the progress is read and played with, the run's changes stay in
// memory, the file is kept as it was, and the player is told once, not at every commit.
TEST_F(PrefsDiskFaults, AReadOnlyFileIsReadAndKept) {
  {
    FaultyDisk disk(FaultyDisk::Fault::FileIsReadOnly);
    LogCapture log;
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Coins"), 4200);
    for (int i = 0; i < 3; ++i) {
      store->SetInt("Coins", 4300 + i);
      EXPECT_TRUE(store->Commit());
    }
    EXPECT_EQ(store->GetInt("Coins"), 4302);
    int said = 0;
    for (const LogLine& l : log.lines) said += l.text.find("read-only") != std::string::npos;
    EXPECT_EQ(said, 1);
  }
  EXPECT_FALSE(AnythingMovedAside());
  ExpectProgressKept();
}

// A run killed while it moved a damaged store aside (the main file gone, its log still there):
// the next start must not let SQLite delete that log when it makes the fresh file.
TEST_F(PrefsDiskFaults, ALogLeftWithoutItsDatabaseIsKept) {
  const fs::path moved = dir / "prefs.sqlite.corrupt-20260101-000000";
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; UPDATE prefs SET int_value = 4300 WHERE key = 'Coins'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  const std::string wal = FaultsReadBytes(file.string() + "-wal");
  ASSERT_FALSE(wal.empty());
  fs::rename(file, moved);  // the kill came after the main file's rename

  auto store = SqlitePreferenceStore::Open(file);
  ASSERT_TRUE(store);
  store->SetInt("Coins", 1);
  ASSERT_TRUE(store->Commit());
  store.reset();

  bool kept = false;
  for (const auto& n : Entries())
    if (n != "prefs.sqlite-wal" && n.size() > 4 && n.compare(n.size() - 4, 4, "-wal") == 0)
      kept |= FaultsReadBytes(dir / n) == wal;
  EXPECT_TRUE(kept) << "the log of the moved file is gone";
}

// A link planted in the data folder is not followed, whichever of the store's files it is.
TEST_F(PrefsDiskFaults, LinksInPlaceOfTheStoreAreRefused) {
  const fs::path elsewhere = dir / "elsewhere.sqlite";
  fs::rename(file, elsewhere);
  const std::string before = FaultsReadBytes(elsewhere);
  for (const std::string suffix : {"", "-wal", "-journal"}) {
    SCOPED_TRACE("link at prefs.sqlite" + suffix);
    if (suffix.empty()) {
      fs::create_symlink(elsewhere, file);
    } else {
      std::ofstream(dir / "decoy") << "x";
      fs::copy_file(elsewhere, file);
      fs::create_symlink(dir / "decoy", file.string() + suffix);
    }
    LogCapture log;
    EXPECT_EQ(SqlitePreferenceStore::Open(file), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "symbolic link"));
    EXPECT_EQ(FaultsReadBytes(elsewhere), before);
    if (!suffix.empty()) {
      EXPECT_EQ(FaultsReadBytes(dir / "decoy"), "x");
    }
    for (const std::string s : {"", "-wal", "-journal"}) fs::remove(file.string() + s);
  }
}

// Found by fuzzing: files that pass SQLite's quick check yet are damaged. In one every write
// failed for the rest of the run; in another the key index disagreed with the rows, and a
// write of "Coins" landed on the row of "Story". The full check at open finds them: the file
// goes aside, and the fresh store keeps what it is given.
TEST_F(PrefsDiskFaults, DamageTheQuickCheckMissesIsFoundAtOpen) {
  for (const char* fixture : {"damaged-at-write.sqlite", "key-index-disagrees.sqlite", "newer-write-version.sqlite"}) {
    SCOPED_TRACE(fixture);
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    fs::copy_file(fs::path(HEARTPATH_TEST_DIR) / "prefs" / "fixtures" / fixture, file);
    {
      auto store = SqlitePreferenceStore::Open(file);
      ASSERT_TRUE(store);
      EXPECT_TRUE(AnythingMovedAside());
      EXPECT_TRUE(store->All().empty());
      store->SetInt("Coins", 1234);
      ASSERT_TRUE(store->Commit());
    }
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Coins"), 1234);
    EXPECT_EQ(store->All().size(), 1u);
  }
}

}  // namespace
}  // namespace hp
