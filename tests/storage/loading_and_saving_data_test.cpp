// LoadingAndSavingData through its start hook: the first run makes Weapons.xml from the "Weapon"
// resource, later runs read it, a run that could not write tries again, an unusable file is set
// aside, and without a data folder the catalogue lives in memory only.
#include "game/storage/loading_and_saving_data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/core/text_resources.h"
#include "tests/storage/catalogue_compare.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

namespace fs = std::filesystem;

// Runs LoadingAndSavingData over real folders and checks the catalogue in memory, the file on
// disk, the kFirstXML preference and the log. A StorageRun stands for one run of the game; the
// runs of a test share the data folder, but each has a new preference store, so only the files
// carry over. Expected contents come from ShippedCatalogue, which reads the game's own assets, or
// from CatalogueOfOne, whose single entry cannot be taken for the shipped set. The last test goes
// through the real main menu scene instead.
const fs::path kStorageGameAssets = fs::path(HEARTPATH_TEST_DIR) / ".." / "assets";

WeaponAbstract ShippedCatalogue() {
  const auto resource = LoadTextResource(kStorageGameAssets, "Weapon");
  // A missing resource gives an empty catalogue without a failure here;
  // TheShippedResourceHasEveryKind is the test that catches it, since two empty catalogues would
  // compare equal.
  if (!resource) return {};
  WeaponStoreRead read = ReadWeaponStore(resource->text);
  EXPECT_TRUE(read.ok) << read.error;
  return read.store;
}

WeaponAbstract CatalogueOfOne(const std::string& name) {
  WeaponAbstract store;
  store.weapons.sniperWeapons.emplace_back().Name = name;
  return store;
}

// "Weapons.xml.corrupt-YYYYMMDD-HHMMSS", perhaps with "-N" after it.
bool IsCorruptWeaponCopy(const std::string& name) {
  const std::string prefix = "Weapons.xml.corrupt-";
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string stamp = name.substr(prefix.size());
  auto digits = [&](std::size_t from, std::size_t count) {
    // The refusal of a zero count makes a name that ends in a bare "-" fail: its stamp is 16
    // characters long and asks for digits(16, 0).
    if (stamp.size() < from + count || count == 0) return false;
    for (std::size_t i = from; i < from + count; ++i)
      if (stamp[i] < '0' || stamp[i] > '9') return false;
    return true;
  };
  if (!digits(0, 8) || stamp.size() < 15 || stamp[8] != '-' || !digits(9, 6)) return false;
  // Fifteen characters are eight digits, a dash and six digits. With "-2" after them the stamp has
  // 17, and digits(16, 1) checks the number.
  return stamp.size() == 15 || (stamp[15] == '-' && digits(16, stamp.size() - 16));
}

std::vector<std::string> CorruptWeaponCopies(const fs::path& folder) {
  std::vector<std::string> names;
  for (const std::string& name : FolderNames(folder))
    if (IsCorruptWeaponCopy(name)) names.push_back(name);
  return names;
}

class StorageDataFileTest : public ::testing::Test {
 protected:
  TempDir temp;
  fs::path data = temp / "data";
  fs::path file = data / "Weapons.xml";
};

TEST_F(StorageDataFileTest, TheShippedResourceHasEveryKind) {
  const WeaponAbstract shipped = ShippedCatalogue();
  const WeaponsType& w = shipped.weapons;
  for (const auto* list :
       {&w.meleeWeapons, &w.pistolWeapons, &w.rifleWeapons, &w.miniWeapons, &w.shotWeapons, &w.sniperWeapons}) {
    ASSERT_FALSE(list->empty());
    for (const Weapons& weapon : *list) EXPECT_FALSE(weapon.Name.empty());
  }
}

