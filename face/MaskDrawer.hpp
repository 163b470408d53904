#pragma once
#include <memory>

#include "platform/gpu/CommandBuffer.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// One editable mask (white is selected) that brush dabs paint into or erase from.
class MaskDrawer {
public:
    enum class OperationType : int { draw = 0, remove = 1 };

    // A width × height mask, opaque black.
    MaskDrawer(bool isSmoothBrush, double width, double height);

    OperationType drawingMode = OperationType::draw;
    const gpu::TexturePtr& maskTexture() const { return maskTexture_; }
    bool isSmoothBrush() const { return isSmoothBrush_; }

    // Replaces the whole mask by a picture, stretched to the mask's pixel size when its own differs.
    void setMask(const std::shared_ptr<img::Image>& image);
    // Encodes one dab into the caller's buffer: centre (x, y) and extent (width, height) as fractions
    // of the mask, origin top left.
    void stamp(gpu::CommandBuffer& commandBuffer, double x, double y, double width, double height);

private:
    bool isSmoothBrush_;
    gpu::TexturePtr maskTexture_;
};

}  // namespace pellix
