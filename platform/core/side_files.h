// Database files in the data folder: moving a damaged one aside together with the files SQLite
// keeps beside it, and refusing a symbolic link planted in place of one.
#pragma once
#include <filesystem>
#include <string>

namespace hp {

// "-wal", "-shm" and "-journal": part of the database while they exist. A leftover log beside a
// fresh file would be replayed into it or deleted by SQLite, so they always travel with it.
inline constexpr const char* kDatabaseSideSuffixes[] = {"-wal", "-shm", "-journal"};

// "<file>.corrupt-YYYYMMDD-HHMMSS" for now (UTC): the name an unusable file is moved aside to,
// before any "-N" that keeps it from taking a name already there.
std::string CorruptNameBase(const std::filesystem::path& file);

// Renames `file` to "<file>.corrupt-YYYYMMDD-HHMMSS[-N]", its side files first (to the same name
// plus their suffix). A crash half way then leaves at worst a log moved aside ahead of its
// database, kept on disk, and never a log beside a fresh file, which SQLite would delete or
// replay into it. Also moves side files whose database is gone. Returns the new name of the
// main file; empty with `error` set when something could not be moved.
std::filesystem::path MoveDatabaseAside(const std::filesystem::path& file, std::string* error);

// True when `file` or one of its side files is a symbolic link (`which` names it).
bool DatabaseHasSymlink(const std::filesystem::path& file, std::string* which);

// True when a side file (a -wal or -journal) lies there without the database it belongs to.
bool DatabaseSideFilesOrphaned(const std::filesystem::path& file);

}  // namespace hp
