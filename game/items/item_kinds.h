// The five item kinds and their saved counts. Kinds are compared by their exact names everywhere:
// in the hero's item list, the inventory buttons, the pickups lying in a level and the requests
// of the story characters.
#pragma once
#include <array>
#include <string>

namespace hp::items {

inline constexpr const char* kBurger = "Burger";
inline constexpr const char* kBone = "Bone";
inline constexpr const char* kCash = "Cash";
inline constexpr const char* kFootball = "Football";
inline constexpr const char* kPotion = "Potion";

// The order in which a level's start fills the hero's list.
inline constexpr std::array<const char*, 5> kKinds{kBurger, kBone, kCash, kFootball, kPotion};

// "Burger Count": the integer key under which the count of a kind is saved.
inline std::string CountKey(const std::string& kind) { return kind + " Count"; }

}  // namespace hp::items
