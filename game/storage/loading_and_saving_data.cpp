// LoadingAndSavingData: the catalogue's load on start, its first making from the resource, and
// its save. Every write replaces Weapons.xml whole; nothing already on disk is overwritten
// before it has been set aside.
#include "game/storage/loading_and_saving_data.h"

#include "game/storage/data_files.h"
#include "platform/core/log.h"
#include "platform/core/text_resources.h"
#include "platform/engine/engine.h"

namespace hp {
namespace fs = std::filesystem;

void LoadingAndSavingData::Start() { LoadFile(); }

// Fills `weapons` only after the resource has been both found and parsed; on either failure the
// catalogue stays as it was and false is returned.
bool LoadingAndSavingData::LoadFromResource() {
  std::string error;
  const std::optional<TextResource> resource = LoadTextResource(kResourceName, &error);
  if (!resource) {
    Log::Error("Weapons: " + error);
    return false;
  }
  WeaponStoreRead read = ReadWeaponStore(resource->text);
  if (!read.ok) {
    Log::Error("Weapons: the resource " + resource->file.string() + " is not a weapon catalogue: " + read.error);
    return false;
  }
  weapons = std::move(read.store);
  return true;
}

// The catalogue is in memory before the write is tried, so a failed write costs the file but not
// the weapons of this run.
void LoadingAndSavingData::MakeFromResource(const fs::path& file) {
  if (!LoadFromResource()) return;
  const WeaponStoreWrite written = WriteWeaponStore(weapons);
  // Starts with the serialiser's reason. When serialising failed, the `||` below skips the file
  // write, so the disk is untouched and this text is logged; otherwise a failed write replaces it
  // with its own reason.
  std::string error = written.error;
  if (!written.ok || !WriteFileAtomically(file, written.text, &error)) {
    Log::Error("Weapons: cannot write " + file.string() + ": " + error +
               "; the catalogue is kept in memory and the file is made again at the next start");
    return;
  }
  // Only now: a run that could not write the file leaves the key as it was.
  Prefs().SetInt(keys::kFirstXML, 1);
}

// Ends in one of three ways: the catalogue read from the file, a new file made from the resource,
// or the resource's catalogue held in memory only, when there is no folder or the bad file cannot
// be moved.
void LoadingAndSavingData::LoadFile() {
  const std::optional<std::string> folder = persistentDataPath();
  if (!folder) {
    Log::Error("Weapons: no writable data folder; the catalogue from the resource is kept in memory and not saved");
    LoadFromResource();
    return;
  }
  const fs::path file = *folder + "/" + kDataFileName;

  std::string text, problem;
  switch (ReadWholeFile(file, text, &problem)) {
    case FileRead::Missing:
      MakeFromResource(file);
      return;
    case FileRead::Ok: {
      WeaponStoreRead read = ReadWeaponStore(text);
      if (read.ok) {
        weapons = std::move(read.store);
        return;
      }
      // Readable bytes that are not a catalogue leave the switch here and share the path of an
      // unreadable file below; only the reason in the log differs.
      problem = read.error;
      break;
    }
    case FileRead::Failed:
      break;
  }

  // The bad file must be out of the way before the catalogue is made again, because the atomic
  // write renames over whatever has that name. If the move fails, nothing is written, so the old
  // contents stay available.
  std::string moveError;
  const fs::path moved = MoveFileAside(file, &moveError);
  if (moved.empty()) {
    Log::Error("Weapons: " + file.string() + " is unusable (" + problem + ") and could not be moved aside (" +
               moveError + "); the catalogue from the resource is kept in memory and the file is left alone");
    LoadFromResource();
    return;
  }
  Log::Error("Weapons: " + file.string() + " is unusable (" + problem + "); moved it to " + moved.string() +
             " and made it again from the resource");
  MakeFromResource(file);
}

void LoadingAndSavingData::SaveFile() {
  const std::optional<std::string> folder = persistentDataPath();
  if (!folder) {
    Log::Error("Weapons: no writable data folder; the catalogue is not saved");
    return;
  }
  const fs::path file = *folder + "/" + kDataFileName;
  // The whole catalogue is turned into text before the disk is touched, so a serialising error
  // cannot affect the existing file.
  const WeaponStoreWrite written = WriteWeaponStore(weapons);
  std::string error = written.error;
  if (!written.ok || !WriteFileAtomically(file, written.text, &error))
    Log::Error("Weapons: cannot save " + file.string() + ": " + error + "; the file on disk is as it was");
}

HP_COMPONENT(LoadingAndSavingData);

}  // namespace hp
