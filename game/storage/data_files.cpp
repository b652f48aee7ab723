// Data files: the temporary-file-and-rename write, whole-file reads, moving a bad file aside.
#include "game/storage/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <system_error>

#include "platform/core/side_files.h"

namespace hp {
namespace fs = std::filesystem;

namespace {

// Small enough that a test can stop a write between two parts of a modest file.
constexpr std::size_t kDataFileWriteChunk = 64 * 1024;

std::string DataFileSystemError(const std::string& what, int code) { return what + ": " + std::strerror(code); }

// Makes a rename inside `folder` durable. Some file systems cannot sync a folder; the rename has
// happened all the same, so that is no reason to report the write as failed.
void DataFileSyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

// One generator is shared by every caller in the process, so the draw and its change of state
// happen under a mutex. The seed puts a random 32-bit value in the upper half and mixes the
// process id into the lower one.
std::string RandomFileSuffix() {
  static std::mutex mutex;
  static std::mt19937_64 random{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                static_cast<std::uint64_t>(::getpid())};
  std::lock_guard lock(mutex);
  char text[16];
  // The mask keeps 48 bits, which is twelve hexadecimal digits, and the zero padding holds the
  // length fixed: a draw of 0xAB gives "0000000000ab". With its ending null the text fits the
  // 16-byte buffer.
  std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  return text;
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string* error,
                         const WriteProgress& progress) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (file.filename().empty()) return fail("\"" + file.string() + "\" names no file");
  // A bare name such as "Weapons.xml" has no parent path, so "." stands in for it. The temporary
  // file has to be in the same folder as the target, because a rename cannot cross file systems.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // Created with the usual mode (0666 less the umask), as any other file the game writes.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = (folder / ("." + file.filename().string() + ".tmp-" + RandomFileSuffix())).string();
    // O_EXCL makes the open fail when the name exists, so another writer's temporary file is never
    // reused. Only that clash draws a new suffix, up to eight times; any other error ends the loop
    // at once.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(DataFileSystemError("cannot create a temporary file in " + folder.string(), errno));

  // For failures while `fd` is still open. The caller's message is already built from errno by
  // then, so the close and the unlink cannot change the reason. After the close further down, the
  // error branches unlink the file themselves.
  auto abandon = [&](std::string why) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(std::move(why));
  };
  std::size_t written = 0;
  // A write may take fewer bytes than asked, so the loop advances by what was really written. If
  // each write is complete, 150000 bytes go out as 65536, 65536 and 18928. Empty input skips the
  // loop and still produces an empty file.
  while (written < bytes.size()) {
    const std::size_t part = std::min(kDataFileWriteChunk, bytes.size() - written);
    const ssize_t n = ::write(fd, bytes.data() + written, part);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(DataFileSystemError("cannot write " + temp, errno));
    }
    written += static_cast<std::size_t>(n);
    if (progress) progress(written);
  }
  // The flush has to come before the rename; otherwise a power cut could leave the final name
  // pointing at contents that never reached the disk.
  if (::fsync(fd) != 0) return abandon(DataFileSystemError("cannot flush " + temp + " to the disk", errno));
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return fail(DataFileSystemError("cannot close " + temp, code));
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return fail(DataFileSystemError("cannot put the new file in place of " + file.string(), code));
  }
  DataFileSyncFolder(folder);
  return true;
}

FileRead ReadWholeFile(const fs::path& file, std::string& bytes, std::string* error) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // Tested before `ec`, since a path that does not exist can set the error code too, and that case
  // must come out as Missing, not Failed. The status follows links, so a link to a regular file is
  // read like the file itself.
  if (status.type() == fs::file_type::not_found) return FileRead::Missing;
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return FileRead::Failed;
  };
  if (ec) return fail("cannot look at it: " + ec.message());
  if (status.type() != fs::file_type::regular) return fail("not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return fail(DataFileSystemError("cannot open it", errno));
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return fail("cannot read it");
  return FileRead::Ok;
}

fs::path MoveFileAside(const fs::path& file, std::string* error) {
  const std::string base = CorruptNameBase(file);
  fs::path target = base;
  std::error_code ec;
  // The link itself is looked at, not its target, so a dangling link also counts as a taken name.
  // The number goes after the unchanged base: base, then base-1, then base-2.
  for (int n = 1; fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    if (error) *error = "cannot rename " + file.string() + " to " + target.string() + ": " + ec.message();
    return {};
  }
  DataFileSyncFolder(target.parent_path());
  return target;
}

}  // namespace hp
