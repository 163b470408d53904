#include "face/FaceMask.hpp"

#include <opencv2/imgproc.hpp>

#include "render/RenderingResources.hpp"

namespace pellix {

std::shared_ptr<const FaceMask::Plane> FaceMask::planeOf(const cv::Mat& channel) {
    auto plane = std::make_shared<Plane>();
    plane->box = cv::boundingRect(channel);
    if (plane->box.empty()) return plane;
    const cv::Mat inside = channel(plane->box);
    double least = 0, most = 0;
    cv::minMaxLoc(inside, &least, &most);
    if (least == most) plane->constant = static_cast<std::uint8_t>(most);
    else plane->values = inside.clone();
    return plane;
}

std::shared_ptr<const FaceMask> FaceMask::fromPixels(const cv::Mat& bgra) {
    if (bgra.empty() || bgra.type() != CV_8UC4) return nullptr;
    auto mask = std::make_shared<FaceMask>();
    mask->width_ = bgra.cols;
    mask->height_ = bgra.rows;
    cv::Mat previous;
    for (int c = 0; c < 4; ++c) {
        cv::Mat channel;
        cv::extractChannel(bgra, channel, c);
        if (c > 0 && cv::norm(channel, previous, cv::NORM_INF) == 0) mask->planes_[c] = mask->planes_[c - 1];
        else mask->planes_[c] = planeOf(channel);
        previous = std::move(channel);
    }
    return mask;
}

std::shared_ptr<const FaceMask> FaceMask::fromTexture(const gpu::TexturePtr& texture) {
    if (!texture) return nullptr;
    RenderingResources::shared().flushCommandQueue();
    return fromPixels(cv::Mat(texture->height(), texture->width(), CV_8UC4, texture->data(), texture->bytesPerRow()));
}

std::shared_ptr<const FaceMask> FaceMask::fromPicture(const img::ImagePtr& picture) {
    if (!picture || !picture->pixels() || picture->pixels()->empty()) return nullptr;
    if (picture->orientation() == img::Orientation::up) return fromPixels(picture->pixels()->mat());
    return fromPixels(picture->uprightBitmap().mat());
}

cv::Rect FaceMask::box() const {
    cv::Rect all;
    for (const auto& plane : planes_) all |= plane->box;
    return all;
}

cv::Mat FaceMask::channel(int index) const {
    cv::Mat out = cv::Mat::zeros(height_, width_, CV_8UC1);
    const Plane& plane = *planes_.at(index);
    if (plane.box.empty()) return out;
    if (plane.values.empty()) out(plane.box).setTo(plane.constant);
    else plane.values.copyTo(out(plane.box));
    return out;
}

void FaceMask::expandInto(cv::Mat& bgra) const {
    for (int c = 0; c < 4; ++c) {
        const Plane& plane = *planes_[c];
        if (plane.box.empty()) continue;
        cv::Mat target = bgra(plane.box);
        const cv::Mat source = plane.values.empty() ? cv::Mat(plane.box.size(), CV_8UC1, cv::Scalar(plane.constant))
                                                    : plane.values;
        const int fromTo[] = {0, c};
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
    for (int c = 0; c < 4; ++c)
        if (c == 0 || planes_[c] != planes_[c - 1]) bytes += planes_[c]->values.total();
    return bytes;
}

gpu::TexturePtr textureOf(const FaceMaskPtr& mask) { return mask ? mask->texture() : nullptr; }

img::ImagePtr pictureOf(const FaceMaskPtr& mask) { return mask ? mask->picture() : nullptr; }

}  // namespace pellix
