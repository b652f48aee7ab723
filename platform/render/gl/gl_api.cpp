// Loading of the GL function table.
#include "platform/render/gl/gl_api.h"

namespace hp::glr {

// Looks up each listed function through the loader into a local table and copies that to the
// shared one only once all are found, so a failed load leaves the shared table unchanged.
GlFunctions gl;

bool LoadGlFunctions(GlProcLoader loader, std::string& error) {
  GlFunctions loaded;
#define HP_GL_LOAD(SUFFIX, Name)                                           \
  loaded.Name = reinterpret_cast<PFNGL##SUFFIX##PROC>(loader("gl" #Name)); \
  if (!loaded.Name) {                                                      \
    error = "the OpenGL driver has no gl" #Name;                           \
    return false;                                                          \
  }
  HP_GL_FUNCTIONS(HP_GL_LOAD)
#undef HP_GL_LOAD
  gl = loaded;
  return true;
}

}  // namespace hp::glr
