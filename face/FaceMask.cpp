/*
 * Reduces a four-channel mask to one plane per channel and rebuilds photo-sized pixels from those
 * planes on demand. The pixel, texture and picture factories meet in `fromPart`, which narrows the
 * work to the non-zero box before `planeOf` reduces each channel; grey levels enter by a shorter
 * route that builds the opaque alpha directly. In the other direction `expandInto` writes the
 * planes into zeroed pixels for both `texture` and `picture`. A finished mask is handed out as
 * const, so its planes can be shared freely between channels. `MaskTextureOrigin` pairs the last
 * texture made with its mask, which spares a read back.
 */
#include "face/FaceMask.hpp"

#include <algorithm>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "render/RenderingResources.hpp"

namespace pellix {

// `channel` covers only the part, so its box is shifted by `origin` into photo coordinates. A
// channel of zeros returns the default plane, whose empty box tells readers to ignore the
// constant.
std::shared_ptr<const FaceMask::Plane> FaceMask::planeOf(const cv::Mat& channel, cv::Point origin) {
    auto plane = std::make_shared<Plane>();
    const cv::Rect box = cv::boundingRect(channel);
    if (box.empty()) return plane;
    plane->box = box + origin;
    const cv::Mat inside = channel(box);
    double least = 0, most = 0;
    cv::minMaxLoc(inside, &least, &most);
    // Equal extremes mean one value fills the tight box, so no pixels are kept: a solid 40 by 30
    // patch of 255 stores just the box and 255. Otherwise the values are cloned, because `inside`
    // is only a view into the caller's matrix.
    if (least == most) plane->constant = static_cast<std::uint8_t>(most);
    else plane->values = inside.clone();
    return plane;
}

namespace {

// The smallest box holding every pixel that has a byte other than zero; empty when none has.
cv::Rect nonZeroBox(const cv::Mat& bgra) {
    int top = -1, bottom = -1, left = bgra.cols, right = -1;
    for (int y = 0; y < bgra.rows; ++y) {
        const std::uint8_t* row = bgra.ptr<std::uint8_t>(y);
        const auto pixel = [&](int x) {
            // Reading the four bytes as one word tests all channels at once; memcpy does this
            // without alignment or aliasing trouble.
            std::uint32_t word;
            std::memcpy(&word, row + 4 * x, 4);
            return word;
        };
        std::uint32_t any = 0;
        for (int x = 0; x < bgra.cols; ++x) any |= pixel(x);
        // Past this check the row holds a non-zero pixel, which is what stops the two scans below
        // from running off its ends.
        if (!any) continue;
        int first = 0, last = bgra.cols - 1;
        while (!pixel(first)) ++first;
        while (!pixel(last)) --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // Right and bottom are inclusive, hence the + 1: columns 3 to 7 give a width of 5.
    return top < 0 ? cv::Rect() : cv::Rect(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace

// Photo-sized masks mostly hold a face's box: the channels are split and compared inside the box
// of all their values only.
std::shared_ptr<const FaceMask> FaceMask::fromPixels(const cv::Mat& bgra) {
    return fromPart(bgra, {0, 0}, bgra.size());
}

std::shared_ptr<const FaceMask> FaceMask::fromPart(const cv::Mat& bgra, cv::Point origin, cv::Size photo) {
    if (bgra.empty() || bgra.type() != CV_8UC4) return nullptr;
    // The intersection equals the part only when the part fits entirely: 100 columns placed at x =
    // 950 of a 1000-wide photo intersect in 50, so the result is null.
    if ((cv::Rect(origin, bgra.size()) & cv::Rect(cv::Point(), photo)) != cv::Rect(origin, bgra.size())) return nullptr;
    auto mask = std::make_shared<FaceMask>();
    mask->width_ = photo.width;
    mask->height_ = photo.height;
    const cv::Rect box = nonZeroBox(bgra);
    if (box.empty()) {
        // Blank masks still get four planes, since the readers dereference them without a null
        // check.
        mask->planes_.fill(std::make_shared<Plane>());
        return mask;
    }
    const cv::Mat inside = bgra(box);
    cv::Mat previous;
    // A channel is compared only with its predecessor, so in a grey mask green and red reuse the
    // blue plane, while an alpha that differs gets its own.
    for (int c = 0; c < 4; ++c) {
        cv::Mat channel;
        cv::extractChannel(inside, channel, c);
        // Both are new and whole: their bytes compare in one go.
        if (c > 0 && std::memcmp(channel.data, previous.data, channel.total()) == 0) mask->planes_[c] = mask->planes_[c - 1];
        else mask->planes_[c] = planeOf(channel, box.tl() + origin);
        previous = std::move(channel);
    }
    return mask;
}

// The three colour channels point at one plane and alpha is a constant over the photo, so only the
// grey part is ever scanned. Empty `grey` stands for black everywhere.
std::shared_ptr<const FaceMask> FaceMask::fromOpaqueGreyPart(const cv::Mat& grey, cv::Point origin, cv::Size photo) {
    if (photo.empty() || (!grey.empty() && grey.type() != CV_8UC1)) return nullptr;
    if ((cv::Rect(origin, grey.size()) & cv::Rect(cv::Point(), photo)) != cv::Rect(origin, grey.size())) return nullptr;
    auto mask = std::make_shared<FaceMask>();
    mask->width_ = photo.width;
    mask->height_ = photo.height;
    const auto level = grey.empty() ? std::make_shared<Plane>() : planeOf(grey, origin);
    auto opaque = std::make_shared<Plane>();
    opaque->box = cv::Rect(cv::Point(), photo);
    opaque->constant = 255;
    mask->planes_ = {level, level, level, opaque};
    return mask;
}

std::shared_ptr<const FaceMask> FaceMask::fromTexture(const gpu::TexturePtr& texture) {
    if (!texture) return nullptr;
    return fromTexturePart(texture, {0, 0}, {texture->width(), texture->height()});
}

std::shared_ptr<const FaceMask> FaceMask::fromTexturePart(const gpu::TexturePtr& texture, cv::Point origin, cv::Size photo) {
    if (!texture) return nullptr;
    // Queued work may still be writing the texture, so it must finish before its memory is read
    // through the matrix below.
    RenderingResources::shared().flushCommandQueue();
    return fromPart(cv::Mat(texture->height(), texture->width(), CV_8UC4, texture->data(), texture->bytesPerRow()), origin,
                    photo);
}

std::shared_ptr<const FaceMask> FaceMask::fromPicture(const img::ImagePtr& picture) {
    if (!picture || !picture->pixels() || picture->pixels()->empty()) return nullptr;
    // Upright pixels are read in place; other orientations need a turned bitmap first.
    if (picture->orientation() == img::Orientation::up) return fromPixels(picture->pixels()->mat());
    return fromPixels(picture->uprightBitmap().mat());
}

cv::Rect FaceMask::box() const {
    cv::Rect all;
    // Uniting with an empty rectangle changes nothing, so blank channels do not drag the result
    // towards the origin.
    for (const auto& plane : planes_) all |= plane->box;
    return all;
}

cv::Mat FaceMask::channel(int index) const {
    cv::Mat out = cv::Mat::zeros(height_, width_, CV_8UC1);
    // `at` throws for an index outside 0 to 3.
    const Plane& plane = *planes_.at(index);
    if (plane.box.empty()) return out;
    if (plane.values.empty()) out(plane.box).setTo(plane.constant);
    else plane.values.copyTo(out(plane.box));
    return out;
}

std::uint8_t FaceMask::highest(int index) const {
    const Plane& plane = *planes_.at(index);
    if (plane.box.empty()) return 0;
    if (plane.values.empty()) return plane.constant;
    double most = 0;
    cv::minMaxLoc(plane.values, nullptr, &most);
    return static_cast<std::uint8_t>(most);
}

// Only the bytes of kept boxes are written. Anything already in `bgra` outside them would survive,
// which is why callers must pass zeroed pixels of the photo's size.
void FaceMask::expandInto(cv::Mat& bgra) const {
    for (int c = 0; c < 4; ++c) {
        const Plane& plane = *planes_[c];
        if (plane.box.empty()) continue;
        cv::Mat target = bgra(plane.box);
        const cv::Mat source = plane.values.empty() ? cv::Mat(plane.box.size(), CV_8UC1, cv::Scalar(plane.constant))
                                                    : plane.values;
        const int fromTo[] = {0, c};
        // Writes the single source channel into channel c and leaves the other three bytes of each
        // pixel alone.
        cv::mixChannels(&source, 1, &target, 1, fromTo, 1);
    }
}

gpu::TexturePtr FaceMask::texture() const {
    auto texture = RenderingResources::shared().getTextureOf(size());  // zeroed
    cv::Mat pixels(height_, width_, CV_8UC4, texture->data(), texture->bytesPerRow());
    expandInto(pixels);
    return texture;
}

img::ImagePtr FaceMask::picture() const {
    img::Bitmap pixels(width_, height_);  // transparent black
    expandInto(pixels.mat());
    return img::Image::make(std::move(pixels));
}

std::size_t FaceMask::storedBytes() const {
    std::size_t bytes = 0;
    // Sharing is recognised by pointer, so a shared plane counts once, and constant planes count
    // nothing. A grey mask with varied levels in a 200 by 100 box and constant alpha comes to
    // 20000 bytes.
    for (int c = 0; c < 4; ++c)
        if (c == 0 || planes_[c] != planes_[c - 1]) bytes += planes_[c]->values.total();
    return bytes;
}

gpu::TexturePtr textureOf(const FaceMaskPtr& mask) { return mask ? mask->texture() : nullptr; }

img::ImagePtr pictureOf(const FaceMaskPtr& mask) { return mask ? mask->picture() : nullptr; }

// The texture is held weakly, so remembering it does not keep it alive, while the mask is held
// strongly. Each call replaces the previous pair.
gpu::TexturePtr MaskTextureOrigin::make(const FaceMaskPtr& mask) {
    auto texture = textureOf(mask);
    texture_ = texture;
    mask_ = mask;
    return texture;
}

std::optional<cv::Rect> MaskTextureOrigin::zeroOutside(const gpu::TexturePtr& texture) const {
    // Once the remembered texture is gone, `lock` gives null, which cannot equal the non-null
    // argument, so a later texture at the same address is not mistaken for it.
    if (!texture || texture != texture_.lock() || !mask_) return std::nullopt;
    return mask_->box();
}

FaceMaskPtr MaskTextureOrigin::maskOf(const gpu::TexturePtr& texture) const {
    if (texture && texture == texture_.lock()) return mask_;
    // An unknown texture takes the slow path: flush the queue, then scan its pixels.
    return FaceMask::fromTexture(texture);
}

}  // namespace pellix
