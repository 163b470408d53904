#pragma once
#include <string>

namespace pellix::media {

// The type identifiers pickers and item providers speak of.
inline constexpr const char* typeImage = "public.image";
inline constexpr const char* typeMovie = "public.movie";

enum class MediaType { unknown = 0, image = 1, video = 2 };

// What a file of the library holds, by its extension (pictures: jpg, jpeg, png; movies: mp4,
// mov, m4v, avi, mkv); anything else is unknown and not shown.
MediaType mediaTypeOfFile(const std::string& fileName);
const char* typeIdentifier(MediaType type);

}  // namespace pellix::media
