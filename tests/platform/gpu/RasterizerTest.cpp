#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/gpu/Device.hpp"
#include "platform/gpu/Drawable.hpp"

using namespace pellix::gpu;

namespace {

void positionsAndCoordinates(const VertexInputs& in, unsigned id, VertexOut& out) {
    const float4 p = in.buffer<float4>(0)[id];  // x, y, w, and the varying
    out.position = {p.x * p.z, p.y * p.z, 0, p.z};
    out.varyings[0] = p.w;
    out.varyings[1] = 0;
}

// Writes the first varying as red, opaque.
struct VaryingAsRed {
    static float4 shade(const FragmentContext& c) { return {c.varying(0), 0, 0, 1}; }
};

// The same, declaring that it writes every pixel it covers without reading the target (the
// rasteriser then clears only around it).
struct VaryingAsRedOverwriting : VaryingAsRed {
    static constexpr bool overwrites = true;
};

// Adds a tenth of red without alpha: with blending on, each covering draws adds once.
struct AddRed {
    static float4 shade(const FragmentContext&) { return {0.1f, 0, 0, 0}; }
};

struct SampleTexture {
    static float4 shade(const FragmentContext& c) { return c.sample(0, c.uv()); }
};

void quadVertex(const VertexInputs& in, unsigned id, VertexOut& out) {
    const float2 p = in.buffer<float2>(0)[id];
    const float2 t = in.buffer<float2>(1)[id];
    out.position = {p.x, p.y, 0, 1};
    out.varyings[0] = t.x;
    out.varyings[1] = t.y;
}

class Gpu : public ::testing::Test {
protected:
    Gpu() {
        library->addVertex<2>("pw", positionsAndCoordinates);
        library->addVertex<2>("quad", quadVertex);
        library->addFragment<VaryingAsRed>("red");
        library->addFragment<VaryingAsRedOverwriting>("redOverwriting");
        library->addFragment<AddRed>("add");
        library->addFragment<SampleTexture>("sample");
    }
    RenderPipelineStatePtr pipeline(const char* vertex, const char* fragment, bool blending = false) {
        RenderPipelineDescriptor d;
        d.vertexFunction = library->newFunctionWithName(vertex);
        d.fragmentFunction = library->newFunctionWithName(fragment);
        d.blendingEnabled = blending;
        auto p = device->newRenderPipelineState(d);
        EXPECT_TRUE(p) << p.error();
        return *p;
    }
    TexturePtr texture(int w, int h) { return device->newTexture({w, h, PixelFormat::bgra8Unorm, usageRenderTarget}); }
    void draw(const TexturePtr& target, const RenderPipelineStatePtr& p, const std::vector<float>& v0,
              const std::vector<float>& v1, PrimitiveType type, unsigned count, TexturePtr source = nullptr,
              LoadAction load = LoadAction::load) {
        auto buffer = queue->commandBuffer();
        RenderPassDescriptor pass{target, load, {0, 0, 0, 0}};
        auto e = buffer->renderCommandEncoder(pass);
        e->setRenderPipelineState(p);
        e->setVertexBytes(v0.data(), v0.size() * 4, 0);
        if (!v1.empty()) e->setVertexBytes(v1.data(), v1.size() * 4, 1);
        if (source) e->setFragmentTexture(source, 0);
        e->drawPrimitives(type, 0, count);
        e->endEncoding();
        buffer->commit();
    }

    DevicePtr device = Device::systemDefault();
    CommandQueuePtr queue = device->newCommandQueue();
    ShaderLibraryPtr library = std::make_shared<ShaderLibrary>();
};

const std::vector<float> fullQuad = {-1, -1, 1, -1, -1, 1, 1, 1};
const std::vector<float> quadCoordinates = {0, 1, 1, 1, 0, 0, 1, 0};

}  // namespace

