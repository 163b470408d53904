/*
 * Colours a picture through a table built from a 512 x 512 lookup picture. The size is checked
 * first, both in `render`, which hands back input 0 itself on a mismatch, and in `tableFor`, which
 * answers null. Past that check both routes end in `keptTableFor`, which builds a table only when
 * the lookup's pixels differ from the copy kept with the last one.
 */
#include "platform/filters/LookupFilter.hpp"

#include <cstring>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix::filters {
namespace {

// The size must match before any memcmp, or a row could be read past its end. Rows are compared
// one by one because the two pictures may space them differently in memory.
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

const std::shared_ptr<ColourLookup>& LookupFilter::keptTableFor(const img::Bitmap& lookupPicture, bool large) {
    if (!table_ || !samePixels(lookupPicture, tablePixels_)) {
        auto made = ColourLookup::fromPicture(lookupPicture);
        if (!made) core::fatal("LookupFilter: " + made.error());  // callers let only lookup pictures through
        table_ = std::make_shared<ColourLookup>(std::move(*made));
        // A cv::Mat copy shares its pixels, so without the clone a later edit of the picture would
        // change both sides and go unnoticed.
        tablePixels_ = lookupPicture.mat().clone();
    }
    // Asked on a kept table too, as it may have been made for a small picture.
    if (large) table_->prepareForLargePictures();
    return table_;
}

std::shared_ptr<const ColourLookup> LookupFilter::tableFor(const img::Bitmap& lookupPicture, const img::Bitmap& picture) {
    if (lookupPicture.width() != ColourLookup::side || lookupPicture.height() != ColourLookup::side) return nullptr;
    return keptTableFor(lookupPicture, ColourLookup::isLarge(picture));
}

void LookupFilter::renderInto(const std::vector<FramebufferPtr>& inputs, Framebuffer& output) {
    const img::Bitmap& picture = inputs[0]->pixels();
    keptTableFor(inputs[1]->pixels(), ColourLookup::isLarge(picture))->apply(picture, output.writablePixels());
}

}  // namespace pellix::filters
