// Preference store: in-memory values with pending writes, and the SQLite backend for saved progress.
#include "platform/prefs/preference_store.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/side_files.h"

namespace hp {

int PreferenceStore::GetInt(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : 0;
}

std::string PreferenceStore::GetString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string();
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }

void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::Set(const std::string& key, PrefValue value) {
  // values_ is always what is stored plus what is pending, so an equal value changes nothing
  // and need not cost a write.
  if (auto it = values_.find(key); it != values_.end() && it->second == value) return;
  values_[key] = value;
  // Only the latest value of a key matters, so rewriting a key within a frame costs one row.
  pending_[key] = std::move(value);
}

bool PreferenceStore::Commit() {
  if (pending_.empty()) return true;
  if (!Persist(pending_)) return false;
  pending_.clear();
  return true;
}

// ---------------------------------------------------------------------------------------------
// SQLite backend

namespace {

// Stored in the `kind` column; a row's other value column is NULL.
constexpr int kKindInt = 0;
constexpr int kKindText = 1;

// Only this process writes the file, so waiting for a lock means something is wrong; keep the
// wait short enough that a commit at the end of a frame cannot stall the game for long.
constexpr int kBusyTimeoutMs = 100;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, int_value INTEGER, text_value TEXT)";
constexpr const char* kUpsertInt =
    "INSERT INTO prefs(key, kind, int_value, text_value) VALUES(?1, 0, ?2, NULL) "
    "ON CONFLICT(key) DO UPDATE SET kind = 0, int_value = excluded.int_value, text_value = NULL";
constexpr const char* kUpsertText =
    "INSERT INTO prefs(key, kind, int_value, text_value) VALUES(?1, 1, NULL, ?2) "
    "ON CONFLICT(key) DO UPDATE SET kind = 1, int_value = NULL, text_value = excluded.text_value";

struct Column {
  const char* name;
  const char* type;
  int pk;
};
constexpr Column kExpectedColumns[] = {
    {"key", "TEXT", 1}, {"kind", "INTEGER", 0}, {"int_value", "INTEGER", 0}, {"text_value", "TEXT", 0}};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (!text) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// Why opening failed. `damaged` says whether the file itself is at fault, in which case it is
// moved aside. Only the file's own contents say that: every other failure (locked by someone
// else, out of memory, a full disk, which SQLite often reports as an I/O error, a file we may
// not write) is passing or outside the file, and moving it would throw good progress away.
struct OpenFailure {
  int code = SQLITE_OK;
  std::string reason;
  bool damaged() const {
    switch (code & 0xff) {
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

struct SqlitePreferenceStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsertInt = nullptr;
  sqlite3_stmt* upsertText = nullptr;
  // The file could only be read: its values are loaded, the run's changes stay in memory.
  bool readOnly = false;

  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() {
    for (sqlite3_stmt* stmt : {begin, commit, rollback, upsertInt, upsertText}) sqlite3_finalize(stmt);
    if (handle && sqlite3_close(handle) != SQLITE_OK)
      Log::Error(std::string("Preferences: closing the database failed: ") + sqlite3_errmsg(handle));
  }

  std::string Error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

  bool Prepare(const char* sql, sqlite3_stmt** stmt, OpenFailure* failure, unsigned flags = 0) {
    int rc = sqlite3_prepare_v3(handle, sql, -1, flags, stmt, nullptr);
    if (rc == SQLITE_OK) return true;
    *failure = {rc, Error()};
    return false;
  }

  // Runs a statement that returns at most one row of interest; `first` gets its first column.
  bool Run(const char* sql, OpenFailure* failure, std::string* first = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    if (!Prepare(sql, &stmt, failure)) return false;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && first) *first = ColumnText(stmt, 0);
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) *failure = {rc, Error()};
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
  }

  // Opens the file and checks that it is a preference store, creating the table in an empty
  // file. On success the rows are in `values`.
  static std::unique_ptr<Db> Open(const std::filesystem::path& file, std::map<std::string, PrefValue>* values,
                                  OpenFailure* failure);
  bool CheckIntegrity(OpenFailure* failure);
  bool CheckShape(bool* empty, OpenFailure* failure);
  bool LoadRows(std::map<std::string, PrefValue>* values, OpenFailure* failure);
  int Write(const std::map<std::string, PrefValue>& changes, std::string* error);

  // Steps a prepared statement to the end and resets it, so it can be stepped again.
  int Step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
  }
};

