/*
 * Draws skinned meshes in instanced batches, with the joint matrices of all of them in one float
 * texture, the palette. Prepare uploads what the frame needs and returns false when there is
 * nothing to draw; Draw may follow only when it returned true, with the same batches. Draw relies
 * on what Prepare leaves behind: the program in use, the instance buffer bound and the palette on
 * its texture unit. Meshes are uploaded again only when the library or its version changes.
 */
#include "platform/render/gles/skinned_pass.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/render/gles/instance_upload.h"
#include "platform/render/gles/shader.h"

namespace eng::gles {

namespace {

// Attribute places of the skinned program beside the world pass's 0..6.
constexpr GLuint ROW_ATTRIBUTE = 3;
constexpr GLuint JOINTS_ATTRIBUTE = 7;
constexpr GLuint WEIGHTS_ATTRIBUTE = 8;
constexpr GLuint PALETTE_ATTRIBUTE = 9;
// The unit to activate and the index given to the sampler must name the same unit, so change both
// together.
constexpr GLenum PALETTE_UNIT = GL_TEXTURE0 + 3;
constexpr GLint PALETTE_UNIT_INDEX = 3;

// The same source with SKINNED defined right after its #version line.
std::string Skinned(const char* source) {
  // GLSL wants #version before anything else, so the define goes in after the first line break, or
  // at the end when there is none.
  std::string s = source;
  size_t eol = s.find('\n');
  s.insert(eol == std::string::npos ? s.size() : eol + 1, "#define SKINNED 1\n");
  return s;
}

}  // namespace

SkinnedPass::~SkinnedPass() {
  // Init builds the program before the other GL objects, so without one there is nothing else to
  // delete.
  if (!_program) return;
  glDeleteProgram(_program);
  glDeleteVertexArrays(1, &_vao);
  GLuint buffers[] = {_vertexBuffer, _indexBuffer, _instanceBuffer};
  glDeleteBuffers(3, buffers);
  glDeleteTextures(1, &_palette);
}

bool SkinnedPass::Init(const char* vertexSource, const char* fragmentSource, std::string& error) {
  std::string vs = Skinned(vertexSource), fs = Skinned(fragmentSource);
  _program = BuildProgram(vs.c_str(), fs.c_str(), error);
  if (!_program) {
    error = "skinned program: " + error;
    return false;
  }
  _lit = glGetUniformLocation(_program, "uLit");
  _paletteSampler = glGetUniformLocation(_program, "uPalette");

  glGenVertexArrays(1, &_vao);
  glBindVertexArray(_vao);
  glGenBuffers(1, &_vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  auto stride = static_cast<GLsizei>(sizeof(SkinVertex));
  auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinVertex, shade)));
  glEnableVertexAttribArray(JOINTS_ATTRIBUTE);
  // Not normalised: joint numbers reach the shader as whole values 0 to 255, not as fractions.
  glVertexAttribPointer(JOINTS_ATTRIBUTE, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at(offsetof(SkinVertex, joints)));
  glEnableVertexAttribArray(WEIGHTS_ATTRIBUTE);
  glVertexAttribPointer(WEIGHTS_ATTRIBUTE, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinVertex, weights)));
  glGenBuffers(1, &_indexBuffer);
  // Bound while the vertex array is, which records it; the draw calls take their indices from
  // there.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  glGenBuffers(1, &_instanceBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(ROW_ATTRIBUTE + i);
    // A divisor of 1 moves these on once an instance instead of once a vertex.
    glVertexAttribDivisor(ROW_ATTRIBUTE + i, 1);
  }
  glEnableVertexAttribArray(PALETTE_ATTRIBUTE);
  glVertexAttribDivisor(PALETTE_ATTRIBUTE, 1);
  BindInstances(0);
  glBindVertexArray(0);

  glGenTextures(1, &_palette);
  glBindTexture(GL_TEXTURE_2D, _palette);
  // OpenGL ES 3.0 does not filter 32-bit float textures by itself, and blending neighbouring
  // texels would mix up matrix rows.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

