// The tags the game tests, as the scenes spell them. Every test of a tag goes through these, so
// a tag is spelled once (the runtime's own, "MainCamera", is in platform/scene/tags.h).
#pragma once
#include "platform/scene/tags.h"

namespace hp::tags {

inline constexpr const char* kPlayer = "Player";  // the hero
inline constexpr const char* kEnemy = "Enemy";
inline constexpr const char* kPillar = "Pillar";
inline constexpr const char* kWalkable = "Walkable";
inline constexpr const char* kNonwalkable = "Nonwalkable";
inline constexpr const char* kObstacleHit = "ObstacleHit";
inline constexpr const char* kItemTrigger = "Item Trigger";
inline constexpr const char* kItemPickup = "Item Pickup";

}  // namespace hp::tags
