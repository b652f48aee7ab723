// Text resources: found by name without an extension, in the order of the extensions, and
// never outside the text folder.
#include "platform/core/text_resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {

namespace fs = std::filesystem;

TEST(CoreTextResources, FoundByNameInTheTextFolderOnly) {
  TempDir assets;
  fs::create_directories(assets / "text" / "sub");
  std::ofstream(assets / "text" / "Weapon.xml") << "<xml/>";
  std::ofstream(assets / "text" / "Weapon.txt") << "plain";  // .xml comes first
  std::ofstream(assets / "text" / "sub" / "Note.txt") << "note";
  std::ofstream(assets / "secret.txt") << "outside";

  struct Case {
    const char* name;
    const char* text;  // null: not found
  };
  for (Case c : {Case{"Weapon", "<xml/>"},
                 {"sub/Note", "note"},
                 {"Note", nullptr},
                 {"Missing", nullptr},
                 {"../secret", nullptr},
                 {"sub/../../secret", nullptr},
                 {"/etc/hostname", nullptr},
                 {"", nullptr},
                 {"sub//Note", nullptr}}) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto found = LoadTextResource(assets.path(), c.name, &error);
    ASSERT_EQ(found.has_value(), c.text != nullptr) << error;
    if (found) {
      EXPECT_EQ(found->text, c.text);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
}  // namespace hp::test
