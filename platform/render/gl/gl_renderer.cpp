// The OpenGL renderer.
#include "platform/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>

#include "platform/core/log.h"
#include "platform/render/gl/gl_shaders.h"
#include "platform/render/pictures.h"

namespace hp::glr {
namespace {

// The lit shader takes light colours in linear light (gamma 2, as the shader decodes colours).
glm::vec3 LinearLight(glm::vec3 c) { return c * glm::abs(c); }

// FNV-1a over the bytes a kept result depends on (the shadow maps' keys).
struct KeyHash {
  std::uint64_t value = 1469598103934665603ull;
  void Mix(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t b = 0; b < size; ++b) value = (value ^ bytes[b]) * 1099511628211ull;
  }
};

struct UiVertexData {
  float x, y, u, v, r, g, b, a;
};

// How many pixels the item's round outline spans from its middle, seen by the frame's camera.
// The radius of an item's round cross-section, from its bounds: the middle of its three half
// extents (a sphere's radius, a disc's or a standing capsule's girth). The bounds' half diagonal
// would be √3 times a sphere's radius and ask for finer meshes than the outline needs.
float RoundRadius(const RenderItem& item) {
  glm::vec3 half = (item.boundsMax - item.boundsMin) * 0.5f;
  return std::max(std::min(half.x, half.y), std::min(std::max(half.x, half.y), half.z));
}

float ScreenRadius(const RenderFrame& f, const RenderItem& item) {
  glm::vec3 centre = (item.boundsMin + item.boundsMax) * 0.5f;
  float reach = glm::length(item.boundsMax - item.boundsMin) * 0.5f;
  float distance = std::max(glm::distance(f.cameraPosition, centre) - reach, 0.05f);
  return RoundRadius(item) / distance * std::abs(f.projection[1][1]) * 0.5f * static_cast<float>(f.height);
}

// Mesa's rasterizers on the CPU: the threaded one and the reference one.
bool IsSoftwareRasterizer(std::string_view renderer) {
  return renderer.find("llvmpipe") != std::string_view::npos || renderer.find("softpipe") != std::string_view::npos;
}

// The rectangle of the screen round everything the frame draws in front of the sky, with a
// margin of a few pixels; the whole screen when something reaches behind the camera.
ScreenRect DrawnRect(const RenderFrame& f) {
  ScreenRect whole{0, 0, f.width, f.height};
  if (!f.hasCamera) return {};
  glm::mat4 viewProj = f.projection * f.view;
  glm::vec2 lo(1e30f), hi(-1e30f);
  auto add = [&](glm::vec3 bmin, glm::vec3 bmax) {
    for (int i = 0; i < 8; ++i) {
      glm::vec4 p =
          viewProj * glm::vec4((i & 1) ? bmax.x : bmin.x, (i & 2) ? bmax.y : bmin.y, (i & 4) ? bmax.z : bmin.z, 1.f);
      if (p.w <= 1e-4f) return false;
      glm::vec2 ndc = glm::vec2(p) / p.w;
      lo = glm::min(lo, ndc);
      hi = glm::max(hi, ndc);
    }
    return true;
  };
  for (const RenderItem& item : f.items)
    if (!add(item.boundsMin, item.boundsMax)) return whole;
  for (const RenderBillboard& b : f.billboards)
    if (!add(b.position - glm::vec3(b.size), b.position + glm::vec3(b.size))) return whole;
  if (lo.x > hi.x) return {};
  // Beyond the screen is the screen's edge (and keeps the pixel counts within an int).
  lo = glm::clamp(lo, glm::vec2(-1.f), glm::vec2(1.f));
  hi = glm::clamp(hi, glm::vec2(-1.f), glm::vec2(1.f));
  auto px = [](float ndc, int size) {
    return static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * static_cast<float>(size)));
  };
  constexpr int kMargin = 3;
  ScreenRect r{std::clamp(px(lo.x, f.width) - kMargin, 0, f.width),
               std::clamp(px(lo.y, f.height) - kMargin, 0, f.height),
               std::clamp(px(hi.x, f.width) + 1 + kMargin, 0, f.width),
               std::clamp(px(hi.y, f.height) + 1 + kMargin, 0, f.height)};
  if (r.x1 <= r.x0 || r.y1 <= r.y0) return {};
  return r;
}

// Whether a UI quad leaves a mark: not wholly transparent, and some of it inside the screen and
// its clip rectangle.
bool UiQuadShows(const UiQuad& q, int width, int height) {
  if (q.color.a <= 0.f) return false;
  float x0 = std::max(0.f, std::min(q.rect.x, q.rect.x + q.rect.z));
  float y0 = std::max(0.f, std::min(q.rect.y, q.rect.y + q.rect.w));
  float x1 = std::min(static_cast<float>(width), std::max(q.rect.x, q.rect.x + q.rect.z));
  float y1 = std::min(static_cast<float>(height), std::max(q.rect.y, q.rect.y + q.rect.w));
  if (q.clip.z >= 0.f) {
    x0 = std::max(x0, q.clip.x);
    y0 = std::max(y0, q.clip.y);
    x1 = std::min(x1, q.clip.x + q.clip.z);
    y1 = std::min(y1, q.clip.y + q.clip.w);
  }
  return x1 > x0 && y1 > y0;
}

