/*
 * Records work as a list of steps and runs it on the CPU, on the thread that calls commit().
 * Encoders append to their command buffer: a render encoder snapshots its bindings into draws, a
 * blit encoder turns a copy into a closure. The queue's lock lets one buffer execute at a time;
 * afterwards drawables are presented, handlers called and waiters woken, in that order. Steps
 * share ownership of their resources until execute() clears them, but buffer and texture contents
 * are read at execution, not at recording.
 */
#include "platform/gpu/CommandBuffer.hpp"

#include <cstring>

#include "platform/core/Fatal.hpp"
#include "platform/gpu/Drawable.hpp"

namespace pellix::gpu {

struct EncodedBinding {
    BufferPtr buffer;
    std::size_t offset = 0;
    std::shared_ptr<std::vector<std::byte>> bytes;

    // Called at execution, so it sees what was written to the buffer after recording. Copied bytes
    // take precedence. A 100-byte buffer at offset 16 gives 84 bytes; an offset past the end, or
    // no binding, gives a default BoundBytes.
    BoundBytes resolve() const {
        if (bytes) return {bytes->data(), bytes->size()};
        if (buffer && offset <= buffer->length())
            return {static_cast<const std::byte*>(buffer->contents()) + offset, buffer->length() - offset};
        return {};
    }
};

struct EncodedDraw {
    RenderPipelineStatePtr pipeline;
    EncodedBinding vertexBuffers[maxBindings];
    EncodedBinding fragmentBuffers[maxBindings];
    TexturePtr fragmentTextures[maxBindings];
    PrimitiveType primitive;
    unsigned vertexStart, vertexCount;
};

struct EncodedPass {
    RenderPassDescriptor descriptor;
    std::vector<EncodedDraw> draws;
};

namespace {
// Copies at the call, so the caller may reuse or free its memory before the commit.
std::shared_ptr<std::vector<std::byte>> copyBytes(const void* bytes, std::size_t length) {
    const auto* b = static_cast<const std::byte*>(bytes);
    return std::make_shared<std::vector<std::byte>>(b, b + length);
}
// Compares by identity: the same Texture object, not equal contents.
bool reads(const EncodedDraw& draw, const Texture& texture) {
    for (const auto& bound : draw.fragmentTextures)
        if (bound.get() == &texture) return true;
    return false;
}
// Guards the fixed binding arrays; valid indices run from 0 to maxBindings − 1.
void checkIndex(int index) {
    if (index < 0 || index >= maxBindings) core::fatal("binding index " + std::to_string(index) + " is out of range");
}
}  // namespace

void RenderCommandEncoder::setRenderPipelineState(RenderPipelineStatePtr pipeline) { pipeline_ = std::move(pipeline); }

void RenderCommandEncoder::setVertexBuffer(BufferPtr buffer, std::size_t offset, int index) {
    checkIndex(index);
    vertexBuffers_[index] = {std::move(buffer), offset, nullptr};
}

void RenderCommandEncoder::setVertexBytes(const void* bytes, std::size_t length, int index) {
    checkIndex(index);
    vertexBuffers_[index] = {nullptr, 0, copyBytes(bytes, length)};
}

void RenderCommandEncoder::setFragmentTexture(TexturePtr texture, int index) {
    checkIndex(index);
    fragmentTextures_[index] = std::move(texture);
}

void RenderCommandEncoder::setFragmentBuffer(BufferPtr buffer, std::size_t offset, int index) {
    checkIndex(index);
    fragmentBuffers_[index] = {std::move(buffer), offset, nullptr};
}

void RenderCommandEncoder::setFragmentBytes(const void* bytes, std::size_t length, int index) {
    checkIndex(index);
    fragmentBuffers_[index] = {nullptr, 0, copyBytes(bytes, length)};
}

// Takes a snapshot of the current state, so later set calls affect later draws alone. Bindings are
// not reset: the next draw inherits whatever is not replaced.
void RenderCommandEncoder::drawPrimitives(PrimitiveType type, unsigned vertexStart, unsigned vertexCount) {
    if (ended_) core::fatal("draw on an encoder that has ended");
    if (!pipeline_) core::fatal("draw without a render pipeline state");
    EncodedDraw draw{pipeline_, {}, {}, {}, type, vertexStart, vertexCount};
    for (int i = 0; i < maxBindings; ++i) {
        draw.vertexBuffers[i] = {vertexBuffers_[i].buffer, vertexBuffers_[i].offset, vertexBuffers_[i].bytes};
        draw.fragmentBuffers[i] = {fragmentBuffers_[i].buffer, fragmentBuffers_[i].offset, fragmentBuffers_[i].bytes};
        draw.fragmentTextures[i] = fragmentTextures_[i];
    }
    pass_.draws.push_back(std::move(draw));
}

// Blocks further draws and nothing more; the pass runs at commit whether or not this was called.
void RenderCommandEncoder::endEncoding() { ended_ = true; }

CommandBuffer::CommandBuffer(std::shared_ptr<CommandQueue> queue) : queue_(std::move(queue)) {}
// Defined here, where EncodedPass is complete, as the unique_ptr in each step needs for deletion.
CommandBuffer::~CommandBuffer() = default;

void CommandBuffer::checkOpen() const {
    if (status_ != CommandBufferStatus::notEnqueued) core::fatal("encoding into a committed command buffer");
}

std::shared_ptr<RenderCommandEncoder> CommandBuffer::renderCommandEncoder(const RenderPassDescriptor& pass) {
    if (!pass.texture) return nullptr;
    checkOpen();
    // The encoder keeps a reference to this pass. Its own allocation keeps the address fixed while
    // steps_ grows, until execute() clears the steps; the encoder must not draw after that.
    steps_.push_back({std::make_unique<EncodedPass>(EncodedPass{pass, {}}), nullptr});
    return std::shared_ptr<RenderCommandEncoder>(new RenderCommandEncoder(*steps_.back().pass));
}

std::shared_ptr<BlitCommandEncoder> CommandBuffer::blitCommandEncoder() {
    checkOpen();
    // The encoder holds a plain reference, so it must not outlive this command buffer.
    return std::shared_ptr<BlitCommandEncoder>(new BlitCommandEncoder(*this));
}

void CommandBuffer::encodeKernel(std::function<void()> work) {
    checkOpen();
    steps_.push_back({nullptr, std::move(work)});
}

void BlitCommandEncoder::copyFromTexture(TexturePtr source, TexturePtr destination) {
    if (!source || !destination) return;
    if (source->width() != destination->width() || source->height() != destination->height())
        core::fatal("texture copy between textures of different sizes");
    // Capturing the pointers by value keeps both textures alive until the copy has run.
    buffer_.encodeKernel([source, destination] {
        std::memcpy(destination->data(), source->data(), source->bytesPerRow() * source->height());
    });
}

void BlitCommandEncoder::copyFromTexture(TexturePtr source, TexturePtr destination, Region region) {
    if (!source || !destination) return;
    if (source->width() != destination->width() || source->height() != destination->height())
        core::fatal("texture copy between textures of different sizes");
    // Clipped while recording, so an area wholly outside adds no step. The row copies count 4
    // bytes per pixel.
    const Region r = region.clippedTo(source->width(), source->height());
    if (r.isEmpty()) return;
    buffer_.encodeKernel([source, destination, r] {
        for (int y = r.y; y < r.y + r.height; ++y)
            std::memcpy(destination->row(y) + 4 * std::size_t(r.x), source->row(y) + 4 * std::size_t(r.x),
                        4 * std::size_t(r.width));
    });
}

void CommandBuffer::presentDrawable(std::shared_ptr<Drawable> drawable) {
    if (drawable) drawables_.push_back(std::move(drawable));
}

void CommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler) {
    completedHandlers_.push_back(std::move(handler));
}

