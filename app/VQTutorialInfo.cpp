/*
 * Resolves a tutorial's movie to a path on disk, on which the existence test builds, and finds
 * tutorials by header.
 */
#include "app/VQTutorialInfo.hpp"

#include "content/UnZipper.hpp"
#include "platform/cloud/LocationAllowList.hpp"

namespace pellix {

std::optional<std::filesystem::path> VQTutorialInfo::moviePath() const {
    // The uuid wins, so urlVideoPath is read only for records without one.
    if (!uuidString.empty()) return UnZipper::getUnzipDestinationWithUuid(uuidString);
    if (!urlVideoPath) return std::nullopt;
    const auto parts = cloud::parseLocation(*urlVideoPath);
    if (parts && parts->scheme == "file") return std::filesystem::path(parts->path);
    return std::nullopt;
}

bool VQTutorialInfo::movieExists() const {
    // The error code overload makes an unreadable path count as missing instead of throwing.
    std::error_code ec;
    const auto path = moviePath();
    return path && std::filesystem::is_regular_file(*path, ec);
}

void VQTutorialInfo::discardDownloadedMovie() const {
    if (!videoDownloader) return;
    std::error_code ec;
    // Removing a file that is already gone is no error, so repeated calls do no harm.
    std::filesystem::remove(videoDownloader->themeUrl(), ec);
}

std::optional<std::size_t> tutorialIndexFor(const TutorialInfoList& list, const std::string& toolName) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (toolName.find(list[i]->strHeader) != std::string::npos) return i;
    return std::nullopt;
}

}  // namespace pellix
