/*
 * Feeds an existing texture into a filter chain: it can first flush the texture's command queue,
 * then delivers a framebuffer whose bitmap points straight at the texture's memory.
 */
#include "platform/filters/TextureSource.hpp"

#include "platform/filters/ProcessingQueue.hpp"

namespace pellix::filters {

std::shared_ptr<TextureSource> TextureSource::make(gpu::TexturePtr texture, gpu::CommandQueuePtr queue) {
    if (!texture) return nullptr;
    auto source = std::shared_ptr<TextureSource>(new TextureSource());
    source->texture_ = std::move(texture);
    source->queue_ = std::move(queue);
    return source;
}

void TextureSource::processTexture() {
    // An empty buffer on the in-order queue gets its turn once the buffer running there has
    // finished, so its writes are in the pixels.
    if (queue_) {
        auto flush = queue_->commandBuffer();
        flush->label = "TextureSource Flush CommandBuffer";
        flush->commit();
        flush->waitUntilCompleted();
    }
    ProcessingQueue::runSynchronously([this] {
        gpu::Texture& t = *texture_;
        img::Bitmap pixels(cv::Mat(t.height(), t.width(), CV_8UC4, t.data(), t.bytesPerRow()));
        deliver(Framebuffer::wrap(std::move(pixels), texture_));
    });
}

}  // namespace pellix::filters
