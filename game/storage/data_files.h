// Whole-file reads and writes in the data folder, made so that a crash or a full disk never
// leaves a half-written file where a good one stood.
#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace hp {

// Called after each part of a file has been written (bytes so far); lets a test stop the
// process half-way through a write.
using WriteProgress = std::function<void(std::size_t written)>;

// Writes `bytes` to a new temporary file beside `file`, flushes it to the disk and renames it
// over `file`; the folder is synced too, so the new name survives a power cut. On any failure
// the temporary file is removed, `file` is left exactly as it was, and `error` says why.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                                       const WriteProgress& progress = {});

enum class FileRead { Ok, Missing, Failed };

// Reads a whole regular file. Missing: nothing at that path. Failed: something is there that
// cannot be read as a file (`error` says why, without the path, which the caller knows).
[[nodiscard]] FileRead ReadWholeFile(const std::filesystem::path& file, std::string& bytes, std::string* error);

// Twelve random hexadecimal digits for the name of a file of our own beside others (temporary
// files, write probes); a clash is told by O_EXCL and the caller draws again.
std::string RandomFileSuffix();

// Renames an unusable file to "<name>.corrupt-YYYYMMDD-HHMMSS" (UTC; "-1", "-2" ... after it when that
// name is taken). Returns the new path, or an empty one (and `error`) when it could not be moved.
std::filesystem::path MoveFileAside(const std::filesystem::path& file, std::string* error);

}  // namespace hp
