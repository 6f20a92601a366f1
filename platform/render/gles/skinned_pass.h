// Draws skinned model parts: the world pass's own shaders built a second
// time with SKINNED defined, so lighting and fog stay one piece of code.
// Every joint matrix of the frame sits in one float texture (three texels a
// joint, PALETTE_ROW_JOINTS joints a row) that the vertex stage reads with
// texelFetch at the instance's palette offset plus the vertex's joint: a
// uniform buffer's guaranteed 16 KB would hold too few for a few hundred characters.
#pragma once

#include <string>

#include "platform/render/gles/gl.h"
#include "platform/render/skinned_batches.h"

namespace eng::gles {

class SkinnedPass {
 public:
  SkinnedPass() = default;
  ~SkinnedPass();
  SkinnedPass(const SkinnedPass&) = delete;
  SkinnedPass& operator=(const SkinnedPass&) = delete;

  // Builds the program from the world pass's sources; needs a current context.
  bool Init(const char* vertexSource, const char* fragmentSource, std::string& error);
  GLuint program() const { return _program; }
  // Uploads the models (when new) and this frame's palette; false when
  // there is nothing to draw. The program is then in use for the caller to
  // set its frame uniforms before Draw.
  bool Prepare(const SkinnedBatches& batches);
  void Draw(const SkinnedBatches& batches);
  int drawCalls() const { return _drawCalls; }

 private:
  void Upload(const SkinnedMeshLibrary& meshes);
  void UploadPalette(const AnimationWorld& animation);
  void BindInstances(size_t firstInstance);

  const SkinnedMeshLibrary* _meshes = nullptr;
  uint32_t _uploadedVersion = 0;  // library version uploaded, plus one
  GLuint _program = 0;
  GLuint _vao = 0, _vertexBuffer = 0, _indexBuffer = 0, _instanceBuffer = 0, _palette = 0;
  size_t _instanceCapacity = 0;  // in instances
  int _paletteRows = 0;          // rows the texture has room for
  GLint _lit = -1, _paletteSampler = -1;
  int _drawCalls = 0;
};

}  // namespace eng::gles