TEST_F(Gpu, TrianglesSharingAnEdgeDrawEachPixelExactlyOnce) {
    // Square and odd targets put pixel centres exactly on the diagonal.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{16, 16}, {17, 17}, {33, 20}, {1, 1}}) {
        auto target = texture(w, h);
        draw(target, pipeline("quad", "add", true), fullQuad, quadCoordinates, PrimitiveType::triangleStrip, 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(target->row(y)[4 * x + 2], 26) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST_F(Gpu, AClearedPassShowsTheClearColourWhereverItsDrawDoesNotReach) {
    // A target tall enough to be drawn in many bands, filled with stale bytes first.
    struct Case {
        const char* what;
        std::vector<float> quad;
        unsigned vertices;
        int columnsFrom, columnsTo, rowsFrom, rowsTo;  // drawn red, in eighths of the target, rows upwards
    };
    const Case cases[] = {
        {"left half", {-1, -1, 0, -1, -1, 1, 0, 1}, 4, 0, 4, 0, 8},
        {"middle quarter", {-0.5f, -0.5f, 0, -0.5f, -0.5f, 0, 0, 0}, 4, 2, 4, 2, 4},
        {"the whole target", fullQuad, 4, 0, 8, 0, 8},
        {"off the target", {2, 2, 3, 2, 2, 3, 3, 3}, 4, 0, 0, 0, 0},
        {"too few vertices for a triangle", fullQuad, 2, 0, 0, 0, 0},
    };
    for (const char* fragment : {"red", "redOverwriting"})
        for (const auto& c : cases) {
            auto target = texture(320, 800);
            std::memset(target->data(), 0x5a, target->bytesPerRow() * target->height());
            auto buffer = queue->commandBuffer();
            auto e = buffer->renderCommandEncoder({target, LoadAction::clear, {0, 0, 1, 1}});
            e->setRenderPipelineState(pipeline("quad", fragment));
            e->setVertexBytes(c.quad.data(), 32, 0);
            e->setVertexBytes(quadCoordinates.data(), 32, 1);
            e->drawPrimitives(PrimitiveType::triangleStrip, 0, c.vertices);
            e->endEncoding();
            buffer->commit();
            for (int y = 0; y < 800; ++y)
                for (int x = 0; x < 320; ++x) {
                    const int column = x * 8 / 320, row = (799 - y) * 8 / 800;
                    const bool drawn = column >= c.columnsFrom && column < c.columnsTo && row >= c.rowsFrom && row < c.rowsTo;
                    const std::uint8_t* p = target->row(y) + 4 * x;
                    ASSERT_EQ(p[0], drawn ? 0 : 255) << fragment << ", " << c.what << " at " << x << "," << y;  // cleared blue
                    ASSERT_EQ(p[3], 255) << fragment << ", " << c.what << " at " << x << "," << y;
                }
        }
}

TEST_F(Gpu, ADrawThatReadsItsClearedTargetSeesItClearedEverywhere) {
    // The top half samples the bottom half, which it never draws: all of it must be clear before
    // the draw starts.
    auto target = texture(64, 512);
    std::memset(target->data(), 0x5a, target->bytesPerRow() * target->height());
    const std::vector<float> topHalf = {-1, 0, 1, 0, -1, 1, 1, 1};
    const std::vector<float> bottomHalfCoordinates = {0, 1, 1, 1, 0, 0.5f, 1, 0.5f};
    auto buffer = queue->commandBuffer();
    auto e = buffer->renderCommandEncoder({target, LoadAction::clear, {0, 1, 0, 1}});
    e->setRenderPipelineState(pipeline("quad", "sample"));
    e->setVertexBytes(topHalf.data(), 32, 0);
    e->setVertexBytes(bottomHalfCoordinates.data(), 32, 1);
    e->setFragmentTexture(target, 0);
    e->drawPrimitives(PrimitiveType::triangleStrip, 0, 4);
    e->endEncoding();
    buffer->commit();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(target->row(y)[4 * x + 1], 255) << x << "," << y;  // green
}

TEST_F(Gpu, VaryingsInterpolatePerspectiveCorrectly) {
    // One triangle; the far corner has w = 3. Halfway along the bottom edge on screen, the
    // varying is (0/1 + 1/3) / (1/1 + 1/3) = 0.25, not the affine 0.5.
    auto target = texture(101, 3);
    const std::vector<float> tri = {-1, -1, 1, 0, 1, -1, 3, 1, -1, 1, 1, 0};
    draw(target, pipeline("pw", "red"), tri, {}, PrimitiveType::triangle, 3);
    const int red = target->row(2)[4 * 50 + 2];
    EXPECT_NEAR(red, 0.25 * 255, 3);
}

TEST_F(Gpu, SamplingBetweenTexelsBlendsThemAndOneToOneCopiesExactly) {
    auto source = texture(2, 1);
    const std::uint8_t texels[8] = {0, 0, 0, 255, 200, 100, 50, 255};
    source->replaceRegion({0, 0, 2, 1}, texels, 8);
    // A 1-pixel target samples the middle of the two texels.
    auto one = texture(1, 1);
    draw(one, pipeline("quad", "sample"), fullQuad, quadCoordinates, PrimitiveType::triangleStrip, 4, source);
    EXPECT_NEAR(one->row(0)[0], 100, 1);
    EXPECT_NEAR(one->row(0)[1], 50, 1);
    // A target of the source's size gets the texels themselves.
    auto same = texture(2, 1);
    draw(same, pipeline("quad", "sample"), fullQuad, quadCoordinates, PrimitiveType::triangleStrip, 4, source);
    EXPECT_EQ(0, std::memcmp(same->row(0), texels, 8));
}

TEST_F(Gpu, CommitsFromManyThreadsAllRun) {
    auto p = pipeline("quad", "red");
    std::vector<TexturePtr> targets;
    for (int i = 0; i < 8; ++i) targets.push_back(texture(32, 32));
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            const std::vector<float> coords = {1, 1, 1, 1, 1, 1, 1, 1};  // varying 0 = 1: full red
            draw(targets[i], p, fullQuad, coords, PrimitiveType::triangleStrip, 4);
        });
    for (auto& t : threads) t.join();
    for (auto& t : targets) EXPECT_EQ(t->row(31)[4 * 31 + 2], 255);
}

