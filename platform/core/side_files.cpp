// Moving a database and its side files aside, and the symbolic-link check.
#include "platform/core/side_files.h"

#include <ctime>
#include <system_error>

namespace hp {
namespace fs = std::filesystem;
namespace {

// Picks a free timestamped name for a database and renames its files to it, and tells whether a
// symbolic link is among them or a log lies there without its database. Presence is judged by the
// directory entry itself, without following links, so a dangling link still counts as present.
bool SideFilesPresent(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

bool SideFilesAnyExists(const fs::path& base) {
  if (SideFilesPresent(base)) return true;
  for (const char* suffix : kDatabaseSideSuffixes)
    if (SideFilesPresent(base.string() + suffix)) return true;
  return false;
}

}  // namespace

std::string CorruptNameBase(const fs::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // Eight digits, a dash and six digits make 15 characters, which fit the buffer with their
  // terminator.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return file.string() + ".corrupt-" + text;
}

fs::path MoveDatabaseAside(const fs::path& file, std::string* error) {
  const std::string base = CorruptNameBase(file);
  fs::path target = base;
  // The name is settled before the first rename because the whole set must share it. A taken
  // "<base>-wal" alone is enough to move on to "<base>-1".
  for (int n = 1; SideFilesAnyExists(target); ++n) target = base + "-" + std::to_string(n);

  std::error_code ec;
  for (const char* suffix : kDatabaseSideSuffixes) {
    const fs::path from = file.string() + suffix;
    if (!SideFilesPresent(from)) continue;
    fs::rename(from, target.string() + suffix, ec);
    if (ec) {
      *error = "cannot rename " + from.string() + ": " + ec.message();
      return {};
    }
  }
  if (SideFilesPresent(file)) {
    fs::rename(file, target, ec);
    if (ec) {
      *error = "cannot rename " + file.string() + " to " + target.string() + ": " + ec.message();
      return {};
    }
  }
  // Returned even when only side files were moved, so a non-empty path does not prove that a
  // database lies there.
  return target;
}

bool DatabaseHasSymlink(const fs::path& file, std::string* which) {
  std::error_code ec;
  // symlink_status looks at the entry itself; status would follow the link and report its target.
  if (fs::is_symlink(fs::symlink_status(file, ec))) {
    if (which) *which = file.string();
    return true;
  }
  for (const char* suffix : kDatabaseSideSuffixes) {
    const fs::path side = file.string() + suffix;
    if (fs::is_symlink(fs::symlink_status(side, ec))) {
      if (which) *which = side.string();
      return true;
    }
  }
  return false;
}

bool DatabaseSideFilesOrphaned(const fs::path& file) {
  if (SideFilesPresent(file)) return false;
  // A lone "-shm" does not count here, though MoveDatabaseAside would take it along.
  return SideFilesPresent(file.string() + "-wal") || SideFilesPresent(file.string() + "-journal");
}

}  // namespace hp
