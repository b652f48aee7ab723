// Field-by-field comparison of weapon catalogues in which NaN equals NaN and -0 differs from 0,
// so that a round trip is checked to the bit.
#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/storage/weapons.h"

namespace hp::test {

// Checks two catalogues against each other list by list and entry by entry. ExpectSameCatalogue
// reaches each of the six lists through a pointer to member and hands each pair of entries to
// ExpectSameWeapon, which puts the five floats through SameFloat and the other fields through
// EXPECT_EQ. A differing field is reported and the comparison goes on, while a differing list
// length ends it.
inline bool SameFloat(float a, float b) {
  // Two NaNs match whatever their payload bits, so this test has to come before the bit
  // comparison.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline void ExpectSameWeapon(const Weapons& a, const Weapons& b, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Class, b.Class);
  EXPECT_EQ(a.Type, b.Type);
  EXPECT_EQ(a.powerScale, b.powerScale);
  EXPECT_EQ(a.currentPower, b.currentPower);
  EXPECT_EQ(a.maxPower, b.maxPower);
  for (auto [name, x, y] : {std::tuple{"damage", a.damage, b.damage},
                            {"range", a.range, b.range},
                            {"mobility", a.mobility, b.mobility},
                            {"accuracy", a.accuracy, b.accuracy},
                            {"ammo_Capacity", a.ammo_Capacity, b.ammo_Capacity}})
    EXPECT_TRUE(SameFloat(x, y)) << name << ": " << x << " vs " << y;
  EXPECT_EQ(a.equiped, b.equiped);
  EXPECT_EQ(a.Upgradeable, b.Upgradeable);
  EXPECT_EQ(a.buy, b.buy);
  EXPECT_EQ(a.price, b.price);
}

inline void ExpectSameCatalogue(const WeaponAbstract& a, const WeaponAbstract& b) {
  const std::pair<const char*, std::vector<Weapons> WeaponsType::*> lists[] = {
      {"meleeWeapons", &WeaponsType::meleeWeapons}, {"pistolWeapons", &WeaponsType::pistolWeapons},
      {"rifleWeapons", &WeaponsType::rifleWeapons}, {"miniWeapons", &WeaponsType::miniWeapons},
      {"shotWeapons", &WeaponsType::shotWeapons},   {"sniperWeapons", &WeaponsType::sniperWeapons}};
  for (auto [name, list] : lists) {
    const auto& x = a.weapons.*list;
    const auto& y = b.weapons.*list;
    // Stops before the loop, which would otherwise index past the end of a shorter y; the return
    // leaves only this function, and the calling test runs on.
    ASSERT_EQ(x.size(), y.size()) << name;
    for (std::size_t i = 0; i < x.size(); ++i)
      ExpectSameWeapon(x[i], y[i], std::string(name) + "[" + std::to_string(i) + "]");
  }
}

}  // namespace hp::test
