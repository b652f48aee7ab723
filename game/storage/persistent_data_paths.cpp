// The data folders: the device's candidates in their fixed order, the writable check and the
// save helpers that write into the first folder that takes a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string_view>
#include <system_error>

#include "game/flow/app_settings.h"
#include "game/storage/data_files.h"
#include "game/storage/loading_and_saving_data.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp {
namespace fs = std::filesystem;

namespace {

// Without trailing separators, so that "/a/b/" and "/a/b" are one folder.
std::string StoragePlainFolder(const fs::path& path) {
  // Works on the text alone, without asking the disk: "/a/./b/" becomes "/a/b/" and then "/a/b".
  // The length test in the loop keeps the root "/" from being stripped to nothing.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Returned by reference because persistentDataPaths() stores the list it finds in this same
// object.
PersistentDataSettings& StorageSettings() { return Engine::Current().Module<PersistentDataSettings>(); }

// The text comparison comes first because it also works for folders that do not exist, where the
// file system cannot compare them.
bool StorageSameFolder(const std::string& a, const std::string& b) {
  if (StoragePlainFolder(a) == StoragePlainFolder(b)) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec);  // one folder reached through a link; false when either is missing
}

// A path inside the data folder: not absolute, nothing that climbs out of it.
bool IsPlainRelativePath(const std::string& relativePath) {
  // A null character would end the name early in the system calls, so the file opened would differ
  // from the path checked here.
  if (relativePath.empty() || relativePath.find('\0') != std::string::npos) return false;
  const fs::path path(relativePath);
  if (path.is_absolute() || path.has_root_path()) return false;
  // Whole components are compared: "a/../b" is refused even though it ends up inside the folder,
  // while a name such as "a..b" passes.
  for (const fs::path& part : path)
    if (part == "..") return false;
  return true;
}

// The device's folders: `root` (normally "/") followed by the candidate's components.
std::vector<std::string> DeviceFolderCandidate(const fs::path& root, std::initializer_list<std::string> components) {
  // The root "/" adds no parts. A root of "/tmp/t" with the components "data", "data" gives "tmp",
  // "t", "data", "data", which GetPersistentDataPath() joins again with slashes.
  std::vector<std::string> parts;
  for (const fs::path& part : fs::path(StoragePlainFolder(root)).relative_path()) parts.push_back(part.string());
  parts.insert(parts.end(), components);
  return parts;
}

// Trying a candidate can create its last folder and writes a probe file there, so the order
// matters: the search stops at the first one accepted and leaves the later ones untouched.
std::optional<std::string> FirstAcceptedCandidate(const std::vector<std::vector<std::string>>& candidates) {
  for (const auto& components : candidates)
    if (auto path = LoadingAndSavingData::GetPersistentDataPath(components)) return path;
  return std::nullopt;
}

// The desktop's data folder was named by the player (or is the usual per-user folder), so it is
// made with its parents rather than skipped when they are missing.
std::optional<std::string> DesktopDataPath(const std::string& path) {
  // The constructor leaves the path empty when the engine has no data folder.
  if (path.empty()) return std::nullopt;
  try {
    if (!fs::exists(path)) {
      Log::Info("creating directory: " + path);
      fs::create_directories(path);
    }
    if (LoadingAndSavingData::IsDirectoryWritable(path)) return path;
    Log::Warning("persistent data path not writable: " + path);
  } catch (const std::exception& e) {
    Log::Exception(e, "persistent data path " + path);
  }
  return std::nullopt;
}

}  // namespace

PersistentDataSettings::PersistentDataSettings(Runtime& engine) {
#ifdef __ANDROID__
  deviceFolders = true;
#endif
  std::error_code ec;
  // Made absolute once, at construction, so a later change of the working directory does not move
  // the folder: "saves" seen from "/home/u" stays "/home/u/saves".
  if (!engine.dataDir().empty()) engineDataPath = StoragePlainFolder(fs::absolute(engine.dataDir(), ec));
  packageName = App().applicationIdentifier;
}

