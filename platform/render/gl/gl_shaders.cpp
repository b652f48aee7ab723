// The renderer's shaders. Colours are given as the eye sees them (sRGB) and lit in linear light.
#include "platform/render/gl/gl_shaders.h"

namespace hp::glr {

// Holds the GLSL text the renderer compiles, each as a body that starts without a version line.
// ShaderPrelude's text has to come first, with any defines after it and the body last, because
// GLSL accepts #version only ahead of all other code. The stages pair up by the names and types of
// their outputs and inputs: the lit vertex stage feeds both the lit and the unlit fragment stage,
// and the full-screen triangle feeds the sky and the edge smoothing. Uniforms are found by name,
// so renaming one here also means changing the code that sets it.
std::string ShaderPrelude(bool gles) {
  // GLSL ES gives fragment shaders no default precision for floats, nor for shadow samplers in
  // either stage, so without these statements the lit shader would not compile there.
  if (gles)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
  // Desktop GLSL needs no precision statements, so the version line is enough.
  return "#version 330 core\n";
}

// The normal goes through its own matrix and is brought back to unit length, so uNormalOffset
// counts in world units whatever the model's scale: 0.02 moves the shadow lookup by 0.02. Only the
// lookup moves, while gl_Position uses the true position. vShadow stays in clip space, and the
// fragment stage divides by w.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(uNormalMat * aNormal);
  vUv = aUv;
  // Pushing the lookup out along the normal keeps lit faces from shadowing themselves.
  vShadow = uLightViewProj * vec4(world.xyz + vNormal * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

// POINT_LIGHTS may be at most 4 and DIR_LIGHTS at most 2, the sizes of the uniform arrays. Light
// is summed in linear space and brought back by the square root near the end. Fog is mixed after
// that, so uFogColor is a display colour and must not be squared. A lookup outside the shadow map
// counts as lit. Point lights fade to nothing at their range: at distance 1 of range 4, fall is
// 0.75 and the light is scaled by 0.5625. The fog veil is 0.45 at uFogHeight, 0.63 one unit below
// it, and stays within 0.15 to 0.92.
const char* const kLitFragment = R"(
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uDissolve;
uniform float uShininess;
uniform int uHasTex;
uniform sampler2D uTex;
uniform vec2 uTexOffset;
uniform vec2 uTexScale;
uniform int uEdges;
uniform int uHasShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform int uHasSun;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
// POINT_LIGHTS and DIR_LIGHTS (the other directional lights) are defined in front, one program
// for each count the frames use: loops of a fixed length cost nothing to steer.
uniform vec3 uDirDir[2];
uniform vec3 uDirColor[2];
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform int uFog;
uniform float uFogHeight;
uniform vec3 uFogColor;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
out vec4 fragColor;

float Hash3(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float Noise3(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  float near = mix(mix(Hash3(i), Hash3(i + vec3(1, 0, 0)), f.x),
                   mix(Hash3(i + vec3(0, 1, 0)), Hash3(i + vec3(1, 1, 0)), f.x), f.y);
  float far = mix(mix(Hash3(i + vec3(0, 0, 1)), Hash3(i + vec3(1, 0, 1)), f.x),
                  mix(Hash3(i + vec3(0, 1, 1)), Hash3(i + vec3(1, 1, 1)), f.x), f.y);
  return mix(near, far, f.z);
}
// Gamma 2 stands in for sRGB: close enough for flat colours, and cheap on software GL. Uniform
// colours come already in linear light.
vec3 Linear(vec3 c) { return c * c; }

float SunShadow() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  // Four taps of the hardware's 2 x 2 comparison, a texel and a half apart: a soft edge some
  // four texels wide for the price of four lookups.
  float z = p.z - 0.0015;
  float o = 1.5 * uShadowTexel;
  float sum = texture(uShadowMap, vec3(p.xy + vec2(-o, -o), z)) + texture(uShadowMap, vec3(p.xy + vec2(o, -o), z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-o, o), z)) + texture(uShadowMap, vec3(p.xy + vec2(o, o), z));
  return sum * 0.25;
}

void main() {
#ifdef DISSOLVE
  // Only this variant may discard: a shader that can discard loses the early depth test.
  float grain = Noise3(vWorld * 7.0) * 0.75 + Noise3(vWorld * 21.0) * 0.25;
  if (grain < uDissolve) discard;
#endif
  vec4 base = uColor;
  if (uHasTex == 1) base *= texture(uTex, vUv * uTexScale + uTexOffset);
  vec3 albedo = Linear(base.rgb);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uEye - vWorld);
  float gloss = mix(8.0, 72.0, uShininess);
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 spec = vec3(0.0);
  if (uHasSun == 1) {
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float shade = uHasShadow == 1 && ndl > 0.0 ? SunShadow() : 1.0;
    vec3 sun = uSunColor * (ndl * shade);
    light += sun;
    spec += sun * pow(max(dot(n, normalize(l + v)), 0.0), gloss) * uShininess;
  }
  for (int i = 0; i < DIR_LIGHTS; ++i) {
    light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
  }
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = uPointPos[i] - vWorld;
    float dist = max(length(d), 1e-4);
    float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / dist), 0.0) * fall * fall;
  }
  // A faint rim keeps dark sides of the pieces apart from the sky behind them.
  float edge = 1.0 - max(dot(n, v), 0.0);
  float rim = edge * edge * edge * 0.12;
  vec3 c = albedo * (light + vec3(rim)) + spec + uEmission;
  if (uEdges == 1) {
    // A thin darker rim round every face of a box: tiles laid side by side read as tiles.
    vec2 w = fwidth(vUv) * 1.5;
    vec2 e = smoothstep(vec2(0.0), w, vUv) * smoothstep(vec2(0.0), w, 1.0 - vUv);
    c *= mix(0.72, 1.0, e.x * e.y);
  }
