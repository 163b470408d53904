#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/DDManager.hpp"
#include "platform/image/Image.hpp"
#include "platform/media/MediaTypes.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "platform/media/VideoAsset.hpp"

namespace pellix {

// Which kinds a picker offers, by raw value.
enum class PickerMediaType : int { image = 0, video = 1, both = 2 };

// The type identifiers the classic picker offers for a kind: pictures, movies, or both in that order.
std::vector<std::string> typeIdentifiers(PickerMediaType type);
// The photo picker's filter for a kind: pictures, movies, or none (everything) for both.
std::optional<media::MediaFilter> pickerFilter(PickerMediaType type);
// The kind of a raw value; none outside 0…2.
std::optional<PickerMediaType> pickerMediaType(int raw);

// One picked picture or movie, as the picker hands it to its delegate: the picture or the movie
// asset, the photo library's identifier when the picker gave one, and, for a movie copied out of
// the picker's hands, the copy in the picked-video folder.
class PickerMedia {
public:
    static std::shared_ptr<PickerMedia> initWithImage(img::ImagePtr image, std::optional<std::string> photoLibraryAssetIdentifier);
    static std::shared_ptr<PickerMedia> initWithVideo(std::shared_ptr<media::VideoAsset> video,
                                                      std::optional<std::string> photoLibraryAssetIdentifier);
    // Copies the movie file into the picked-video folder under its own name (numbered when a live
    // copy has that name); none when the copy or the movie fails. The copy goes with the record.
    static std::shared_ptr<PickerMedia> initWithVideoUrl(const std::filesystem::path& url, std::optional<std::string> identifier);

    // Documents/"PickedVideo", made when missing.
    static std::filesystem::path getPickedVideoDirectory();

    ~PickerMedia();
    PickerMedia(const PickerMedia&) = delete;
    PickerMedia& operator=(const PickerMedia&) = delete;

    const img::ImagePtr& image() const { return image_; }
    const std::shared_ptr<media::VideoAsset>& video() const { return video_; }
    bool isVideo() const { return video_ != nullptr; }
    const std::optional<std::string>& photoLibraryAssetIdentifier() const { return identifier_; }
    const std::optional<std::filesystem::path>& temporaryFile() const { return temporaryFile_; }
    // `image` for a picture, `video` for a movie.
    PickerMediaType getMediaType() const { return video_ ? PickerMediaType::video : PickerMediaType::image; }
    // The size in whole megabytes (10^6 bytes, the fraction dropped) as "%f MB": a picture's JPEG
    // encoding at full quality, a movie's file. Empty (said on the console) when it cannot be told.
    std::string getMediaMemory() const;

private:
    PickerMedia() = default;
    img::ImagePtr image_;
    std::shared_ptr<media::VideoAsset> video_;
    std::optional<std::string> identifier_;
    std::optional<std::filesystem::path> temporaryFile_;
};

}  // namespace pellix
