/*
 * Draws the gathered batches with instanced calls through three programs: skinned models first,
 * then plain meshes, then sprites. Init builds the programs and one vertex array that plain meshes
 * and sprites share; Draw uploads the mesh library only when it changed and the instances on each
 * call that has any. A running offset then ties each batch to its stretch of the instance buffer,
 * so buffer order and batch order must match. GL state is switched on the way through the list and
 * put back at the end.
 */
#include "platform/render/gles/world_pass.h"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gles/instance_upload.h"
#include "platform/render/gles/shader.h"

namespace eng::gles {

namespace {

// Light and fog are worked out per vertex: on a software rasteriser the
// per-pixel work is what a frame costs. Faces are flat or finely divided,
// and fog follows the view depth, which interpolates exactly.
//
// The light is a key light from above and behind the viewer plus an
// ambient term that is brighter from the sky than from the ground, kept
// high so the toy colours stay bright and flat; the key gives each face of
// a form its own shade.
const char* VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aShade;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
#ifdef SKINNED
// Skinned parts: up to four joints a vertex, whose matrices (four columns
// of three floats in three texels) sit in the palette texture from the
// instance's first joint on. The weighted sum of the texels is the
// weighted sum of the matrices.
layout(location = 7) in vec4 aJoints;
layout(location = 8) in vec4 aWeights;
layout(location = 9) in float iPalette;
uniform highp sampler2D uPalette;
void AddJoint(float joint, float weight, inout vec4 r0, inout vec4 r1, inout vec4 r2) {
  // Bit operations, not % and /: a software rasteriser divides one vertex at a time.
  int m = int(iPalette + joint + 0.5);
  ivec2 at = ivec2((m & 255) * 3, m >> 8);
  r0 += weight * texelFetch(uPalette, at, 0);
  r1 += weight * texelFetch(uPalette, at + ivec2(1, 0), 0);
  r2 += weight * texelFetch(uPalette, at + ivec2(2, 0), 0);
}
#endif
uniform mat4 uViewProjection;
uniform vec4 uDepthRow;
uniform vec3 uLightDirection;
uniform float uLit;
out vec4 vColor;
out float vDepth;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 normal = aNormal;
#ifdef SKINNED
  vec4 s0 = vec4(0.0), s1 = vec4(0.0), s2 = vec4(0.0);
  AddJoint(aJoints.x, aWeights.x, s0, s1, s2);
  if (aWeights.y > 0.0) AddJoint(aJoints.y, aWeights.y, s0, s1, s2);
  if (aWeights.z > 0.0) AddJoint(aJoints.z, aWeights.z, s0, s1, s2);
  if (aWeights.w > 0.0) AddJoint(aJoints.w, aWeights.w, s0, s1, s2);
  mat3 axes = mat3(s0.xyz, vec3(s0.w, s1.xy), vec3(s1.zw, s2.x));
  p = vec4(axes * p.xyz + s2.yzw, 1.0);
  normal = axes * normal;
#endif
  vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  vec3 c = min(iColor.rgb * aShade, vec3(1.0));
  if (uLit > 0.5) {
    // Built from rows, m is the transpose of the object's 3x3 part; the
    // squared lengths of that part's columns undo its scale on the normal.
    mat3 m = mat3(iRow0.xyz, iRow1.xyz, iRow2.xyz);
    vec3 scale2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    vec3 n = normalize((normal / max(scale2, vec3(1e-8))) * m);
    float key = max(dot(n, uLightDirection), 0.0);
    float ambient = mix(0.52, 0.74, 0.5 + 0.5 * n.y);
    c *= ambient + 0.42 * key;
  }
  vColor = vec4(c, iColor.a);
  vDepth = dot(uDepthRow, vec4(world, 1.0));
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// uFogRange holds the fog's start and one over its length, so the shader multiplies instead of
// dividing: from 20 to 100 the factor is 0.0125, and depth 60 gives 0.5. Fog changes the colour
// and leaves alpha alone; a uFogColor.a of 0 turns it off.
const char* FRAGMENT_SHADER = R"(#version 300 es
precision highp float;
in vec4 vColor;
in float vDepth;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
out vec4 outColor;
void main() {
  float fog = clamp((vDepth - uFogRange.x) * uFogRange.y, 0.0, 1.0) * uFogColor.a;
  outColor = vec4(mix(vColor.rgb, uFogColor.rgb, fog), vColor.a);
}
)";

// Sprites: particles, blob shadows and glows, each a quad whose shape is
// drawn by its fragments. The quad's corners give the place inside it
// (-1 to 1 either way); the batch's shape picks the outline.
const char* SPRITE_VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec4 uDepthRow;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
out vec4 vColor;
out vec2 vLocal;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  // Sprites are small: fog per corner is as good as per pixel.
  float depth = dot(uDepthRow, vec4(world, 1.0));
  float fog = clamp((depth - uFogRange.x) * uFogRange.y, 0.0, 1.0) * uFogColor.a;
  vColor = vec4(mix(iColor.rgb, uFogColor.rgb, fog), iColor.a);
  vLocal = aPosition.xy * 2.0;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Shapes: 0 soft puff, 1 crisp drop, 2 star, 3 paper sheet, 4 light rays.
const char* SPRITE_FRAGMENT_SHADER = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec2 vLocal;
uniform int uShape;
out vec4 outColor;
void main() {
  float r = length(vLocal);
  float a;
  vec3 c = vColor.rgb;
  if (uShape == 0) {
    float k = max(1.0 - r * r, 0.0);
    a = k * k;
  } else if (uShape == 1) {
    a = clamp((1.0 - r) * 10.0, 0.0, 1.0);
    c *= 0.9 + 0.2 * clamp(1.0 - length(vLocal - vec2(-0.3, 0.35)) * 1.6, 0.0, 1.0);
  } else if (uShape == 2) {
    float t = atan(vLocal.y, vLocal.x) + 1.5708;
    float f = 0.5 + 0.5 * cos(5.0 * t);
    float edge = 0.42 + 0.58 * f * f;
    a = clamp((edge - r) * 8.0, 0.0, 1.0);
    c = mix(c, vec3(1.0), clamp(0.6 - r, 0.0, 0.6));
  } else if (uShape == 3) {
    a = 1.0;
    c *= 0.82 + 0.18 * (vLocal.y * 0.5 + 0.5);
  } else {
    float t = atan(vLocal.y, vLocal.x);
    a = (0.55 + 0.45 * cos(12.0 * t)) * max(1.0 - r, 0.0);
  }
  a *= vColor.a;
  if (a <= 0.004) discard;
  outColor = vec4(c, a);
}
)";

