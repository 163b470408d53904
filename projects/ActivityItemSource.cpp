/*
 * Hands a share sheet a stored title and thumbnail, along with a file URL built by reading the
 * text as a path.
 */
#include "projects/ActivityItemSource.hpp"

#include <filesystem>

#include "platform/net/PercentEncoding.hpp"

namespace pellix {

ActivityItemSource::ActivityItemSource(std::string title, std::string text, img::ImagePtr thumb)
    : title(std::move(title)), text(std::move(text)), thumb(std::move(thumb)) {}

LinkMetadata ActivityItemSource::activityViewControllerLinkMetadata() const { return {title, thumb, fileURL(text)}; }

std::string ActivityItemSource::fileURL(const std::string& path) {
    std::string absolute = path;
    if (!path.empty() && path.front() != '/') {
        std::error_code ec;
        absolute = std::filesystem::absolute(path, ec).string();
    }
    return "file://" + net::percentEncoded(absolute, "/");
}

}  // namespace pellix
