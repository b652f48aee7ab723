// GLSL sources of the renderer, written once for GLSL 3.30 core and GLSL ES 3.00: the version
// line and precision statements are put in front at start (ShaderPrelude).
#pragma once
#include <string>

namespace hp::glr {

std::string ShaderPrelude(bool gles);

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kScreenVertex;
extern const char* const kSkyFragment;
extern const char* const kEdgeSmoothFragment;
extern const char* const kUnlitFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace hp::glr