GLuint CompileStage(GLenum kind, const std::string& source, std::string& error) {
  GLuint s = gl.CreateShader(kind);
  const char* text = source.c_str();
  gl.ShaderSource(s, 1, &text, nullptr);
  gl.CompileShader(s);
  GLint ok = 0;
  gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetShaderInfoLog(s, sizeof(log), nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    gl.DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLint GlRenderer::Program::U(const std::string& name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  GLint at = gl.GetUniformLocation(id, name.c_str());
  uniforms.emplace(name, at);
  return at;
}

GlRenderer::~GlRenderer() {
  if (!ready_) return;
  if (lastFrameDone_) gl.DeleteSync(lastFrameDone_);
  for (auto& [name, m] : meshes_) {
    gl.DeleteVertexArrays(1, &m.vao);
    gl.DeleteBuffers(1, &m.vbo);
    gl.DeleteBuffers(1, &m.ibo);
  }
  for (auto& [look, b] : batchMeshes_) {
    gl.DeleteVertexArrays(1, &b.mesh.vao);
    gl.DeleteBuffers(1, &b.mesh.vbo);
    gl.DeleteBuffers(1, &b.mesh.ibo);
  }
  for (auto& [key, t] : textures_) gl.DeleteTextures(1, &t.id);
  for (auto& [key, p] : litPrograms_) gl.DeleteProgram(p.id);
  for (Program* p : {&shadow_, &sky_, &unlit_, &ui_, &edgeSmooth_}) gl.DeleteProgram(p->id);
  gl.DeleteVertexArrays(1, &emptyVao_);
  gl.DeleteVertexArrays(1, &uiVao_);
  gl.DeleteBuffers(1, &uiVbo_);
  gl.DeleteFramebuffers(1, &shadowFbo_);
  gl.DeleteTextures(1, &shadowTex_);
  gl.DeleteFramebuffers(1, &stillFbo_);
  gl.DeleteTextures(1, &stillTex_);
  gl.DeleteFramebuffers(1, &sceneFbo_);
  gl.DeleteRenderbuffers(1, &sceneColor_);
  gl.DeleteTextures(1, &sceneTex_);
  gl.DeleteRenderbuffers(1, &sceneDepth_);
  gl.DeleteFramebuffers(1, &outFbo_);
  gl.DeleteRenderbuffers(1, &outColor_);
}

bool GlRenderer::BuildProgram(Program& p, const char* vertex, const char* fragment, const char* defines,
                              std::string& error) {
  std::string prelude = ShaderPrelude(options_.gles) + defines;
  GLuint vs = CompileStage(GL_VERTEX_SHADER, prelude + vertex, error);
  if (!vs) return false;
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, prelude + fragment, error);
  if (!fs) {
    gl.DeleteShader(vs);
    return false;
  }
  p.id = gl.CreateProgram();
  gl.AttachShader(p.id, vs);
  gl.AttachShader(p.id, fs);
  gl.LinkProgram(p.id);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetProgramInfoLog(p.id, sizeof(log), nullptr, log);
    error = std::string("shader link: ") + log;
    return false;
  }
  return true;
}

bool GlRenderer::Init(GlProcLoader loader, const GlRendererOptions& options, std::string& error) {
  options_ = options;
  if (!LoadGlFunctions(loader, error)) return false;
  const GLubyte* name = gl.GetString(GL_RENDERER);
  const GLubyte* version = gl.GetString(GL_VERSION);
  rendererName_ = std::string(name ? reinterpret_cast<const char*>(name) : "?") + ", " +
                  (version ? reinterpret_cast<const char*>(version) : "?");
  softwareGl_ = IsSoftwareRasterizer(name ? reinterpret_cast<const char*>(name) : "");
  switch (options_.splitScene) {
    case GlRendererOptions::SplitScene::kAlways:
      splitsScene_ = true;
      break;
    case GlRendererOptions::SplitScene::kNever:
      splitsScene_ = false;
      break;
    case GlRendererOptions::SplitScene::kOnSoftwareGl:
      splitsScene_ = softwareGl_;
      break;
  }
  struct Build {
    Program* p;
    const char* vs;
    const char* fs;
    const char* defines;
    const char* what;
  };
  for (const Build& b :
       {Build{&shadow_, kShadowVertex, kShadowFragment, "", "shadow"},
        Build{&sky_, kScreenVertex, kSkyFragment, "", "sky"}, Build{&unlit_, kLitVertex, kUnlitFragment, "", "unlit"},
        Build{&ui_, kUiVertex, kUiFragment, "", "ui"},
        Build{&edgeSmooth_, kScreenVertex, kEdgeSmoothFragment, "", "edge smoothing"}}) {
    if (!BuildProgram(*b.p, b.vs, b.fs, b.defines, error)) {
      error = std::string(b.what) + " " + error;
      return false;
    }
  }
  // The lit programs with every light there can be: they build, so every smaller count does.
  for (bool dissolve : {false, true}) {
    Program& p = litPrograms_[(dissolve ? 1000 : 0) + kMaxPointLights * 10 + 2];
    std::string defines = std::string(dissolve ? "#define DISSOLVE 1\n" : "") + "#define POINT_LIGHTS " +
                          std::to_string(kMaxPointLights) + "\n#define DIR_LIGHTS 2\n";
    if (!BuildProgram(p, kLitVertex, kLitFragment, defines.c_str(), error)) {
      error = std::string(dissolve ? "dissolving " : "lit ") + error;
      return false;
    }
  }
  gl.GenVertexArrays(1, &emptyVao_);
  gl.GenVertexArrays(1, &uiVao_);
  gl.GenBuffers(1, &uiVbo_);
  gl.BindVertexArray(uiVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertexData), reinterpret_cast<void*>(0));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertexData), reinterpret_cast<void*>(2 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertexData), reinterpret_cast<void*>(4 * sizeof(float)));
  gl.BindVertexArray(0);

  gl.GenTextures(1, &shadowTex_);
  gl.BindTexture(GL_TEXTURE_2D, shadowTex_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, options_.shadowMapSize, options_.shadowMapSize, 0,
                GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.GenTextures(1, &stillTex_);
  gl.BindTexture(GL_TEXTURE_2D, stillTex_);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, options_.shadowMapSize, options_.shadowMapSize, 0,
                GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GLenum none = GL_NONE;
  for (auto [fbo, tex] : {std::pair{&shadowFbo_, shadowTex_}, std::pair{&stillFbo_, stillTex_}}) {
    gl.GenFramebuffers(1, fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, *fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    gl.DrawBuffers(1, &none);
    gl.ReadBuffer(GL_NONE);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the shadow map's framebuffer is not complete";
      return false;
    }
  }
  // Software GL builds the code for a depth clear inside a scissor at its first use (some 5 to
  // 15 ms). A map redrawn where a walker was uses it, the first time a few seconds into a level,
  // when the hero has dropped in and stopped; here it is built with the rest of the renderer.
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(0, 0, 1, 1);
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint maxSamples = 1;
  gl.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::clamp(options_.samples, 1, std::max(1, static_cast<int>(maxSamples)));
  if (gl.GetError() != GL_NO_ERROR) {
    error = "the driver reported an error while the renderer was set up";
    return false;
  }
  ready_ = true;
  return true;
}

