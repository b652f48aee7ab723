// The OpenGL renderer: draws a RenderFrame (shadowed and lit meshes, the sky behind them,
// billboards, the fog veil) into the scene's buffer, copies it out with its edges smoothed (or
// resolves it, when multisampled), and draws the UI's quads over it. It owns its
// GL objects; the caller owns the context and keeps it current while the renderer lives.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/render_frame.h"
#include "platform/render/static_batches.h"

namespace hp::glr {

struct GlRendererOptions {
  bool gles = false;  // the context speaks OpenGL ES 3.0 (GLSL ES 3.00)
  // Multisampling of the scene. 1: none, and the edges are smoothed as the image is copied out
  // instead (far cheaper on software GL, where multisampling doubles the cost of every piece).
  int samples = 1;
  int shadowMapSize = 1024;
  // Whether the scene is handed to the GL in two parts, so that it starts shading the nearer half
  // while the farther one is still being sent. Worth it only on a software rasterizer, whose
  // threads wait for the whole pass otherwise; a tiling GPU would store and reload its tiles at
  // the break. The picture is the same either way.
  enum class SplitScene { kOnSoftwareGl, kAlways, kNever };
  SplitScene splitScene = SplitScene::kOnSoftwareGl;
};

// Pixels from the bottom left, x0/y0 included, x1/y1 not.
struct ScreenRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Loads the GL functions and builds shaders and buffers; on failure says why.
  [[nodiscard]] bool Init(GlProcLoader loader, const GlRendererOptions& options, std::string& error);

  // Draws one frame of frame.width x frame.height pixels: straight into the window when it has
  // that size (see SetWindowSize), otherwise into the renderer's own image.
  void Render(const RenderFrame& frame, const UiDrawList* ui);
  // The size of the window's drawable (framebuffer 0); 0x0 while there is no window to draw into.
  // A frame of exactly that size is finished in the window itself, which saves a full-screen copy.
  void SetWindowSize(int width, int height);
  // Copies the image to framebuffer `target` (0: the window) of the given size; nothing to do
  // when the last frame was drawn into the window already.
  void Present(unsigned target, int width, int height);
  // The last image, RGBA, rows from the top; waits for the GPU. A frame drawn into the window is
  // read from its back buffer, so read it before the window's buffers are swapped.
  std::vector<std::uint8_t> ReadPixels(int& width, int& height);
  void Finish() { gl.Finish(); }

  const std::string& rendererName() const { return rendererName_; }
  int drawCalls() const { return drawCalls_; }
  // The triangles sent for the last frame's scene (the shadow map's not counted).
  std::size_t sceneTriangles() const { return sceneTriangles_; }
  bool splitsScene() const { return splitsScene_; }
  std::uint64_t shadowMapsDrawn() const { return shadowMapsDrawn_; }

