#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "content/ZipExtractor.hpp"
#include "platform/core/Result.hpp"

namespace pellix {

// Names where a tutorial's video archive lives on the content server, where it is kept while it
// downloads and where its movie is unpacked (all in the Documents folder "TutorialVideos"), and
// unpacks it there.
class UnZipper {
public:
    // The content server's base with "TutorialVideos/<uuid>.zip"; none when the base forms no
    // location or the identifier could lead elsewhere.
    static std::optional<std::string> getRemoteURLWithUuid(const std::string& uuid);
    // Documents/TutorialVideos/<uuid>.mov, making the folder when it is missing.
    static std::filesystem::path getUnzipDestinationWithUuid(const std::string& uuid);
    // Documents/TutorialVideos/<uuid>.zip, making the folder when it is missing.
    static std::filesystem::path localZipURL(const std::string& uuid);

    // Unpacks the local archive's movie into the folder, unless the movie is there already (then the
    // archive stays), and removes the archive. An archive that holds anything but the movie, holds
    // no movie or expands past the caps of `ZipRules` is an error and writes nothing (see
    // extractZip); `failure`, when given, hears where an error lay.
    static core::Result<bool> unzip(const std::string& uuid, bool overwrite = false, UnpackFailure* failure = nullptr);
    // The most bytes an archive that `unzip` would unpack for the identifier can take: a download
    // past it is no tutorial archive.
    static std::uint64_t maximumArchiveBytes(const std::string& uuid);
};

}  // namespace pellix
