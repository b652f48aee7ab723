// The data folders: the device's candidates in order, skipped when unusable, the engine's own
// folder listed once, the list kept for the run; and the save helpers that write into them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <map>

#include "game/storage/loading_and_saving_data.h"
#include "tests/storage/storage_fixture.h"

namespace hp::test {
namespace {

namespace fs = std::filesystem;
using StorageData = LoadingAndSavingData;

// Builds the storage tree of a device under a temporary folder and checks which folders
// LoadingAndSavingData accepts, in what order and with which log lines. DeviceRun sets the
// engine's PersistentDataSettings before the first query, because the list is worked out at that
// query and then kept until the run ends. The short names from DeviceFolderCandidates serve the
// case table both for laying out folders and for the expected list. The later tests save through
// SaveData and look for the bytes in the listed folders.
constexpr const char* kTestPackageName = "com.example.heartpath";

// The device's candidates, by the short names the cases use.
std::map<std::string, fs::path> DeviceFolderCandidates(const fs::path& root) {
  // A relative path, so that joining it appends to the folder on the left; an absolute one would
  // replace it.
  const fs::path pkg = fs::path(kTestPackageName) / "files";
  return {{"internal 1", root / "storage/emulated/0/Android/data" / pkg},
          {"internal 2", root / "data/data" / pkg},
          {"external 1", root / "storage/sdcard0/Android/data" / pkg},
          {"external 2", root / "storage/sdcard1/Android/data" / pkg},
          {"external 3", root / "mnt/sdcard/Android/data" / pkg}};
}

std::vector<uint8_t> ByteVector(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class StoragePathsTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(engineData); }

  // A run on the device layout under `root`.
  std::unique_ptr<StorageRun> DeviceRun(const std::string& engineDataPath) {
    // The engine exists before these settings change; that works because no path is asked for
    // until the test makes its first call.
    auto run = std::make_unique<StorageRun>(engineData);
    run->settings().deviceFolders = true;
    run->settings().deviceRoot = root;
    run->settings().packageName = kTestPackageName;
    run->settings().engineDataPath = engineDataPath;
    return run;
  }

