/*
 * Maps the kinds a picker offers to the platform's identifiers and filters, and builds the record
 * of a picked picture or movie. A movie given by file is first copied into the picked-video
 * folder; that record alone owns a file and deletes it in its destructor.
 */
#include "foundation/PickerMedia.hpp"

#include <cstdio>

#include "platform/core/Console.hpp"

namespace pellix {
namespace fs = std::filesystem;

std::vector<std::string> typeIdentifiers(PickerMediaType type) {
    switch (type) {
        case PickerMediaType::image: return {media::typeImage};
        case PickerMediaType::video: return {media::typeMovie};
        case PickerMediaType::both: break;
    }
    // Reached by `both`, and by a value outside the enumeration.
    return {media::typeImage, media::typeMovie};
}

std::optional<media::MediaFilter> pickerFilter(PickerMediaType type) {
    switch (type) {
        case PickerMediaType::image: return media::MediaFilter::images;
        case PickerMediaType::video: return media::MediaFilter::videos;
        case PickerMediaType::both: break;
    }
    return std::nullopt;
}

std::optional<PickerMediaType> pickerMediaType(int raw) {
    // Relies on `image` being the lowest value and `both` the highest: -1 and 3 give none.
    if (raw < static_cast<int>(PickerMediaType::image) || raw > static_cast<int>(PickerMediaType::both)) return std::nullopt;
    return static_cast<PickerMediaType>(raw);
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
    // These names would make the target the folder itself or its parent instead of a file in it.
    if (name.empty() || name == "." || name == "..") return nullptr;
    // Each record owns its copy: a second movie of the same name gets a numbered name instead of
    // replacing the first one's file, which its record still plays and will delete.
    const fs::path folder = getPickedVideoDirectory();
    fs::path copy = folder / name;
    std::error_code ec;
    // With "clip.mov" taken the copy becomes "clip 2.mov", then "clip 3.mov". An error in `exists`
    // reads as false and ends the loop; `copy_file` then decides.
    for (int number = 2; fs::exists(copy, ec); ++number)
        copy = folder / (name.stem().string() + " " + std::to_string(number) + name.extension().string());
    // Without an overwrite option this fails when the target has appeared meanwhile, so no other
    // record's file is replaced.
    fs::copy_file(url, copy, ec);
    if (ec) {
        core::log("PickerMedia:: cannot copy " + url.string() + ": " + ec.message());
        return nullptr;
    }
    auto video = media::VideoAsset::open(copy);
    if (!video) {
        core::log("PickerMedia:: " + video.error());
        // No record will own this copy, so nothing else would remove it.
        fs::remove(copy, ec);
        return nullptr;
    }
    auto media = initWithVideo(video.value(), std::move(identifier));
    // Set last, on a record that is sure to be returned: from here on the destructor deletes the
    // file.
    media->temporaryFile_ = copy;
    return media;
}

std::string PickerMedia::getMediaMemory() const {
    std::uintmax_t bytes = 0;
    if (image_) {
        const auto encoded = image_->encodeJPEG(1.0);
        if (!encoded) {
            core::log("PickerMedia:: " + encoded.error());
            return "";
        }
        bytes = encoded.value().size();
    } else if (video_) {
        std::error_code ec;
        bytes = fs::file_size(video_->file(), ec);
        if (ec) {
            core::log("PickerMedia:: " + video_->file().string() + ": " + ec.message());
            return "";
        }
    } else {
        return "";
    }
    char text[64];
    // The division is between integers, so 2750000 bytes give "2.000000 MB" and anything below a
    // million gives "0.000000 MB".
    std::snprintf(text, sizeof text, "%f MB", static_cast<double>(bytes / 1000000));
    return text;
}

// Runs when the last owner lets go, so whoever still plays the movie from its copy must hold the
// record, not just the video or the path.
PickerMedia::~PickerMedia() {
    if (temporaryFile_) DDManager::removeFile(*temporaryFile_);
}

fs::path PickerMedia::getPickedVideoDirectory() { return DDManager::folderURL("PickedVideo"); }

}  // namespace pellix
