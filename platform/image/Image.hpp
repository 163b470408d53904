#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"

namespace pellix::core {
class StagedFiles;
}  // namespace pellix::core

namespace pellix::img {

// How stored pixels are turned to show the picture upright; raw values as the photo
// frameworks number them (not the EXIF numbers).
enum class Orientation : int {
    up = 0,
    down = 1,           // turned 180°
    left = 2,           // shown turned 90° counter-clockwise
    right = 3,          // shown turned 90° clockwise
    upMirrored = 4,
    downMirrored = 5,
    leftMirrored = 6,
    rightMirrored = 7,
};

Orientation orientationFromExif(int exifValue);  // 1…8; anything else is up
bool swapsAxes(Orientation o);

// An immutable picture: pixels, a scale (pixels per point) and an orientation.
class Image {
public:
    static std::shared_ptr<Image> make(std::shared_ptr<const Bitmap> pixels, double scale = 1.0,
                                       Orientation orientation = Orientation::up);
    static std::shared_ptr<Image> make(Bitmap pixels, double scale = 1.0, Orientation orientation = Orientation::up);

    // PNG or JPEG bytes; a JPEG's or PNG's EXIF orientation becomes the picture's orientation.
    static core::Result<std::shared_ptr<Image>> decode(std::span<const std::uint8_t> bytes, double scale = 1.0);
    static core::Result<std::shared_ptr<Image>> load(const std::filesystem::path& path, double scale = 1.0);

    // Size in points, as shown (width and height swapped for the quarter-turn orientations).
    core::Size2D size() const;
    double scale() const { return scale_; }
    Orientation orientation() const { return orientation_; }
    const std::shared_ptr<const Bitmap>& pixels() const { return pixels_; }
    int pixelWidth() const { return pixels_->width(); }    // as stored
    int pixelHeight() const { return pixels_->height(); }

    // The pixels turned upright, at full pixel resolution.
    Bitmap uprightBitmap() const;
    // The same picture with other metadata, sharing the pixels.
    std::shared_ptr<Image> withScale(double scale) const;
    std::shared_ptr<Image> withOrientation(Orientation orientation) const;

    core::Result<std::vector<std::uint8_t>> encodePNG() const;
    core::Result<std::vector<std::uint8_t>> encodeJPEG(double quality) const;  // quality 0…1
    core::Result<bool> writePNG(const std::filesystem::path& path) const;
    // The same, as one of files that appear together (once `files` commits).
    core::Result<bool> writePNG(const std::filesystem::path& path, core::StagedFiles& files) const;

private:
    Image(std::shared_ptr<const Bitmap> pixels, double scale, Orientation orientation);

    std::shared_ptr<const Bitmap> pixels_;
    double scale_;
    Orientation orientation_;
};

using ImagePtr = std::shared_ptr<Image>;

// Turns stored pixels upright for an orientation.
Bitmap drawUpright(const Bitmap& stored, Orientation orientation);

}  // namespace pellix::img