void CommandBuffer::commit() {
    if (status_ != CommandBufferStatus::notEnqueued) core::fatal("a command buffer was committed twice");
    // Set before anything runs, so that checkOpen() refuses steps added by a kernel or a handler
    // while the list is being walked.
    status_ = CommandBufferStatus::committed;
    // A handler may drop the last outside reference; this one keeps the members valid to the end
    // of the function.
    auto keepAlive = shared_from_this();
    queue_->run(*this);
    // Comes after run(), so the frame is fully drawn when published, and the queue's lock is
    // already released.
    for (auto& drawable : drawables_) drawable->present();
    drawables_.clear();
    // The status is still committed here: a handler that waited for this same buffer would never
    // return.
    for (auto& handler : completedHandlers_) handler(*this);
    completedHandlers_.clear();
    {
        // Changing the status under the mutex prevents a waiter from testing it, missing the
        // notification and then sleeping for good.
        std::lock_guard lock(doneMutex_);
        status_ = CommandBufferStatus::completed;
    }
    done_.notify_all();
}

void CommandBuffer::waitUntilCompleted() {
    // Without a commit nothing would ever wake the wait, so it returns at once.
    if (status_ == CommandBufferStatus::notEnqueued) return;
    std::unique_lock lock(doneMutex_);
    done_.wait(lock, [&] { return status_ == CommandBufferStatus::completed; });
}

void CommandBuffer::execute() {
    for (const auto& step : steps_) {
        if (step.work) {
            step.work();
            continue;
        }
        const auto& pass = step.pass;
        Texture& target = *pass->descriptor.texture;
        const ClearColor& c = pass->descriptor.clearColor;
        const float4 clearColour{float(c.red), float(c.green), float(c.blue), float(c.alpha)};
        const bool clears = pass->descriptor.loadAction == LoadAction::clear;
        // The first draw clears each row as it goes, sparing a pass over the whole target, unless
        // it reads the target: then every row must be cleared before it starts.
        const bool clearsWithFirstDraw = clears && !pass->draws.empty() && !reads(pass->draws.front(), target);
        const auto& area = pass->descriptor.renderArea;
        // Also serves a pass without draws, which still has to clear its target.
        if (clears && !clearsWithFirstDraw) Rasterizer::clear(target, clearColour, area);
        for (const auto& draw : pass->draws) {
            const bool first = &draw == &pass->draws.front();
            VertexInputs vertexInputs;
            FragmentBindings fragmentBindings;
            for (int i = 0; i < maxBindings; ++i) {
                vertexInputs.buffers[i] = draw.vertexBuffers[i].resolve();
                fragmentBindings.buffers[i] = draw.fragmentBuffers[i].resolve();
                // A raw pointer is enough, since the recorded draw owns the texture until the
                // steps are cleared.
                fragmentBindings.textures[i] = draw.fragmentTextures[i].get();
            }
            Rasterizer::draw({&draw.pipeline->vertex(), &draw.pipeline->fragment(), draw.pipeline->blending(),
                              draw.primitive, draw.vertexStart, draw.vertexCount, &vertexInputs, &fragmentBindings,
                              &target, clearsWithFirstDraw && first ? &clearColour : nullptr, area});
        }
    }
    steps_.clear();
}

CommandBufferPtr CommandQueue::commandBuffer() { return std::make_shared<CommandBuffer>(shared_from_this()); }

void CommandQueue::run(CommandBuffer& buffer) {
    // The mutex is recursive, so a step may commit another buffer to this queue from the same
    // thread without blocking itself.
    std::lock_guard lock(executing_);
    buffer.execute();
}

}  // namespace pellix::gpu