void GlRenderer::EnsureTargets(int width, int height) {
  if (width == targetWidth_ && height == targetHeight_) return;
  targetWidth_ = width;
  targetHeight_ = height;
  if (!sceneFbo_) {
    gl.GenFramebuffers(1, &sceneFbo_);
    gl.GenRenderbuffers(1, &sceneDepth_);
    gl.GenFramebuffers(1, &outFbo_);
    gl.GenRenderbuffers(1, &outColor_);
    if (samples_ > 1) {
      gl.GenRenderbuffers(1, &sceneColor_);
    } else {
      gl.GenTextures(1, &sceneTex_);
      gl.BindTexture(GL_TEXTURE_2D, sceneTex_);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  if (samples_ > 1) {
    gl.BindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
  } else {
    // Storage without samples at all: GL rounds a sample count of 1 up to the driver's
    // smallest multisampled one.
    gl.BindTexture(GL_TEXTURE_2D, sceneTex_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex_, 0);
  }
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("renderer: the scene framebuffer of " + std::to_string(width) + "x" + std::to_string(height) +
               " is not complete");
  gl.BindRenderbuffer(GL_RENDERBUFFER, outColor_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, outFbo_);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, outColor_);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("renderer: the output framebuffer is not complete");
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlRenderer::MeshBuffers& GlRenderer::Mesh(const std::string& name, int detail) {
  std::string key = detail > 0 ? name + "#" + std::to_string(detail) : name;
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  const MeshData& data = BuiltinMesh(name, detail);
  MeshBuffers m;
  Upload(m, data.vertices, data.indices);
  m.parts = data.parts;
  return meshes_.emplace(std::move(key), m).first->second;
}

void GlRenderer::Upload(MeshBuffers& m, const std::vector<MeshVertex>& vertices,
                        const std::vector<std::uint32_t>& indices) {
  const bool fresh = m.vao == 0;
  if (fresh) {
    gl.GenVertexArrays(1, &m.vao);
    gl.GenBuffers(1, &m.vbo);
    gl.GenBuffers(1, &m.ibo);
  }
  gl.BindVertexArray(m.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                GL_STATIC_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                indices.data(), GL_STATIC_DRAW);
  m.count = static_cast<GLsizei>(indices.size());
  if (!fresh) {
    gl.BindVertexArray(0);
    return;
  }
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                         reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                         reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                         reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  gl.BindVertexArray(0);
}

void GlRenderer::UpdateBatches(const RenderFrame& f, const std::vector<int>& details) {
  batcher_.Update(f, details);
  for (const StaticBatch& b : batcher_.batches()) {
    BatchMesh& merged = batchMeshes_[b.look];
    merged.frame = frames_;
    if (merged.mesh.vao != 0 && merged.members == b.members) continue;
    WorldMesh world;
    for (std::size_t i : b.items) {
      const RenderItem& item = f.items[i];
      world.Append(BuiltinMesh(item.mesh, details[i]), item.slot, item.model);
    }
    Upload(merged.mesh, world.vertices, world.indices);
    merged.members = b.members;
  }
  for (auto it = batchMeshes_.begin(); it != batchMeshes_.end();) {
    if (it->second.frame == frames_) {
      ++it;
      continue;
    }
    gl.DeleteVertexArrays(1, &it->second.mesh.vao);
    gl.DeleteBuffers(1, &it->second.mesh.vbo);
    gl.DeleteBuffers(1, &it->second.mesh.ibo);
    it = batchMeshes_.erase(it);
  }
}

std::pair<std::uint32_t, std::uint32_t> GlRenderer::MeshBuffers::Indices(int slot) const {
  if (parts.empty()) return {0u, static_cast<std::uint32_t>(count)};
  if (slot < 0 || slot >= static_cast<int>(parts.size())) return {0u, 0u};
  const std::uint32_t first = parts[static_cast<std::size_t>(slot)];
  const std::uint32_t end = slot + 1 < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(slot) + 1]
                                                                      : static_cast<std::uint32_t>(count);
  return {first, end - first};
}

void GlRenderer::MeshBuffers::Draw(int slot) const {
  const auto [first, n] = Indices(slot);
  if (n == 0) return;
  gl.BindVertexArray(vao);
  gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
}

GLuint GlRenderer::Texture(const std::shared_ptr<const UiImage>& image, bool repeats) {
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4)
    return 0;
  TextureEntry& t = textures_[image.get()];
  bool fresh = t.id == 0 || t.image.expired() || t.image.lock() != image;
  if (!fresh && t.version == image->version) {
    if (t.repeats != repeats) {
      gl.BindTexture(GL_TEXTURE_2D, t.id);
      const GLint wrap = repeats ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      t.repeats = repeats;
    }
    return t.id;
  }
  if (!t.id) gl.GenTextures(1, &t.id);
  t.image = image;
  t.version = image->version;
  gl.BindTexture(GL_TEXTURE_2D, t.id);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                image->rgba.data());
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeats ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  t.repeats = repeats;
  return t.id;
}

GLuint GlRenderer::TextureByName(const std::string& name, bool repeats) {
  if (name.empty()) return 0;
  return Texture(Pictures::Find(name), repeats);
}

