// Filling a pass's GL buffers: its meshes once per library version, its
// instances every frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/gles/gl.h"

namespace eng::gles {

// Replaces a pass's vertices and indices. The vertex array remembers the
// element buffer, so it is bound while the array is.
template <class Vertex>
void UploadMeshBuffers(GLuint vertexArray, GLuint vertexBuffer, GLuint indexBuffer, const std::vector<Vertex>& vertices,
                       const std::vector<uint32_t>& indices) {
  glBindVertexArray(vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
}

// Streams a frame's instances, batch after batch, into one instance buffer
// (bound to GL_ARRAY_BUFFER by the caller), growing it when the frame holds
// more than it ever did. Batches keep their instances in `instances`.
template <class Instance, class Batches>
void UploadInstances(const Batches& batches, size_t total, size_t& capacity) {
  if (total > capacity) {
    capacity = std::max(total, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(Instance)), nullptr, GL_DYNAMIC_DRAW);
  }
  size_t offset = 0;
  for (const auto& b : batches) {
    if (b.instances.empty()) continue;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(Instance)),
                    static_cast<GLsizeiptr>(b.instances.size() * sizeof(Instance)), b.instances.data());
    offset += b.instances.size();
  }
}

}  // namespace eng::gles