TEST_F(Gpu, PipelineFailsForAMissingOrWrongStageFunction) {
    RenderPipelineDescriptor d;
    d.vertexFunction = library->newFunctionWithName("quad");
    d.fragmentFunction = library->newFunctionWithName("no_such_function");
    EXPECT_FALSE(device->newRenderPipelineState(d));
    d.fragmentFunction = library->newFunctionWithName("quad");  // a vertex function
    EXPECT_FALSE(device->newRenderPipelineState(d));
}

TEST_F(Gpu, TexturesRejectSizesTheDeviceCannotHold) {
    EXPECT_EQ(device->newTexture({0, 5}), nullptr);
    EXPECT_EQ(device->newTexture({-3, 5}), nullptr);
    EXPECT_EQ(device->newTexture({Device::maxTextureSide + 1, 1}), nullptr);
    auto t = device->newTexture({3, 2});
    ASSERT_NE(t, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i) EXPECT_EQ(t->row(y)[i], 0);
}

TEST_F(Gpu, PresentingADrawablePublishesItsTextureToTheLayer) {
    auto layer = std::make_shared<DrawableLayer>();
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    layer->setDrawableSize(4, 4);
    int presents = 0;
    layer->onPresent = [&] { ++presents; };
    auto first = layer->nextDrawable();
    auto buffer = queue->commandBuffer();
    buffer->presentDrawable(first);
    EXPECT_EQ(layer->presentedTexture(), nullptr);  // not before the buffer ran
    buffer->commit();
    EXPECT_EQ(layer->presentedTexture(), first->texture());
    EXPECT_EQ(presents, 1);
    EXPECT_NE(layer->nextDrawable()->texture(), first->texture());
}