// A texture whose image is gone is freed; the address may come back for a new image.
void GlRenderer::ForgetDeadTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.image.expired()) {
      gl.DeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

GlRenderer::Program& GlRenderer::LitProgram(bool dissolve, int pointLights, int dirLights) {
  pointLights = std::clamp(pointLights, 0, kMaxPointLights);
  dirLights = std::clamp(dirLights, 0, 2);
  const int key = (dissolve ? 1000 : 0) + pointLights * 10 + dirLights;
  auto it = litPrograms_.find(key);
  if (it != litPrograms_.end()) return it->second;
  Program p;
  std::string defines = std::string(dissolve ? "#define DISSOLVE 1\n" : "") + "#define POINT_LIGHTS " +
                        std::to_string(pointLights) + "\n#define DIR_LIGHTS " + std::to_string(dirLights) + "\n";
  std::string error;
  if (!BuildProgram(p, kLitVertex, kLitFragment, defines.c_str(), error)) {
    // The full program built at start; it draws any count, only at a higher cost.
    Log::Error("renderer: the lit program for " + std::to_string(pointLights) +
               " point lights does not build: " + error);
    gl.DeleteProgram(p.id);
    return litPrograms_.at((dissolve ? 1000 : 0) + kMaxPointLights * 10 + 2);
  }
  return litPrograms_.emplace(key, p).first->second;
}

void GlRenderer::SetMaterial(Program& p, const ResolvedMaterial& m) {
  gl.Uniform4f(p.U("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
  glm::vec3 emission = &p == &unlit_ ? m.emission : LinearLight(m.emission);
  gl.Uniform3f(p.U("uEmission"), emission.r, emission.g, emission.b);
  gl.Uniform1f(p.U("uDissolve"), m.dissolve);
  gl.Uniform1f(p.U("uShininess"), m.shininess);
  // A material's picture repeats across its mesh (the scrolling water); a billboard's stops at
  // its edge.
  GLuint tex = TextureByName(m.texture, &p != &unlit_);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, tex);
  gl.Uniform1i(p.U("uHasTex"), tex ? 1 : 0);
  gl.Uniform2f(p.U("uTexOffset"), m.textureOffset.x, m.textureOffset.y);
  gl.Uniform2f(p.U("uTexScale"), m.textureScale.x, m.textureScale.y);
}

// A caster's pose counts to half a texel of the map: the built-in meshes fill the unit box, so
// a change of that much in any element of its matrix moves its outline by less than half a
// texel, which the map cannot show. A breathing figure then leaves the map as it is, and a walk
// (several centimetres a frame) draws it anew.
void GlRenderer::TrackCasters(const RenderFrame& f) {
  const float quantum = 0.5f * shadowTexelWorld_;
  if (casterPoses_.size() != f.opaqueCount) {
    casterPoses_.assign(f.opaqueCount, 0);
    casterStill_.assign(f.opaqueCount, 0);
  }
  for (std::size_t i = 0; i < f.opaqueCount; ++i) {
    const RenderItem& item = f.items[i];
    std::uint64_t h = 0;  // mostly dissolved, or a mark that leaves it to its piece: casts nothing
    if (item.material.dissolve <= 0.5f && item.castsShadow) {
      std::int32_t pose[12];
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
          pose[c * 3 + r] = static_cast<std::int32_t>(std::lround(item.model[c][r] / quantum));
      KeyHash k;
      k.Mix(pose, sizeof(pose));
      k.Mix(item.mesh.data(), item.mesh.size());
      k.Mix(&item.slot, sizeof(item.slot));
      h = k.value | 1;
    }
    casterStill_[i] = h == casterPoses_[i] ? casterStill_[i] + 1 : 0;
    casterPoses_[i] = h;
  }
}

// Half a second without moving makes a caster part of the still map.
bool GlRenderer::CasterIsStill(std::size_t i) const { return casterStill_[i] >= 30 && casterPoses_[i] != 0; }

std::uint64_t GlRenderer::ShadowKey(const RenderFrame& f) const {
  KeyHash k;
  k.Mix(&f.sun.direction, sizeof(f.sun.direction));
  k.Mix(&f.sceneMin, sizeof(f.sceneMin));
  k.Mix(&f.sceneMax, sizeof(f.sceneMax));
  k.Mix(casterPoses_.data(), casterPoses_.size() * sizeof(casterPoses_[0]));
  return k.value | 1;  // never 0, which means "no map"
}

void GlRenderer::DrawShadows(const RenderFrame& f, glm::mat4& lightViewProj, bool viewHeld) {
  // One orthographic view from the sun around everything opaque, so every piece casts and
  // receives; the dioramas are small enough for one map. The view is fitted to the box round the
  // scene as the sun sees it (square, so that the soft edge is as wide every way), which spends
  // the map's texels on the diorama rather than on the empty corners of a sphere round it.
  glm::vec3 centre = (f.sceneMin + f.sceneMax) * 0.5f;
  float radius = std::max(1.f, glm::length(f.sceneMax - f.sceneMin) * 0.5f) + 0.5f;
  glm::vec3 dir = glm::normalize(f.sun.direction);
  glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
  glm::mat4 view = glm::lookAtLH(centre - dir * radius * 2.f, centre, up);
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    glm::vec3 corner{(i & 1) ? f.sceneMax.x : f.sceneMin.x, (i & 2) ? f.sceneMax.y : f.sceneMin.y,
                     (i & 4) ? f.sceneMax.z : f.sceneMin.z};
    glm::vec3 v = glm::vec3(view * glm::vec4(corner, 1.f));
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // A margin for the filter's reach and the lookups pushed out along the normals.
  float half = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f + 0.25f;
  glm::vec2 mid{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
  glm::mat4 proj = glm::orthoLH_NO(mid.x - half, mid.x + half, mid.y - half, mid.y + half, std::max(0.01f, lo.z - 0.5f),
                                   hi.z + 0.5f);
  lightViewProj = proj * view;
  shadowTexelWorld_ = 2.f * half / static_cast<float>(options_.shadowMapSize);

  gl.Viewport(0, 0, options_.shadowMapSize, options_.shadowMapSize);
  gl.DepthMask(GL_TRUE);  // a clear writes only what the mask lets through
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  gl.Disable(GL_CULL_FACE);  // thin slabs (the goal's glow disc) still cast
  gl.Disable(GL_SCISSOR_TEST);
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  gl.PolygonOffset(1.5f, 2.f);
  gl.UseProgram(shadow_.id);
  gl.UniformMatrix4fv(shadow_.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
  auto drawCasters = [&](bool still) {
    for (std::size_t i = 0; i < f.opaqueCount; ++i) {
      if (casterPoses_[i] == 0 || CasterIsStill(i) != still) continue;
      const RenderItem& item = f.items[i];
      // Round pieces as coarse as the map's texels allow: small ones need few triangles.
      float texels = RoundRadius(item) / shadowTexelWorld_;
      MeshBuffers& m = Mesh(item.mesh, BuiltinMeshDetail(item.mesh, texels));
      gl.UniformMatrix4fv(shadow_.U("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
      m.Draw(item.slot);
      ++drawCalls_;
    }
  };
  // The still casters' own map, drawn again only when they or the view change.
  KeyHash still;
  std::size_t stillCount = 0;
  still.Mix(&lightViewProj, sizeof(lightViewProj));
  for (std::size_t i = 0; i < f.opaqueCount; ++i)
    if (CasterIsStill(i)) {
      still.Mix(&i, sizeof(i));
      still.Mix(&casterPoses_[i], sizeof(casterPoses_[i]));
      ++stillCount;
    }
  const std::uint64_t stillKey = still.value | 1;
  // A still map is worth drawing only for a view that has held since the last map. Under a view
  // that is new this frame (a breathing figure that stands highest in the scene moves its box
  // every frame, and so does a hero dropping in) it would be thrown away at the next map, after
  // costing a draw of every still caster and a copy of the whole map on top of the map itself.
  // The map is then drawn whole and straight, as before anything stood still: the same depths.
  if (stillCount > 0 && stillKey != stillKey_ && !viewHeld) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    drawCasters(true);
    drawCasters(false);
    shadowBaseKey_ = 0;  // it holds every caster: the next map starts afresh
    shadowMovingRect_ = {};
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    return;
  }
  if (stillCount > 0 && stillKey != stillKey_) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    drawCasters(true);
    stillKey_ = stillKey;
  }
  // The map is the still map (or nothing) with the moving casters over it. When it was made from
  // the same still map last time, only the texels the moving casters covered then and cover now
  // are put back and drawn again: a walker's shadow is a few dozen texels of a map of a million.
  KeyHash bare;  // no still casters: a cleared map for this view
  bare.Mix(&lightViewProj, sizeof(lightViewProj));
  bare.Mix("bare", 4);
  const std::uint64_t baseKey = stillCount > 0 ? stillKey : bare.value | 1;
  const ScreenRect moving = MovingCastersRect(f, lightViewProj);
  const GLint n = options_.shadowMapSize;
  ScreenRect redo{0, 0, n, n};
  if (baseKey == shadowBaseKey_) {
    const ScreenRect& was = shadowMovingRect_;
    if (moving.empty()) {
      redo = was;
    } else if (was.empty()) {
      redo = moving;
    } else {
      redo = {std::min(was.x0, moving.x0), std::min(was.y0, moving.y0), std::max(was.x1, moving.x1),
              std::max(was.y1, moving.y1)};
    }
  }
  shadowBaseKey_ = baseKey;
  shadowMovingRect_ = moving;
  if (!redo.empty()) {
    if (stillCount > 0) {
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
      gl.BlitFramebuffer(redo.x0, redo.y0, redo.x1, redo.y1, redo.x0, redo.y0, redo.x1, redo.y1, GL_DEPTH_BUFFER_BIT,
                         GL_NEAREST);
      gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(redo.x0, redo.y0, redo.x1 - redo.x0, redo.y1 - redo.y0);
    } else {
      gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(redo.x0, redo.y0, redo.x1 - redo.x0, redo.y1 - redo.y0);
      gl.Clear(GL_DEPTH_BUFFER_BIT);
    }
    drawCasters(false);
    gl.Disable(GL_SCISSOR_TEST);
  }
  gl.Disable(GL_POLYGON_OFFSET_FILL);
}

// The texels of the map that the moving casters cover, with two to spare round them.
ScreenRect GlRenderer::MovingCastersRect(const RenderFrame& f, const glm::mat4& lightViewProj) const {
  const int n = options_.shadowMapSize;
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (std::size_t i = 0; i < f.opaqueCount; ++i) {
    if (casterPoses_[i] == 0 || CasterIsStill(i)) continue;
    const RenderItem& item = f.items[i];
    for (int c = 0; c < 8; ++c) {
      const glm::vec3 corner{(c & 1) ? item.boundsMax.x : item.boundsMin.x,
                             (c & 2) ? item.boundsMax.y : item.boundsMin.y,
                             (c & 4) ? item.boundsMax.z : item.boundsMin.z};
      const glm::vec4 p = lightViewProj * glm::vec4(corner, 1.f);  // orthographic: w is 1
      lo = glm::min(lo, glm::vec2(p));
      hi = glm::max(hi, glm::vec2(p));
    }
  }
  if (lo.x > hi.x) return {};
  lo = glm::clamp(lo, glm::vec2(-1.f), glm::vec2(1.f));
  hi = glm::clamp(hi, glm::vec2(-1.f), glm::vec2(1.f));
  const auto texel = [n](float ndc) { return (ndc * 0.5f + 0.5f) * static_cast<float>(n); };
  ScreenRect r{std::clamp(static_cast<int>(std::floor(texel(lo.x))) - 2, 0, n),
               std::clamp(static_cast<int>(std::floor(texel(lo.y))) - 2, 0, n),
               std::clamp(static_cast<int>(std::ceil(texel(hi.x))) + 2, 0, n),
               std::clamp(static_cast<int>(std::ceil(texel(hi.y))) + 2, 0, n)};
  return r.empty() ? ScreenRect{} : r;
}

void GlRenderer::DrawSky(const RenderFrame& f, const ScreenRect& area, bool behindPieces) {
  if (area.empty()) return;
  if (behindPieces) {
    // At the far plane, behind everything: drawn after the solid pieces, it fills only the
    // pixels they left, writing no depth.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
  } else {
    gl.Disable(GL_DEPTH_TEST);
  }
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_CULL_FACE);
  const bool whole = area.x0 <= 0 && area.y0 <= 0 && area.x1 >= targetWidth_ && area.y1 >= targetHeight_;
  if (!whole) {
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
  }
  gl.UseProgram(sky_.id);
  gl.Uniform3f(sky_.U("uTop"), f.skyTop.r, f.skyTop.g, f.skyTop.b);
  gl.Uniform3f(sky_.U("uHorizon"), f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b);
  gl.Uniform1i(sky_.U("uFog"), f.fog ? 1 : 0);
  gl.Uniform3f(sky_.U("uFogColor"), f.fogColor.r, f.fogColor.g, f.fogColor.b);
  gl.BindVertexArray(emptyVao_);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls_;
  gl.Disable(GL_SCISSOR_TEST);
}

void GlRenderer::DrawScene(const RenderFrame& f, const glm::mat4& lightViewProj, bool shadows) {
  sceneTriangles_ = 0;
  glm::mat4 viewProj = f.projection * f.view;
  gl.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  gl.Viewport(0, 0, f.width, f.height);
  // Only depth: every pixel gets a piece or the sky.
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  // Where nothing stands the copy-out draws the sky straight into the image; here it only has
  // to reach a little round the pieces, as far as the edge smoothing looks.
  ScreenRect sky = drawn_;
  if (samples_ > 1) {
    sky = {0, 0, f.width, f.height};
  } else if (!sky.empty()) {
    constexpr int kSmoothingReach = 12;
    sky = {std::max(0, sky.x0 - kSmoothingReach), std::max(0, sky.y0 - kSmoothingReach),
           std::min(f.width, sky.x1 + kSmoothingReach), std::min(f.height, sky.y1 + kSmoothingReach)};
  }
  if (!f.hasCamera) {
    DrawSky(f, sky, true);
    return;
  }

  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  gl.FrontFace(GL_CCW);

  const int pointLights = static_cast<int>(std::min<std::size_t>(kMaxPointLights, f.points.size()));
  const int dirLights = static_cast<int>(std::min<std::size_t>(2, f.directional.size()));
  Program& lit = LitProgram(false, pointLights, dirLights);
  Program& dissolving = LitProgram(true, pointLights, dirLights);
  SetFrameUniforms(dissolving, f, lightViewProj, shadows);
  SetFrameUniforms(lit, f, lightViewProj, shadows);

  // Still looks go in merged meshes, one draw for each material.
  std::vector<int> details(f.opaqueCount);
  for (std::size_t i = 0; i < f.opaqueCount; ++i)
    details[i] = BuiltinMeshDetail(f.items[i].mesh, ScreenRadius(f, f.items[i]));
  UpdateBatches(f, details);
  const std::vector<StaticBatch>& batches = batcher_.batches();

  // Solid things near to far, so that hidden fragments fail the depth test before shading (a
  // merged mesh at its nearest member); then the see-through ones in the frame's order, far to
  // near. An entry below opaqueCount is an item, one from kBatchBase on a merged mesh.
  constexpr std::size_t kBatchBase = std::size_t(1) << 30;
  struct SceneDraw {
    std::size_t what;
    float depth;
  };
  std::vector<SceneDraw> order;
  order.reserve(f.items.size());
  auto distance = [&](const RenderItem& item) {
    return glm::distance(f.cameraPosition, (item.boundsMin + item.boundsMax) * 0.5f);
  };
  for (std::size_t i = 0; i < f.opaqueCount; ++i)
    if (!batcher_.Batched(i)) order.push_back({i, distance(f.items[i])});
  for (std::size_t b = 0; b < batches.size(); ++b) {
    float nearest = 1e30f;
    for (std::size_t i : batches[b].items) nearest = std::min(nearest, distance(f.items[i]));
    order.push_back({kBatchBase + b, nearest});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const SceneDraw& a, const SceneDraw& b) { return a.depth < b.depth; });
  const std::size_t solidDraws = order.size();
  for (std::size_t i = f.opaqueCount; i < f.items.size(); ++i) order.push_back({i, 0.f});

  // What each draw draws: a merged mesh whole, or a mesh's slot; small round pieces (eyes, feet,
  // far glows) as coarse as their size on screen allows.
  struct DrawnMesh {
    const MeshBuffers* mesh;
    int slot;
    std::size_t triangles;
  };
  std::vector<DrawnMesh> meshes;
  meshes.reserve(order.size());
  for (const SceneDraw& d : order) {
    const MeshBuffers* mesh = nullptr;
    int slot = 0;
    if (d.what >= kBatchBase) {
      mesh = &batchMeshes_.at(batches[d.what - kBatchBase].look).mesh;
    } else {
      const RenderItem& item = f.items[d.what];
      const int detail = d.what < f.opaqueCount ? details[d.what] : BuiltinMeshDetail(item.mesh, ScreenRadius(f, item));
      mesh = &Mesh(item.mesh, detail);
      slot = item.slot;
    }
    meshes.push_back({mesh, slot, mesh->Indices(slot).second / 3});
    sceneTriangles_ += meshes.back().triangles;
  }
  // A software rasterizer's threads start on a pass only once it is handed over, and sending it
  // (the vertices shaded, the triangles sorted to the screen's tiles) is the biggest part of the
  // frame's main-thread work. Handed over in two parts, the threads shade the nearer one while the
  // farther one is still being sent. The break falls where some 45 % of the sending is done,
  // counted in triangles and a few dozen more for each draw; a third part did not pay for the
  // threads' extra start.
  std::size_t handOver = order.size();
  if (splitsScene_ && solidDraws > 1) {
    constexpr double kDrawCost = 64.0;  // triangles' worth
    auto cost = [&](std::size_t k) { return static_cast<double>(meshes[k].triangles) + kDrawCost; };
    double total = 0.0, sent = 0.0;
    for (std::size_t k = 0; k < solidDraws; ++k) total += cost(k);
    for (std::size_t k = 0; k + 1 < solidDraws; ++k) {
      sent += cost(k);
      if (sent >= 0.45 * total) {
        handOver = k + 1;
        break;
      }
    }
  }

  const glm::mat4 identity(1.f);
  const glm::mat3 identityNormals(1.f);
  Program* current = &lit;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // The nearer part goes to the rasterizer while the rest is sent.
    if (k == handOver) gl.Flush();
    if (k == solidDraws) {
      DrawSky(f, sky, true);
      // See-through glows after everything solid and the sky, far to near, blended, writing no
      // depth.
      gl.Enable(GL_CULL_FACE);
      gl.Enable(GL_BLEND);
      gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      current = nullptr;
    }
    const bool merged = order[k].what >= kBatchBase;
    const StaticBatch* batch = merged ? &batches[order[k].what - kBatchBase] : nullptr;
    const RenderItem& item = f.items[merged ? batch->items.front() : order[k].what];
    Program& p = item.material.dissolve > 0.f ? dissolving : lit;
    if (&p != current) {
      gl.UseProgram(p.id);
      current = &p;
    }
    if (merged) {
      // Already placed in the world.
      gl.UniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, glm::value_ptr(identity));
      gl.UniformMatrix3fv(p.U("uNormalMat"), 1, GL_FALSE, glm::value_ptr(identityNormals));
    } else {
      glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(item.model)));
      gl.UniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
      gl.UniformMatrix3fv(p.U("uNormalMat"), 1, GL_FALSE, glm::value_ptr(normalMat));
    }
    SetMaterial(p, item.material);
    gl.Uniform1i(p.U("uEdges"), item.mesh == "box" ? 1 : 0);
    meshes[k].mesh->Draw(meshes[k].slot);
    ++drawCalls_;
  }
  if (solidDraws == order.size()) DrawSky(f, sky, true);
  DrawBillboards(f, viewProj);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
}

