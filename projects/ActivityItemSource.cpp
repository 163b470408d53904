#include "projects/ActivityItemSource.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>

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
    std::string url = "file://";
    for (const unsigned char c : absolute) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

}  // namespace pellix
