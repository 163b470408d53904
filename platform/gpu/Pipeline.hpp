/*
 * Bundles the shader functions and the blending choice of a draw. The state copies its descriptor
 * on construction and gives out const access, so later changes to the caller's descriptor do not
 * alter it.
 */
#pragma once
#include <memory>

#include "platform/gpu/ShaderLibrary.hpp"

namespace pellix::gpu {

struct RenderPipelineDescriptor {
    FunctionPtr vertexFunction;
    FunctionPtr fragmentFunction;
    PixelFormat colorPixelFormat = PixelFormat::bgra8Unorm;
    // Blending adds the source to the destination weighted by one minus the source's alpha.
    bool blendingEnabled = false;
    std::string label;
};

class RenderPipelineState {
public:
    explicit RenderPipelineState(const RenderPipelineDescriptor& d) : descriptor_(d) {}
    // The descriptor must hold a function of the vertex kind, as both pointers are followed here;
    // fragment() needs its own kind likewise.
    const VertexFunction& vertex() const { return *descriptor_.vertexFunction->vertex(); }
    const FragmentFunction& fragment() const { return *descriptor_.fragmentFunction->fragment(); }
    bool blending() const { return descriptor_.blendingEnabled; }
    const std::string& label() const { return descriptor_.label; }

private:
    RenderPipelineDescriptor descriptor_;
};

using RenderPipelineStatePtr = std::shared_ptr<const RenderPipelineState>;

}  // namespace pellix::gpu
