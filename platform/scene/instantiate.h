// Copies of objects made at run time: an object with its children and components, every field
// copied through the classes' own descriptions. A reference into the copied object's own
// subtree is pointed at the matching part of the copy; any other reference stays as it was.
#pragma once
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/object.h"

namespace hp {

// A copy of `original` as a new root of the active scene (or of `parent`'s scene, under it),
// placed at `position` with `rotation` in world space. Its hooks run as for any object that
// comes to life in a running scene. Null (with a logged error) when there is no scene.
GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);

}  // namespace hp