// Creates at most the last level. For "storage", "sdcard1", "Android", "data", the package name
// and "files", the package's folder must already be there and only "files" may be made. Errors
// thrown on the way are logged and give no path, so the caller can go on to its next candidate.
std::optional<std::string> LoadingAndSavingData::GetPersistentDataPath(const std::vector<std::string>& components) {
  std::string path;
  for (const std::string& part : components) path += "/" + part;
  if (path.empty()) path = "/";
  try {
    // Runs before the disk is touched. The exception is caught below in this same method, so a bad
    // component ends as a logged error and an empty result.
    for (const std::string& part : components) {
      // An empty or odd component (an unset package name) would name some other folder.
      if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
          part.find('\0') != std::string::npos)
        throw std::invalid_argument("\"" + part + "\" is not a folder name");
    }
    // A missing parent is the ordinary case of a storage card that is not there, so it is passed
    // over without a log line.
    if (!fs::exists(fs::path(path).parent_path())) return std::nullopt;
    if (!fs::exists(path)) {
      Log::Info("creating directory: " + path);
      fs::create_directory(path);
    }
    if (IsDirectoryWritable(path)) return path;
    Log::Warning("persistent data path not writable: " + path);
  } catch (const std::exception& e) {
    Log::Exception(e, "persistent data path " + path);
  }
  return std::nullopt;
}

// Creates a real file instead of reading permission bits, so a read-only mount is noticed as well.
// A clash of names is tried again, up to four times in all; any other failure to create the file
// means not writable.
bool LoadingAndSavingData::IsDirectoryWritable(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path, ec)) return false;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::string probe = (fs::path(path) / (".write-probe-" + RandomFileSuffix())).string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool closed = ::close(fd) == 0;
    const bool removed = ::unlink(probe.c_str()) == 0;
    // A probe that cannot be removed counts as a failure too: the atomic write needs to rename
    // files in this folder, not just create them.
    return closed && removed;
  }
  return false;
}

// On a device the shared storage folder is preferred, and the private one under /data/data is
// tried only when the first is not accepted. Elsewhere the engine's folder is the one candidate,
// created with its parents if need be.
std::optional<std::string> LoadingAndSavingData::persistentDataPathInternal() {
  const PersistentDataSettings& s = StorageSettings();
  if (!s.deviceFolders) return DesktopDataPath(s.engineDataPath);
  return FirstAcceptedCandidate(
      {DeviceFolderCandidate(s.deviceRoot, {"storage", "emulated", "0", "Android", "data", s.packageName, "files"}),
       DeviceFolderCandidate(s.deviceRoot, {"data", "data", s.packageName, "files"})});
}

std::optional<std::string> LoadingAndSavingData::persistentDataPathExternal() {
  const PersistentDataSettings& s = StorageSettings();
  if (!s.deviceFolders) return std::nullopt;
  return FirstAcceptedCandidate(
      {DeviceFolderCandidate(s.deviceRoot, {"storage", "sdcard0", "Android", "data", s.packageName, "files"}),
       DeviceFolderCandidate(s.deviceRoot, {"storage", "sdcard1", "Android", "data", s.packageName, "files"}),
       DeviceFolderCandidate(s.deviceRoot, {"mnt", "sdcard", "Android", "data", s.packageName, "files"})});
}

