#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/image/Image.hpp"

namespace pellix::media {

// The support framework's album saver: adds a picture to a named album of the photo library.
class PHAssetLibrarySave {
public:
    using Completion = std::function<void(bool success, const std::optional<std::string>& error)>;

    // Writes on a queue of its own and answers on the main queue.
    void saveToAlbum(const std::string& albumName, img::ImagePtr image, Completion completion);
};

}  // namespace pellix::media
