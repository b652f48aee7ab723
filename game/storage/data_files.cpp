// Data files: the temporary-file-and-rename write, whole-file reads, moving a bad file aside.
#include "game/storage/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace hp {
namespace fs = std::filesystem;

namespace {

// Small enough that a test can stop a write between two parts of a modest file.
constexpr std::size_t kWriteChunk = 64 * 1024;

std::string SystemError(const std::string& what, int code) { return what + ": " + std::strerror(code); }

// Makes a rename inside `folder` durable. Some file systems cannot sync a folder; the rename has
// happened all the same, so that is no reason to report the write as failed.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

std::string DataFileUtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

}  // namespace

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string* error,
                         const WriteProgress& progress) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (file.filename().empty()) return fail("\"" + file.string() + "\" names no file");
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(SystemError("cannot create a temporary file in " + folder.string(), errno));

  auto abandon = [&](std::string why) {
    ::close(fd);
    ::unlink(temp.data());
    return fail(std::move(why));
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const std::size_t part = std::min(kWriteChunk, bytes.size() - written);
    const ssize_t n = ::write(fd, bytes.data() + written, part);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(SystemError("cannot write " + std::string(temp.data()), errno));
    }
    written += static_cast<std::size_t>(n);
    if (progress) progress(written);
  }
  if (::fsync(fd) != 0) return abandon(SystemError("cannot flush " + std::string(temp.data()) + " to the disk", errno));
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temp.data());
    return fail(SystemError("cannot close " + std::string(temp.data()), code));
  }
  if (::rename(temp.data(), file.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.data());
    return fail(SystemError("cannot put the new file in place of " + file.string(), code));
  }
  SyncFolder(folder);
  return true;
}

FileRead ReadWholeFile(const fs::path& file, std::string& bytes, std::string* error) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return FileRead::Missing;
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return FileRead::Failed;
  };
  if (ec) return fail("cannot look at it: " + ec.message());
  if (status.type() != fs::file_type::regular) return fail("not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return fail(SystemError("cannot open it", errno));
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return fail("cannot read it");
  return FileRead::Ok;
}

fs::path MoveFileAside(const fs::path& file, std::string* error) {
  const std::string base = file.string() + ".corrupt-" + DataFileUtcStamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 1; fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    if (error) *error = "cannot rename " + file.string() + " to " + target.string() + ": " + ec.message();
    return {};
  }
  SyncFolder(target.parent_path());
  return target;
}

}  // namespace hp
