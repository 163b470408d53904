#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"
#include "platform/media/MediaTypes.hpp"

namespace pellix::media {

// One picture or movie of the library. Its identifier is its path inside the library folder with
// "/" between folders; identifiers never leave the library.
struct MediaAsset {
    std::string localIdentifier;
    std::filesystem::path file;
    MediaType mediaType = MediaType::unknown;
};

// Which kinds a fetch lists.
enum class MediaFilter { images, videos, any };

// The photo library is a folder of pictures (the user's pictures folder for the app); an album
// is a folder inside it.
class PhotoLibrary {
public:
    // The album's folder, made when missing. A name that could leave the library (a separator,
    // "..", a leading dot, control characters) or an empty name is refused.
    static core::Result<std::filesystem::path> albumFolder(const std::string& album);
    // Adds the picture to the album as a new PNG "IMG_<number>.png"; an existing file is never replaced.
    static core::Result<std::filesystem::path> save(const img::Image& image, const std::string& album);

    // The folder that fetches list: the library's own unless another is set (the desktop browses
    // the user's whole pictures folder, or one the user names); none sets the library's back.
    // A folder that is missing or cannot be read makes fetches fail, saying why.
    static void setBrowsedFolder(std::optional<std::filesystem::path> folder);
    static std::filesystem::path browsedFolder();

    // The browsed folder's pictures and movies of the kinds asked for, albums included, oldest first
    // (by the time the file last changed, then by identifier). Hidden files and files of other
    // kinds are left out; a library that cannot be read is an error that says why.
    static core::Result<std::vector<MediaAsset>> fetchAssets(MediaFilter filter);
    // The same for another folder, with identifiers inside that folder.
    static core::Result<std::vector<MediaAsset>> fetchAssets(const std::filesystem::path& folder, MediaFilter filter);
    // The folder a user typed: "~" at the start is the home folder and a relative path is taken
    // from the browsed folder. An error, said for the user, when nothing is there, it is no folder
    // or it cannot be looked at.
    static core::Result<std::filesystem::path> typedFolder(const std::string& typed);
    // The asset of an identifier; none for an identifier that names nothing shown in the library
    // or that would lead out of it.
    static std::optional<MediaAsset> fetchAsset(const std::string& localIdentifier);
};

}  // namespace pellix::media
