// Registers the physics tests' probe behaviour once for the whole test program.
#include "tests/physics/physics_fixture.h"

namespace hp::physics_test {
HP_COMPONENT(PhysicsProbe);
}  // namespace hp::physics_test