bool SqlitePreferenceStore::Db::CheckIntegrity(OpenFailure* failure) {
  std::string result;
  // The full check: the quick one does not compare the key index with the rows, and a write
  // through an index that disagrees with them lands on another key's row.
  if (!Run("PRAGMA integrity_check", failure, &result)) return false;
  if (result != "ok") {
    *failure = {SQLITE_CORRUPT, "integrity check failed: " + result};
    return false;
  }
  return true;
}

// True when the prefs table has our columns; `empty` says the file holds no schema at all yet.
bool SqlitePreferenceStore::Db::CheckShape(bool* empty, OpenFailure* failure) {
  sqlite3_stmt* stmt = nullptr;
  if (!Prepare("SELECT name, type, pk FROM pragma_table_info('prefs')", &stmt, failure)) return false;
  size_t count = 0;
  bool matches = true;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (count < std::size(kExpectedColumns)) {
      const Column& want = kExpectedColumns[count];
      matches = matches && ColumnText(stmt, 0) == want.name && EqualsIgnoreCase(ColumnText(stmt, 1), want.type) &&
                sqlite3_column_int(stmt, 2) == want.pk;
    }
    ++count;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    *failure = {rc, Error()};
    return false;
  }
  if (count == 0) {
    std::string objects;
    if (!Run("SELECT count(*) FROM sqlite_master", failure, &objects)) return false;
    *empty = objects == "0";
    if (*empty) return true;
    *failure = {SQLITE_CORRUPT, "not a preference store (no prefs table)"};
    return false;
  }
  *empty = false;
  if (!matches || count != std::size(kExpectedColumns)) {
    *failure = {SQLITE_CORRUPT, "prefs table has an unexpected shape"};
    return false;
  }
  return true;
}

bool SqlitePreferenceStore::Db::LoadRows(std::map<std::string, PrefValue>* values, OpenFailure* failure) {
  sqlite3_stmt* stmt = nullptr;
  if (!Prepare("SELECT key, kind, int_value, text_value FROM prefs", &stmt, failure)) return false;
  int rc;
  int skipped = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
      ++skipped;
      continue;
    }
    std::string key = ColumnText(stmt, 0);
    const int kind = sqlite3_column_int(stmt, 1);
    if (kind == kKindInt && sqlite3_column_type(stmt, 2) == SQLITE_INTEGER) {
      const sqlite3_int64 value = sqlite3_column_int64(stmt, 2);
      if (value >= INT_MIN && value <= INT_MAX) {
        (*values)[std::move(key)] = static_cast<int>(value);
        continue;
      }
    } else if (kind == kKindText && sqlite3_column_type(stmt, 3) == SQLITE_TEXT) {
      (*values)[std::move(key)] = ColumnText(stmt, 3);
      continue;
    }
    ++skipped;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    *failure = {rc, Error()};
    return false;
  }
  // We never write such rows; losing one is better than losing the whole file over it.
  if (skipped > 0) Log::Warning("Preferences: ignored " + std::to_string(skipped) + " malformed row(s)");
  return true;
}