// Holds at most three folders, in the order internal, external, engine's own. Callers keep a
// reference into the cached list, which is not rebuilt once set.
const std::vector<std::string>& LoadingAndSavingData::persistentDataPaths() {
  PersistentDataSettings& s = StorageSettings();
  // This tests whether the list was built, not whether it has entries: an empty result is cached
  // as well, so a run that found no folder does not probe again.
  if (s.found) return *s.found;
  std::vector<std::string> paths;
  if (auto internal = persistentDataPathInternal(); internal && !internal->empty()) paths.push_back(*internal);
  if (auto external = persistentDataPathExternal(); external && !external->empty()) paths.push_back(*external);
  // The engine's own folder last, once, and only when a file can be written there: the list is
  // of folders that take files.
  const std::string& own = s.engineDataPath;
  // Without this check the engine's folder would usually be listed twice on the desktop, where it
  // is also the internal path, and a failing save would try it twice.
  bool listed = false;
  for (const std::string& path : paths) listed = listed || StorageSameFolder(path, own);
  if (!own.empty() && !listed && IsDirectoryWritable(own)) paths.push_back(own);
  s.found = std::move(paths);
  return *s.found;
}

std::optional<std::string> LoadingAndSavingData::persistentDataPath() {
  const auto& paths = persistentDataPaths();
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

bool LoadingAndSavingData::FileExists(const std::string& path, const std::string& relativePath) {
  if (!IsPlainRelativePath(relativePath)) return false;
  std::error_code ec;
  // Both checks report errors through `ec`, so a folder that cannot be examined counts as not
  // holding the file instead of throwing.
  return fs::is_directory(path, ec) && fs::is_regular_file(fs::path(path) / relativePath, ec);
}

// An empty path gives no result quietly, while one that is absolute or climbs out is logged as an
// error. The folders are searched in list order, so when two hold the file the earlier one wins.
std::optional<std::string> LoadingAndSavingData::GetPersistentFile(const std::string& relativePath) {
  if (relativePath.empty()) return std::nullopt;
  if (!IsPlainRelativePath(relativePath)) {
    Log::Error("\"" + relativePath + "\" is not a path inside the data folder");
    return std::nullopt;
  }
  for (const std::string& folder : persistentDataPaths())
    if (FileExists(folder, relativePath)) return (fs::path(folder) / relativePath).string();
  return std::nullopt;
}

bool LoadingAndSavingData::SaveData(const std::string& relativePath, std::span<const std::uint8_t> data) {
  // Writing where the file already lives avoids leaving a second, older copy in another folder.
  if (auto existing = GetPersistentFile(relativePath)) {
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (WriteFileAtomically(*existing, bytes, &error)) return true;
    // The old file is still whole: only the temporary one went.
    Log::Warning("couldn't save data to: " + *existing);
    Log::Error(error);
  }
  return SaveData(relativePath, data, 0);
}

bool LoadingAndSavingData::SaveData(const std::string& relativePath, std::span<const std::uint8_t> data,
                                    int pathIndex) {
  if (!IsPlainRelativePath(relativePath)) {
    Log::Warning("couldn't save data to: " + relativePath);
    Log::Error("\"" + relativePath + "\" is not a path inside the data folder");
    return false;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  const auto& folders = persistentDataPaths();
  // A negative index starts at the end of the list, so no folder is tried and the call returns
  // false, as it does for an index past the end. With two folders, index 1 tries only the second.
  for (std::size_t i = pathIndex < 0 ? folders.size() : static_cast<std::size_t>(pathIndex); i < folders.size(); ++i) {
    const fs::path file = fs::path(folders[i]) / relativePath;
    std::string error;
    try {
      const fs::path folder = file.parent_path();
      // The relative path may name subfolders, as in "a/b/c.bin"; the atomic write does not create
      // them, so they are made first.
      if (!fs::exists(folder)) {
        Log::Info("creating directory: " + folder.string());
        fs::create_directories(folder);
      }
      if (WriteFileAtomically(file, bytes, &error)) return true;
    } catch (const std::exception& e) {
      // An exception, for instance from creating the folder, becomes an ordinary failure of this
      // one folder, and the loop goes on to the next.
      error = e.what();
    }
    Log::Warning("couldn't save data to: " + file.string());
    Log::Error(error);
  }
  Log::Warning("couldn't save data to any persistent data path");
  return false;
}

}  // namespace hp
