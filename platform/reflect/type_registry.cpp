// Class descriptions: the registry, object-of-fields reading and the shared codec helpers.
#include "platform/reflect/type_registry.h"

#include <algorithm>

#include "platform/core/log.h"

namespace hp {

// Holds the program-wide table of class descriptions and reads or writes an object by walking the
// fields of its description. Registration stores a description with its describe callback still
// waiting; Find and All run that callback before handing the description out. DecodeObject passes
// each JSON value to the decoder of the field with that name, under a context extended by the key,
// and problems go to the context's issue list or, without one, to the log.
std::string LoadIssue::ToString() const {
  std::string s = file;
  if (!object.empty()) s += ": " + object;
  if (!field.empty()) s += ": " + field;
  return s + ": " + message;
}

void DecodeContext::Error(const std::string& message) const {
  LoadIssue issue{file, object, field, message};
  if (issues)
    issues->push_back(std::move(issue));
  else
    Log::Error(issue.ToString());
}

void DecodeContext::Later(std::function<void()> fn) const {
  if (fixups)
    fixups->push_back(std::move(fn));
  else
    fn();
}

DecodeContext DecodeContext::Sub(const std::string& part) const {
  // The copy holds the same issues and fixups pointers, so what a nested decode reports or queues
  // reaches the caller's lists.
  DecodeContext c = *this;
  c.field += part;
  return c;
}

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a number";
    case ArgKind::String:
      return "a string";
  }
  return "?";
}

void TypeInfo::EnsureDescribed() {
  if (!describe) return;
  // Moved out and cleared before the call, so the callback runs once and a nested request for the
  // same type returns at once instead of recursing.
  auto fn = std::move(describe);
  describe = nullptr;
  fn(*this);
}

const FieldInfo* TypeInfo::Field(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const OperationInfo* TypeInfo::Operation(const std::string& n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}
const StaticFieldInfo* TypeInfo::Static(const std::string& n) const {
  for (auto& s : statics)
    if (s.name == n) return &s;
  return nullptr;
}

void TypeInfo::DecodeObject(void* self, const Json& obj, DecodeContext& ctx,
                            const std::vector<std::string>& skip) const {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::find(skip.begin(), skip.end(), it.key()) != skip.end()) continue;
    const FieldInfo* f = Field(it.key());
    // The dot only joins: "speed" under "Mover" gives "Mover.speed", under an empty path just
    // "speed".
    DecodeContext sub = ctx.Sub((ctx.field.empty() ? "" : ".") + it.key());
    if (!f) {
      sub.Error(name + " has no field \"" + it.key() + "\"");
      continue;
    }
    // Json objects iterate in key order, so fields are set alphabetically, not in file or Describe
    // order.
    f->decode(self, it.value(), sub);
  }
}

Json TypeInfo::EncodeObject(const void* self) const {
  Json out = Json::object();
  for (auto& f : fields) out[f.name] = f.encode(self);
  return out;
}

namespace {
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
  // Built on first use, since HP_COMPONENT registers from static initialisers whose order across
  // source files is not fixed.
  static std::map<std::string, std::unique_ptr<TypeInfo>> types;
  return types;
}
}  // namespace

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  // Indexing creates an empty slot for a new name, so a filled one means a duplicate. The
  // unique_ptr keeps each TypeInfo at a fixed address for the pointers held in TypeRegistry::Slot.
  auto& slot = Types()[info->name];
  if (slot) throw std::logic_error("class registered twice: " + info->name);
  slot = std::move(info);
  return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto it = Types().find(name);
  if (it == Types().end()) return nullptr;
  it->second->EnsureDescribed();
  return it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : Types()) {
    t->EnsureDescribed();
    out.push_back(t.get());
  }
  return out;
}

// ---- shared codec helpers -------------------------------------------------------------------
void SplitRefPath(const std::string& text, std::string& path, std::string& typeName) {
  // Splits at the last colon: "/A:B:Door" gives "/A:B" and "Door".
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    path = text;
    typeName.clear();
  } else {
    path = text.substr(0, colon);
    typeName = text.substr(colon + 1);
  }
}

}  // namespace hp
