#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <opencv2/core.hpp>

#include "platform/core/Geometry.hpp"
#include "platform/gpu/Texture.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// A face's part mask kept small. A mask is a photo-sized BGRA picture that is blank away from
// its part and whose channels mostly repeat one another (white is the part; the alpha is opaque
// over the box the mask was made in). Each channel is kept as the box of its non-zero values,
// and inside that box either the values or, when they are all the same, that one value; a
// channel equal to the one before shares it. What is given back is the picture as it was kept,
// to the byte.
class FaceMask {
public:
    // From the mask's photo-sized premultiplied BGRA pixels (CV_8UC4); none for no pixels.
    static std::shared_ptr<const FaceMask> fromPixels(const cv::Mat& bgra);
    // From a texture, once the work queued on it is done; none for no texture.
    static std::shared_ptr<const FaceMask> fromTexture(const gpu::TexturePtr& texture);
    // The mask of a photo of size `photo` whose values all lie in a part of it at `origin`: from
    // that part's pixels (or texture), zero everywhere else. None for no pixels, or a part that
    // does not lie inside the photo.
    static std::shared_ptr<const FaceMask> fromPart(const cv::Mat& bgra, cv::Point origin, cv::Size photo);
    static std::shared_ptr<const FaceMask> fromTexturePart(const gpu::TexturePtr& texture, cv::Point origin, cv::Size photo);
    // The opaque grey mask of a photo of size `photo` (each colour channel the grey level, the
    // alpha opaque over the whole photo) whose grey levels lie in a part of it at `origin`: from
    // that part's levels (CV_8UC1), black everywhere else. The same mask as `fromPixels` of its
    // photo-sized pixels, without making them. None for a part that does not lie inside the photo.
    static std::shared_ptr<const FaceMask> fromOpaqueGreyPart(const cv::Mat& grey, cv::Point origin, cv::Size photo);
    // From a picture's upright pixels; none for no picture or one without pixels.
    static std::shared_ptr<const FaceMask> fromPicture(const img::ImagePtr& picture);

    int width() const { return width_; }  // the photo's size in pixels
    int height() const { return height_; }
    core::Size2D size() const { return {double(width_), double(height_)}; }
    // The smallest rectangle outside which every channel is zero.
    cv::Rect box() const;
    // The smallest rectangle outside which one channel is zero.
    cv::Rect channelBox(int index) const { return planes_.at(index)->box; }

    // One channel (0 blue, 1 green, 2 red, 3 alpha) at the photo's size.
    cv::Mat channel(int index) const;
    // The highest value of one channel; 0 for a blank one.
    std::uint8_t highest(int index) const;
    // The mask at the photo's size, for a pass that samples it: a new texture, or a picture.
    gpu::TexturePtr texture() const;
    img::ImagePtr picture() const;

    // The bytes the mask keeps.
    std::size_t storedBytes() const;

private:
    struct Plane {
        cv::Rect box;      // every non-zero value lies in it
        cv::Mat values;    // box-sized, CV_8UC1; empty when the box holds `constant` throughout
        std::uint8_t constant = 0;
    };
    // The plane of a channel of the part of the mask at `origin`, all of it zero outside the part.
    static std::shared_ptr<const Plane> planeOf(const cv::Mat& channel, cv::Point origin);
    // Writes the kept channels into photo-sized BGRA pixels that are zero to begin with.
    void expandInto(cv::Mat& bgra) const;

    int width_ = 0, height_ = 0;
    std::array<std::shared_ptr<const Plane>, 4> planes_;
};

using FaceMaskPtr = std::shared_ptr<const FaceMask>;

// The photo-sized texture or picture of a mask that may be missing (none then).
gpu::TexturePtr textureOf(const FaceMaskPtr& mask);
img::ImagePtr pictureOf(const FaceMaskPtr& mask);

// The texture a pass made from a face's mask, remembered with that mask. Passes sample their mask
// textures and never draw into them: while a pass keeps that texture, the mask it holds is the one
// it was made from, and giving it back to the face needs no reading of the texture.
class MaskTextureOrigin {
public:
    // The mask's photo-sized texture (none for no mask), remembered as made from it.
    gpu::TexturePtr make(const FaceMaskPtr& mask);
    // The mask `texture` holds: the one it was made from when it is the texture made last, else
    // read from it (none for no texture).
    FaceMaskPtr maskOf(const gpu::TexturePtr& texture) const;
    // For the texture made last, the box outside which its every byte is zero (empty when all
    // are); none for any other texture.
    std::optional<cv::Rect> zeroOutside(const gpu::TexturePtr& texture) const;

private:
    std::weak_ptr<const gpu::Texture> texture_;
    FaceMaskPtr mask_;
};

}  // namespace pellix