 private:
  struct MeshBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::vector<std::uint32_t> parts;  // the first index of each material slot (MeshData::parts)
    // The first index and the number of indices of one slot (none for a slot it lacks).
    std::pair<std::uint32_t, std::uint32_t> Indices(int slot) const;
    // The indices of one slot, as DrawElements takes them.
    void Draw(int slot) const;
  };
  struct Program {
    GLuint id = 0;
    std::map<std::string, GLint> uniforms;
    GLint U(const std::string& name);
  };
  struct TextureEntry {
    std::weak_ptr<const UiImage> image;
    std::uint32_t version = 0;
    GLuint id = 0;
    bool repeats = false;  // wraps round (a material's texture) rather than stopping at its edge (the UI's)
  };

  bool BuildProgram(Program& p, const char* vertex, const char* fragment, const char* defines, std::string& error);
  void SetFrameUniforms(Program& p, const RenderFrame& f, const glm::mat4& lightViewProj, bool shadows);
  MeshBuffers& Mesh(const std::string& name, int detail = 0);
  void Upload(MeshBuffers& m, const std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices);
  // Merges the still looks of the frame (see static_batches.h) and keeps their meshes current.
  void UpdateBatches(const RenderFrame& f, const std::vector<int>& details);
  GLuint Texture(const std::shared_ptr<const UiImage>& image, bool repeats = false);
  GLuint TextureByName(const std::string& name, bool repeats);
  void EnsureTargets(int width, int height);
  // `viewHeld`: the sun and the scene's box are those the last map was drawn for.
  void DrawShadows(const RenderFrame& f, glm::mat4& lightViewProj, bool viewHeld);
  // The sky over `area` of the bound framebuffer (a scissor; the whole of it when it covers all).
  void DrawSky(const RenderFrame& f, const ScreenRect& area, bool behindPieces);
  void CopyOut(const RenderFrame& f);
  std::uint64_t ShadowKey(const RenderFrame& f) const;
  void DrawScene(const RenderFrame& f, const glm::mat4& lightViewProj, bool shadows);
  void DrawBillboards(const RenderFrame& f, const glm::mat4& viewProj);
  void DrawUi(const UiDrawList& ui, int width, int height);
  void SetMaterial(Program& p, const ResolvedMaterial& m);
  void ForgetDeadTextures();

  GlRendererOptions options_;
  std::string rendererName_;
  bool ready_ = false;
  bool softwareGl_ = false;  // Mesa's llvmpipe or softpipe
  bool splitsScene_ = false;
  // The last frame's end, on software GL: the next frame waits for it before it starts sending.
  GLsync lastFrameDone_ = nullptr;
  std::size_t sceneTriangles_ = 0;
  // The lit program for a frame's lights (and the dissolving variant), built on first use.
  Program& LitProgram(bool dissolve, int pointLights, int dirLights);
  std::map<int, Program> litPrograms_;
  Program shadow_, sky_, unlit_, ui_, edgeSmooth_;
  std::map<std::string, MeshBuffers> meshes_;
  StaticBatcher batcher_;
  struct BatchMesh {
    MeshBuffers mesh;
    std::uint64_t members = 0;  // what the mesh was built from
    std::uint64_t frame = 0;    // the last frame that drew it
  };
  std::map<std::uint64_t, BatchMesh> batchMeshes_;  // by the batch's look
  std::map<const UiImage*, TextureEntry> textures_;
  GLuint emptyVao_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  // The scene: a multisampled colour renderbuffer, or (samples 1) a texture the copy-out reads.
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneTex_ = 0, sceneDepth_ = 0;
  GLuint outFbo_ = 0, outColor_ = 0;
  int windowWidth_ = 0, windowHeight_ = 0;
  GLuint finalFbo_ = 0;         // where this frame is finished: outFbo_ or the window's 0
  bool frameInWindow_ = false;  // the last frame was finished in the window
  int targetWidth_ = 0, targetHeight_ = 0, samples_ = 1;
  int drawCalls_ = 0;
  ScreenRect drawn_;  // this frame's rectangle round everything in front of the sky
  std::uint64_t frames_ = 0;
  std::uint64_t shadowMapsDrawn_ = 0;
  std::uint64_t shadowKey_ = 0;      // what the shadow map was drawn for; 0 none
  std::uint64_t shadowViewKey_ = 0;  // the sun and the scene's box it was drawn for
  glm::mat4 shadowViewProj_{1.f};
  float shadowTexelWorld_ = 0.01f;  // how wide one texel of the map is in the world
  // Casters that have kept their pose for a while are drawn once into a map of their own, which
  // each new map starts from; only the casters that move are drawn on top (a walk then draws the
  // walker, not the diorama).
  std::vector<std::uint64_t> casterPoses_;  // each opaque item's pose, to half a texel
  std::vector<std::uint32_t> casterStill_;  // frames it has kept that pose
  GLuint stillFbo_ = 0, stillTex_ = 0;
  std::uint64_t stillKey_ = 0;  // the still casters and the view their map holds; 0 none
  // What the shadow map holds besides the moving casters (the still map, or nothing, for a
  // view), and where those casters were drawn over it.
  std::uint64_t shadowBaseKey_ = 0;
  ScreenRect shadowMovingRect_;
  ScreenRect MovingCastersRect(const RenderFrame& f, const glm::mat4& lightViewProj) const;
  void TrackCasters(const RenderFrame& f);
  bool CasterIsStill(std::size_t i) const;
};

}  // namespace hp::glr