void GlRenderer::SetFrameUniforms(Program& p, const RenderFrame& f, const glm::mat4& lightViewProj, bool shadows) {
  glm::mat4 viewProj = f.projection * f.view;
  gl.UseProgram(p.id);
  gl.UniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  gl.UniformMatrix4fv(p.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
  gl.Uniform1f(p.U("uNormalOffset"), shadowTexelWorld_ * 1.5f);
  gl.Uniform1i(p.U("uHasShadow"), shadows ? 1 : 0);
  gl.Uniform1f(p.U("uShadowTexel"), 1.f / static_cast<float>(options_.shadowMapSize));
  gl.Uniform1i(p.U("uTex"), 0);
  gl.Uniform1i(p.U("uShadowMap"), 1);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, shadowTex_);
  gl.Uniform1i(p.U("uHasSun"), f.hasSun ? 1 : 0);
  gl.Uniform3f(p.U("uSunDir"), f.sun.direction.x, f.sun.direction.y, f.sun.direction.z);
  glm::vec3 sun = LinearLight(f.sun.color);
  gl.Uniform3f(p.U("uSunColor"), sun.r, sun.g, sun.b);
  int dirCount = static_cast<int>(std::min<std::size_t>(2, f.directional.size()));
  for (int i = 0; i < dirCount; ++i) {
    const RenderLight& l = f.directional[static_cast<std::size_t>(i)];
    std::string at = "[" + std::to_string(i) + "]";
    gl.Uniform3f(p.U("uDirDir" + at), l.direction.x, l.direction.y, l.direction.z);
    glm::vec3 c = LinearLight(l.color);
    gl.Uniform3f(p.U("uDirColor" + at), c.r, c.g, c.b);
  }
  int pointCount = static_cast<int>(std::min<std::size_t>(kMaxPointLights, f.points.size()));
  for (int i = 0; i < pointCount; ++i) {
    const RenderLight& l = f.points[static_cast<std::size_t>(i)];
    std::string at = "[" + std::to_string(i) + "]";
    gl.Uniform3f(p.U("uPointPos" + at), l.position.x, l.position.y, l.position.z);
    glm::vec3 c = LinearLight(l.color);
    gl.Uniform3f(p.U("uPointColor" + at), c.r, c.g, c.b);
    gl.Uniform1f(p.U("uPointRange" + at), std::max(0.01f, l.range));
  }
  glm::vec3 sky = LinearLight(f.ambientSky), ground = LinearLight(f.ambientGround);
  gl.Uniform3f(p.U("uAmbientSky"), sky.r, sky.g, sky.b);
  gl.Uniform3f(p.U("uAmbientGround"), ground.r, ground.g, ground.b);
  gl.Uniform3f(p.U("uEye"), f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
  gl.Uniform1i(p.U("uFog"), f.fog ? 1 : 0);
  gl.Uniform1f(p.U("uFogHeight"), f.fogHeight);
  gl.Uniform3f(p.U("uFogColor"), f.fogColor.r, f.fogColor.g, f.fogColor.b);
}

void GlRenderer::DrawBillboards(const RenderFrame& f, const glm::mat4& viewProj) {
  if (!f.billboards.empty()) {
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    gl.UseProgram(unlit_.id);
    gl.UniformMatrix4fv(unlit_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    gl.Uniform1i(unlit_.U("uTex"), 0);
    // Facing the camera: the camera's own rotation turns the quad's front (-z) towards it.
    glm::mat3 facing = glm::transpose(glm::mat3(f.view));
    MeshBuffers& quad = Mesh("quad");
    for (const RenderBillboard& b : f.billboards) {
      glm::mat4 model = glm::translate(glm::mat4(1.f), b.position) * glm::mat4(facing) *
                        glm::scale(glm::mat4(1.f), glm::vec3(b.size));
      gl.UniformMatrix4fv(unlit_.U("uModel"), 1, GL_FALSE, glm::value_ptr(model));
      glm::mat3 normalMat(1.f);
      gl.UniformMatrix3fv(unlit_.U("uNormalMat"), 1, GL_FALSE, glm::value_ptr(normalMat));
      SetMaterial(unlit_, b.material);
      gl.BindVertexArray(quad.vao);
      gl.DrawElements(GL_TRIANGLES, quad.count, GL_UNSIGNED_INT, nullptr);
      ++drawCalls_;
    }
  }
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
}

void GlRenderer::DrawUi(const UiDrawList& ui, int width, int height) {
  if (ui.quads.empty()) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, finalFbo_);
  gl.Viewport(0, 0, width, height);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.UseProgram(ui_.id);
  gl.Uniform2f(ui_.U("uScreen"), static_cast<float>(width), static_cast<float>(height));
  gl.Uniform1i(ui_.U("uTex"), 0);
  gl.BindVertexArray(uiVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // Quads that show nothing are left out: an inventory bar slid off the screen is dozens of
  // them, and each change of picture among them would be a draw of its own.
  std::vector<const UiQuad*> shown;
  shown.reserve(ui.quads.size());
  for (const UiQuad& q : ui.quads)
    if (UiQuadShows(q, width, height)) shown.push_back(&q);
  if (shown.empty()) return;
  std::vector<UiVertexData> vertices;
  vertices.reserve(shown.size() * 6);
  for (const UiQuad* quad : shown) {
    const UiQuad& q = *quad;
    float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.z, y1 = q.rect.y + q.rect.w;
    auto v = [&](float x, float y, float u, float t) {
      return UiVertexData{x, y, u, t, q.color.r, q.color.g, q.color.b, q.color.a};
    };
    vertices.insert(vertices.end(), {v(x0, y0, q.uv.x, q.uv.y), v(x1, y0, q.uv.z, q.uv.y), v(x1, y1, q.uv.z, q.uv.w),
                                     v(x0, y0, q.uv.x, q.uv.y), v(x1, y1, q.uv.z, q.uv.w), v(x0, y1, q.uv.x, q.uv.w)});
  }
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertexData)), vertices.data(),
                GL_STREAM_DRAW);
  // Runs of quads with the same picture and clip go out in one draw.
  std::size_t start = 0;
  while (start < shown.size()) {
    const UiQuad& first = *shown[start];
    std::size_t end = start + 1;
    while (end < shown.size() && shown[end]->image == first.image && shown[end]->clip == first.clip) ++end;
    GLuint tex = Texture(first.image);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    gl.Uniform1i(ui_.U("uHasTex"), tex ? 1 : 0);
    if (first.clip.z >= 0.f) {
      gl.Enable(GL_SCISSOR_TEST);
      int cx = static_cast<int>(std::floor(first.clip.x)), cy = static_cast<int>(std::floor(first.clip.y));
      int cw = std::max(0, static_cast<int>(std::ceil(first.clip.z))),
          ch = std::max(0, static_cast<int>(std::ceil(first.clip.w)));
      gl.Scissor(cx, height - (cy + ch), cw, ch);
    } else {
      gl.Disable(GL_SCISSOR_TEST);
    }
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6), static_cast<GLsizei>((end - start) * 6));
    ++drawCalls_;
    start = end;
  }
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(0);
}

