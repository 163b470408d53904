#pragma once
#include "platform/gpu/CommandBuffer.hpp"

namespace pellix::gpu {

// Image kernels on textures, encoded into a command buffer like a pass. Median and morphology
// read zero outside the texture; the Gaussian blur repeats the edge.
class MedianKernel {
public:
    explicit MedianKernel(int diameter) : diameter_(diameter) {}
    void encode(CommandBuffer& buffer, TexturePtr source, TexturePtr destination) const;

private:
    int diameter_;
};

class GaussianBlurKernel {
public:
    explicit GaussianBlurKernel(float sigma) : sigma_(sigma) {}
    void encode(CommandBuffer& buffer, TexturePtr source, TexturePtr destination) const;
    void encodeInPlace(CommandBuffer& buffer, TexturePtr texture) const { encode(buffer, texture, texture); }

private:
    float sigma_;
};

enum class Morphology { erode, dilate };

// A rectangular kernel of ones: erosion takes the minimum, dilation the maximum.
class MorphologyKernel {
public:
    MorphologyKernel(Morphology kind, int width, int height) : kind_(kind), width_(width), height_(height) {}
    void encode(CommandBuffer& buffer, TexturePtr source, TexturePtr destination) const;

private:
    Morphology kind_;
    int width_, height_;
};

}  // namespace pellix::gpu
