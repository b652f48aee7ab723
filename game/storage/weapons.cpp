// The WeaponStore document: reading it with pugixml, writing it in its fixed element order.
#include "game/storage/weapons.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <system_error>
#include <variant>

namespace hp {
namespace {

using WeaponMember = std::variant<std::string Weapons::*, int Weapons::*, float Weapons::*, bool Weapons::*>;

// Pairs an XML element name with the Weapons member that holds its value. The variant's
// alternative also carries the type, so the reader picks its parser and the writer its format from
// this one table; a member of a new type needs a branch in both.
struct WeaponElement {
  const char* element;
  WeaponMember member;
};

// The element of each field, in the order they are written.
const WeaponElement kWeaponElements[] = {
    {"Name", &Weapons::Name},
    {"Class", &Weapons::Class},
    {"Type", &Weapons::Type},
    {"PowerFactor", &Weapons::powerScale},
    {"CurrentPower", &Weapons::currentPower},
    {"MaxPower", &Weapons::maxPower},
    {"Damage", &Weapons::damage},
    {"Range", &Weapons::range},
    {"Mobility", &Weapons::mobility},
    {"Accuracy", &Weapons::accuracy},
    {"MagazineSize", &Weapons::ammo_Capacity},
    {"Equiped", &Weapons::equiped},
    {"Upgradeable", &Weapons::Upgradeable},
    {"Bought", &Weapons::buy},
    {"Price", &Weapons::price},
};

// Ties an entry's element name to the list it belongs in. The names need not resemble the members:
// an element ShotGun goes into shotWeapons.
struct WeaponKind {
  const char* element;
  std::vector<Weapons> WeaponsType::*list;
};

// Each list's entries stand directly inside <Weapons>, one element per entry, in this order.
const WeaponKind kWeaponKinds[] = {
    {"Melee", &WeaponsType::meleeWeapons},  {"Pistol", &WeaponsType::pistolWeapons},
    {"Rifle", &WeaponsType::rifleWeapons},  {"Mini", &WeaponsType::miniWeapons},
    {"ShotGun", &WeaponsType::shotWeapons}, {"Sniper", &WeaponsType::sniperWeapons},
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into the caller's bytes, so nothing is copied and the result lives only as long
// as they do. Text made up of white space alone comes back empty, which the three parsers then
// refuse.
std::string_view TrimXmlSpace(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool XmlIsDigit(char c) { return c >= '0' && c <= '9'; }

// The byte offset of the first thing in `text` that is not UTF-8 or not a character XML 1.0
// allows (most C0 controls, U+FFFE, U+FFFF), or npos when there is none.
std::size_t FirstBadXmlChar(std::string_view text) {
  // Plain char may be signed, and a byte such as 0xC3 would then compare as a negative number and
  // miss the range tests below.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
      ++i;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // The lead byte fixes the length. 0xC0 and 0xC1 could only begin overlong forms and 0x80 to
    // 0xBF only continue a character, so these fall through to the last branch with 0xF5 and
    // above.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return i;
    }
    // The length test must come first: it keeps the reads of s[i + 1], and of the later bytes,
    // inside the text when a character is cut off at its end.
    if (i + length > n || s[i + 1] < low || s[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return i;
    // U+FFFE is EF BF BE and U+FFFF is EF BF BF, so one comparison of the third byte catches both.
    if (length == 3 && c == 0xEF && s[i + 1] == 0xBF && s[i + 2] >= 0xBE) return i;  // U+FFFE, U+FFFF
    i += length;
  }
  return std::string_view::npos;
}

// "line 3, column 7" for a byte offset into the document.
std::string XmlPosition(std::string_view bytes, std::ptrdiff_t offset) {
  const std::size_t end = std::min(bytes.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Keeps an error message short: a value of 50 bytes shows its first 40 and then three dots, one of
// exactly 40 is shown whole.
std::string XmlQuoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

// The text of an element: its character data and CDATA sections together. An element inside a
// value is an error, as is text XML cannot carry.
bool XmlElementText(pugi::xml_node node, const std::string& path, std::string& out, std::string& error) {
  out.clear();
  // The pieces are joined in document order, so text before, inside and after a CDATA section
  // reads as one value. Other node types, such as processing instructions, add nothing.
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    } else if (child.type() == pugi::node_element) {
      error = path + ": an element <" + std::string(child.name()) + "> stands where a value belongs";
      return false;
    }
  }
  if (FirstBadXmlChar(out) != std::string_view::npos) {
    error = path + ": the text is not UTF-8 or holds a character XML does not allow";
    return false;
  }
  return true;
}

// Fills the weapon field by field and stops at the first bad value, leaving the fields read so far
// in place; the caller drops such an entry. When an element is repeated, the later value
// overwrites the earlier one.
bool ReadWeaponEntry(pugi::xml_node entry, const std::string& path, Weapons& weapon, std::string& error) {
  for (pugi::xml_node child : entry.children()) {
    if (child.type() != pugi::node_element) continue;
    const WeaponElement* field = nullptr;
    // Names are compared exactly, case included, and each stands once in the table, so at most one
    // row matches.
    for (const WeaponElement& e : kWeaponElements)
      if (std::strcmp(child.name(), e.element) == 0) field = &e;
    if (!field) continue;  // an element of a later version, or someone's note: not ours to judge

    const std::string where = path + "/" + field->element;
    std::string text;
    if (!XmlElementText(child, where, text, error)) return false;
    // The visitor is instantiated for each member type in the variant, and V selects the parser at
    // compile time. Only the string branch moves the text away, so the other branches can still
    // quote it in their errors.
    const bool parsed = std::visit(
        [&](auto member) {
          using V = std::remove_reference_t<decltype(weapon.*member)>;
          V& value = weapon.*member;
          if constexpr (std::is_same_v<V, std::string>) {
            // Strings are kept as read, with their outer white space, while the number and boolean
            // parsers trim theirs. An empty element is therefore a valid empty string but an error
            // for a number.
            value = std::move(text);
            return true;
          } else if constexpr (std::is_same_v<V, int>) {
            if (ParseXsdInt(text, value)) return true;
            error = where + ": " + XmlQuoted(text) + " is not an int";
          } else if constexpr (std::is_same_v<V, float>) {
            if (ParseXsdFloat(text, value)) return true;
            error = where + ": " + XmlQuoted(text) + " is not a float";
          } else {
            if (ParseXsdBoolean(text, value)) return true;
            error = where + ": " + XmlQuoted(text) + " is not a boolean (true, false, 1 or 0)";
          }
          return false;
        },
        field->member);
    if (!parsed) return false;
  }
  return true;
}

// Appends each entry to the list of its kind in document order. Kinds may be mixed in the file;
// the writer groups them again, so only the order within a kind survives a round trip.
bool ReadWeaponsType(pugi::xml_node node, WeaponsType& type, std::string& error) {
  // One counter per kind, starting from 1 in the path: in Melee, Pistol, Melee the last entry is
  // Melee[2], not Melee[3].
  int counts[std::size(kWeaponKinds)] = {};
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    for (std::size_t k = 0; k < std::size(kWeaponKinds); ++k) {
      const WeaponKind& kind = kWeaponKinds[k];
      if (std::strcmp(child.name(), kind.element) != 0) continue;
      const std::string path =
          std::string("WeaponStore/Weapons/") + kind.element + "[" + std::to_string(++counts[k]) + "]";
      Weapons weapon;
      if (!ReadWeaponEntry(child, path, weapon, error)) return false;
      (type.*kind.list).push_back(std::move(weapon));
    }
  }
  return true;
}

// Escapes for element content only; quotes pass unchanged, so the result does not suit an
// attribute value. Escaping the greater-than sign also keeps the sequence "]]>" out of the text,
// where XML forbids it.
void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // A bare carriage return would come back as a line feed: XML normalises line ends.
      case '\r':
        out += "&#xD;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

// Writes to out only on success, so a refused value leaves the caller's default standing. "+7" and
// " -12 " pass; "", "-", "1.0" and "2147483648" do not.
bool ParseXsdInt(std::string_view text, int& out) {
  text = TrimXmlSpace(text);
  if (!text.empty() && text.front() == '+') {
    // from_chars takes no plus sign, so it is removed here. The digit test after it stops "+-5"
    // from slipping through as -5.
    text.remove_prefix(1);
    if (text.empty() || !XmlIsDigit(text.front())) return false;
  }
  if (text.empty() || !(XmlIsDigit(text.front()) || (text.front() == '-' && text.size() > 1 && XmlIsDigit(text[1]))))
    return false;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: ec reports overflow, while the end pointer shows leftovers, as in
  // "12x", where from_chars succeeds after two characters.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

bool ParseXsdFloat(std::string_view text, float& out) {
  // The special names are matched in their exact case and before any digits are looked for. NaN is
  // compared before the sign is split off, so "-NaN" is refused while "+INF" and "-INF" are
  // accepted.
  text = TrimXmlSpace(text);
  if (text == "NaN") {
    out = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body == "INF") {
    out = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return true;
  }
  // The schema's decimal form, checked here because from_chars would also take "inf", "nan"
  // and hexadecimal digits. The digit counts place the value's magnitude for out-of-range input.
  std::size_t i = 0;
  std::size_t integerDigits = 0;  // from the first non-zero digit before the point
  std::size_t fractionZeros = 0;  // zeros right after the point, when nothing non-zero came before
  std::size_t digits = 0;
  for (; i < body.size() && XmlIsDigit(body[i]); ++i, ++digits)
    if (integerDigits > 0 || body[i] != '0') ++integerDigits;
  // Either side of the point may be empty, so "5." and ".5" both pass. The test on digits below
  // refuses a lone point.
  if (i < body.size() && body[i] == '.') {
    bool significant = integerDigits > 0;
    for (++i; i < body.size() && XmlIsDigit(body[i]); ++i, ++digits) {
      if (body[i] != '0') significant = true;
      if (!significant) ++fractionZeros;
    }
  }
  if (digits == 0) return false;
  long exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool exponentNegative = false;
    // The sign is consumed here, and the next test then refuses "1e" and "1e+" because no digit
    // follows.
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) exponentNegative = body[i++] == '-';
    if (i == body.size()) return false;
    while (i < body.size() && XmlIsDigit(body[i])) {
      exponent = std::min(exponent * 10 + (body[i] - '0'), 1'000'000L);  // far past any float
      ++i;
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (i != body.size()) return false;

  float value = 0.f;
  // Parses the unsigned body, because from_chars takes no plus sign; the minus is put back at the
  // end, which also gives "-0" its negative zero.
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the float range: the schema rounds to infinity or to zero, keeping the sign.
    const long magnitude =
        integerDigits > 0 ? static_cast<long>(integerDigits) + exponent : exponent - static_cast<long>(fractionZeros);
    // Only the sign of the magnitude matters here, as the value is already known to be out of
    // range. "123e40" gives 3 + 40 = 43 and so infinity; "0.001e-50" gives -50 - 2 = -52 and so
    // zero.
    value = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.f;
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

bool ParseXsdBoolean(std::string_view text, bool& out) {
  // After trimming, the match is exact: "True" and "yes" fail, and out then keeps its value.
  text = TrimXmlSpace(text);
  if (text == "true" || text == "1") {
    out = true;
  } else if (text == "false" || text == "0") {
    out = false;
  } else {
    return false;
  }
  return true;
}

std::string XsdFloat(float value) {
  // NaN and the infinities go first because to_chars would spell them "nan" and "inf", which
  // ParseXsdFloat does not accept.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char text[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same float: 0.1f
  // becomes "0.1", and no digits are lost between write and read.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return "NaN";  // cannot happen: 32 bytes hold any shortest float
  return std::string(text, end);
}

WeaponStoreRead ReadWeaponStore(std::string_view bytes) {
  WeaponStoreRead read;
  pugi::xml_document doc;
  // Document type declarations are parsed only so that they can be refused below; without
  // parse_doctype pugixml would skip one quietly.
  constexpr unsigned kOptions = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single;
  // parse_ws_pcdata_single keeps white space that is an element's only content, so a Name of one
  // space reads back as one space, while the indentation between elements is dropped.
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), kOptions, pugi::encoding_auto);
  if (!parsed) {
    read.error = "not well-formed XML at " + XmlPosition(bytes, parsed.offset) + ": " + parsed.description();
    return read;
  }
  pugi::xml_node root;
  for (pugi::xml_node node : doc.children()) {
    switch (node.type()) {
      case pugi::node_doctype:
        read.error = "a document type declaration is not accepted";
        return read;
      case pugi::node_element:
        if (root) {
          read.error = "a second root element <" + std::string(node.name()) + ">";
          return read;
        }
        root = node;
        break;
      default:
        break;  // the declaration, processing instructions
    }
  }
  if (!root) {
    read.error = "no root element";
    return read;
  }
  if (std::strcmp(root.name(), "WeaponStore") != 0) {
    read.error = "the root element is <" + std::string(root.name()) + ">, not <WeaponStore>";
    return read;
  }
  for (pugi::xml_node child : root.children("Weapons")) {
    // A later <Weapons> replaces an earlier one, as it would replace the object it describes.
    WeaponsType type;
    if (!ReadWeaponsType(child, type, read.error)) return read;
    // The list is moved in only after the whole element has been read, so a failing Weapons
    // element adds nothing to the store. A document without one still succeeds, with empty lists.
    read.store.weapons = std::move(type);
  }
  read.ok = true;
  return read;
}

WeaponStoreWrite WriteWeaponStore(const WeaponAbstract& store) {
  WeaponStoreWrite write;
  std::string& out = write.text;
  out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<WeaponStore>\n";
  // With no entry in any list, a single empty Weapons element is written instead of an opening and
  // closing pair.
  bool any = false;
  for (const WeaponKind& kind : kWeaponKinds) any = any || !(store.weapons.*kind.list).empty();
  if (!any) {
    out += "  <Weapons />\n</WeaponStore>\n";
    write.ok = true;
    return write;
  }
  out += "  <Weapons>\n";
  for (const WeaponKind& kind : kWeaponKinds) {
    const std::vector<Weapons>& list = store.weapons.*kind.list;
    for (std::size_t n = 0; n < list.size(); ++n) {
      const Weapons& weapon = list[n];
      out += "    <";
      out += kind.element;
      out += ">\n";
      for (const WeaponElement& e : kWeaponElements) {
        std::string value;
        if (const auto* text = std::get_if<std::string Weapons::*>(&e.member)) {
          // text points at the member pointer inside the variant, so the first star applies it to
          // the weapon and the second fetches it.
          const std::string& s = weapon.**text;
          // The reader leaves a missing string at its empty default, so skipping it loses nothing.
          // Numbers and booleans are written even when they are zero or false.
          if (s.empty()) continue;
          if (FirstBadXmlChar(s) != std::string_view::npos) {
            // n counts from 0, and n + 1 gives the same numbering as the reader's paths.
            write.error = std::string("WeaponStore/Weapons/") + kind.element + "[" + std::to_string(n + 1) + "]/" +
                          e.element + ": the text is not UTF-8 or holds a character XML cannot carry";
            // Drops the part already built, so a failed write hands back no half document.
            write.text.clear();
            return write;
          }
          AppendXmlEscaped(value, s);
        } else if (const auto* number = std::get_if<int Weapons::*>(&e.member)) {
          value = std::to_string(weapon.**number);
        } else if (const auto* real = std::get_if<float Weapons::*>(&e.member)) {
          value = XsdFloat(weapon.**real);
        } else {
          value = weapon.*std::get<bool Weapons::*>(e.member) ? "true" : "false";
        }
        out += "      <";
        out += e.element;
        out += ">";
        out += value;
        out += "</";
        out += e.element;
        out += ">\n";
      }
      out += "    </";
      out += kind.element;
      out += ">\n";
    }
  }
  out += "  </Weapons>\n</WeaponStore>\n";
  write.ok = true;
  return write;
}

}  // namespace hp
