// The OpenGL functions the renderer calls, loaded at start through the window layer's
// GetProcAddress so that one binary runs on desktop GL 3.3 core and on GL ES 3.0 (their common
// subset is all that is listed here). Call them as gl.Clear(...).
#pragma once
#include <GL/glcorearb.h>

#include <string>

namespace hp::glr {

// X(TYPE SUFFIX, member name): the pointer type is PFNGL<SUFFIX>PROC, the symbol gl<name>.
// clang-format off
#define HP_GL_FUNCTIONS(X)                                          \
  X(GETSTRING, GetString)                                           \
  X(GETINTEGERV, GetIntegerv)                                       \
  X(GETERROR, GetError)                                             \
  X(ENABLE, Enable)                                                 \
  X(DISABLE, Disable)                                               \
  X(VIEWPORT, Viewport)                                             \
  X(SCISSOR, Scissor)                                               \
  X(CLEARCOLOR, ClearColor)                                         \
  X(CLEAR, Clear)                                                   \
  X(DEPTHFUNC, DepthFunc)                                           \
  X(DEPTHMASK, DepthMask)                                           \
  X(CULLFACE, CullFace)                                             \
  X(FRONTFACE, FrontFace)                                           \
  X(BLENDFUNCSEPARATE, BlendFuncSeparate)                           \
  X(COLORMASK, ColorMask)                                           \
  X(POLYGONOFFSET, PolygonOffset)                                   \
  X(CREATESHADER, CreateShader)                                     \
  X(SHADERSOURCE, ShaderSource)                                     \
  X(COMPILESHADER, CompileShader)                                   \
  X(GETSHADERIV, GetShaderiv)                                       \
  X(GETSHADERINFOLOG, GetShaderInfoLog)                             \
  X(DELETESHADER, DeleteShader)                                     \
  X(CREATEPROGRAM, CreateProgram)                                   \
  X(ATTACHSHADER, AttachShader)                                     \
  X(BINDATTRIBLOCATION, BindAttribLocation)                         \
  X(LINKPROGRAM, LinkProgram)                                       \
  X(GETPROGRAMIV, GetProgramiv)                                     \
  X(GETPROGRAMINFOLOG, GetProgramInfoLog)                           \
  X(USEPROGRAM, UseProgram)                                         \
  X(DELETEPROGRAM, DeleteProgram)                                   \
  X(GETUNIFORMLOCATION, GetUniformLocation)                         \
  X(UNIFORM1I, Uniform1i)                                           \
  X(UNIFORM1F, Uniform1f)                                           \
  X(UNIFORM2F, Uniform2f)                                           \
  X(UNIFORM3F, Uniform3f)                                           \
  X(UNIFORM4F, Uniform4f)                                           \
  X(UNIFORM3FV, Uniform3fv)                                         \
  X(UNIFORMMATRIX4FV, UniformMatrix4fv)                             \
  X(UNIFORMMATRIX3FV, UniformMatrix3fv)                             \
  X(GENVERTEXARRAYS, GenVertexArrays)                               \
  X(BINDVERTEXARRAY, BindVertexArray)                               \
  X(DELETEVERTEXARRAYS, DeleteVertexArrays)                         \
  X(GENBUFFERS, GenBuffers)                                         \
  X(BINDBUFFER, BindBuffer)                                         \
  X(BUFFERDATA, BufferData)                                         \
  X(DELETEBUFFERS, DeleteBuffers)                                   \
  X(VERTEXATTRIBPOINTER, VertexAttribPointer)                       \
  X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray)               \
  X(DRAWELEMENTS, DrawElements)                                     \
  X(DRAWARRAYS, DrawArrays)                                         \
  X(GENTEXTURES, GenTextures)                                       \
  X(BINDTEXTURE, BindTexture)                                       \
  X(TEXIMAGE2D, TexImage2D)                                         \
  X(TEXPARAMETERI, TexParameteri)                                   \
  X(ACTIVETEXTURE, ActiveTexture)                                   \
  X(DELETETEXTURES, DeleteTextures)                                 \
  X(PIXELSTOREI, PixelStorei)                                       \
  X(GENFRAMEBUFFERS, GenFramebuffers)                               \
  X(BINDFRAMEBUFFER, BindFramebuffer)                               \
  X(FRAMEBUFFERTEXTURE2D, FramebufferTexture2D)                     \
  X(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer)               \
  X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus)                 \
  X(DELETEFRAMEBUFFERS, DeleteFramebuffers)                         \
  X(GENRENDERBUFFERS, GenRenderbuffers)                             \
  X(BINDRENDERBUFFER, BindRenderbuffer)                             \
  X(RENDERBUFFERSTORAGEMULTISAMPLE, RenderbufferStorageMultisample) \
  X(RENDERBUFFERSTORAGE, RenderbufferStorage)                       \
  X(DELETERENDERBUFFERS, DeleteRenderbuffers)                       \
  X(BLITFRAMEBUFFER, BlitFramebuffer)                               \
  X(READPIXELS, ReadPixels)                                         \
  X(READBUFFER, ReadBuffer)                                         \
  X(DRAWBUFFERS, DrawBuffers)                                       \
  X(FINISH, Finish)                                                 \
  X(FLUSH, Flush)                                                   \
  X(FENCESYNC, FenceSync)                                           \
  X(CLIENTWAITSYNC, ClientWaitSync)                                 \
  X(DELETESYNC, DeleteSync)
// clang-format on

struct GlFunctions {
// Turns one entry of the list into one member: X(CLEAR, Clear) becomes PFNGLCLEARPROC Clear =
// nullptr; with the semicolon supplied here, since the list has no separators. The two names of an
// entry fail differently when mistyped. The capital suffix must match a pointer type declared in
// glcorearb.h, or the code does not compile. The mixed-case name is only joined to "gl" as text
// for the loader, so a wrong one can compile and show up at start-up as a function the driver does
// not have. The null default keeps a table that was not loaded from holding stray addresses.
#define HP_GL_MEMBER(SUFFIX, Name) PFNGL##SUFFIX##PROC Name = nullptr;
  // The same list declares the members here and drives the lookups in LoadGlFunctions, so a new
  // function needs one new entry and the two cannot drift apart. Each entry is also a requirement:
  // if the loader returns null for it, loading stops there and GlRenderer::Init returns false. A
  // function found in only one of desktop GL 3.3 core and GL ES 3.0 would therefore stop start-up
  // on the other, even if it were never called. DrawBuffers is in both, for example, while
  // glDrawBuffer is desktop only. The order of entries decides which missing function gets
  // reported.
  HP_GL_FUNCTIONS(HP_GL_MEMBER)
#undef HP_GL_MEMBER
};

// The one table that the renderer's GL calls go through. Its pointers are null until
// LoadGlFunctions has succeeded, and a call through a null one is undefined behaviour, so loading
// has to come first. GlRenderer::Init does it before its first GL call, and the destructor,
// Render, Present and ReadPixels test ready_ before theirs, which keeps a renderer whose load
// failed away from null pointers. The table is shared by the whole process and has no lock: a
// second successful load replaces the pointers for everyone. As with all GL calls, a context must
// be current on the calling thread.
extern GlFunctions gl;

using GlProcLoader = void* (*)(const char* name);

// Loads every function; on failure names the first one missing.
[[nodiscard]] bool LoadGlFunctions(GlProcLoader loader, std::string& error);

}  // namespace hp::glr
