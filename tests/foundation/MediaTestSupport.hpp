#pragma once
// What the picker, alert and indicator tests share: a key window with a screen stack, pictures
// written into the photo library folder, and rendering the window for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

// A phone-sized key window whose root is a navigation stack (or, when asked, a plain screen).
struct Scene {
    explicit Scene(bool navigationRoot = true) {
        window = std::make_shared<ui::Window>(core::Rect2D{{0, 0}, {390, 844}});
        window->setSafeAreaInsets({47, 0, 34, 0});
        screen = std::make_shared<ui::ViewController>();
        screen->view().setBackgroundColor(ui::Color{0.93, 0.91, 0.95, 1});
        if (navigationRoot) {
            navigation = std::make_shared<ui::NavigationController>(screen);
            window->setRootViewController(navigation);
        } else {
            window->setRootViewController(screen);
        }
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    ~Scene() {
        core::RunLoop::runFor(1);  // lets presentations end before the window goes
        ui::Application::shared().removeWindow(window.get());
    }
    void settle(double seconds = 1) {
        core::RunLoop::runFor(seconds);
        window->layoutIfNeeded();
    }
    void writePNG(const std::string& name) {
        window->layoutIfNeeded();
        auto frame = ui::Compositor::render(*window, 2, true);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(img::Image::make(std::move(*frame), 2)->writePNG(outputPath(name)));
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;
};

// A photo of the real portrait at a size, as a JPEG in the library; with an EXIF orientation
// (1…8) the stored pixels are those of the upright picture turned back, as cameras store them.
inline std::filesystem::path writeLibraryPhoto(const std::string& name, int width, int height, int exif = 1,
                                               const img::Bitmap* source = nullptr) {
    const auto path = core::Paths::pictures() / name;
    std::filesystem::create_directories(path.parent_path());
    cv::Mat pixels(height, width, CV_8UC4, cv::Scalar(60, 120, 200, 255));
    if (source) cv::resize(source->mat(), pixels, {width, height}, 0, 0, cv::INTER_AREA);
    // A marker in the top-left corner of the upright picture.
    cv::rectangle(pixels, cv::Rect(0, 0, std::max(1, width / 4), std::max(1, height / 4)), cv::Scalar(0, 0, 255, 255), -1);
    cv::Mat stored = pixels;
    if (exif == 6) cv::rotate(pixels, stored, cv::ROTATE_90_COUNTERCLOCKWISE);  // shown turned clockwise
    auto jpeg = img::Image::make(img::Bitmap(stored.clone()))->encodeJPEG(0.9);
    EXPECT_TRUE(jpeg.ok());
    std::vector<std::uint8_t> bytes = jpeg.value();
    if (exif != 1) {
        // APP1 "Exif" with a little-endian TIFF holding one entry: orientation.
        const std::uint8_t app1[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                     1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(exif), 0, 0, 0,
                                     0, 0, 0, 0};
        bytes.insert(bytes.begin() + 2, std::begin(app1), std::end(app1));
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace pellix::test