TEST_F(StorageDataFileTest, TheFirstRunMakesTheFileAndTheNextRunReadsIt) {
  {
    StorageRun run(data);
    LogCapture log;
    run.StartData();
    ExpectSameCatalogue(run.data->catalogue(), ShippedCatalogue());
    EXPECT_EQ(run.prefs->GetInt(keys::kFirstXML), 1);
    const WeaponStoreRead onDisk = ReadWeaponStore(ReadFileBytes(file));
    ASSERT_TRUE(onDisk.ok) << onDisk.error;
    ExpectSameCatalogue(onDisk.store, ShippedCatalogue());
    for (const LogLine& line : log.lines) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
  }
  // Changed between runs: the next run reads the file, not the resource, and leaves it as it is.
  const std::string edited = WriteWeaponStore(CatalogueOfOne("Édité")).text;
  WriteFileBytes(file, edited);
  // This run starts with an empty preference store, so it has to go by the file that is there and
  // not by kFirstXML.
  StorageRun next(data);
  next.StartData();
  ExpectSameCatalogue(next.data->catalogue(), CatalogueOfOne("Édité"));
  EXPECT_EQ(ReadFileBytes(file), edited);
  EXPECT_EQ(FolderNames(data), std::vector<std::string>{"Weapons.xml"});
}

TEST_F(StorageDataFileTest, AFirstRunWithoutTheResourceIsRepeatedAtTheNextStart) {
  const fs::path bare = temp / "assets";
  fs::create_directories(bare / "settings");
  // Only the settings file is copied, so this assets folder has no "Weapon" resource.
  fs::copy_file(kStorageGameAssets / "settings" / "app.json", bare / "settings" / "app.json");
  {
    StorageRun run(data, bare);
    LogCapture log;
    run.StartData();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no text resource \"Weapon\""));
    EXPECT_FALSE(run.prefs->HasKey(keys::kFirstXML));
    EXPECT_FALSE(fs::exists(file));
  }
  StorageRun next(data);
  next.StartData();
  ExpectSameCatalogue(next.data->catalogue(), ShippedCatalogue());
  EXPECT_EQ(next.prefs->GetInt(keys::kFirstXML), 1);
  EXPECT_TRUE(fs::exists(file));
}

// The disk is full on the first run (a file size limit, which holds for root too): the catalogue
// is there for the run, nothing half-written is left, and the key still says "not made".
TEST_F(StorageDataFileTest, AFirstRunThatCannotWriteKeepsTheCatalogueAndTriesAgain) {
  // The file size limit holds for the whole process and a lowered hard limit cannot be raised
  // again without privilege, so a child takes it and the parent stays able to write.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Unhandled, SIGXFSZ would kill the child at the limit; ignored, the write fails with an error
    // that the code can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit in bytes. The XML declaration and its line end take 39 of the 64, and
    // the two opening tags below it with their line ends already pass the limit.
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    StorageRun run(data);
    LogCapture log;
    run.StartData();
    // Failed checks in a child do not reach the parent's test result, so each one has an exit code
    // of its own; _exit leaves without tearing down the child's copy of the fixture.
    if (run.data->catalogue().weapons.meleeWeapons.empty()) ::_exit(3);
    if (run.prefs->HasKey(keys::kFirstXML)) ::_exit(4);
    if (!log.Contains(LogLevel::Error, "Weapons: cannot write " + file.string())) ::_exit(5);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no limit, 3: no catalogue, 4: key written, 5: not logged";
  // The message is evaluated only when the check fails, and then the list has a first name.
  EXPECT_TRUE(FolderNames(data).empty()) << FolderNames(data).front();

  StorageRun next(data);
  next.StartData();
  EXPECT_EQ(next.prefs->GetInt(keys::kFirstXML), 1);
  EXPECT_TRUE(ReadWeaponStore(ReadFileBytes(file)).ok);
}

