// Data files: a write killed half-way leaves the old file whole, a failed write leaves nothing
// behind, and files set aside never take each other's names.
#include "game/storage/data_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "game/storage/weapons.h"
#include "tests/storage/catalogue_compare.h"
#include "tests/storage/storage_fixture.h"

namespace hp::test {
namespace {

namespace fs = std::filesystem;

// Drives WriteFileAtomically and MoveFileAside on real files in a temporary folder and then looks
// at what the folder holds. For the killed write a forked child does the writing and dies inside
// the progress callback, while the parent compares the surviving bytes and starts a StorageRun on
// them. CatalogueOfRifles supplies documents of a chosen length, here three entries or two
// thousand.
WeaponAbstract CatalogueOfRifles(int count, const std::string& prefix) {
  WeaponAbstract store;
  for (int i = 0; i < count; ++i) {
    Weapons& w = store.weapons.rifleWeapons.emplace_back();
    w.Name = prefix + " " + std::to_string(i);
    w.damage = static_cast<float>(i) / 7.f;
  }
  return store;
}

TEST(StorageDataFiles, AWriteKilledHalfWayLeavesTheOldFileWhole) {
  TempDir temp;
  const fs::path data = temp / "data";
  const fs::path file = data / "Weapons.xml";
  const WeaponAbstract old = CatalogueOfRifles(3, "old");
  const std::string oldBytes = WriteWeaponStore(old).text;
  WriteFileBytes(file, oldBytes);
  const std::string newBytes = WriteWeaponStore(CatalogueOfRifles(2000, "new")).text;  // several parts long
  ASSERT_GT(newBytes.size(), 4 * 64 * 1024u);

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::string error;
    (void)WriteFileAtomically(file, newBytes, &error, [&](std::size_t written) {
      // SIGKILL cannot be caught, so no cleanup code in the child runs and the temporary file
      // stays as it was at that moment. The test needs a callback that comes at or past the half
      // but before the last byte.
      if (written >= newBytes.size() / 2) std::raise(SIGKILL);
    });
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child was not killed; exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

  EXPECT_EQ(ReadFileBytes(file), oldBytes);
  // The half-written file is the temporary one, beside it.
  const std::vector<std::string> names = FolderNames(data);
  ASSERT_EQ(names.size(), 2u);
  // FolderNames sorts by byte value and '.' (0x2E) comes before 'W' (0x57), so the temporary file
  // is the first name.
  EXPECT_EQ(names[0].rfind(".Weapons.xml.tmp-", 0), 0u) << names[0];
  const auto partial = fs::file_size(data / names[0]);
  EXPECT_GE(partial, newBytes.size() / 2);
  EXPECT_LT(partial, newBytes.size());

  // And the next start reads the old catalogue.
  StorageRun run(data);
  run.StartData();
  ExpectSameCatalogue(run.data->catalogue(), old);
}

TEST(StorageDataFiles, AFailedWriteLeavesNothingBehind) {
  TempDir temp;
  fs::create_directories(temp / "a folder" / "inside");
  struct Case {
    const char* name;
    fs::path file;
    const char* error;
  };
  // The two rows fail at different steps: a folder cannot be replaced by a file, and without a
  // parent folder not even the temporary file can be made.
  for (const Case& c : {Case{"a folder in the way", temp / "a folder", "cannot put the new file in place of"},
                        Case{"no such folder", temp / "missing" / "file", "cannot create a temporary file in"}}) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(c.file, "bytes", &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A leftover of the first case would lie here, beside its target, and so would a "missing"
    // folder created by the second.
    EXPECT_EQ(FolderNames(temp.path()), std::vector<std::string>{"a folder"});
    EXPECT_EQ(FolderNames(temp / "a folder"), std::vector<std::string>{"inside"});
  }
}

TEST(StorageDataFiles, FilesSetAsideKeepTheirBytesUnderNamesOfTheirOwn) {
  TempDir temp;
  const fs::path file = temp / "Weapons.xml";
  std::vector<fs::path> moved;
  for (const char* bytes : {"first", "second", "third"}) {
    WriteFileBytes(file, bytes);
    std::string error;
    // The result is the new path, or an empty path with the reason in error. Three quick moves may
    // fall within one second, so a name built on a time stamp alone could repeat.
    moved.push_back(MoveFileAside(file, &error));
    ASSERT_FALSE(moved.back().empty()) << error;
    EXPECT_EQ(ReadFileBytes(moved.back()), bytes);
    EXPECT_FALSE(fs::exists(file));
  }
  EXPECT_NE(moved[0], moved[1]);
  EXPECT_NE(moved[1], moved[2]);
  EXPECT_NE(moved[0], moved[2]);

  std::string error;
  EXPECT_TRUE(MoveFileAside(temp / "missing", &error).empty());
  EXPECT_NE(error.find("cannot rename"), std::string::npos);
}

}  // namespace
}  // namespace hp::test
