/*
 * Colours a picture through a lookup picture and blends the result over a drawn texture, putting
 * the colouring off until something needs it. Choosing a lookup only builds its table and parks it
 * with the pictures in `waiting_`. The first draw may then colour and blend row by row straight
 * from that table, which leaves `filteredTexture_` untouched. Reading `filteredTexture()` instead
 * takes the parked choice out and runs the lookup filter, whose result ends up in
 * `filteredTexture_`. A new choice replaces a parked one, so of several quick choices only the
 * last can still be coloured.
 */
#include "effects/LookupBlend_Metal.hpp"

#include <cstring>

#include "foundation/ImageHelpers.hpp"
#include "foundation/SessionLog.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/filters/PictureSource.hpp"
#include "platform/filters/ProcessingQueue.hpp"
#include "resources/shaders/IntensityBlend.hpp"

namespace pellix {
namespace lookup_blend {

// The picture's pixels upright, shared when they already are.
img::Bitmap uprightPixels(const img::Image& image) {
    // Dereferences the pixels without a check, so a caller must first have ruled out a picture
    // that has none.
    return image.orientation() == img::Orientation::up ? *image.pixels() : image.uprightBitmap();
}

}  // namespace lookup_blend

// `blendsWhileColouring` looks for exactly this pair of function names; a pass made with other
// names through the constructor below always draws with its own shaders.
LookupBlend_Metal::LookupBlend_Metal(core::Size2D size)
    : LookupBlend_Metal(size, "commonBlend_vertex", "fxlaneBlend_fragment") {}

LookupBlend_Metal::LookupBlend_Metal(core::Size2D size, std::string vertexFunction, std::string fragmentFunction)
    : FxlaneBlend_Metal(size, std::move(vertexFunction), std::move(fragmentFunction)),
      lookupFilter(std::make_shared<filters::LookupFilter>()) {}

void LookupBlend_Metal::generateFilteredTexture(const img::ImagePtr& image, const img::ImagePtr& lookup) {
    SessionLog log;
    log.startSession();
    // Returning here leaves `waiting_` alone too, so an earlier choice that is still parked stays
    // valid.
    if (!image || !image->pixels() || image->pixels()->empty()) {
        core::log("LookupBlend_Metal: no picture to colour; the filtered picture stays as it was");
        return;
    }
    if (!lookup || !lookup->pixels() || lookup->pixels()->empty()) {
        core::log("LookupBlend_Metal: no lookup picture; the picture stays unchanged");
        generateFilteredTexture(image);
        return;
    }
    const img::Bitmap upright = lookup_blend::uprightPixels(*image);
    auto table = lookupFilter->tableFor(lookup_blend::uprightPixels(*lookup), upright);
    // Without a table there is nothing to park, so the filter runs at once; its last step goes
    // through the one-picture overload, which also clears any older choice.
    if (!table) {
        // The lookup filter says why and lets the picture through.
        runLookupFilter(image, lookup);
        return;
    }
    // `drawn` starts as false again with each choice, which gives the next draw its one chance to
    // colour and blend together.
    waiting_ = Waiting{image, lookup, upright, std::move(table)};
    log.printLog("LookUp Filter");
    log.startSession();
    log.printLog("LookUp Filter");
}

void LookupBlend_Metal::generateFilteredTexture(const img::ImagePtr& image) {
    // Cleared first, or the next read of `filteredTexture()` would run the old choice and replace
    // the picture set here.
    waiting_.reset();
    FxlaneBlend_Metal::generateFilteredTexture(image);
}

gpu::TexturePtr LookupBlend_Metal::filteredTexture() {
    if (waiting_) {
        // Moved into a local because the run clears `waiting_`, and the references handed to it
        // would otherwise point into the cleared value.
        const Waiting waiting = std::move(*waiting_);
        waiting_.reset();
        runLookupFilter(waiting.image, waiting.lookup);
    }
    return filteredTexture_;
}

void LookupBlend_Metal::drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) {
    // The order of the tests matters: `blendsWhileColouring` reads `waiting_` without checking it.
    if (!waiting_ || waiting_->drawn || !blendsWhileColouring(texture)) {
        FxlaneBlend_Metal::drawWithTexture(texture, maskTexture);
        return;
    }
    // The choice is marked but kept, so a later read of `filteredTexture()` can still run the
    // filter on it.
    waiting_->drawn = true;
    if (!resources->commandQueue) core::fatal("fxlaneBlend: no command queue");
    auto buffer = resources->commandQueue->commandBuffer();
    buffer->label = "fxlaneBlend CommandBuffer";
    // Everything is captured by value, so the kernel does not depend on `waiting_`, which may be
    // replaced or cleared, and it uses the intensity as it was at this draw.
    buffer->encodeKernel([table = waiting_->table, picture = waiting_->upright, source = texture,
                          target = blenedTexture(), weight = shaders::intensityWeight(filterIntensity)] {
        const int width = target->width();
        const std::size_t rowBytes = target->bytesPerRow();
        core::parallelFor(0, target->height(), core::rowGrainFor(width), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                // At weight 0 none of the lookup's colour would show, so the row is copied without
                // being coloured.
                if (weight == 0) std::memcpy(target->row(y), source->row(y), rowBytes);
                else table->applyRowOver(picture.row(y), source->row(y), target->row(y), width, weight);
            }
        });
    });
    buffer->commit();
}

