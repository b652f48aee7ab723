// The weapon catalogue's XML reader under arbitrary bytes: it either refuses them with a
// message or gives a catalogue that writes out and reads back to the very same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/storage/weapons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const hp::WeaponStoreRead read = hp::ReadWeaponStore(bytes);
  if (!read.ok) {
    if (read.error.empty()) std::abort();  // a refusal must say why
    return 0;
  }
  // Whatever the reader takes in, the writer must be able to put out, and read back unchanged.
  const hp::WeaponStoreWrite written = hp::WriteWeaponStore(read.store);
  if (!written.ok) std::abort();
  const hp::WeaponStoreRead again = hp::ReadWeaponStore(written.text);
  if (!again.ok) std::abort();
  const hp::WeaponStoreWrite rewritten = hp::WriteWeaponStore(again.store);
  if (!rewritten.ok || rewritten.text != written.text) std::abort();
  return 0;
}
