// Reading JSON text that comes from outside the program (scene files, script lines): a depth
// limit, and a failure that says where in the document it happened instead of throwing.
#pragma once
#include <string>
#include <string_view>

#include "platform/reflect/type_registry.h"

namespace hp {

// Deeper than any file we write by a wide margin, and shallow enough that everything which
// walks a value recursively (dump, compare, destroy) stays far from the end of the stack.
inline constexpr int kMaxJsonDepth = 100;

struct JsonReadError {
  std::string message;  // empty when the text was read
  std::string where;    // the key path of the value being read, "objects[0].children[2].name"
  explicit operator bool() const { return !message.empty(); }
};

// Parses `text` into `out`. Never throws: bad syntax, a number beyond double range (1e999),
// bytes that are not UTF-8 and nesting deeper than `maxDepth` all come back as an error.
JsonReadError ReadJson(std::string_view text, Json& out, int maxDepth = kMaxJsonDepth);

// Turns text into valid UTF-8, each stray byte becoming U+FFFD, for messages and output.
std::string ValidUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace hp