bool LookupBlend_Metal::blendsWhileColouring(const gpu::TexturePtr& texture) const {
    if (!texture || vertexFunctionName() != "commonBlend_vertex" || fragmentFunctionName() != "fxlaneBlend_fragment")
        return false;
    const gpu::TexturePtr target = blenedTexture();
    const img::Bitmap& picture = waiting_->upright;
    // Rows are paired by their number with no scaling. With a 1000 × 800 picture and a 500 × 400
    // target, the loop would reach only rows 0 to 399 and 500 pixels of each, the picture's top
    // left quarter, so such a draw is left to the base class.
    return target->width() == picture.width() && target->height() == picture.height() &&
           texture->width() == picture.width() && texture->height() == picture.height();
}

void LookupBlend_Metal::runLookupFilter(const img::ImagePtr& image, const img::ImagePtr& lookup) {
    SessionLog log;
    log.startSession();
    auto picture = filters::PictureSource::make(image);
    auto table = filters::PictureSource::make(lookup);
    gpu::TexturePtr target = textureToDrawInto(picture->outputImageSize());
    img::ImagePtr result;
    // One trip to the processing queue for the whole run: each of its steps would otherwise make
    // one, and a trip is a thread woken and waited for.
    filters::ProcessingQueue::runSynchronously([&] {
        // Input 0 is the picture and input 1 the lookup. Both inputs, the capture request and the
        // frame to draw into are set up before either source is processed.
        picture->addTarget(lookupFilter, 0);
        table->addTarget(lookupFilter, 1);
        lookupFilter->useNextFrameForImageCapture();
        // The `cv::Mat` is only a header over the texture's own memory, so what the filter writes
        // there is already in the texture.
        lookupFilter->renderNextFrameInto(filters::Framebuffer::over(
            img::Bitmap(cv::Mat(target->height(), target->width(), CV_8UC4, target->data(), target->bytesPerRow())), target));
        picture->processImage();
        table->processImage();
        result = lookupFilter->imageFromCurrentFramebuffer();
    });
    log.printLog("LookUp Filter");
    log.startSession();
    // The same pixels are wrapped again as upright, not copied, which keeps the address comparison
    // below meaningful.
    if (result && result->pixels()) result = img::Image::make(result->pixels(), result->scale(), img::Orientation::up);
    log.printLog("LookUp Filter");
    // Drawn straight into the texture (not so when the lookup picture was refused, when it is
    // let go so that the picture can be copied into it).
    if (result && result->pixels() && result->pixels()->row(0) == target->data()) filteredTexture_ = target;
    target.reset();
    generateFilteredTexture(result);
    // The filter's frame would keep the texture from being drawn into again next time.
    lookupFilter->removeOutputFramebuffer();
}

gpu::TexturePtr LookupBlend_Metal::textureToDrawInto(core::Size2D size) const {
    // A use count of 1 means that only this pass holds the texture. With another holder, drawing
    // into it would change a picture still in use elsewhere.
    const bool reusable = filteredTexture_ && filteredTexture_.use_count() == 1 &&
                          filteredTexture_->width() == static_cast<int>(size.width) &&
                          filteredTexture_->height() == static_cast<int>(size.height);
    return reusable ? filteredTexture_ : resources->getTextureOf(size);
}

void LookupBlend_Metal::generateFilteredTexture(const img::ImagePtr& image, const std::optional<std::string>& lookupName) {
    // No name and an unknown name both give a null lookup, so the picture is kept uncoloured; only
    // the unknown name is logged here.
    const img::ImagePtr lookup = lookupName ? zvr_imageWithName(*lookupName) : nullptr;
    if (lookupName && !lookup) core::log("LookupBlend_Metal: the bundle has no lookup picture \"" + *lookupName + "\"");
    generateFilteredTexture(image, lookup);
}

}  // namespace pellix
