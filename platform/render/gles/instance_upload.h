// Streams a frame's instances, batch after batch, into one instance buffer
// (bound to GL_ARRAY_BUFFER by the caller), growing it when the frame holds
// more than it ever did. Batches keep their instances in `instances`.
#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/render/gles/gl.h"

namespace eng::gles {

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
