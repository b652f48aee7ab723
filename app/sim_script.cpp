// Sim script parser: tokens are bare words, JSON strings (with an optional .member glued on, so
// that paths with spaces can be quoted) and JSON values.
#include "app/sim_script.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/reflect/json_read.h"

namespace hp::sim {
namespace {

// Turns a sim script into a list of steps, one line at a time, stopping at the first line that
// does not hold up. Tokenize cuts a line into Token values, and ParseScript picks a branch by the
// first token and fills one Step from the rest. Small helpers check the token count first, then
// the shape of each argument, and leave their message in a string shared by the whole line.
// Nothing is run or looked up here, so a target that names no object still parses.
struct Token {
  std::string text;  // bare word or the string's contents
  bool quoted = false;
  nlohmann::json json;  // the token read as a JSON value, when it is one
  bool isJson = false;
};

// Reads one JSON value starting at s[i]; advances i past it.
bool ReadJson(const std::string& s, std::size_t& i, nlohmann::json& out, std::string& error) {
  // The start is kept because the loops below only find where the value ends; the text between is
  // then cut out and handed to the real parser.
  std::size_t start = i;
  if (s[i] == '{' || s[i] == '[') {
    // Only the nesting depth is counted, not which bracket closes which: "[1}" also ends at depth
    // 0, and the parser then refuses it.
    int depth = 0;
    bool inString = false;
    for (; i < s.size(); ++i) {
      char c = s[i];
      // Brackets inside a string must not count, or {"a":"}"} would end at the inner brace. A
      // backslash skips the next character, so an escaped quote does not close the string.
      if (inString) {
        if (c == '\\')
          ++i;
        else if (c == '"')
          inString = false;
        continue;
      }
      if (c == '"')
        inString = true;
      else if (c == '{' || c == '[')
        ++depth;
      else if (c == '}' || c == ']') {
        if (--depth == 0) {
          ++i;
          break;
        }
      }
    }
  } else if (s[i] == '"') {
    for (++i; i < s.size(); ++i) {
      if (s[i] == '\\')
        ++i;
      else if (s[i] == '"') {
        ++i;
        break;
      }
    }
  } else {
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  // The qualified name is needed: a plain ReadJson here would find this function instead of the
  // shared reader. The reader returns an error object that tests true on failure, the reverse of
  // this function's own result.
  if (JsonReadError e = hp::ReadJson(std::string_view(s).substr(start, i - start), out)) {
    // A value can be a whole line long; the start of it is enough to find it by.
    error =
        "not a valid value: " + s.substr(start, std::min<std::size_t>(i - start, 60)) + (i - start > 60 ? "..." : "");
    // This matches on the reader's wording, so a change to that message would quietly drop the
    // reason from the error.
    if (e.message.find("nest deeper") != std::string::npos) error += " (" + e.message + ")";
    return false;
  }
  return true;
}

// On false, tokens may already hold the words before the bad one; ParseScript drops them with the
// line. An empty or comment-only line succeeds with no tokens.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    // A comment starts only where a token could start: in "a#b" the # belongs to the word, and one
    // inside a quoted string was already consumed with the string.
    if (line[i] == '#') break;
    Token t;
    if (line[i] == '"' || line[i] == '{' || line[i] == '[') {
      if (!ReadJson(line, i, t.json, error)) return false;
      t.isJson = true;
      if (t.json.is_string()) {
        t.quoted = true;
        t.text = t.json.get<std::string>();
        // "/Level 2/Hero".enabled: the member is glued to the quoted path.
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t.text += line[i++];
      } else {
        // The text of a list or object is the parsed value written out again, so spacing in
        // messages can differ from the script's.
        t.text = t.json.dump();
      }
    } else {
      std::size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      t.text = line.substr(start, i - start);
      // A bare word that is not JSON is no error here. Hero stays plain text, while 12 or true
      // also carries a value; each verb decides whether it needs one.
      t.isJson = !hp::ReadJson(t.text, t.json);
    }
    // A list or object ends at its closing bracket even with no space after it, so "[1,2]3" gives
    // two tokens.
    tokens.push_back(std::move(t));
  }
  return true;
}

// A quoted "5" is JSON too, but a string, so it is refused as a number.
bool Number(const Token& t, double& out) {
  if (!t.isJson || !t.json.is_number()) return false;
  out = t.json.get<double>();
  return true;
}

}  // namespace

