/*
 * Sorts files into images and movies by their extension alone, without opening them, and gives
 * each kind the identifier that item providers compare. Other files are unknown and have an empty
 * identifier.
 */
#include "platform/media/MediaTypes.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace pellix::media {

MediaType mediaTypeOfFile(const std::string& fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    // Lower case lets "A.JPG" match; taking unsigned char keeps non-ASCII bytes from reaching
    // tolower as negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* e : {".jpg", ".jpeg", ".png"})
        if (extension == e) return MediaType::image;
    for (const char* e : {".mp4", ".mov", ".m4v", ".avi", ".mkv"})
        if (extension == e) return MediaType::video;
    return MediaType::unknown;
}

const char* typeIdentifier(MediaType type) {
    switch (type) {
        case MediaType::image: return typeImage;
        case MediaType::video: return typeMovie;
        case MediaType::unknown: break;
    }
    return "";
}

}  // namespace pellix::media
