#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "platform/media/VideoAsset.hpp"

namespace pellix::media {

// Reads the library's assets for display and use, on a background queue; answers come on that
// queue, never on the main one.
class ImageManager {
public:
    using ImageHandler = std::function<void(core::Result<img::ImagePtr>)>;
    using VideoHandler = std::function<void(core::Result<std::shared_ptr<VideoAsset>>)>;

    static ImageManager& shared();

    // The picture fitted, aspect kept, into a square of the side (the picked-photo fitting rule),
    // upright, at scale 1; for a movie, its first frame fitted the same way.
    void requestImage(const MediaAsset& asset, double side, ImageHandler handler);
    void requestVideo(const MediaAsset& asset, VideoHandler handler);
};

// Gives a picked item's file on a background queue, for one type identifier at a time. The file
// is the library's own: readers copy what they keep.
class ItemProvider {
public:
    using FileHandler = std::function<void(core::Result<std::filesystem::path>)>;

    explicit ItemProvider(MediaAsset asset) : asset_(std::move(asset)) {}
    virtual ~ItemProvider() = default;
    bool hasItemConformingToTypeIdentifier(const std::string& type) const;
    virtual void loadFileRepresentationForTypeIdentifier(const std::string& type, FileHandler handler) const;

private:
    MediaAsset asset_;
};

// One item chosen in the multiple-choice picker.
struct PickerResult {
    std::shared_ptr<ItemProvider> itemProvider;
    std::optional<std::string> assetIdentifier;
};

}  // namespace pellix::media