#ifdef DISSOLVE
  c += vec3(0.55, 0.85, 1.0) * (1.0 - smoothstep(0.0, 0.07, grain - uDissolve)) * 1.5;
#endif
  // Gentle highlight roll-off and a touch of warmth: late-morning light on the dioramas.
  c = sqrt(c / (1.0 + c * 0.15)) * vec3(1.03, 1.0, 0.95);
  if (uFog == 1) {
    float veil = clamp(0.45 + (uFogHeight - vWorld.y) * 0.18, 0.15, 0.92);
    c = mix(c, uFogColor, veil);
  }
  fragColor = vec4(c, base.a);
}
)";

// Reads only the position, at the same location as the lit vertex stage, so the same vertex arrays
// serve both. uLightViewProj has to be the matrix the lit pass later looks up with, or the shadows
// would land beside their casters. No normal offset is applied here, as it belongs to the lookup
// alone.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// Depth is written by the fixed pipeline, so an empty main is enough and no colour output is
// declared. Nothing is discarded either: whatever is drawn with this stage casts its whole shadow.
const char* const kShadowFragment = R"(
void main() {}
)";

// Draw three vertices with no attributes; a core context still wants a vertex array bound.
// Vertices 0, 1 and 2 give p = (0,0), (2,0) and (0,2), which become the corners (-1,-1), (3,-1)
// and (-1,3), so the triangle covers the screen without a diagonal seam. Depth comes out as
// exactly 1.0, equal to a cleared buffer's usual value, so a depth test that is to let it through
// there must accept equality.
const char* const kScreenVertex = R"(
out vec2 vScreen;
void main() {
  // One triangle over the whole screen, at the far plane (0..1 across the screen in vScreen).
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vScreen = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The colours are mixed as given, without the lit shader's linear step, so they appear on screen
// as they were set. A quarter of the way up, t is about 0.16, which keeps the horizon colour low
// and wide. The glow is measured in fractions of the screen, so it stretches with the picture's
// shape. Fog comes last and covers the glow too, leaving 40% of the sky.
const char* const kSkyFragment = R"(
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform int uFog;
uniform vec3 uFogColor;
in vec2 vScreen;
out vec4 fragColor;
void main() {
  float t = smoothstep(0.0, 1.0, vScreen.y);
  vec3 c = mix(uHorizon, uTop, t);
  // A soft light from the upper left, where the sun stands in the levels.
  float glow = exp(-3.0 * distance(vScreen, vec2(0.15, 1.05)));
  c += vec3(1.0, 0.92, 0.75) * glow * 0.18;
  if (uFog == 1) c = mix(c, uFogColor, 0.6);
  fragColor = vec4(c, 1.0);
}
)";

