#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/DispatchQueue.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/image/Image.hpp"
#include "platform/support/ZVKeyedContext.hpp"
#include "platform/ui/Screen.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/ProjectStore.hpp"
#include "projects/StorageSpace.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

// A picture of one colour (BGR) with a gradient row, so PNG files are not trivially small.
inline img::ImagePtr solidPicture(int width, int height, cv::Scalar bgr, double scale = 1.0) {
    img::Bitmap pixels(width, height);
    pixels.mat().setTo(cv::Scalar(bgr[0], bgr[1], bgr[2], 255));
    for (int x = 0; x < width; ++x) pixels.row(0)[4 * x] = static_cast<std::uint8_t>(x % 256);
    return img::Image::make(std::move(pixels), scale);
}

// Pixel size of a PNG file, or nothing when it cannot be read.
inline std::optional<cv::Size> pixelSize(const std::filesystem::path& file) {
    auto loaded = img::Image::load(file);
    if (!loaded) return std::nullopt;
    return cv::Size(loaded.value()->pixelWidth(), loaded.value()->pixelHeight());
}

// The blue, green and red of a file's middle pixel.
inline cv::Vec4b middlePixel(const std::filesystem::path& file) {
    auto loaded = img::Image::load(file);
    if (!loaded) return {};
    const auto& m = loaded.value()->pixels()->mat();
    return m.at<cv::Vec4b>(m.rows / 2, m.cols / 2);
}

// Lets every picture write land and every completion run.
inline void settlePictureWrites() {
    for (int round = 0; round < 3; ++round) {
        PictureFileWriter::shared().flush();
        core::RunLoop::runUntilIdle();
    }
}

// Forgets the open store, as a new run of the app would start without it.
inline void reopenStore() { support::ZVKeyedContext::sharedInstance().closeContextForKey(kCoreDataModelsKey); }

// The documents volume has this much free space (none known: nullopt) while alive; a full or a
// roomy disk is not the test machine's to decide.
class ScopedFreeSpace {
public:
    explicit ScopedFreeSpace(std::optional<std::uint64_t> bytes) {
        StorageSpace::setReader([bytes](const std::filesystem::path&) { return bytes; });
    }
    ~ScopedFreeSpace() { StorageSpace::setReader(nullptr); }
    ScopedFreeSpace(const ScopedFreeSpace&) = delete;
    ScopedFreeSpace& operator=(const ScopedFreeSpace&) = delete;
};

// Runs on a device of the given kind, screen size (points) and scale while alive, as a host sets it.
class ScopedDevice {
public:
    ScopedDevice(ui::UserInterfaceIdiom idiom, core::Size2D screenSize, double scale)
        : saved_(ui::Device::current().profile()) {
        auto profile = saved_;
        profile.idiom = idiom;
        profile.screenSize = screenSize;
        profile.scale = scale;
        ui::Device::current().applyProfile(profile);
    }
    ~ScopedDevice() { ui::Device::current().applyProfile(saved_); }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

private:
    ui::DeviceProfile saved_;
};

// Each test gets its own Documents folder and store, on a phone with a 2x screen.
class ProjectStoreFixture : public ::testing::Test {
protected:
    ProjectStoreFixture() : device_(ui::UserInterfaceIdiom::phone, {375, 667}, 2) {}
    ~ProjectStoreFixture() override {
        settlePictureWrites();
        reopenStore();
    }

    TempRoot root_;
    ScopedDevice device_;
};

}  // namespace pellix::test