TEST_F(StorageDataFileTest, AnUnusableFileIsMovedAsideAndMadeAgain) {
  struct Case {
    const char* name;
    std::string bytes;  // what Weapons.xml holds; "<folder>" makes it a folder
    const char* reason;
  };
  // The cut document ends inside the <CurrentPower> tag of its one entry: the lines up to the name
  // take 102 bytes and the cut is at 120.
  const Case cases[] = {
      {"not XML", "Weapons, as I remember them", "not well-formed XML"},
      {"empty", "", "not well-formed XML"},
      {"cut short", WriteWeaponStore(CatalogueOfOne("kept")).text.substr(0, 120), "not well-formed XML"},
      {"a bad value", "<WeaponStore><Weapons><Melee><Damage>lots</Damage></Melee></Weapons></WeaponStore>",
       "WeaponStore/Weapons/Melee[1]/Damage: \"lots\" is not a float"},
      {"a folder in its place", "<folder>", "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data);
    if (c.bytes == "<folder>") {
      // Writing a file below Weapons.xml creates Weapons.xml itself as a folder, because
      // WriteFileBytes makes the parents.
      WriteFileBytes(file / "inside.txt", "mine");
    } else {
      WriteFileBytes(file, c.bytes);
    }
    StorageRun run(data);
    LogCapture log;
    run.StartData();

    const std::vector<std::string> moved = CorruptWeaponCopies(data);
    ASSERT_EQ(moved.size(), 1u) << testing::PrintToString(FolderNames(data));
    if (c.bytes == "<folder>") {
      EXPECT_EQ(ReadFileBytes(data / moved[0] / "inside.txt"), "mine");
    } else {
      EXPECT_EQ(ReadFileBytes(data / moved[0]), c.bytes);
    }
    // The reason is matched right after the bracket and the bracket is left open, so the message
    // may add detail such as the line.
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string() + " is unusable (" + c.reason))
        << (log.lines.empty() ? "" : log.lines.back().text);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "moved it to " + (data / moved[0]).string()));
    ExpectSameCatalogue(run.data->catalogue(), ShippedCatalogue());
    EXPECT_TRUE(ReadWeaponStore(ReadFileBytes(file)).ok);
    EXPECT_EQ(run.prefs->GetInt(keys::kFirstXML), 1);
  }
}

TEST_F(StorageDataFileTest, WithoutADataFolderTheCatalogueIsKeptInMemoryAndNothingIsWritten) {
  WriteFileBytes(temp / "not a folder", "x");
  StorageRun run(temp / "not a folder");
  LogCapture log;
  run.StartData();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no writable data folder"));
  ExpectSameCatalogue(run.data->catalogue(), ShippedCatalogue());
  EXPECT_FALSE(run.prefs->HasKey(keys::kFirstXML));
  run.data->SaveFile();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the catalogue is not saved"));
  EXPECT_EQ(ReadFileBytes(temp / "not a folder"), "x");
  EXPECT_EQ(FolderNames(temp.path()), std::vector<std::string>{"not a folder"});
}

TEST_F(StorageDataFileTest, SaveFileWritesTheCatalogueInPlaceOfTheOldFile) {
  WriteFileBytes(file, WriteWeaponStore(CatalogueOfOne("on disk")).text);
  StorageRun run(data);
  run.StartData();
  // The catalogue in memory is the one read at the start. SaveFile must write that one without
  // reading the file again, so this change is lost.
  WriteFileBytes(file, WriteWeaponStore(CatalogueOfOne("changed behind its back")).text);
  run.data->SaveFile();
  const WeaponStoreRead read = ReadWeaponStore(ReadFileBytes(file));
  ASSERT_TRUE(read.ok) << read.error;
  ExpectSameCatalogue(read.store, CatalogueOfOne("on disk"));
  EXPECT_EQ(FolderNames(data), std::vector<std::string>{"Weapons.xml"});
}

TEST(StorageMainMenu, TheMainMenuLoadsTheCatalogueWhenItStarts) {
  TestEngine engine;
  ASSERT_TRUE(engine->scenes().LoadNow("MainMenu").empty());
  // The start hook runs with the first frame; before it there is no file to read.
  engine.Frame();
  int holders = 0;
  for (const auto& object : engine.world().activeScene()->objects())
    if (object->GetComponent<LoadingAndSavingData>()) ++holders;
  EXPECT_EQ(holders, 1);
  EXPECT_TRUE(ReadWeaponStore(ReadFileBytes(engine.dataDir / "Weapons.xml")).ok);
  EXPECT_EQ(engine.prefs().GetInt(keys::kFirstXML), 1);
}

}  // namespace
}  // namespace hp::test