// Smooths the edges of the scene's single-sampled image as it is copied out: where the
// brightness changes sharply between neighbours, the pixel is blended along the edge's direction
// (the classic fast approximate anti-aliasing). Flat areas, most of a frame, take one lookup.
const char* const kEdgeSmoothFragment = R"(
uniform sampler2D uScene;
uniform vec2 uTexel;
in vec2 vScreen;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  // The neighbours are read texel by texel, without filtering: cheap on every GL.
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uScene, 0) - 1;
  vec3 rgbM = texelFetch(uScene, at, 0).rgb;
  float lM = Luma(rgbM);
  float lNW = Luma(texelFetch(uScene, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float lNE = Luma(texelFetch(uScene, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float lSW = Luma(texelFetch(uScene, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float lSE = Luma(texelFetch(uScene, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
  // Flat areas stay as they are, and so does a lone dot darker or brighter than all round it
  // (a figure's eye): blending it along an edge would smudge it.
  float lMinRound = min(min(lNW, lNE), min(lSW, lSE));
  float lMaxRound = max(max(lNW, lNE), max(lSW, lSE));
  float lMin = min(lM, lMinRound), lMax = max(lM, lMaxRound);
  if (lMax - lMin < max(1.0 / 24.0, lMax * 0.125) || lM < lMinRound - 0.3 || lM > lMaxRound + 0.3) {
    fragColor = vec4(rgbM, 1.0);
    return;
  }
  // The edge runs across the steepest change of brightness; blend along it.
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uScene, vScreen + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(uScene, vScreen + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uScene, vScreen - dir * 0.5).rgb + texture(uScene, vScreen + dir * 0.5).rgb);
  float lB = Luma(b);
  fragColor = vec4(lB < lMin || lB > lMax ? a : b, 1.0);
}
)";

// Declares all of kLitVertex's outputs, though it reads only vUv, to match that stage when linked.
// Nearly clear fragments are discarded so that they can't leave depth behind and hide what is
// drawn after them. Emission adds 30% of its value and the sum stops at 1: 0.9 with an emission of
// 0.5 would be 1.05 and becomes 1.0.
const char* const kUnlitFragment = R"(
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uHasTex;
uniform sampler2D uTex;
uniform vec2 uTexOffset;
uniform vec2 uTexScale;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
  if (uHasTex == 1) c *= texture(uTex, vUv * uTexScale + uTexOffset);
  if (c.a < 0.01) discard;
  fragColor = vec4(min(c.rgb + uEmission * 0.3, vec3(1.0)), c.a);
}
)";

// Positions are pixels from the top left with y downwards, so y is flipped for the GL. On a screen
// of 800 x 600, (0,0) goes to (-1,1) and (400,150) to (0,0.5). uScreen must not be zero. Every
// quad has the same depth, so overlap has to be settled by drawing order.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The vertex colour tints the texture, or stands alone when uHasTex is 0. Colour is not multiplied
// by alpha here, so the blend function has to do that: a tint of (1,1,1,0.5) changes only a
// texel's alpha.
const char* const kUiFragment = R"(
uniform int uHasTex;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uHasTex == 1) c *= texture(uTex, vUv);
  fragColor = c;
}
)";

}  // namespace hp::glr