void SkinnedPass::Upload(const SkinnedMeshLibrary& meshes) {
  UploadMeshBuffers(_vao, _vertexBuffer, _indexBuffer, meshes.vertices(), meshes.indices());
  _meshes = &meshes;
  // Stored one higher than the library's version, so version 0 is kept as 1; Prepare compares with
  // the same + 1.
  _uploadedVersion = meshes.version() + 1;
}

void SkinnedPass::UploadPalette(const AnimationWorld& animation) {
  // Rounds up: one joint more than a full row takes a second row.
  const int rows = static_cast<int>((animation.paletteJoints() + PALETTE_ROW_JOINTS - 1) / PALETTE_ROW_JOINTS);
  // Three RGBA texels a joint, twelve floats in all.
  const GLsizei width = static_cast<GLsizei>(PALETTE_ROW_JOINTS * 3);
  glActiveTexture(PALETTE_UNIT);
  glBindTexture(GL_TEXTURE_2D, _palette);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (rows > _paletteRows) {
    // At least doubles, so a slowly growing crowd does not reallocate each frame: 4 rows with 5
    // needed become 8. The old contents are lost, which is harmless because the used rows are
    // written just below.
    _paletteRows = std::max(rows, _paletteRows * 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, _paletteRows, 0, GL_RGBA, GL_FLOAT, nullptr);
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_RGBA, GL_FLOAT, animation.DrawnPalette().data());
}

// Points the instance attributes at a batch's first instance, since ES 3.0 draws cannot be given a
// base instance. The instance buffer must be bound to GL_ARRAY_BUFFER and the vertex array must be
// current.
void SkinnedPass::BindInstances(size_t firstInstance) {
  auto stride = static_cast<GLsizei>(sizeof(SkinnedInstance));
  size_t base = firstInstance * sizeof(SkinnedInstance);
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(ROW_ATTRIBUTE + i, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
  glVertexAttribPointer(PALETTE_ATTRIBUTE, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(SkinnedInstance, palette)));
}

bool SkinnedPass::Prepare(const SkinnedBatches& batches) {
  // Reset before the early return, so a frame without skinned instances counts no draws.
  _drawCalls = 0;
  const size_t total = static_cast<size_t>(batches.InstanceCount());
  if (total == 0 || !batches.animation() || !_program) return false;
  const AnimationWorld& animation = *batches.animation();
  const SkinnedMeshLibrary& meshes = animation.meshes();
  // The address is compared too, as another library may have the same version number.
  if (_meshes != &meshes || _uploadedVersion != meshes.version() + 1) Upload(meshes);
  UploadPalette(animation);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
  UploadInstances<SkinnedInstance>(batches.batches(), total, _instanceCapacity);
  glUseProgram(_program);
  glUniform1i(_paletteSampler, PALETTE_UNIT_INDEX);
  return true;
}

void SkinnedPass::Draw(const SkinnedBatches& batches) {
  const SkinnedMeshLibrary& meshes = batches.animation()->meshes();
  glBindVertexArray(_vao);
  size_t offset = 0;
  for (const SkinnedBatch& b : batches.batches()) {
    // Must skip the same batches in the same order as UploadInstances, or offset would point at
    // another batch's instances. Batches of 3, 0 and 2 start at 0, none and 3.
    if (b.instances.empty()) continue;
    const SkinnedMeshLibrary::Part& part = meshes.part(b.part);
    BindInstances(offset);
    glUniform1f(_lit, b.lit ? 1.f : 0.f);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(part.firstIndex * sizeof(uint32_t)),
                            static_cast<GLsizei>(b.instances.size()));
    ++_drawCalls;
    offset += b.instances.size();
  }
  glBindVertexArray(0);
  // UploadPalette left the palette's unit active; later texture binds would land there.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace eng::gles
