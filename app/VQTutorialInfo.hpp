#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/Downloader.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// One how-to video of the tutorial screens.
struct VQTutorialInfo {
    std::string strHeader;  // also how a tool's screen finds its tutorial
    std::string strDesc;
    std::string uuidString;  // "TutorialVideoNN" for the built-ins, empty for database records
    std::optional<std::string> urlVideoPath;      // the local movie for built-ins, a location otherwise
    std::optional<std::string> urlThumbnailPath;  // database records only
    std::shared_ptr<img::Image> imgThumbnail;
    std::shared_ptr<img::Image> imgBackgroundThumbnail;
    bool boolVideoContent = false;
    std::shared_ptr<Downloader> videoDownloader;  // built-ins only

    // Where the movie is on disk: the unpacked archive for the built-ins, a file location for a
    // database record; none for a record whose video is elsewhere.
    std::optional<std::filesystem::path> moviePath() const;
    bool movieExists() const;
    // A movie unpacked from the record's download that cannot be played is of no use: it is
    // removed, so that the next try downloads it again. A database record's own file stays.
    void discardDownloadedMovie() const;
};

using TutorialInfoList = std::vector<std::shared_ptr<VQTutorialInfo>>;

// The position of a tool's tutorial: the first whose header occurs in the tool's name (so
// "Tavro_Eyes" finds "Eyes"); none when no header does.
std::optional<std::size_t> tutorialIndexFor(const TutorialInfoList& list, const std::string& toolName);

}  // namespace pellix