// From above, over the viewer's shoulder: the faces the chase camera sees are lit.
const glm::vec3 LIGHT_DIRECTION = glm::normalize(glm::vec3{-0.35f, 0.85f, -0.45f});

// Locations 3 to 6 take the three matrix rows and the colour, matching both vertex shaders. Moving
// this number means changing their layout lines too.
constexpr GLuint INSTANCE_ATTRIBUTE = 3;

}  // namespace

// Init builds _program first, so without it no buffers or vertex array exist. After an Init that
// failed later the other names may still be 0, which GL's delete calls ignore. The GL context has
// to be current here.
WorldPass::~WorldPass() {
  if (_spriteProgram) glDeleteProgram(_spriteProgram);
  if (!_program) return;
  glDeleteProgram(_program);
  glDeleteVertexArrays(1, &_vao);
  GLuint buffers[] = {_vertexBuffer, _indexBuffer, _instanceBuffer};
  glDeleteBuffers(3, buffers);
}

bool WorldPass::Init(std::string& error) {
  _program = BuildProgram(VERTEX_SHADER, FRAGMENT_SHADER, error);
  if (!_program) return false;
  // The skinned pass gets the same shader sources, so light and fog are written once for both
  // kinds of mesh.
  if (!_skinned.Init(VERTEX_SHADER, FRAGMENT_SHADER, error)) return false;
  _spriteProgram = BuildProgram(SPRITE_VERTEX_SHADER, SPRITE_FRAGMENT_SHADER, error);
  if (!_spriteProgram) return false;
  _spriteViewProjection = glGetUniformLocation(_spriteProgram, "uViewProjection");
  _spriteDepthRow = glGetUniformLocation(_spriteProgram, "uDepthRow");
  _spriteFogColor = glGetUniformLocation(_spriteProgram, "uFogColor");
  _spriteFogRange = glGetUniformLocation(_spriteProgram, "uFogRange");
  _spriteShape = glGetUniformLocation(_spriteProgram, "uShape");
  _lit = glGetUniformLocation(_program, "uLit");

  // The vertex array records, for each attribute, the buffer bound to GL_ARRAY_BUFFER when its
  // pointer is set. Hence the order: the vertex buffer is bound for attributes 0 to 2, and the
  // instance buffer only after them.
  glGenVertexArrays(1, &_vao);
  glBindVertexArray(_vao);
  glGenBuffers(1, &_vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, shade)));
  glGenBuffers(1, &_indexBuffer);
  // The index buffer's binding belongs to the vertex array itself, so Draw gets it back by binding
  // _vao alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  glGenBuffers(1, &_instanceBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(INSTANCE_ATTRIBUTE + i);
    // A divisor of 1 moves these attributes on once per instance, not once per vertex.
    glVertexAttribDivisor(INSTANCE_ATTRIBUTE + i, 1);
  }
  BindInstances(0);
  glBindVertexArray(0);
  return true;
}

