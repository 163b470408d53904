#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu/Buffer.hpp"
#include "platform/gpu/Pipeline.hpp"

namespace pellix::gpu {

class Drawable;
class CommandQueue;

enum class LoadAction { load, clear, dontCare };

struct ClearColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

struct RenderPassDescriptor {
    TexturePtr texture;  // colour attachment 0
    LoadAction loadAction = LoadAction::load;
    ClearColor clearColor{0, 0, 0, 1};
    // The scissor of the whole pass: its clear and its draws reach only this part of the texture
    // (clipped to it); the rest keeps its pixels. The whole texture when absent.
    std::optional<Region> renderArea = std::nullopt;
};

struct EncodedDraw;
struct EncodedPass;
class CommandBuffer;

// Copies textures, whole or a region of them; runs in order with the buffer's other work.
class BlitCommandEncoder {
public:
    // Source and destination must have the same size; a mismatch is a programming error.
    void copyFromTexture(TexturePtr source, TexturePtr destination);
    // Only the pixels of `region` (clipped to the textures), the rest of the destination as it was.
    void copyFromTexture(TexturePtr source, TexturePtr destination, Region region);
    void endEncoding() {}

private:
    friend class CommandBuffer;
    explicit BlitCommandEncoder(CommandBuffer& buffer) : buffer_(buffer) {}
    CommandBuffer& buffer_;
};

// Records the draws of one render pass; they run when the command buffer is committed.
class RenderCommandEncoder {
public:
    void setRenderPipelineState(RenderPipelineStatePtr pipeline);
    void setVertexBuffer(BufferPtr buffer, std::size_t offset, int index);
    void setVertexBytes(const void* bytes, std::size_t length, int index);
    void setFragmentTexture(TexturePtr texture, int index);
    void setFragmentBuffer(BufferPtr buffer, std::size_t offset, int index);
    void setFragmentBytes(const void* bytes, std::size_t length, int index);
    void drawPrimitives(PrimitiveType type, unsigned vertexStart, unsigned vertexCount);
    void endEncoding();
    std::string label;

private:
    friend class CommandBuffer;
    explicit RenderCommandEncoder(EncodedPass& pass) : pass_(pass) {}
    struct Binding {
        BufferPtr buffer;
        std::size_t offset = 0;
        std::shared_ptr<std::vector<std::byte>> bytes;
    };
    EncodedPass& pass_;
    RenderPipelineStatePtr pipeline_;
    Binding vertexBuffers_[maxBindings];
    Binding fragmentBuffers_[maxBindings];
    TexturePtr fragmentTextures_[maxBindings];
    bool ended_ = false;
};

enum class CommandBufferStatus { notEnqueued, committed, completed };

// A list of render passes run in order on the one queue when committed.
class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
public:
    explicit CommandBuffer(std::shared_ptr<CommandQueue> queue);
    ~CommandBuffer();

    std::string label;
    // Null when the pass has no texture to draw into.
    std::shared_ptr<RenderCommandEncoder> renderCommandEncoder(const RenderPassDescriptor& pass);
    std::shared_ptr<BlitCommandEncoder> blitCommandEncoder();
    // Work of the image kernels (blur, median, morphology): runs in order with the passes.
    void encodeKernel(std::function<void()> work);
    void presentDrawable(std::shared_ptr<Drawable> drawable);
    void addCompletedHandler(std::function<void(CommandBuffer&)> handler);
    void commit();
    void waitUntilCompleted();
    CommandBufferStatus status() const { return status_; }

private:
    friend class CommandQueue;
    void execute();

    std::shared_ptr<CommandQueue> queue_;  // a buffer keeps its queue alive
    struct Step {
        std::unique_ptr<EncodedPass> pass;  // a render pass, or
        std::function<void()> work;         // a kernel or a copy
    };
    void checkOpen() const;
    std::vector<Step> steps_;
    std::vector<std::shared_ptr<Drawable>> drawables_;
    std::vector<std::function<void(CommandBuffer&)>> completedHandlers_;
    std::atomic<CommandBufferStatus> status_{CommandBufferStatus::notEnqueued};
    std::mutex doneMutex_;
    std::condition_variable done_;
};

using CommandBufferPtr = std::shared_ptr<CommandBuffer>;

// The one in-order queue: buffers run in commit order, one at a time, whichever thread commits.
class CommandQueue : public std::enable_shared_from_this<CommandQueue> {
public:
    CommandBufferPtr commandBuffer();
    std::string label;

private:
    friend class CommandBuffer;
    void run(CommandBuffer& buffer);
    std::recursive_mutex executing_;
};

using CommandQueuePtr = std::shared_ptr<CommandQueue>;

}  // namespace pellix::gpu
