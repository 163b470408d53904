#include "platform/filters/Framebuffer.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/Fatal.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/filters/ColourLookup.hpp"
#include "platform/filters/FrameMemory.hpp"
#include "platform/core/CpuFeatures.hpp"

namespace pellix::filters {

FramebufferPtr Framebuffer::make(int width, int height, double scale) {
    auto frame = FramebufferPtr(new Framebuffer());
    frame->width_ = width;
    frame->height_ = height;
    frame->scale_ = scale;
    frame->writable_ = true;
    frame->pixels_ = img::Bitmap(newFrameMatrix(height, width));
    return frame;
}

FramebufferPtr Framebuffer::wrap(img::Bitmap pixels, std::shared_ptr<const void> owner, double scale) {
    auto frame = FramebufferPtr(new Framebuffer());
    frame->width_ = pixels.width();
    frame->height_ = pixels.height();
    frame->scale_ = scale;
    frame->pixels_ = std::move(pixels);
    frame->owner_ = std::move(owner);
    return frame;
}

FramebufferPtr Framebuffer::over(img::Bitmap pixels, std::shared_ptr<const void> owner, double scale) {
    auto frame = wrap(std::move(pixels), std::move(owner), scale);
    frame->writable_ = true;
    return frame;
}

FramebufferPtr Framebuffer::deferred(const FramebufferPtr& base, ColourStages stages) {
    if (stages.empty()) return base;
    auto frame = FramebufferPtr(new Framebuffer());
    frame->width_ = base->width_;
    frame->height_ = base->height_;
    frame->scale_ = base->scale_;
    if (base->base_) {
        // Still pending: one pass will run the base's steps and these.
        frame->base_ = base->base_;
        frame->stages_ = base->stages_;
        frame->stages_.insert(frame->stages_.end(), stages.begin(), stages.end());
    } else {
        frame->base_ = base;
        frame->stages_ = std::move(stages);
    }
    return frame;
}

const img::Bitmap& Framebuffer::pixels() {
    if (base_) {
        img::Bitmap out(newFrameMatrix(height_, width_));
        applyColourStages(base_->pixels(), out, stages_);
        pixels_ = std::move(out);
        writable_ = true;
        base_.reset();
        stages_.clear();
    }
    return pixels_;
}

img::Bitmap& Framebuffer::writablePixels() {
    if (!writable_ || base_) core::fatal("a filter may only render into a frame it made");
    ++version_;
    return pixels_;
}

img::ImagePtr Framebuffer::image(img::Orientation orientation) {
    const img::Bitmap& shown = pixels();
    return img::Image::make(std::shared_ptr<const img::Bitmap>(shared_from_this(), &shown), 1.0, orientation);
}

img::Bitmap pixelsAtSize(const FramebufferPtr& frame, int width, int height) {
    const img::Bitmap& pixels = frame->pixels();
    if (pixels.width() == width && pixels.height() == height) return pixels;
    cv::Mat stretched;
    cv::resize(pixels.mat(), stretched, {width, height}, 0, 0, cv::INTER_LINEAR);
    return img::Bitmap(stretched);
}

void unpackRow(const std::uint8_t* bgra, const ColourRow& row) {
    float* r = row.red;
    float* g = row.green;
    float* b = row.blue;
    for (int i = 0; i < row.count; ++i) {
        const std::uint8_t* p = bgra + 4 * i;
        const float a = p[3];
        const float k = a > 0 ? 1.0f / a : 0.0f;
        b[i] = std::min(p[0] * k, 1.0f);
        g[i] = std::min(p[1] * k, 1.0f);
        r[i] = std::min(p[2] * k, 1.0f);
    }
}

void packRow(const ColourRow& row, const std::uint8_t* alphaFrom, std::uint8_t* bgra) {
    const float* r = row.red;
    const float* g = row.green;
    const float* b = row.blue;
    for (int i = 0; i < row.count; ++i) {
        const float a = alphaFrom[4 * i + 3];
        std::uint8_t* p = bgra + 4 * i;
        p[0] = static_cast<std::uint8_t>(std::clamp(b[i], 0.0f, 1.0f) * a + 0.5f);
        p[1] = static_cast<std::uint8_t>(std::clamp(g[i], 0.0f, 1.0f) * a + 0.5f);
        p[2] = static_cast<std::uint8_t>(std::clamp(r[i], 0.0f, 1.0f) * a + 0.5f);
        p[3] = static_cast<std::uint8_t>(a);
    }
}

namespace {

// The steps of each row through rows of planes; exact, for any alpha.
void applyByPlanes(const img::Bitmap& source, img::Bitmap& destination, const ColourStages& stages, int y0, int y1) {
    const int width = source.width();
    std::vector<float> planes(static_cast<std::size_t>(width) * 3);
    const ColourRow row{planes.data(), planes.data() + width, planes.data() + 2 * width, width};
    for (int y = y0; y < y1; ++y) {
        unpackRow(source.row(y), row);
        for (const auto& stage : stages) stage->apply(row);
        packRow(row, source.row(y), destination.row(y));
    }
}

bool rowIsOpaque(const std::uint8_t* bgra, int count) {
    // All pixels' bits together, in a loop the compiler runs many pixels wide.
    std::uint32_t all = ~0u;
    for (int i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, bgra + 4 * i, 4);
        all &= pixel;
    }
    return all >> 24 == 255;
}

// One 256-byte table per channel, blue, green, red, for a byte lookup in registers.
struct ChannelTables {
    alignas(64) std::uint8_t bytes[3][256];
};

// The bytes of a row through the tables, sixty-four at a time: each channel's table is four
// registers, read by two 128-byte shuffles chosen by the byte's top bit; alpha is kept.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void lookUpRow(const ChannelTables& tables,
                                                                      const std::uint8_t* in, std::uint8_t* out,
                                                                      std::size_t bytes) {
    __m512i table[3][4];
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 4; ++q) table[c][q] = _mm512_load_si512(tables.bytes[c] + 64 * q);
    constexpr std::uint64_t blue = 0x1111111111111111ull;
    const __mmask64 channel[3] = {blue, blue << 1, blue << 2};
    for (std::size_t i = 0; i < bytes; i += 64) {
        const __mmask64 inRow = bytes - i >= 64 ? ~0ull : (1ull << (bytes - i)) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(inRow, in + i);
        const __mmask64 upper = _mm512_movepi8_mask(v);
        __m512i result = v;
        for (int c = 0; c < 3; ++c) {
            const __m512i low = _mm512_permutex2var_epi8(table[c][0], v, table[c][1]);
            const __m512i high = _mm512_permutex2var_epi8(table[c][2], v, table[c][3]);
            result = _mm512_mask_blend_epi8(channel[c], result, _mm512_mask_blend_epi8(upper, low, high));
        }
        _mm512_mask_storeu_epi8(out + i, inRow, result);
    }
}

