// Draws the 3D batches: skinned characters first (skinned_pass.h), then one
// instanced draw per batch, a key light with an
// ambient term, and linear fog (by view depth) toward the scene's fog
// colour. Sprite batches (particles, blob shadows, glows) go through a
// second program that draws their shapes.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/render/gles/gl.h"
#include "platform/render/mesh_library.h"
#include "platform/render/gles/skinned_pass.h"
#include "platform/render/world_batches.h"

namespace eng::gles {

struct FogLook {
  bool on = false;
  Color color{0.5f, 0.5f, 0.5f, 1};
  float start = 0;
  float end = 300;
};

class WorldPass {
 public:
  WorldPass() = default;
  ~WorldPass();
  WorldPass(const WorldPass&) = delete;
  WorldPass& operator=(const WorldPass&) = delete;

  // Builds the program and buffers; needs a current context.
  bool Init(std::string& error);
  // Uploads the batches' mesh library first if it is new or has grown.
  void Draw(const WorldBatches& batches, const glm::mat4& view, const glm::mat4& projection, const FogLook& fog);
  int drawCalls() const { return _drawCalls; }

 private:
  void BindInstances(size_t firstInstance);
  void UseSpriteProgram(const glm::mat4& viewProjection, const glm::mat4& view, const FogLook& fog);
  void Upload(const MeshLibrary& meshes);
  void SetFrameUniforms(GLuint program, const glm::mat4& view, const glm::mat4& projection, const FogLook& fog);
  void DrawSkinned(const WorldBatches& batches, const glm::mat4& view, const glm::mat4& projection,
                   const FogLook& fog);

  SkinnedPass _skinned;

  const MeshLibrary* _meshes = nullptr;
  uint32_t _uploadedVersion = 0;  // library version uploaded, plus one
  GLuint _program = 0;
  GLuint _vao = 0, _vertexBuffer = 0, _indexBuffer = 0, _instanceBuffer = 0;
  size_t _instanceCapacity = 0;  // in instances
  GLint _lit = -1;
  GLuint _spriteProgram = 0;
  GLint _spriteViewProjection = -1, _spriteDepthRow = -1, _spriteFogColor = -1, _spriteFogRange = -1,
        _spriteShape = -1;
  int _drawCalls = 0;
};

}  // namespace eng::gles
