// Preference store: the persistent key/value store of ints and strings that holds saved progress.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace hp {

using PrefValue = std::variant<int, std::string>;

// Reads are served from memory; writes are held until Commit(), which the engine calls at the
// end of every frame and at once on pause and quit. A key holds one kind at a time: reading it
// as the other kind gives the absent value (0 or ""), writing it as the other kind replaces it.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  int GetInt(const std::string& key) const;             // absent: 0
  std::string GetString(const std::string& key) const;  // absent: ""
  bool HasKey(const std::string& key) const;
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);

  // Every key and value, ordered by key (the sim's `dump prefs`).
  const std::map<std::string, PrefValue>& All() const { return values_; }
  bool HasPendingWrites() const { return !pending_.empty(); }

  // Writes every pending change in one transaction. False when the write failed; the changes
  // stay pending and are tried again at the next commit.
  [[nodiscard]] bool Commit();

 protected:
  // Backends persist the given changes atomically; the base class keeps the values in memory.
  [[nodiscard]] virtual bool Persist(const std::map<std::string, PrefValue>& changes) = 0;
  std::map<std::string, PrefValue> values_;

 private:
  void Set(const std::string& key, PrefValue value);
  std::map<std::string, PrefValue> pending_;
};

// For unit tests: nothing reaches the disk.
class MemoryPreferenceStore final : public PreferenceStore {
 public:
  int commits = 0;

 protected:
  bool Persist(const std::map<std::string, PrefValue>&) override {
    ++commits;
    return true;
  }
};

// SQLite file in the data folder. Only a file that fails its integrity check (or is not a
// preference store) is moved aside (name + ".corrupt-YYYYMMDD-HHMMSS", its -wal and -shm first),
// the fact is logged, and a fresh store begins. A file that cannot be used for a passing reason
// (busy, disk full, an I/O error) is left alone and Open gives null: the run keeps its progress
// in memory and the file is tried again at the next start. A read-only file is read, kept, and
// the run's changes stay in memory. A symbolic link in place of the file is refused.
class SqlitePreferenceStore final : public PreferenceStore {
 public:
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file);
  ~SqlitePreferenceStore() override;
  const std::filesystem::path& path() const { return path_; }

 protected:
  bool Persist(const std::map<std::string, PrefValue>& changes) override;

 private:
  SqlitePreferenceStore() = default;
  struct Db;
  std::unique_ptr<Db> db_;
  std::filesystem::path path_;
};

}  // namespace hp
