// LoadingAndSavingData: loads the weapon catalogue from Weapons.xml in the data folder when its
// scene starts, making the file from the "Weapon" text resource when there is none, and finds
// the writable data folders of the device (cached for the run) for it and for other data files.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/storage/weapons.h"
#include "platform/scene/object.h"

namespace hp {

class Runtime;

namespace keys {
// 1 once the data file has been made from the resource. The file, not this key, decides whether
// it is made again: a first run that could not write it tries again at the next start.
inline constexpr const char* kFirstXML = "FirstXML";
}  // namespace keys

// Where the data folders are looked for, and the list found: one per engine, that is per run.
struct PersistentDataSettings {
  explicit PersistentDataSettings(Runtime& engine);
  // The phone's storage folders are tried (Android). Otherwise the engine's own data folder
  // (--data-dir, HEARTPATH_DATA_DIR, XDG) is the single candidate.
  bool deviceFolders = false;
  // The folder the device's absolute paths start from; tests point it into a temporary folder.
  std::filesystem::path deviceRoot = "/";
  std::string engineDataPath;                     // the engine's own persistent data folder, absolute
  std::string packageName;                        // the application identifier
  std::optional<std::vector<std::string>> found;  // the cached list, once built
};

class LoadingAndSavingData : public Behaviour {
 public:
  static constexpr const char* kDataFileName = "Weapons.xml";
  static constexpr const char* kResourceName = "Weapon";

  void Start() override;
  // Reads Weapons.xml into the catalogue, first making it from the resource when it is missing;
  // a file that cannot be read as a catalogue is moved aside and made again.
  void LoadFile();
  // Writes the catalogue to Weapons.xml (from the scene; nothing in the game calls it).
  void SaveFile();

  const WeaponAbstract& catalogue() const { return weapons; }

  // ---- the data folders ----
  static std::optional<std::string> persistentDataPathInternal();
  static std::optional<std::string> persistentDataPathExternal();
  // Every usable data folder, best first; built on first use and kept for the run.
  static const std::vector<std::string>& persistentDataPaths();
  static std::optional<std::string> persistentDataPath();  // the first of them

  // "/" + the components joined by "/", when its parent folder exists and it is (or, made now,
  // becomes) a folder that can be written to.
  static std::optional<std::string> GetPersistentDataPath(const std::vector<std::string>& components);
  static bool IsDirectoryWritable(const std::string& path);
  // The first data folder that holds `relativePath`, joined with it.
  static std::optional<std::string> GetPersistentFile(const std::string& relativePath);
  static bool FileExists(const std::string& path, const std::string& relativePath);
  // Writes the bytes over the file where GetPersistentFile finds it, else into the first data
  // folder that takes it. Every write replaces the file whole or not at all.
  [[nodiscard]] static bool SaveData(const std::string& relativePath, std::span<const std::uint8_t> data);
  [[nodiscard]] static bool SaveData(const std::string& relativePath, std::span<const std::uint8_t> data,
                                     int pathIndex);

  static void Describe(ClassInfo<LoadingAndSavingData>& c) {
    c.Operation("LoadFile", &LoadingAndSavingData::LoadFile);
    c.Operation("SaveFile", &LoadingAndSavingData::SaveFile);
  }

 private:
  bool LoadFromResource();
  void MakeFromResource(const std::filesystem::path& file);
  WeaponAbstract weapons;
};

}  // namespace hp
