// The weapon catalogue: its records, and the "WeaponStore" XML document they are kept in
// (Weapons.xml in the data folder, and the "Weapon" text resource it is first made from).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/type_registry.h"

namespace hp {

// One weapon. An empty string is an absent one: it writes no element.
struct Weapons {
  std::string Name;
  std::string Class;
  std::string Type;
  std::string powerScale;
  int currentPower = 0;
  int maxPower = 0;
  float damage = 0.f;
  float range = 0.f;
  float mobility = 0.f;
  float accuracy = 0.f;
  float ammo_Capacity = 0.f;
  bool equiped = false;
  bool Upgradeable = false;
  bool buy = false;
  int price = 0;

  static void Describe(ClassInfo<Weapons>& c) {
    c.Field("Name", &Weapons::Name);
    c.Field("Class", &Weapons::Class);
    c.Field("Type", &Weapons::Type);
    c.Field("powerScale", &Weapons::powerScale);
    c.Field("currentPower", &Weapons::currentPower);
    c.Field("maxPower", &Weapons::maxPower);
    c.Field("damage", &Weapons::damage);
    c.Field("range", &Weapons::range);
    c.Field("mobility", &Weapons::mobility);
    c.Field("accuracy", &Weapons::accuracy);
    c.Field("ammo_Capacity", &Weapons::ammo_Capacity);
    c.Field("equiped", &Weapons::equiped);
    c.Field("Upgradeable", &Weapons::Upgradeable);
    c.Field("buy", &Weapons::buy);
    c.Field("price", &Weapons::price);
  }
};

// The catalogue by kind. An empty list is an absent one: it writes no element.
struct WeaponsType {
  std::vector<Weapons> meleeWeapons;
  std::vector<Weapons> pistolWeapons;
  std::vector<Weapons> rifleWeapons;
  std::vector<Weapons> miniWeapons;
  std::vector<Weapons> shotWeapons;
  std::vector<Weapons> sniperWeapons;

  static void Describe(ClassInfo<WeaponsType>& c) {
    c.Field("meleeWeapons", &WeaponsType::meleeWeapons);
    c.Field("pistolWeapons", &WeaponsType::pistolWeapons);
    c.Field("rifleWeapons", &WeaponsType::rifleWeapons);
    c.Field("miniWeapons", &WeaponsType::miniWeapons);
    c.Field("shotWeapons", &WeaponsType::shotWeapons);
    c.Field("sniperWeapons", &WeaponsType::sniperWeapons);
  }
};

// The whole document: the root element "WeaponStore".
struct WeaponAbstract {
  WeaponsType weapons;

  static void Describe(ClassInfo<WeaponAbstract>& c) { c.Field("weapons", &WeaponAbstract::weapons); }
};

struct WeaponStoreRead {
  bool ok = false;
  WeaponAbstract store;  // complete only when ok
  std::string error;     // when not ok: where and what, e.g. "WeaponStore/Weapons/Melee[2]/Damage: ..."
};

// Reads a WeaponStore document (UTF-8, or another encoding its byte order mark or declaration
// names). Unknown elements are passed over; a missing one leaves its field at its default. A
// document type declaration is refused, so no entity of the file's own is ever expanded.
[[nodiscard]] WeaponStoreRead ReadWeaponStore(std::string_view bytes);

struct WeaponStoreWrite {
  bool ok = false;
  std::string text;   // the UTF-8 document when ok
  std::string error;  // names the element whose value XML cannot hold
};

// Writes the document: elements in their fixed order, the XML Schema forms of numbers and
// booleans ("INF", "-INF", "NaN" included), every string as UTF-8. A string that is not UTF-8 or
// holds a control character XML 1.0 cannot carry fails the write rather than make a file that
// would not read back.
[[nodiscard]] WeaponStoreWrite WriteWeaponStore(const WeaponAbstract& store);

// The XML Schema lexical forms, shared by the reader and the writer; exposed for their tests.
// Leading and trailing XML white space is allowed on reading, as the schema types collapse it.
[[nodiscard]] bool ParseXsdInt(std::string_view text, int& out);
[[nodiscard]] bool ParseXsdFloat(std::string_view text, float& out);
[[nodiscard]] bool ParseXsdBoolean(std::string_view text, bool& out);
std::string XsdFloat(float value);

}  // namespace hp