// Steps that act on each channel alone, as one table of 256 bytes per channel (alpha kept): where the
// processor has byte permutes, for bands of opaque rows, other rows worked out through planes;
// elsewhere row by row as `ChannelSteps` reads them, a table lookup per channel and pixel (about
// three times as fast as OpenCV's lookup of four channels).
void applyByTables(const img::Bitmap& source, img::Bitmap& destination, const ColourStages& stages) {
    const int width = source.width();
    const int grain = std::max(1, 65536 / std::max(1, width));
    if (!core::hasAVX512ByteShuffles()) {
        const std::optional<ChannelSteps> steps = ChannelSteps::of(stages);
        core::parallelFor(0, source.height(), grain, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) steps->applyRow(source.row(y), destination.row(y), width);
        });
        return;
    }
    float planes[3][256];
    for (int i = 0; i < 256; ++i) planes[0][i] = planes[1][i] = planes[2][i] = i / 255.0f;
    const ColourRow ramp{planes[0], planes[1], planes[2], 256};
    for (const auto& stage : stages) stage->apply(ramp);
    ChannelTables tables;
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) tables.bytes[c][i] = byte(planes[2 - c][i]);
    core::parallelFor(0, source.height(), grain, [&](int y0, int y1) {
        int start = y0;
        const auto flush = [&](int end) {
            for (int y = start; y < end; ++y) lookUpRow(tables, source.row(y), destination.row(y), std::size_t(width) * 4);
        };
        for (int y = y0; y < y1; ++y)
            if (!rowIsOpaque(source.row(y), width)) {
                flush(y);
                applyByPlanes(source, destination, stages, y, y + 1);
                start = y + 1;
            }
        flush(y1);
    });
}

bool sameSteps(const ColourStages& a, const ColourStages& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) { return x->sameAs(*y); });
}