namespace {
// Beyond this a count of frames no longer fits an integer, nor a pixel or an offset a float.
constexpr double kSimLargestNumber = 1e9;

bool SimOffsetFits(const nlohmann::json& v) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const auto& x : v)
    if (!x.is_number() || !(std::fabs(x.get<double>()) <= kSimLargestNumber)) return false;
  return true;
}

// After the field, a member may go on with ".sub" and "[N]" parts; N is written in digits.
bool ValidMemberPath(const std::string& member) {
  // In "cells[12].x" the opening bracket is at 5 and the closing one at 8, which leaves two digits
  // to check. The search then goes on for a further index.
  for (std::size_t i = member.find('['); i != std::string::npos; i = member.find('[', i + 1)) {
    std::size_t close = member.find(']', i);
    // An index needs at least one digit and at most nine; 999999999 still fits a 32-bit int.
    if (close == std::string::npos || close == i + 1 || close - i - 1 > 9) return false;
    for (std::size_t k = i + 1; k < close; ++k)
      if (!std::isdigit(static_cast<unsigned char>(member[k]))) return false;
  }
  return true;
}
}  // namespace

// Looking past the last slash lets folder names hold dots: "a.b/Hero.enabled" splits into
// "a.b/Hero" and "enabled". Later dots stay in the member, so "Hero.pos.x" gives "pos.x". On false
// both outputs are left as they were.
bool SplitTargetMember(const std::string& token, std::string& target, std::string& member) {
  std::size_t slash = token.rfind('/');
  std::size_t dot = token.find('.', slash == std::string::npos ? 0 : slash);
  if (dot == std::string::npos || dot == 0 || dot + 1 >= token.size()) return false;
  target = token.substr(0, dot);
  member = token.substr(dot + 1);
  return true;
}