  // The order of these members has to stay, as each initialiser uses one above it: root and
  // engineData need temp, and folders needs root.
  TempDir temp;
  fs::path root = temp / "device";
  fs::path engineData = temp / "engine-data";
  std::map<std::string, fs::path> folders = DeviceFolderCandidates(root);
};

TEST_F(StoragePathsTest, DeviceCandidatesAreTriedInOrderAndTheUnusableOnesSkipped) {
  struct Case {
    const char* name;
    std::vector<std::string> parents;   // candidates whose parent folder exists
    std::vector<std::string> blocked;   // candidates that are a regular file, not a folder
    std::string engineFolder;           // a candidate's name, "own" (a folder of its own) or "blocked"
    std::vector<std::string> expected;  // the list, best first
  };
  // In the first row internal 1 and external 1 are accepted, so internal 2 and external 3 are not
  // created although their parents exist, and the engine's own folder comes last. In the second
  // row internal 1 is a file, which moves the search on to internal 2.
  const Case cases[] = {
      {"the first of each kind",
       {"internal 1", "internal 2", "external 1", "external 3"},
       {},
       "own",
       {"internal 1", "external 1", "own"}},
      {"a candidate that is a file is passed over",
       {"internal 2", "external 2"},
       {"internal 1", "external 1"},
       "own",
       {"internal 2", "external 2", "own"}},
      {"candidates without a parent are passed over", {"external 3"}, {}, "own", {"external 3", "own"}},
      {"the engine's folder is the internal one", {"internal 1"}, {}, "internal 1", {"internal 1"}},
      {"the engine's folder is the external one", {"external 2"}, {}, "external 2", {"external 2"}},
      {"nothing to write to", {}, {"internal 2"}, "blocked", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    // Only the parent is made: a candidate is considered only when its parent exists, and its last
    // part, "files", is left for the code under test to create.
    for (const std::string& name : c.parents) fs::create_directories(folders.at(name).parent_path());
    // WriteFileBytes also creates the parents, so a blocked candidate is refused for being a file
    // and not for lacking a parent.
    for (const std::string& name : c.blocked) WriteFileBytes(folders.at(name), "not a folder");
    fs::path engineFolder = c.engineFolder == "own" ? engineData : root / "engine-data-file";
    if (c.engineFolder == "blocked") WriteFileBytes(engineFolder, "not a folder");
    if (folders.count(c.engineFolder)) engineFolder = folders.at(c.engineFolder);

    auto run = DeviceRun(engineFolder.string());
    LogCapture log;
    std::vector<std::string> expected;
    for (const std::string& name : c.expected)
      expected.push_back(name == "own" ? engineData.string() : folders.at(name).string());
    EXPECT_EQ(StorageData::persistentDataPaths(), expected);
    EXPECT_EQ(StorageData::persistentDataPath(), expected.empty() ? std::nullopt : std::optional(expected.front()));

    for (const auto& [name, folder] : folders) {
      const bool blocked = std::find(c.blocked.begin(), c.blocked.end(), name) != c.blocked.end();
      const bool listed = std::find(c.expected.begin(), c.expected.end(), name) != c.expected.end();
      // The search stops at the first folder accepted: only listed candidates are made, each
      // with its line; a blocked one gets the warning; one without a parent leaves no trace.
      EXPECT_EQ(log.Contains(LogLevel::Warning, "persistent data path not writable: " + folder.string()), blocked)
          << name;
      EXPECT_EQ(log.Contains(LogLevel::Info, "creating directory: " + folder.string()), listed) << name;
      EXPECT_EQ(fs::is_directory(folder), listed) << name;
    }
    for (const LogLine& line : log.lines) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  }
}

TEST_F(StoragePathsTest, TheEnginesFolderIsNeverListedTwice) {
  fs::create_directories(folders.at("internal 1"));
  fs::create_directory_symlink(folders.at("internal 1"), temp / "link");
  // Four spellings of one folder: plain, with a slash at the end, with "/./", and through a
  // symbolic link. Comparing strings alone would list the folder twice for the last three.
  for (const fs::path& same : {folders.at("internal 1"), fs::path(folders.at("internal 1").string() + "/"),
                               fs::path(folders.at("internal 1").string() + "/./"), temp / "link"}) {
    SCOPED_TRACE(same.string());
    auto run = DeviceRun(same.string());
    EXPECT_EQ(StorageData::persistentDataPaths(), std::vector<std::string>{folders.at("internal 1").string()});
  }
}

TEST_F(StoragePathsTest, TheListIsKeptForTheRun) {
  fs::create_directories(folders.at("internal 2").parent_path());
  {
    auto run = DeviceRun(engineData.string());
    ASSERT_EQ(StorageData::persistentDataPath(), folders.at("internal 2").string());
    fs::create_directories(folders.at("internal 1").parent_path());  // a better folder appears
    EXPECT_EQ(StorageData::persistentDataPath(), folders.at("internal 2").string());
    // The better folder was not even created, so the second call did no new search.
    EXPECT_FALSE(fs::exists(folders.at("internal 1")));
  }
  auto next = DeviceRun(engineData.string());
  EXPECT_EQ(StorageData::persistentDataPath(), folders.at("internal 1").string());
}

TEST_F(StoragePathsTest, OnTheDesktopTheDataFolderIsTheOnlyCandidateAndIsMadeWithItsParents) {
  const fs::path data = temp / "a" / "b" / "data";
  StorageRun run(data);
  LogCapture log;
  // Three missing levels are created here, whereas a device candidate without its parent is passed
  // over.
  EXPECT_EQ(StorageData::persistentDataPaths(), std::vector<std::string>{data.string()});
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "creating directory: " + data.string()));
  EXPECT_EQ(StorageData::persistentDataPathExternal(), std::nullopt);

  WriteFileBytes(temp / "file", "x");
  // The first run is still alive; the calls below answer for the one built last.
  StorageRun blocked(temp / "file");
  LogCapture blockedLog;
  EXPECT_TRUE(StorageData::persistentDataPaths().empty());
  EXPECT_TRUE(blockedLog.Contains(LogLevel::Warning, "persistent data path not writable: " + (temp / "file").string()));
}

TEST_F(StoragePathsTest, TheWritableCheckLeavesNothingBehind) {
  WriteFileBytes(temp / "plain", "x");
  EXPECT_TRUE(StorageData::IsDirectoryWritable(temp.path().string()));
  EXPECT_FALSE(StorageData::IsDirectoryWritable((temp / "plain").string()));
  EXPECT_FALSE(StorageData::IsDirectoryWritable((temp / "missing").string()));
  EXPECT_FALSE(StorageData::IsDirectoryWritable(""));
  // The check may leave no probe file behind and may not create "missing"; "engine-data" comes
  // from SetUp.
  EXPECT_EQ(FolderNames(temp.path()), (std::vector<std::string>{"engine-data", "plain"}));
}