// The lookup table sampled from the steps, made ready for large pictures when asked. The last one
// made is kept while steps of the same kinds with the same parameters come again: a chain run
// again with nothing changed (the full-size run after its preview, the same adjustments applied
// again) then pays only for mapping its pixels, not for sampling and laying out the table.
std::shared_ptr<const ColourLookup> sampledLookupOf(const ColourStages& stages, bool large) {
    static std::mutex mutex;
    static ColourStages keptStages;
    static std::shared_ptr<const ColourLookup> kept;
    static bool keptLarge = false;
    {
        std::lock_guard lock(mutex);
        if (kept && (keptLarge || !large) && sameSteps(keptStages, stages)) return kept;
    }
    auto made = std::make_shared<ColourLookup>(ColourLookup::sampled([&](const ColourRow& row) {
        for (const auto& stage : stages) stage->apply(row);
    }));
    if (large) made->prepareForLargePictures();
    std::lock_guard lock(mutex);
    keptStages = stages;
    kept = made;
    keptLarge = large;
    return made;
}

}  // namespace

bool actsPerChannel(const ColourStages& stages) {
    return std::all_of(stages.begin(), stages.end(), [](const auto& s) { return s->isPerChannel(); });
}

std::optional<ChannelSteps> ChannelSteps::of(const ColourStages& stages) {
    if (!actsPerChannel(stages)) return std::nullopt;
    return ChannelSteps(stages);
}

ChannelSteps::ChannelSteps(ColourStages stages) : stages_(std::move(stages)) {
    float planes[3][256];
    for (int i = 0; i < 256; ++i) planes[0][i] = planes[1][i] = planes[2][i] = i / 255.0f;
    const ColourRow ramp{planes[0], planes[1], planes[2], 256};
    for (const auto& stage : stages_) stage->apply(ramp);
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    for (int i = 0; i < 256; ++i) {
        red_[i] = std::uint32_t(byte(planes[0][i])) << 16;
        green_[i] = std::uint32_t(byte(planes[1][i])) << 8;
        blue_[i] = byte(planes[2][i]) | 0xff000000u;
    }
}

void ChannelSteps::applyRow(const std::uint8_t* in, std::uint8_t* out, int count) const {
    const auto opaque = [&](std::uint32_t p) { return blue_[p & 0xff] | green_[(p >> 8) & 0xff] | red_[(p >> 16) & 0xff]; };
    int i = 0;
    while (i < count) {
        // Four opaque pixels at a time, read before any is written (`in` may be `out`).
        for (; i + 4 <= count; i += 4) {
            std::uint32_t p[4];
            std::memcpy(p, in + 4 * i, 16);
            if ((p[0] & p[1] & p[2] & p[3]) < 0xff000000u) break;
            const std::uint32_t q[4] = {opaque(p[0]), opaque(p[1]), opaque(p[2]), opaque(p[3])};
            std::memcpy(out + 4 * i, q, 16);
        }
        if (i < count) applyPixel(in + 4 * i, out + 4 * i), ++i;
    }
}

void ChannelSteps::applyPixel(const std::uint8_t* in, std::uint8_t* out) const {
    std::uint32_t pixel;
    std::memcpy(&pixel, in, 4);
    if (pixel >= 0xff000000u) {
        pixel = blue_[pixel & 0xff] | green_[(pixel >> 8) & 0xff] | red_[(pixel >> 16) & 0xff];
        std::memcpy(out, &pixel, 4);
        return;
    }
    float r, g, b;
    const ColourRow one{&r, &g, &b, 1};
    unpackRow(in, one);
    for (const auto& stage : stages_) stage->apply(one);
    const std::uint8_t alpha[4] = {0, 0, 0, static_cast<std::uint8_t>(pixel >> 24)};
    packRow(one, alpha, out);
}

void applyColourStages(const img::Bitmap& source, img::Bitmap& destination, const ColourStages& stages) {
    if (actsPerChannel(stages)) {
        applyByTables(source, destination, stages);
        return;
    }
    // Large frames go through a lookup table sampled from the steps (within a level of the exact
    // result, at a fraction of the cost); small ones are worked out exactly.
    if (static_cast<long>(source.width()) * source.height() >= 65536) {
        sampledLookupOf(stages, ColourLookup::isLarge(source))->apply(source, destination);
        return;
    }
    const int grain = std::max(1, 8192 / std::max(1, source.width()));
    core::parallelFor(0, source.height(), grain, [&](int y0, int y1) { applyByPlanes(source, destination, stages, y0, y1); });
}

}  // namespace pellix::filters
