// Fuzz target: the preference store opening a file of any bytes. It opens it, moves it aside as
// damaged, or leaves it and says why; it never crashes. A store it opens keeps what it is
// given: a value committed is there when the file is opened again, unless the file could only
// be read, and then it is left byte for byte as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    hp::Log::SetEcho(false);
    return fs::temp_directory_path() / ("heartpath-fuzz-prefs-" + std::to_string(::getpid()));
  }();
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const fs::path file = dir / "prefs.sqlite";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    auto store = hp::SqlitePreferenceStore::Open(file);
    if (!store) return 0;
    for (const auto& [key, value] : store->All()) (void)key, (void)value;
    store->SetInt("Coins", 1234);
    store->SetString("Fuzz", "written");
    if (!store->Commit()) std::abort();
  }
  // Written, or (a file SQLite may only read) left exactly as it was.
  std::ifstream in(file, std::ios::binary);
  const std::string now((std::istreambuf_iterator<char>(in)), {});
  if (now == std::string(reinterpret_cast<const char*>(data), size)) return 0;
  auto again = hp::SqlitePreferenceStore::Open(file);
  if (!again || again->GetInt("Coins") != 1234 || again->GetString("Fuzz") != "written") std::abort();
  return 0;
}
