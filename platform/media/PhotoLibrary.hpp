#pragma once
#include <filesystem>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"

namespace pellix::media {

// The photo library is a folder of pictures (the user's pictures folder for the app); an album
// is a folder inside it.
class PhotoLibrary {
public:
    // The album's folder, made when missing. A name that could leave the library (a separator,
    // "..", a leading dot, control characters) or an empty name is refused.
    static core::Result<std::filesystem::path> albumFolder(const std::string& album);
    // Adds the picture to the album as a new PNG "IMG_<number>.png"; an existing file is never replaced.
    static core::Result<std::filesystem::path> save(const img::Image& image, const std::string& album);
};

}  // namespace pellix::media
