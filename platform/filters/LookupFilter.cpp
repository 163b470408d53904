#include "platform/filters/LookupFilter.hpp"

#include <cstring>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix::filters {
namespace {

bool samePixels(const img::Bitmap& picture, const cv::Mat& kept) {
    if (kept.rows != picture.height() || kept.cols != picture.width()) return false;
    const std::size_t bytes = std::size_t(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        if (std::memcmp(picture.row(y), kept.ptr(y), bytes) != 0) return false;
    return true;
}

}  // namespace

FramebufferPtr LookupFilter::render(const std::vector<FramebufferPtr>& inputs) {
    const int width = inputs[1]->width(), height = inputs[1]->height();
    if (width != ColourLookup::side || height != ColourLookup::side) {
        core::log("LookupFilter: a lookup picture is 512 x 512 pixels, not " + std::to_string(width) + " x " +
                  std::to_string(height) + "; the picture passes unchanged");
        return inputs[0];
    }
    return Filter::render(inputs);
}

const ColourLookup& LookupFilter::tableFor(const img::Bitmap& picture, bool large) {
    if (!table_ || !samePixels(picture, tablePixels_)) {
        auto made = ColourLookup::fromPicture(picture);
        if (!made) core::fatal("LookupFilter: " + made.error());  // `render` lets only lookup pictures through
        table_ = std::move(*made);
        tablePixels_ = picture.mat().clone();
    }
    if (large) table_->prepareForLargePictures();
    return *table_;
}

void LookupFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    const img::Bitmap& picture = inputs[0]->pixels();
    tableFor(inputs[1]->pixels(), ColourLookup::isLarge(picture)).apply(picture, output.writablePixels());
}

}  // namespace pellix::filters
