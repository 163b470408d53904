#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/Image.hpp"
#include "platform/media/PHAssetLibrarySave.hpp"

namespace pellix {

// Saves pictures into the app's own album of the photo library, through one album saver.
class PhotoLibraryManager {
public:
    static constexpr const char* albumName = "Sorvane";
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    PhotoLibraryManager() { initialize(); }
    void initialize() {}

    // Answers on the main queue with no error once saved, or with the saver's error.
    void saveContentToPhotoLibrary(img::ImagePtr image, Completion completion = {});
    // The album saver, made on first use.
    media::PHAssetLibrarySave& albumSaver();

private:
    std::unique_ptr<media::PHAssetLibrarySave> saver_;
};

}  // namespace pellix
