/*
 * Sets up the GPU objects shared by the process and moves pixels between pictures in memory and
 * textures. Pictures become textures by copying rows, after a redraw when their scale is not 1;
 * textures become pictures by reading their bytes back, which needs the earlier GPU work finished
 * first. A missing device or shader library, or a texture refused in `getTextureOf`, ends the
 * program, while the picture conversions to textures report failure as null.
 */
#include "render/RenderingResources.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Console.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/ui/ImageView.hpp"
#include "render/ViewRendering.hpp"
#include "resources/shaders/DefaultLibrary.hpp"

namespace pellix {

RenderingResources& RenderingResources::shared() {
    // The instance is made on first use, once even if several threads arrive together, and never
    // deleted, so objects destroyed at exit can still use it.
    static RenderingResources* instance = new RenderingResources();
    return *instance;
}

RenderingResources::RenderingResources() {
    device = gpu::Device::systemDefault();
    if (!device) core::fatal("no GPU device");
    commandQueue = device->newCommandQueue();
    // The built-in library is installed only when the device has none, and then the device is
    // asked again.
    if (!device->newDefaultLibrary()) shaders::installDefaultLibrary();
    defaultLibrary = device->newDefaultLibrary();
    if (!defaultLibrary) core::fatal("no default shader library");
    // Four corners in triangle strip order: bottom left, bottom right, top left, top right. Clip
    // space has y pointing up while texture rows count down, so the corner (-1, -1) takes the
    // coordinate (0, 1), and the picture is drawn upright.
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const float coordinates[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    standardVertexBuffer = device->newBuffer(quad, sizeof quad);
    standardTextureBuffer = device->newBuffer(coordinates, sizeof coordinates);
    standardVertexFunction = defaultLibrary->newFunctionWithName("common_vertex_func");
    standardTransformVertexFunction = defaultLibrary->newFunctionWithName("vertex_func_transform");
    metalTextureCacheRef = std::make_shared<gpu::TextureCache>(device);
}

gpu::TexturePtr RenderingResources::getTextureFrom(const std::shared_ptr<img::Image>& image) const {
    if (!image) return nullptr;
    if (image->scale() == 1) {
        // At scale 1 a point is a pixel: the upright pixels are the texture, no redraw needed.
        if (!image->pixels() || image->pixels()->empty()) return nullptr;
        if (image->orientation() == img::Orientation::up) return textureWithPixels(*image->pixels());
        return textureWithPixels(image->uprightBitmap());
    }
    // Redraw at scale 1 through an image view: bakes the orientation in and sizes by points.
    ui::ImageView view(image);
    // The frame is in points, so 200 x 100 pixels at scale 2 become a texture of 100 x 50.
    view.setFrame({{0, 0}, image->size()});
    const auto redrawn = renderedImage(view);
    if (!redrawn || !redrawn->pixels() || redrawn->pixels()->empty()) return nullptr;
    return textureWithPixels(*redrawn->pixels());
}

gpu::TexturePtr RenderingResources::textureWithPixels(const img::Bitmap& pixels) const {
    // Every pixel is copied into the texture just below: it starts unfilled.
    auto texture = device->newTexture({pixels.width(), pixels.height(), gpu::PixelFormat::bgra8Unorm,
                                       gpu::usageShaderRead | gpu::usageShaderWrite | gpu::usageRenderTarget, false});
    if (texture) copyPixels(pixels, *texture);
    return texture;
}

// Copies only the part that both sides have, at 4 bytes a pixel; the rest of a larger texture
// keeps its contents. Rows are copied one at a time, so the two sides may have different row
// strides.
void RenderingResources::copyPixels(const img::Bitmap& pixels, gpu::Texture& texture) {
    const std::size_t bytes = std::size_t(std::min(pixels.width(), texture.width())) * 4;
    const int rows = std::min(pixels.height(), texture.height());
    // Each piece of work gets about 64 KB of rows: a width of 1024 is 4096 bytes a row, so 16
    // rows. The inner `max` prevents division by zero for an empty width, and the outer one keeps
    // at least one row when a row is longer than 64 KB.
    core::parallelFor(0, rows, std::max(1, int(65536 / std::max<std::size_t>(1, bytes))), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) std::memcpy(texture.row(y), pixels.row(y), bytes);
    });
}

gpu::TexturePtr RenderingResources::getTextureFrom(const gpu::PixelBuffer* pixelBuffer,
                                                   const gpu::TextureCache& cache) const {
    return pixelBuffer ? cache.textureFromPixelBuffer(*pixelBuffer) : nullptr;
}

gpu::TexturePtr RenderingResources::getTextureOf(core::Size2D size) const {
    // Checked before the casts below, because converting NaN or infinity to `int` is undefined.
    // Finite sizes lose their fraction: 100.9 becomes 100.
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        core::fatal("getTextureOf: the size is not finite");
    auto texture = device->newTexture({static_cast<int>(size.width), static_cast<int>(size.height),
                                       gpu::PixelFormat::bgra8Unorm,
                                       gpu::usageShaderRead | gpu::usageShaderWrite | gpu::usageRenderTarget});
    if (!texture)
        core::fatal("getTextureOf: the device refused a texture of " + std::to_string(size.width) + " x " +
                    std::to_string(size.height));
    return texture;
}

// Buffers of one queue run in the order they were committed, so waiting for this empty one waits
// for those before it. Work encoded in a buffer that is not yet committed is not waited for.
void RenderingResources::flushCommandQueue() const {
    auto buffer = commandQueue->commandBuffer();
    if (!buffer) return;
    buffer->label = "Flush CommandBuffer";
    buffer->commit();
    buffer->waitUntilCompleted();
}

void RenderingResources::clearTextureWithTexture(const gpu::TexturePtr& texture, std::array<float, 4> color,
                                                 const gpu::CommandBufferPtr& commandBuffer,
                                                 std::optional<gpu::Region> area) const {
    if (!texture) return;
    auto buffer = commandBuffer ? commandBuffer : commandQueue->commandBuffer();
    if (!commandBuffer) buffer->label = "ClearColor CommandBuffer";
    gpu::RenderPassDescriptor pass;
    pass.texture = texture;
    pass.loadAction = gpu::LoadAction::clear;
    pass.clearColor = {color[0], color[1], color[2], color[3]};
    pass.renderArea = area;
    // Nothing is drawn: the load action does the clearing, so opening and ending the pass is
    // enough.
    if (auto encoder = buffer->renderCommandEncoder(pass)) encoder->endEncoding();
    // A buffer passed in stays uncommitted, so the clear takes effect only when the caller commits
    // it.
    if (!commandBuffer) buffer->commit();
}

// Pass `flush` as false only when the work that writes the texture is known to have finished;
// otherwise the bytes read may be old. A null texture gives a picture with an empty bitmap, not
// null.
std::shared_ptr<img::Image> RenderingResources::imageFrom(const gpu::TexturePtr& texture, bool flush) const {
    if (flush) flushCommandQueue();
    if (!texture) return img::Image::make(img::Bitmap());
    // Every pixel is copied out of the texture just below: the bitmap starts unfilled.
    img::Bitmap pixels(cv::Mat(texture->height(), texture->width(), CV_8UC4));
    texture->getBytes(pixels.row(0), pixels.bytesPerRow(), {0, 0, texture->width(), texture->height()});
    return img::Image::make(std::move(pixels), 1.0, img::Orientation::up);
}

}  // namespace pellix
