#pragma once
#include "platform/gpu/Shader.hpp"

namespace pellix::shaders {

// Clip-space positions from buffer 0, texture coordinates from buffer 1 passed through.
void quadVertex(const gpu::VertexInputs& in, unsigned id, gpu::VertexOut& out);
// The same with the positions moved by the 4 × 4 matrix in buffer 2.
void transformedQuadVertex(const gpu::VertexInputs& in, unsigned id, gpu::VertexOut& out);

}  // namespace pellix::shaders
