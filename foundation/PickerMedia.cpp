#include "foundation/PickerMedia.hpp"

#include "platform/core/Console.hpp"

namespace pellix {
namespace fs = std::filesystem;

std::vector<std::string> typeIdentifiers(PickerMediaType type) {
    switch (type) {
        case PickerMediaType::image: return {media::typeImage};
        case PickerMediaType::video: return {media::typeMovie};
        case PickerMediaType::both: break;
    }
    return {media::typeImage, media::typeMovie};
}

std::shared_ptr<PickerMedia> PickerMedia::initWithImage(img::ImagePtr image, std::optional<std::string> identifier) {
    std::shared_ptr<PickerMedia> media(new PickerMedia);
    media->image_ = std::move(image);
    media->identifier_ = std::move(identifier);
    return media;
}

std::shared_ptr<PickerMedia> PickerMedia::initWithVideo(std::shared_ptr<media::VideoAsset> video,
                                                        std::optional<std::string> identifier) {
    std::shared_ptr<PickerMedia> media(new PickerMedia);
    media->video_ = std::move(video);
    media->identifier_ = std::move(identifier);
    return media;
}

std::shared_ptr<PickerMedia> PickerMedia::initWithVideoUrl(const fs::path& url, std::optional<std::string> identifier) {
    const fs::path name = url.filename();
    if (name.empty() || name == "." || name == "..") return nullptr;
    // Each record owns its copy: a second movie of the same name gets a numbered name instead of
    // replacing the first one's file, which its record still plays and will delete.
    const fs::path folder = getPickedVideoDirectory();
    fs::path copy = folder / name;
    std::error_code ec;
    for (int number = 2; fs::exists(copy, ec); ++number)
        copy = folder / (name.stem().string() + " " + std::to_string(number) + name.extension().string());
    fs::copy_file(url, copy, ec);
    if (ec) {
        core::log("PickerMedia:: cannot copy " + url.string() + ": " + ec.message());
        return nullptr;
    }
    auto video = media::VideoAsset::open(copy);
    if (!video) {
        core::log("PickerMedia:: " + video.error());
        fs::remove(copy, ec);
        return nullptr;
    }
    auto media = initWithVideo(video.value(), std::move(identifier));
    media->temporaryFile_ = copy;
    return media;
}

PickerMedia::~PickerMedia() {
    if (temporaryFile_) DDManager::removeFile(*temporaryFile_);
}

fs::path PickerMedia::getPickedVideoDirectory() { return DDManager::folderURL("PickedVideo"); }

}  // namespace pellix