void WorldPass::Upload(const MeshLibrary& meshes) {
  UploadMeshBuffers(_vao, _vertexBuffer, _indexBuffer, meshes.vertices(), meshes.indices());
  _meshes = &meshes;
  // The version is stored plus one, so 0 can stand for nothing uploaded even when the library's
  // own version is 0.
  _uploadedVersion = meshes.version() + 1;
}

// The draw call has no argument for a first instance, so the pointers are moved to where the batch
// begins. An Instance is 64 bytes: for instance 10 the rows start at byte 640 and the colour at
// 688. _vao and _instanceBuffer must both be bound when this is called.
void WorldPass::BindInstances(size_t firstInstance) {
  auto stride = static_cast<GLsizei>(sizeof(Instance));
  size_t base = firstInstance * sizeof(Instance);
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(INSTANCE_ATTRIBUTE + i, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
}

void WorldPass::UseSpriteProgram(const glm::mat4& viewProjection, const glm::mat4& view, const FogLook& fog) {
  glUseProgram(_spriteProgram);
  glUniformMatrix4fv(_spriteViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  // glm indexes by column first, so these four values are one row of the view matrix. Fog grows
  // with the depth they give, which must therefore be positive ahead of the camera.
  glUniform4f(_spriteDepthRow, view[0][2], view[1][2], view[2][2], view[3][2]);
  glUniform4f(_spriteFogColor, fog.color.r, fog.color.g, fog.color.b, fog.on ? 1.f : 0.f);
  glUniform2f(_spriteFogRange, fog.start, 1.f / std::max(fog.end - fog.start, 0.001f));
}

// The plain and the skinned program share these: set on whichever is named.
void WorldPass::SetFrameUniforms(GLuint program, const glm::mat4& view, const glm::mat4& projection,
                                 const FogLook& fog) {
  // glUniform calls write to the program in use, so `program` must already be current; the
  // argument only serves to find the locations.
  glm::mat4 viewProjection = projection * view;
  glUniformMatrix4fv(glGetUniformLocation(program, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  // The view matrix's third row gives a world point's depth along the view.
  glUniform4f(glGetUniformLocation(program, "uDepthRow"), view[0][2], view[1][2], view[2][2], view[3][2]);
  glUniform3f(glGetUniformLocation(program, "uLightDirection"), LIGHT_DIRECTION.x, LIGHT_DIRECTION.y,
              LIGHT_DIRECTION.z);
  glUniform4f(glGetUniformLocation(program, "uFogColor"), fog.color.r, fog.color.g, fog.color.b, fog.on ? 1.f : 0.f);
  // The floor of 0.001 avoids a division by zero when the fog's end is at or before its start; the
  // fog then becomes a sharp wall.
  glUniform2f(glGetUniformLocation(program, "uFogRange"), fog.start, 1.f / std::max(fog.end - fog.start, 0.001f));
}

void WorldPass::DrawSkinned(const WorldBatches& batches, const glm::mat4& view, const glm::mat4& projection,
                            const FogLook& fog) {
  // No program is set between here and the uniforms below, so Prepare has to leave the skinned one
  // in use when it returns true.
  if (!_skinned.Prepare(batches.skinned())) return;
  SetFrameUniforms(_skinned.program(), view, projection, fog);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  _skinned.Draw(batches.skinned());
  _drawCalls += _skinned.drawCalls();
  // Draw may return straight after this, so the state is put back here as well as at its own end.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void WorldPass::Draw(const WorldBatches& batches, const glm::mat4& view, const glm::mat4& projection,
                     const FogLook& fog) {
  _drawCalls = 0;
  // Skinned characters are opaque: drawn first, before anything blended.
  DrawSkinned(batches, view, projection, fog);
  size_t total = static_cast<size_t>(batches.InstanceCount());
  // InstanceCount leaves out skinned parts, so a scene of characters alone stops here with them
  // already drawn.
  if (total == 0 || !batches.meshes()) return;
  const MeshLibrary& meshes = *batches.meshes();
  if (_meshes != &meshes || _uploadedVersion != meshes.version() + 1) Upload(meshes);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  // All batches share one buffer, filled once before the loop, so the loop only moves pointers
  // between draws.
  UploadInstances<Instance>(batches.batches(), total, _instanceCapacity);

  glUseProgram(_program);
  glm::mat4 viewProjection = projection * view;
  SetFrameUniforms(_program, view, projection, fog);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  bool blending = false, sprites = false;
  size_t offset = 0;
  for (const Batch& b : batches.batches()) {
    if (b.instances.empty()) continue;
    // Sprite batches close the list, so the switch is made once and never undone. A mesh batch
    // after a sprite would be drawn with the wrong program.
    if (b.sprite >= 0 && !sprites) {
      sprites = true;
      UseSpriteProgram(viewProjection, view, fog);
    }
    if (b.transparent && !blending) {
      // Blended things (particles, trails, fading effects) are thin: no
      // culling, and they do not hide what is drawn after them.
      blending = true;
      glEnable(GL_BLEND);
      // Alpha has its own factors so that blending does not make the target see-through: 0.5 over
      // an opaque pixel gives 0.5 + 1 * 0.5 = 1, where the colour's factors would give 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
    }
    const MeshPart& part = _meshes->Part(b.part);
    BindInstances(offset);
    // Each uniform belongs to one program, so only the one for the program in use is set.
    if (sprites) {
      glUniform1i(_spriteShape, b.sprite);
    } else {
      glUniform1f(_lit, b.lit ? 1.f : 0.f);
    }
    // Indices count from the start of the library's vertices, so a part needs only its place in
    // the index buffer, given in bytes: firstIndex 36 becomes 144.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(part.firstIndex * sizeof(uint32_t)),
                            static_cast<GLsizei>(b.instances.size()));
    ++_drawCalls;
    // Empty batches skipped above hold no instances, so passing them by leaves the offset right.
    offset += b.instances.size();
  }
  // Clearing the depth buffer obeys this mask; left off after blended batches, it would keep a
  // later clear from working.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

}  // namespace eng::gles