void GlRenderer::Render(const RenderFrame& f, const UiDrawList* ui) {
  if (!ready_) return;
  // A software rasterizer keeps every pass it was handed, with its triangles sorted to the tiles,
  // until its threads have drawn it, and a window whose swap does not wait (SDL's offscreen one)
  // lets the game hand over frame after frame: some 30 MB of passes in flight. So on software GL
  // a frame first waits until the one before it is drawn (a GPU's driver throttles on its own).
  if (lastFrameDone_) {
    gl.ClientWaitSync(lastFrameDone_, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{1000000000});
    gl.DeleteSync(lastFrameDone_);
    lastFrameDone_ = nullptr;
  }
  drawCalls_ = 0;
  EnsureTargets(f.width, f.height);
  frameInWindow_ = f.width == windowWidth_ && f.height == windowHeight_;
  finalFbo_ = frameInWindow_ ? 0 : outFbo_;
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  bool shadows = f.hasCamera && f.hasSun && f.opaqueCount > 0;
  bool mapAfterwards = false;
  std::uint64_t key = 0;
  if (shadows) {
    // The map is drawn again only when a caster or the sun has moved: most frames of a puzzle
    // stand still, and on software GL the map is a good part of the frame. When only casters
    // moved (a walk), the new map is drawn after this frame's image, for the next frame: its
    // shadows are one frame behind, and the GL need not finish the map before it starts on the
    // scene.
    TrackCasters(f);
    key = ShadowKey(f);
    if (key != shadowKey_) {
      KeyHash view;
      view.Mix(&f.sun.direction, sizeof(f.sun.direction));
      view.Mix(&f.sceneMin, sizeof(f.sceneMin));
      view.Mix(&f.sceneMax, sizeof(f.sceneMax));
      const std::uint64_t viewKey = view.value;
      if (shadowKey_ != 0 && viewKey == shadowViewKey_) {
        mapAfterwards = true;
      } else {
        DrawShadows(f, shadowViewProj_, false);
        shadowKey_ = key;
        shadowViewKey_ = viewKey;
        ++shadowMapsDrawn_;
      }
    }
  } else {
    shadowKey_ = 0;
  }
  const glm::mat4& lightViewProj = shadowViewProj_;
  drawn_ = samples_ > 1 ? ScreenRect{0, 0, f.width, f.height} : DrawnRect(f);
  DrawScene(f, lightViewProj, shadows);
  CopyOut(f);
  if (ui) DrawUi(*ui, f.width, f.height);
  if (mapAfterwards) {
    DrawShadows(f, shadowViewProj_, true);
    shadowKey_ = key;
    ++shadowMapsDrawn_;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (softwareGl_) lastFrameDone_ = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (++frames_ % 120 == 0) ForgetDeadTextures();
}

void GlRenderer::CopyOut(const RenderFrame& f) {
  const int width = f.width, height = f.height;
  if (samples_ > 1) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, finalFbo_);
    gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, finalFbo_);
  gl.Viewport(0, 0, width, height);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_BLEND);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, sceneTex_);
  gl.BindVertexArray(emptyVao_);
  // Edges are only where something stands in front of the sky: the smoothing covers the
  // rectangle round everything drawn, and the bands of bare sky round it are drawn here
  // straight away rather than drawn into the scene and copied.
  const ScreenRect& r = drawn_;
  if (!r.empty()) {
    gl.Enable(GL_SCISSOR_TEST);
    gl.UseProgram(edgeSmooth_.id);
    gl.Uniform1i(edgeSmooth_.U("uScene"), 0);
    gl.Uniform2f(edgeSmooth_.U("uTexel"), 1.f / static_cast<float>(width), 1.f / static_cast<float>(height));
    gl.Scissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    gl.Disable(GL_SCISSOR_TEST);
    const ScreenRect bands[4] = {
        {0, 0, width, r.y0}, {0, r.y1, width, height}, {0, r.y0, r.x0, r.y1}, {r.x1, r.y0, width, r.y1}};
    for (const ScreenRect& band : bands) DrawSky(f, band, false);
  } else {
    DrawSky(f, {0, 0, width, height}, false);
  }
  gl.BindTexture(GL_TEXTURE_2D, 0);  // the next frame draws into it
}

