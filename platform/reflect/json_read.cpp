// Bounded JSON reading: the library's DOM builder with a depth count and a key path on top.
#include "platform/reflect/json_read.h"

#include <vector>

namespace hp {
namespace {

using DomSax = nlohmann::detail::json_sax_dom_parser<Json>;

// The DOM builder, stopped when the nesting passes the limit, and keeping the path of the
// value it is at so that a failure can be placed.
class LimitedSax : public DomSax {
 public:
  LimitedSax(Json& root, int maxDepth) : DomSax(root, false), maxDepth_(maxDepth) {}

  bool null() { return Value() && DomSax::null(); }
  bool boolean(bool v) { return Value() && DomSax::boolean(v); }
  bool number_integer(Json::number_integer_t v) { return Value() && DomSax::number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value() && DomSax::number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value() && DomSax::number_float(v, s); }
  bool string(Json::string_t& v) { return Value() && DomSax::string(v); }
  bool binary(Json::binary_t& v) { return Value() && DomSax::binary(v); }
  bool start_object(std::size_t n) { return Value() && Open(false) && DomSax::start_object(n); }
  bool start_array(std::size_t n) { return Value() && Open(true) && DomSax::start_array(n); }
  bool key(Json::string_t& k) {
    if (!path_.empty()) path_.back().key = k;
    return DomSax::key(k);
  }
  bool end_object() {
    Close();
    return DomSax::end_object();
  }
  bool end_array() {
    Close();
    return DomSax::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*token*/, const Exception& ex) {
    if (error_.message.empty()) {
      error_.message = ValidUtf8(ex.what());
      error_.where = Where();
      (void)position;
    }
    return DomSax::parse_error(position, std::string(), ex);
  }

  JsonReadError& error() { return error_; }

 private:
  struct Level {
    bool array;
    std::size_t index = 0;  // of the next element
    std::string key;
    std::size_t current = 0;  // of the element being read
  };

  // Every value inside an array moves its index on; the path names the one being read.
  bool Value() {
    if (!path_.empty() && path_.back().array) path_.back().current = path_.back().index++;
    return true;
  }
  bool Open(bool array) {
    if (static_cast<int>(path_.size()) >= maxDepth_) {
      error_.message = "values nest deeper than " + std::to_string(maxDepth_) + " levels";
      error_.where = Where();
      return false;
    }
    path_.push_back({array, 0, {}, 0});
    return true;
  }
  void Close() {
    if (!path_.empty()) path_.pop_back();
  }
  std::string Where() const {
    std::string out;
    for (const Level& l : path_) {
      if (l.array) {
        if (l.index > 0) out += "[" + std::to_string(l.current) + "]";
      } else if (!l.key.empty()) {
        if (!out.empty()) out += ".";
        out += ValidUtf8(l.key);
      }
    }
    return out;
  }

  int maxDepth_;
  std::vector<Level> path_;
  JsonReadError error_;
};

}  // namespace

JsonReadError ReadJson(std::string_view text, Json& out, int maxDepth) {
  Json result;
  LimitedSax sax(result, maxDepth);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const std::exception& e) {
    // Not expected with exceptions off, but a reader of outside input must not throw.
    if (sax.error().message.empty()) sax.error().message = ValidUtf8(e.what());
  }
  if (!ok || sax.error()) {
    JsonReadError error = sax.error();
    if (error.message.empty()) error.message = "not valid JSON";
    return error;
  }
  out = std::move(result);
  return {};
}

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned min;
  unsigned cp;
  if ((c & 0xE0) == 0xC0)
    n = 2, min = 0x80, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0)
    n = 3, min = 0x800, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0)
    n = 4, min = 0x10000, cp = c & 0x07;
  else
    return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8SequenceAt(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8SequenceAt(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace hp