// On failure the result still holds the steps read before the bad line, so a caller must look at
// error before using steps.
Script ParseScript(std::istream& in) {
  Script script;
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& message) {
    script.error = ParseError{number, message};
    return script;
  };
  while (std::getline(in, line)) {
    // Counted before any check, and for blank and comment lines too, so the number in an error
    // matches the line in an editor, from 1.
    ++number;
    // getline removes only the newline. Tokenize would skip a carriage return as white space, but
    // step.text would keep it and carry it into messages.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Names in a script are matched against the game's, which are UTF-8; a line with other
    // bytes cannot mean anything and is refused before the run starts.
    if (!IsValidUtf8(line)) return fail("the line is not UTF-8 text");
    std::vector<Token> tok;
    std::string error;
    if (!Tokenize(line, tok, error)) return fail(error);
    if (tok.empty()) continue;
    Step step;
    step.line = number;
    // There is at least one token by now, so the search finds a character. A trailing comment
    // stays in the text.
    step.text = line.substr(line.find_first_not_of(" \t"));
    const std::string& verb = tok[0].text;
    std::size_t n = tok.size();
    // The count includes the verb itself. Branches call this first and join the rest with &&,
    // which is what keeps the later tok[k] reads in range.
    auto want = [&](std::size_t count, const char* usage) -> bool {
      if (n != count) {
        error = std::string("usage: ") + usage;
        return false;
      }
      return true;
    };
    // [DX, DY, DZ] at tok[k], kept in step.value.
    auto offset = [&](std::size_t k) -> bool {
      if (!tok[k].isJson || !SimOffsetFits(tok[k].json)) {
        error = "the offset is a list of three numbers, [DX, DY, DZ]";
        return false;
      }
      step.value = tok[k].json;
      return true;
    };
    // Reads every token from this index to the end of the line, so step.numbers starts at 0 for
    // the first one whatever its place on the line.
    auto numbers = [&](std::size_t from) -> bool {
      for (std::size_t k = from; k < n; ++k) {
        double d;
        if (!Number(tok[k], d)) {
          error = "expected a number, found " + tok[k].text;
          return false;
        }
        // The cap also keeps the later casts to long long in range. Written as a negated <=, the
        // test would turn away NaN as well.
        if (!(std::fabs(d) <= kSimLargestNumber)) {
          error = "a number in a step is at most 1e9 in size, found " + tok[k].text;
          return false;
        }
        step.numbers.push_back(d);
      }
      return true;
    };
    auto targetMember = [&](const Token& t) -> bool {
      if (!SplitTargetMember(t.text, step.target, step.member)) {
        error = "expected TARGET.member, found " + t.text;
        return false;
      }
      return true;
    };
    auto quoted = [&](const Token& t, std::string& out) -> bool {
      if (!t.quoted) {
        error = "expected a string in double quotes, found " + t.text;
        return false;
      }
      out = t.text;
      return true;
    };
    // A branch that sets this to false must set error too, since that is the only text the failure
    // carries.
    bool ok = true;
    if (verb == "frames") {
      step.kind = StepKind::Frames;
      ok = want(2, "frames N") && numbers(1);
      // Comparing with the truncated value finds fractions: 2.5 becomes 2 and is refused, while 0
      // passes.
      if (ok && (step.numbers[0] < 0 || step.numbers[0] != static_cast<long long>(step.numbers[0]))) {
        ok = false;
        error = "frames takes a whole number of frames";
      }
    } else if (verb == "wait") {
      step.kind = StepKind::Wait;
      ok = want(2, "wait SECONDS") && numbers(1);
      if (ok && step.numbers[0] < 0) {
        ok = false;
        error = "wait takes seconds from 0";
      }
    } else if (verb == "load") {
      step.kind = StepKind::Load;
      ok = want(2, "load \"SCENE\"") && quoted(tok[1], step.target);
    } else if (verb == "set") {
      step.kind = StepKind::Set;
      ok = want(3, "set TARGET.field VALUE") && targetMember(tok[1]);
      if (ok && !tok[2].isJson) ok = false, error = "not a valid value: " + tok[2].text;
      if (ok) step.value = tok[2].json;
    } else if (verb == "call") {
      step.kind = StepKind::Call;
      // The comma expression stores the usage text and yields false, so a wrong count fails
      // without reading tok[1].
      ok = (n == 2 || n == 3) ? targetMember(tok[1]) : (error = "usage: call TARGET.Operation [ARG]", false);
      if (ok && n == 3) {
        if (!tok[2].isJson)
          ok = false, error = "not a valid value: " + tok[2].text;
        else
          step.value = tok[2].json;
      }
    } else if (verb == "prefs-set") {
      step.kind = StepKind::PrefsSet;
      ok = want(3, "prefs-set \"KEY\" VALUE") && quoted(tok[1], step.target);
      // The range test further down reads unsigned values as unsigned: a huge one read as signed
      // could turn negative and slip under the upper limit. Strings skip that test.
      if (ok && !(tok[2].isJson && (tok[2].json.is_number_integer() || tok[2].json.is_string())))
        ok = false, error = "a preference value is an integer or a string in double quotes";
      // The store holds ints; a larger number would be saved as some other one.
      if (ok && tok[2].json.is_number_integer() &&
          (tok[2].json.is_number_unsigned() ? tok[2].json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)
                                            : tok[2].json.get<std::int64_t>() < INT_MIN))
        ok = false, error = "a preference integer is from " + std::to_string(INT_MIN) + " to " +
                            std::to_string(INT_MAX) + ", found " + tok[2].text;
      if (ok) step.value = tok[2].json;
    } else if (verb == "tap") {
      step.kind = StepKind::Tap;
      ok = want(3, "tap X Y") && numbers(1);
    } else if (verb == "tap-object") {
      step.kind = StepKind::TapObject;
      ok = want(2, "tap-object TARGET");
      if (ok) step.target = tok[1].text;
    } else if (verb == "where") {
      step.kind = StepKind::Where;
      ok = (n == 2 || n == 3) || (error = "usage: where TARGET [[DX, DY, DZ]]", false);
      if (ok) step.target = tok[1].text;
      // Without an offset step.value stays null, which sets this form apart from an offset of [0,
      // 0, 0].
      if (ok && n == 3) ok = offset(2);
    } else if (verb == "drag") {
      step.kind = StepKind::Drag;
      ok = want(6, "drag X0 Y0 X1 Y1 SECONDS") && numbers(1);
    } else if (verb == "drag-piece") {
      step.kind = StepKind::DragPiece;
      // Numbers start after the target, so numbers[0] is the distance and numbers[1] the seconds.
      // The distance may be negative.
      ok = want(4, "drag-piece TARGET DISTANCE SECONDS") && numbers(2);
      if (ok) step.target = tok[1].text;
      if (ok && step.numbers[1] < 0) ok = false, error = "a drag takes seconds from 0";
    } else if (verb == "slide-piece") {
      step.kind = StepKind::SlidePiece;
      ok = want(4, "slide-piece TARGET DISTANCE SECONDS") && numbers(2);
      if (ok) step.target = tok[1].text;
      if (ok && step.numbers[1] < 0) ok = false, error = "a slide takes seconds from 0";
    } else if (verb == "drag-object") {
      step.kind = StepKind::DragObject;
      // The bracketed list is one token despite its spaces, hence a count of 4. In "drag-object
      // Hero [1, 0, -2] 0.5" the list goes to step.value and 0.5 becomes numbers[0], not
      // numbers[1].
      ok = want(4, "drag-object TARGET [DX, DY, DZ] SECONDS") && numbers(3);
      if (ok) step.target = tok[1].text, ok = offset(2);
      if (ok && step.numbers[0] < 0) ok = false, error = "a drag takes seconds from 0";
    } else if (verb == "swipe") {
      step.kind = StepKind::Swipe;
      ok = want(4, "swipe left|right|up|down FRACTION SECONDS") && numbers(2);
      if (ok) {
        step.target = tok[1].text;
        if (step.target != "left" && step.target != "right" && step.target != "up" && step.target != "down")
          ok = false, error = "a swipe goes left, right, up or down, not " + step.target;
      }
      if (ok && step.numbers[1] < 0) ok = false, error = "a swipe takes seconds from 0";
    } else if (verb == "pinch") {
      step.kind = StepKind::Pinch;
      ok = want(3, "pinch FACTOR SECONDS") && numbers(1);
      // Factors below 1 are accepted as well; only zero and negative ones are refused.
      if (ok && !(step.numbers[0] > 0.0)) ok = false, error = "a pinch spreads the fingers by a factor above 0";
      if (ok && step.numbers[1] < 0) ok = false, error = "a pinch takes seconds from 0";
    } else if (verb == "turn-piece") {
      step.kind = StepKind::TurnPiece;
      ok = want(4, "turn-piece TARGET DEGREES SECONDS") && numbers(2);
      if (ok) step.target = tok[1].text;
      if (ok && step.numbers[1] < 0) ok = false, error = "a turn takes seconds from 0";
    } else if (verb == "follow-hints") {
      step.kind = StepKind::FollowHints;
      ok = want(2, "follow-hints MAX") && numbers(1);
      if (ok && (step.numbers[0] < 1 || step.numbers[0] > 1000 ||
                 step.numbers[0] != static_cast<double>(static_cast<long long>(step.numbers[0]))))
        ok = false, error = "follow-hints takes a whole number of hints from 1 to 1000";
    } else if (verb == "monkey") {
      step.kind = StepKind::Monkey;
      ok = want(3, "monkey SEED ACTIONS") && numbers(1);
      if (ok)
        for (double d : step.numbers)
          if (d < 0 || d != static_cast<double>(static_cast<long long>(d)) || d > 1e12) {
            ok = false;
            error = "monkey takes a whole seed and a whole count of actions from 0";
          }
    } else if (verb == "press") {
      step.kind = StepKind::Press;
      ok = want(2, "press TARGET");
      if (ok) step.target = tok[1].text;
    } else if (verb == "key") {
      step.kind = StepKind::Key;
      ok = want(2, "key NAME");
      if (ok) step.target = tok[1].text;
    } else if (verb == "ad") {
      step.kind = StepKind::AdSkip;
      ok = want(2, "ad skip") && (tok[1].text == "skip" || (error = "usage: ad skip", false));
    } else if (verb == "dump") {
      step.kind = StepKind::DumpPrefs;
      ok = want(2, "dump prefs") && (tok[1].text == "prefs" || (error = "usage: dump prefs", false));
    } else if (verb == "expect") {
      // Tested before the chain below, which reads tok[1] in each condition.
      if (n < 2) {
        ok = false;
        // The keywords must stand alone and unquoted. "active.enabled" is a different text, so an
        // object called active can still have its fields checked by the last branch.
        error = "usage: expect prefs|active|scene|event ... or expect TARGET.field VALUE";
      } else if (tok[1].text == "prefs" && !tok[1].quoted) {
        step.kind = StepKind::ExpectPrefs;
        ok = want(4, "expect prefs \"KEY\" VALUE") && quoted(tok[2], step.target);
        if (ok &&
            !(tok[3].isJson && (tok[3].json.is_number_integer() || tok[3].json.is_string() || tok[3].json.is_null())))
          ok = false, error = "a preference value is an integer, a string in double quotes, or null for an absent key";
        if (ok) step.value = tok[3].json;
      } else if (tok[1].text == "active" && !tok[1].quoted) {
        step.kind = StepKind::ExpectActive;
        ok = want(4, "expect active TARGET true|false");
        if (ok && !(tok[3].isJson && tok[3].json.is_boolean())) ok = false, error = "expect active takes true or false";
        if (ok) step.target = tok[2].text, step.value = tok[3].json;
      } else if (tok[1].text == "scene" && !tok[1].quoted) {
        step.kind = StepKind::ExpectScene;
        ok = want(3, "expect scene \"NAME\"") && quoted(tok[2], step.target);
      } else if (tok[1].text == "event" && !tok[1].quoted) {
        step.kind = StepKind::ExpectEvent;
        // The fields are optional; without them step.value stays null and only the type and name
        // are recorded.
        ok = (n == 4 || n == 5) || (error = "usage: expect event TYPE \"NAME\" [{fields}]", false);
        if (ok) {
          step.target = tok[2].text;
          ok = quoted(tok[3], step.name);
        }
        if (ok && n == 5) {
          if (!(tok[4].isJson && tok[4].json.is_object()))
            ok = false, error = "the fields to match are a JSON object";
          else
            step.value = tok[4].json;
        }
      } else {
        step.kind = StepKind::ExpectField;
        ok = (n == 3 || n == 4) ? targetMember(tok[1])
                                : (error = "usage: expect TARGET.field VALUE [~TOLERANCE]", false);
        if (ok && !ValidMemberPath(step.member))
          ok = false, error = "an index is written [N] with N in digits, in " + tok[1].text;
        if (ok && !tok[2].isJson) ok = false, error = "not a valid value: " + tok[2].text;
        if (ok) step.value = tok[2].json;
        // With no tolerance given, step.numbers stays empty.
        if (ok && n == 4) {
          // "~0.05": numbers (and each number in a list) may be off by that much.
          const std::string& t = tok[3].text;
          char* end = nullptr;
          // A missing ~ or a lone one gives -1 and is refused. For "~0.05x" strtod stops at the x,
          // and for "~abc" it stops at once, so in both the end check fails.
          double tolerance = t.size() > 1 && t[0] == '~' ? std::strtod(t.c_str() + 1, &end) : -1.0;
          if (tolerance < 0 || !end || *end != '\0')
            ok = false, error = "a tolerance is written ~NUMBER, found " + t;
          else
            step.numbers.push_back(tolerance);
        }
      }
    } else {
      ok = false;
      error = "unknown step \"" + verb + "\"";
    }
    // The one place where a branch's failure leaves the loop; a step is added only after all its
    // checks pass.
    if (!ok) return fail(error);
    script.steps.push_back(std::move(step));
  }
  return script;
}

}  // namespace hp::sim