TEST_F(StoragePathsTest, ComponentsThatNameNoFolderGiveNone) {
  StorageRun run(engineData);
  // An empty part, a step upwards and a part with a separator would each change the depth or the
  // place of the joined path.
  for (std::vector<std::string> components :
       {std::vector<std::string>{"tmp", "", "files"}, {"tmp", "..", "files"}, {"tmp", "a/b"}}) {
    LogCapture log;
    EXPECT_EQ(StorageData::GetPersistentDataPath(components), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not a folder name"));
  }
  // An unset package name must not quietly become ".../Android/data/files".
  fs::create_directories(root / "storage/emulated/0/Android/data");
  auto device = DeviceRun(engineData.string());
  // With an empty name the joined path would be .../Android/data/files, whose parent was created
  // just above, so the parent check alone would accept it.
  device->settings().packageName = "";
  EXPECT_EQ(StorageData::persistentDataPathInternal(), std::nullopt);
  EXPECT_FALSE(fs::exists(root / "storage/emulated/0/Android/data/files"));
}

TEST_F(StoragePathsTest, SaveDataMakesTheSubFolderAndSaysSo) {
  StorageRun run(engineData);
  LogCapture log;
  ASSERT_TRUE(StorageData::SaveData("saves/slot 1/state.bin", ByteVector("state")));
  EXPECT_EQ(ReadFileBytes(engineData / "saves/slot 1/state.bin"), "state");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "creating directory: " + (engineData / "saves/slot 1").string()));
  EXPECT_EQ(StorageData::GetPersistentFile("saves/slot 1/state.bin"), (engineData / "saves/slot 1/state.bin").string());
  EXPECT_TRUE(StorageData::FileExists(engineData.string(), "saves/slot 1/state.bin"));
  EXPECT_FALSE(StorageData::FileExists(engineData.string(), "saves/slot 1"));  // a folder is no file
  EXPECT_FALSE(StorageData::FileExists((temp / "missing").string(), "saves/slot 1/state.bin"));
  EXPECT_EQ(StorageData::GetPersistentFile(""), std::nullopt);
}

TEST_F(StoragePathsTest, SaveDataWritesWhereTheFileIsOrFromTheGivenFolderOn) {
  fs::create_directories(folders.at("internal 1").parent_path());
  fs::create_directories(folders.at("external 1").parent_path());
  auto run = DeviceRun(engineData.string());
  // Index 0 is internal 1, index 1 is external 1 and index 2 is the engine's own folder; the index
  // passed to SaveData below counts in this list.
  ASSERT_EQ(StorageData::persistentDataPaths().size(), 3u);
  const fs::path internal = folders.at("internal 1"), external = folders.at("external 1");

  // A file that exists is overwritten where it lies, although internal comes first in the list.
  WriteFileBytes(external / "found.bin", "old");
  ASSERT_TRUE(StorageData::SaveData("found.bin", ByteVector("new")));
  EXPECT_EQ(ReadFileBytes(external / "found.bin"), "new");
  EXPECT_FALSE(fs::exists(internal / "found.bin"));

  // For a new file the search begins at the given index: 1 skips internal and takes external.
  ASSERT_TRUE(StorageData::SaveData("second.bin", ByteVector("2"), 1));
  EXPECT_EQ(ReadFileBytes(external / "second.bin"), "2");
  EXPECT_FALSE(fs::exists(internal / "second.bin"));

  // The list has three entries, so 3 is one past its end and -1 lies before its start.
  for (int index : {3, -1}) {
    LogCapture log;
    EXPECT_FALSE(StorageData::SaveData("nowhere.bin", ByteVector("x"), index)) << index;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "couldn't save data to any persistent data path"));
  }
}

TEST_F(StoragePathsTest, PathsThatLeaveTheDataFolderAreRefused) {
  // The data folder sits two levels down so that a relative escape stays within the temporary
  // folder: inner/../escape.bin and inner/a/../../escape.bin both come out as data/escape.bin.
  StorageRun run(temp / "data" / "inner");
  for (const char* path : {"../escape.bin", "a/../../escape.bin", "/tmp/escape.bin"}) {
    SCOPED_TRACE(path);
    LogCapture log;
    EXPECT_FALSE(StorageData::SaveData(path, ByteVector("x")));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "couldn't save data to: "));
    EXPECT_EQ(StorageData::GetPersistentFile(path), std::nullopt);
  }
  EXPECT_FALSE(fs::exists(temp / "data" / "escape.bin"));
  EXPECT_FALSE(fs::exists(temp / "escape.bin"));
  EXPECT_FALSE(fs::exists("/tmp/escape.bin"));
}

// A write that runs out of room (a file size limit, which stops root as well) must leave the
// file that was there, and no temporary file beside it.
TEST_F(StoragePathsTest, AFailedSaveKeepsTheOldFile) {
  WriteFileBytes(engineData / "slot.bin", "old and whole");
  // The limit would hold for the whole test process, so a child takes it.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Ignoring the signal turns the kill at the limit into a failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    StorageRun run(engineData);
    LogCapture log;
    // At 4096 bytes against a limit of 1024 the data cannot be written in full.
    const bool saved = StorageData::SaveData("slot.bin", std::vector<uint8_t>(4096, 'n'));
    // Both warnings are expected: one for the path that was tried and one for the whole list
    // failing.
    const bool warned =
        log.Contains(LogLevel::Warning, "couldn't save data to: " + (engineData / "slot.bin").string()) &&
        log.Contains(LogLevel::Warning, "couldn't save data to any persistent data path");
    ::_exit(saved ? 3 : warned ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not finish";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no limit, 3: reported saved, 4: no warnings";
  EXPECT_EQ(ReadFileBytes(engineData / "slot.bin"), "old and whole");
  EXPECT_EQ(FolderNames(engineData), std::vector<std::string>{"slot.bin"});
}

}  // namespace
}  // namespace hp::test