std::unique_ptr<SqlitePreferenceStore::Db> SqlitePreferenceStore::Db::Open(const std::filesystem::path& file,
                                                                           std::map<std::string, PrefValue>* values,
                                                                           OpenFailure* failure) {
  auto db = std::make_unique<Db>();
  int rc = sqlite3_open_v2(file.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  if (rc != SQLITE_OK) {
    *failure = {rc, db->Error()};
    return nullptr;
  }
  // Until the file has passed its checks, closing must not checkpoint a write-ahead log into
  // it: a file we move aside keeps exactly the bytes it had.
  sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db->handle, kBusyTimeoutMs);
  // Checks run before anything is written, for the same reason.
  bool empty = false;
  if (!db->CheckIntegrity(failure) || !db->CheckShape(&empty, failure)) return nullptr;

  // Read-only is not damage: what the file holds is read and the file is left as it is.
  if (sqlite3_db_readonly(db->handle, "main") == 1) {
    if (!empty && !db->LoadRows(values, failure)) return nullptr;
    sqlite3_close(db->handle);
    db->handle = nullptr;
    db->readOnly = true;
    return db;
  }

  // WAL with FULL sync: a commit is on disk when Commit() returns, and a crash in the middle
  // of one leaves the previous commit intact.
  std::string mode;
  if (!db->Run("PRAGMA journal_mode=WAL", failure, &mode)) return nullptr;
  if (!EqualsIgnoreCase(mode, "wal"))
    Log::Warning("Preferences: write-ahead log unavailable for " + file.string() + " (journal mode " + mode + ")");
  if (!db->Run("PRAGMA synchronous=FULL", failure)) return nullptr;
  if (empty && !db->Run(kCreateTable, failure)) return nullptr;

  // Kept for the life of the store: a commit every frame should not parse SQL every frame.
  constexpr unsigned kKeep = SQLITE_PREPARE_PERSISTENT;
  if (!db->Prepare("BEGIN IMMEDIATE", &db->begin, failure, kKeep) ||
      !db->Prepare("COMMIT", &db->commit, failure, kKeep) || !db->Prepare("ROLLBACK", &db->rollback, failure, kKeep) ||
      !db->Prepare(kUpsertInt, &db->upsertInt, failure, kKeep) ||
      !db->Prepare(kUpsertText, &db->upsertText, failure, kKeep))
    return nullptr;

  if (!db->LoadRows(values, failure)) return nullptr;
  sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return db;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& file) {
  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
  store->path_ = file;

  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  // A link planted in the data folder would have the game write wherever it points.
  if (std::string link; DatabaseHasSymlink(file, &link)) {
    Log::Error("Preferences: " + link +
               " is a symbolic link; refusing to use it, progress of this run stays in memory");
    return nullptr;
  }
  // A log whose database has gone (moved aside by a run that was killed half way) would be
  // deleted by SQLite when it creates the new file; it is kept with the other moved files.
  if (DatabaseSideFilesOrphaned(file)) {
    std::string moveError;
    const std::filesystem::path moved = MoveDatabaseAside(file, &moveError);
    if (moved.empty()) {
      Log::Error("Preferences: side files of " + file.string() +
                 " lie without it and could not be moved: " + moveError);
      return nullptr;
    }
    Log::Warning("Preferences: side files of " + file.string() + " lay without it; moved them beside " +
                 moved.string());
  }

  OpenFailure failure;
  store->db_ = Db::Open(file, &store->values_, &failure);
  if (store->db_) {
    if (store->db_->readOnly)
      Log::Error("Preferences: " + file.string() +
                 " is read-only; its progress is read, but this run's changes are kept in memory only");
    return store;
  }

  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
  if (!exists || !failure.damaged()) {
    Log::Error("Preferences: cannot open " + file.string() + ": " + failure.reason +
               "; the file is kept and tried again at the next start");
    return nullptr;
  }

  std::string moveError;
  std::filesystem::path moved = MoveDatabaseAside(file, &moveError);
  if (moved.empty()) {
    Log::Error("Preferences: " + file.string() + " is unusable (" + failure.reason +
               ") and could not be moved aside: " + moveError);
    return nullptr;
  }
  Log::Warning("Preferences: " + file.string() + " is unusable (" + failure.reason + "); moved it to " +
               moved.string() + " and started a fresh store");

  store->values_.clear();
  store->db_ = Db::Open(file, &store->values_, &failure);
  if (store->db_ && store->db_->readOnly) store->db_.reset();
  if (!store->db_) {
    Log::Error("Preferences: cannot create a fresh store at " + file.string() + ": " + failure.reason);
    return nullptr;
  }
  return store;
}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

// One transaction with every change; SQLITE_DONE, or the failing code with `error` set and the
// transaction rolled back.
int SqlitePreferenceStore::Db::Write(const std::map<std::string, PrefValue>& changes, std::string* error) {
  int rc = Step(begin);
  if (rc != SQLITE_DONE) {
    *error = "cannot start a write: " + Error();
    return rc;
  }
  for (const auto& [key, value] : changes) {
    sqlite3_stmt* stmt;
    if (const int* number = std::get_if<int>(&value)) {
      stmt = upsertInt;
      rc = sqlite3_bind_int(stmt, 2, *number);
    } else {
      const std::string& text = std::get<std::string>(value);
      stmt = upsertText;
      rc = sqlite3_bind_text64(stmt, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    if (rc == SQLITE_OK) rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK)
      rc = Step(stmt);
    else
      sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE) break;
  }
  if (rc == SQLITE_DONE) rc = Step(commit);
  if (rc == SQLITE_DONE) return rc;
  *error = Error();
  // A failed COMMIT can leave the transaction open (e.g. busy); a failed statement always does.
  if (!sqlite3_get_autocommit(handle)) Step(rollback);
  return rc;
}

bool SqlitePreferenceStore::Persist(const std::map<std::string, PrefValue>& changes) {
  if (!db_) return false;
  if (db_->readOnly) return true;  // said once at open: this run's changes live in memory

  std::string error;
  const int rc = db_->Write(changes, &error);
  if (rc == SQLITE_DONE) return true;
  Log::Error("Preferences: writing " + std::to_string(changes.size()) + " change(s) to " + path_.string() +
             " failed: " + error);
  return false;
}

}  // namespace hp