void GlRenderer::SetWindowSize(int width, int height) {
  windowWidth_ = width;
  windowHeight_ = height;
}

void GlRenderer::Present(unsigned target, int width, int height) {
  if (!ready_ || targetWidth_ == 0) return;
  if (frameInWindow_ && target == 0) return;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, frameInWindow_ ? 0 : outFbo_);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  gl.Viewport(0, 0, width, height);
  const bool same = width == targetWidth_ && height == targetHeight_;
  if (!same) {  // the image covers the whole window when the sizes match
    gl.ClearColor(0.f, 0.f, 0.f, 1.f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
  }
  gl.BlitFramebuffer(0, 0, targetWidth_, targetHeight_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                     same ? GL_NEAREST : GL_LINEAR);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<std::uint8_t> GlRenderer::ReadPixels(int& width, int& height) {
  width = targetWidth_;
  height = targetHeight_;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (!ready_ || rows.empty()) return rows;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, frameInWindow_ ? 0 : outFbo_);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL counts rows from the bottom.
  std::vector<std::uint8_t> flipped(rows.size());
  std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&flipped[static_cast<std::size_t>(y) * stride],
                &rows[static_cast<std::size_t>(height - 1 - y) * stride], stride);
  return flipped;
}

}  // namespace hp::glr
