/*
 * Runs a picture or file generator from its command line and writes square pictures at three
 * scales. runGenerator checks the arguments and makes the folder before it calls the generator's
 * own function, which may then call writeScaledPictures. That function draws every scale afresh on
 * its own bitmap and passes it to writePicture for encoding as PNG.
 */
#include "tools/support/Generator.hpp"

#include <cstdio>

#include "platform/image/Image.hpp"

namespace pellix::tools {

int runGenerator(int argc, char** argv, const std::function<bool(const std::filesystem::path&)>& write,
                 const std::vector<std::string_view>& later) {
    // The 2 counts the program name and the folder. Because the count must match exactly, a
    // generator that names one later argument can read argv[2] without checking.
    if (argc != 2 + static_cast<int>(later.size())) {
        std::string usage = "<resources folder>";
        for (const auto argument : later) usage.append(" ").append(argument);
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage.c_str());
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    return write(folder) ? 0 : 1;
}

bool writePicture(const std::filesystem::path& folder, const std::string& name, img::Bitmap pixels, double scale) {
    const auto written = img::Image::make(std::move(pixels), scale)->writePNG(folder / name);
    if (!written) std::fprintf(stderr, "cannot write %s: %s\n", name.c_str(), written.error().c_str());
    return static_cast<bool>(written);
}

bool writeScaledPictures(const std::filesystem::path& folder, const std::string& name, double points, double units,
                         const std::function<bool(ui::GraphicsContext&)>& draw) {
    const char* const suffixes[] = {".png", "@2x.png", "@3x.png"};
    for (int scale = 1; scale <= 3; ++scale) {
        const int side = static_cast<int>(points * scale);
        img::Bitmap pixels(side, side);
        // Pixels per drawing unit: 28 points on a 24-unit grid at 3× give 84 / 24 = 3.5.
        auto context = ui::GraphicsContext::forBitmap(pixels, scale * points / units);
        // Drawing must come first, as the context paints into the bitmap that is then moved away.
        if (!draw(context) || !writePicture(folder, name + suffixes[scale - 1], std::move(pixels), scale)) return false;
    }
    return true;
}

}  // namespace pellix::tools
