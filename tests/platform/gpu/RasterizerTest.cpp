/*
 * Draws quads and triangles with shader functions written in C++ and compares the target's bytes
 * with values worked out from the geometry. The fixture registers the functions by name; a test
 * builds a pipeline from two of them, opens a pass on a target, sets vertex data in slots 0 and 1,
 * and the drawing takes effect at commit(). Targets store blue, green, red, alpha, with row 0 at
 * the top, while y in vertex positions points up. Many targets start with stale bytes, so that a
 * pixel wrongly left alone or wrongly written shows. The last group of checks follows a layer's
 * drawables from being handed out to being presented.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <tuple>
#include <thread>

#include "platform/gpu/Device.hpp"
#include "platform/gpu/Drawable.hpp"

using namespace pellix::gpu;

namespace {

// Multiplying x and y by w cancels the later division by w, so a vertex lands on screen at the x
// and y given. The w then affects only how the varying is interpolated.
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
    // The shading is inherited, so both fragments must leave the same picture; the clearing tests
    // run each case with both to hold the shortcut to that.
    static constexpr bool overwrites = true;
};

// Adds a tenth of red without alpha: with blending on, each covering draws adds once.
struct AddRed {
    static float4 shade(const FragmentContext&) { return {0.1f, 0, 0, 0}; }
};

struct SampleTexture {
    static float4 shade(const FragmentContext& c) { return c.sample(0, c.uv()); }
};

// With w fixed at 1 the two varyings run linearly across the screen. The "red" fragments take the
// first as their colour, and "sample" uses the pair as texture coordinates.
void quadVertex(const VertexInputs& in, unsigned id, VertexOut& out) {
    const float2 p = in.buffer<float2>(0)[id];
    const float2 t = in.buffer<float2>(1)[id];
    out.position = {p.x, p.y, 0, 1};
    out.varyings[0] = t.x;
    out.varyings[1] = t.y;
}

// Each test gets a fresh fixture, and so its own queue and library, on the system's default
// device.
class Gpu : public ::testing::Test {
protected:
    Gpu() {
        // The 2 matches the two varyings each vertex function writes, which is why the first one
        // sets its unused second varying to 0.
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
    // Draws once in a pass of its own. By default the target's pixels are kept, so on a new
    // texture the background is zero. An empty v1 leaves slot 1 unset, which suits "pw", as it
    // reads slot 0 alone.
    void draw(const TexturePtr& target, const RenderPipelineStatePtr& p, const std::vector<float>& v0,
              const std::vector<float>& v1, PrimitiveType type, unsigned count, TexturePtr source = nullptr,
              LoadAction load = LoadAction::load) {
        auto buffer = queue->commandBuffer();
        RenderPassDescriptor pass{target, load, {0, 0, 0, 0}};
        auto e = buffer->renderCommandEncoder(pass);
        e->setRenderPipelineState(p);
        // Lengths are in bytes, four for each float.
        e->setVertexBytes(v0.data(), v0.size() * 4, 0);
        if (!v1.empty()) e->setVertexBytes(v1.data(), v1.size() * 4, 1);
        if (source) e->setFragmentTexture(source, 0);
        e->drawPrimitives(type, 0, count);
        e->endEncoding();
        buffer->commit();
    }

    // Must stay declared before the queue, whose initialiser uses it: members are initialised in
    // the order they are declared.
    DevicePtr device = Device::systemDefault();
    CommandQueuePtr queue = device->newCommandQueue();
    ShaderLibraryPtr library = std::make_shared<ShaderLibrary>();
};

// The strip's order is bottom left, bottom right, top left, top right, so its two triangles share
// the diagonal from bottom right to top left.
const std::vector<float> fullQuad = {-1, -1, 1, -1, -1, 1, 1, 1};
// The second coordinate runs downwards, 0 at the top vertices and 1 at the bottom ones, so a
// sampled texture comes out upright.
const std::vector<float> quadCoordinates = {0, 1, 1, 1, 0, 0, 1, 0};

}  // namespace

TEST_F(Gpu, TrianglesSharingAnEdgeDrawEachPixelExactlyOnce) {
    // Square and odd targets put pixel centres exactly on the diagonal.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{16, 16}, {17, 17}, {33, 20}, {1, 1}}) {
        auto target = texture(w, h);
        draw(target, pipeline("quad", "add", true), fullQuad, quadCoordinates, PrimitiveType::triangleStrip, 4);
        // 0.1 * 255 = 25.5 is stored as 26. A pixel missed by both triangles would stay 0, and one
        // drawn by both would hold about twice as much.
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
    // Positions run from -1 to 1, so -0.5 is a quarter of the way across, or 2 eighths, and 0 is 4
    // eighths. The last two cases draw nothing, and the clear must still fill the whole target.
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
                    // An eighth is 40 columns or 100 rows. The row is counted from the bottom to
                    // match positions: y = 799 gives row 0 and y = 0 gives row 7.
                    const int column = x * 8 / 320, row = (799 - y) * 8 / 800;
                    const bool drawn = column >= c.columnsFrom && column < c.columnsTo && row >= c.rowsFrom && row < c.rowsTo;
                    const std::uint8_t* p = target->row(y) + 4 * x;
                    // Red is not compared, because the first coordinate makes it rise from left to
                    // right. Blue is enough to tell the two apart: the clear sets it to 255 and
                    // both fragments write 0.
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
    // The coordinates run from 0.5 at the quad's top to 1 at its bottom, so row y of the 512
    // samples row y + 256.
    const std::vector<float> bottomHalfCoordinates = {0, 1, 1, 1, 0, 0.5f, 1, 0.5f};
    auto buffer = queue->commandBuffer();
    auto e = buffer->renderCommandEncoder({target, LoadAction::clear, {0, 1, 0, 1}});
    e->setRenderPipelineState(pipeline("quad", "sample"));
    e->setVertexBytes(topHalf.data(), 32, 0);
    e->setVertexBytes(bottomHalfCoordinates.data(), 32, 1);
    // The pass's own target is also the texture it samples. Clearing band by band as the draw goes
    // would let an upper band read 0x5a from rows not yet cleared.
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
    // Four floats a vertex: x, y, w and the varying. Only the second vertex, at the bottom right,
    // has w = 3 and varying 1.
    const std::vector<float> tri = {-1, -1, 1, 0, 1, -1, 3, 1, -1, 1, 1, 0};
    draw(target, pipeline("pw", "red"), tri, {}, PrimitiveType::triangle, 3);
    // Pixel 50 of 101 is centred exactly halfway across. The row's centre lies a sixth of the
    // height above the bottom edge, yet the result is still 0.25: the corners' screen weights 1/3,
    // 1/2 and 1/6 give (1/2 * 1/3) / (1/3 + 1/6 + 1/6).
    const int red = target->row(2)[4 * 50 + 2];
    EXPECT_NEAR(red, 0.25 * 255, 3);
}

TEST_F(Gpu, SamplingBetweenTexelsBlendsThemAndOneToOneCopiesExactly) {
    auto source = texture(2, 1);
    const std::uint8_t texels[8] = {0, 0, 0, 255, 200, 100, 50, 255};
    source->replaceRegion({0, 0, 2, 1}, texels, 8);
    // A 1-pixel target samples the middle of the two texels.
    auto one = texture(1, 1);
    // The only pixel centre has u = 0.5, midway between the texel centres at 0.25 and 0.75, so
    // each counts half: (0 + 200) / 2 = 100 and (0 + 100) / 2 = 50.
    draw(one, pipeline("quad", "sample"), fullQuad, quadCoordinates, PrimitiveType::triangleStrip, 4, source);
    EXPECT_NEAR(one->row(0)[0], 100, 1);
    EXPECT_NEAR(one->row(0)[1], 50, 1);
    // A target of the source's size gets the texels themselves.
    auto same = texture(2, 1);
    // Two pixels across put the centres at u = 0.25 and 0.75, right on the texels, so nothing
    // blends and the bytes must match exactly.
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
            // The threads share the queue and the pipeline, while each has a target of its own, so
            // no two draws write the same pixels.
            draw(targets[i], p, fullQuad, coords, PrimitiveType::triangleStrip, 4);
        });
    // All threads must have returned from their commits before the targets are read.
    for (auto& t : threads) t.join();
    for (auto& t : targets) EXPECT_EQ(t->row(31)[4 * 31 + 2], 255);
}

TEST_F(Gpu, PipelineFailsForAMissingOrWrongStageFunction) {
    RenderPipelineDescriptor d;
    d.vertexFunction = library->newFunctionWithName("quad");
    // Looking up an unknown name does not itself stop the test; the failure is expected when the
    // pipeline is built. The vertex function stays valid in both attempts, so only the fragment
    // function can be the cause.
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
    // Three pixels of four bytes make 12 a row. A new texture starts as zeros, which the tests
    // that draw without clearing count on for their background.
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i) EXPECT_EQ(t->row(y)[i], 0);
}

TEST_F(Gpu, PresentingADrawablePublishesItsTextureToTheLayer) {
    auto layer = std::make_shared<DrawableLayer>();
    // Without a size the layer has nothing to hand out.
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    layer->setDrawableSize(4, 4);
    int presents = 0;
    layer->onPresent = [&] { ++presents; };
    auto first = layer->nextDrawable();
    auto buffer = queue->commandBuffer();
    // This only queues the presentation; the layer's texture and the callback's count change at
    // commit().
    buffer->presentDrawable(first);
    EXPECT_EQ(layer->presentedTexture(), nullptr);  // not before the buffer ran
    buffer->commit();
    EXPECT_EQ(layer->presentedTexture(), first->texture());
    EXPECT_EQ(presents, 1);
    // While the first texture is on screen the next drawable must bring another one, or drawing
    // into it would alter the picture being shown.
    EXPECT_NE(layer->nextDrawable()->texture(), first->texture());
}

TEST_F(Gpu, ARenderAreaLimitsThePassesClearAndDrawsToIt) {
    // A 64 × 300 target (drawn in several bands), stale bytes first; the draw covers columns
    // [quadFrom, quadTo) over the full height, red, and the pass may clear to blue first.
    constexpr int width = 64, height = 300;
    struct Case {
        const char* what;
        std::optional<Region> area;
        Region drawn;  // the area clipped to the target
        int quadFrom, quadTo;
    };
    // Areas count rows from the top. At (-5, -7), a 20 x 30 area keeps 20 - 5 = 15 columns and 30
    // - 7 = 23 rows; at (50, 280), 64 - 50 = 14 columns and 300 - 280 = 20 rows remain. An empty
    // area touches nothing, whereas no area at all means the whole target.
    const Case cases[] = {
        {"inside", Region{10, 100, 20, 150}, {10, 100, 20, 150}, 0, width},
        {"across the draw's edge", Region{20, 40, 30, 200}, {20, 40, 30, 200}, 0, 32},
        {"partly off the target", Region{-5, -7, 20, 30}, {0, 0, 15, 23}, 0, width},
        {"past the far corner", Region{50, 280, 100, 100}, {50, 280, 14, 20}, 0, width},
        {"off the target", Region{70, 10, 5, 5}, {}, 0, width},
        {"empty", Region{10, 10, 0, 40}, {}, 0, width},
        {"none: the whole target", std::nullopt, {0, 0, width, height}, 16, 48},
    };
    // With clearOnly the encoder ends without a pipeline or a draw, and the area must be cleared
    // all the same.
    enum class Work { clearOnly, clearThenDraw, drawOverKeptPixels };
    const std::vector<float> red(8, 1.0f);  // varying 0 = 1 everywhere
    for (const char* fragment : {"red", "redOverwriting"})
        for (const Work work : {Work::clearOnly, Work::clearThenDraw, Work::drawOverKeptPixels})
            for (const auto& c : cases) {
                auto target = texture(width, height);
                std::memset(target->data(), 0x5a, target->bytesPerRow() * height);
                RenderPassDescriptor pass{target, work == Work::drawOverKeptPixels ? LoadAction::load : LoadAction::clear,
                                          {0, 0, 1, 1}, c.area};
                auto buffer = queue->commandBuffer();
                auto e = buffer->renderCommandEncoder(pass);
                if (work != Work::clearOnly) {
                    // Turns column edges into positions: column 0 becomes -1, 16 becomes -0.5, 32
                    // becomes 0 and 64 becomes 1.
                    const float l = 2.0f * c.quadFrom / width - 1, r = 2.0f * c.quadTo / width - 1;
                    const std::vector<float> quad = {l, -1, r, -1, l, 1, r, 1};
                    e->setRenderPipelineState(pipeline("quad", fragment));
                    e->setVertexBytes(quad.data(), 32, 0);
                    e->setVertexBytes(red.data(), 32, 1);
                    e->drawPrimitives(PrimitiveType::triangleStrip, 0, 4);
                }
                e->endEncoding();
                buffer->commit();
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const bool inArea = x >= c.drawn.x && x < c.drawn.x + c.drawn.width && y >= c.drawn.y &&
                                            y < c.drawn.y + c.drawn.height;
                        const bool inQuad = work != Work::clearOnly && x >= c.quadFrom && x < c.quadTo;
                        // Stale bytes are the default expectation, which covers everything outside
                        // the area and, when the pass keeps its pixels, the part of the area the
                        // quad misses.
                        std::uint8_t expected[4] = {0x5a, 0x5a, 0x5a, 0x5a};
                        // The bytes are in blue, green, red, alpha order, so this is opaque red
                        // and the next one opaque blue. The count of 4 is given because the
                        // strings contain zero bytes.
                        if (inArea && inQuad) std::memcpy(expected, "\x00\x00\xff\xff", 4);
                        else if (inArea && work != Work::drawOverKeptPixels) std::memcpy(expected, "\xff\x00\x00\xff", 4);
                        ASSERT_EQ(0, std::memcmp(target->row(y) + 4 * x, expected, 4))
                            << fragment << ", " << int(work) << ", " << c.what << " at " << x << "," << y;
                    }
            }
}

TEST_F(Gpu, ALayerHandsOutTheFrameOnScreenToRedrawOnlyWhatChanges) {
    // Each step hands out a drawable, fills its redraw area with its own value and presents it
    // (or drops it unpresented); `shown` is what the screen must then show.
    struct Step {
        const char* what;
        std::optional<Region> changing;  // none: a drawable to draw whole
        std::pair<int, int> size;
        Region expectedRedraw;
        bool presented = true;
    };
    // The expected area is the change clipped to the frame: at (6, -2) in 8 x 6, a 5 x 4 change
    // keeps columns 6 to 7 and rows 0 to 1. It is the whole frame when no change is named, when
    // nothing has been shown yet, and after a resize, since there is then no earlier frame of that
    // size to build on.
    const Step steps[] = {
        {"nothing on screen yet", Region{1, 1, 2, 2}, {8, 6}, {0, 0, 8, 6}},
        {"the first change", Region{1, 1, 3, 2}, {8, 6}, {1, 1, 3, 2}},
        {"a second change elsewhere", Region{5, 3, 2, 3}, {8, 6}, {5, 3, 2, 3}},
        {"one partly off the frame", Region{6, -2, 5, 4}, {8, 6}, {6, 0, 2, 2}},
        {"an empty change", Region{3, 3, 0, 0}, {8, 6}, {}},
        {"a change dropped unpresented", Region{0, 0, 4, 4}, {8, 6}, {0, 0, 4, 4}, false},
        {"a change after the dropped one", Region{2, 4, 3, 2}, {8, 6}, {2, 4, 3, 2}},
        {"a whole frame", std::nullopt, {8, 6}, {0, 0, 8, 6}},
        {"a change after a whole frame", Region{0, 5, 8, 1}, {8, 6}, {0, 5, 8, 1}},
        {"a change after a resize", Region{1, 1, 1, 1}, {5, 5}, {0, 0, 5, 5}},
        {"a change at the new size", Region{4, 4, 3, 3}, {5, 5}, {4, 4, 1, 1}},
    };
    auto layer = std::make_shared<DrawableLayer>();
    std::vector<std::uint8_t> shown;
    std::uint8_t value = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const auto [w, h] = s.size;
        // The size is set only when it differs, so that the steps at one size build on the frame
        // already on screen.
        if (layer->drawableWidth() != w || layer->drawableHeight() != h) {
            layer->setDrawableSize(w, h);
            shown.assign(std::size_t(w) * h * 4, 0);
        }
        const auto drawable = s.changing ? layer->nextDrawable(*s.changing) : layer->nextDrawable();
        ASSERT_TRUE(drawable);
        const Region r = drawable->redrawArea();
        EXPECT_EQ(std::tuple(r.x, r.y, r.width, r.height),
                  std::tuple(s.expectedRedraw.x, s.expectedRedraw.y, s.expectedRedraw.width, s.expectedRedraw.height));
        // A new value for each step, dropped ones included, makes pixels left over from an earlier
        // step recognisable.
        ++value;
        std::vector<std::uint8_t> frame(shown);  // what the drawable must hold once drawn
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                // Only the redraw area is written here. The rest of the drawable must already hold
                // the frame on screen, and the comparison after presenting checks that.
                std::memset(drawable->texture()->row(y) + 4 * x, value, 4);
                std::memset(frame.data() + (std::size_t(y) * w + x) * 4, value, 4);
            }
        // The dropped step leaves shown as it was, so the next drawable must build on the last
        // presented frame and carry none of the dropped pixels.
        if (!s.presented) continue;
        drawable->present();
        shown = frame;
        const auto& presented = *layer->presentedTexture();
        // The frame is compared as one block, which counts on the texture's rows following one
        // another without padding at these widths.
        ASSERT_EQ(0, std::memcmp(presented.data(), shown.data(), shown.size()));
    }
}
