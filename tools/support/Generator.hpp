#pragma once
// What the build-time generators share: checking their call and making their output folder, and
// writing pictures, at one scale or at 1×, 2× and 3×.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/Bitmap.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace pellix::tools {

// A generator's main: the call must name the resources folder and then the `later` arguments (as
// the usage line shows them); the folder is made and `write` runs on it. Answers the exit code: 2
// for a wrong call, 1 when the folder cannot be made or `write` fails, else 0.
int runGenerator(int argc, char** argv, const std::function<bool(const std::filesystem::path& folder)>& write,
                 const std::vector<std::string_view>& later = {});

// Writes the picture, of `scale` pixels a point, as the PNG file `name` of the folder; false, with
// the reason printed, when it cannot.
bool writePicture(const std::filesystem::path& folder, const std::string& name, img::Bitmap pixels, double scale = 1);

// Draws a square picture `points` a side at 1×, 2× and 3× into "<name>.png", "<name>@2x.png" and
// "<name>@3x.png". `draw` paints on a context `units` across the picture; false when it draws
// nothing (it prints why) or a file cannot be written.
bool writeScaledPictures(const std::filesystem::path& folder, const std::string& name, double points, double units,
                         const std::function<bool(ui::GraphicsContext&)>& draw);

}  // namespace pellix::tools
