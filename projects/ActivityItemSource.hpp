#pragma once
#include <string>

#include "platform/image/Image.hpp"

namespace pellix {

// The preview a share sheet shows for an item: a title, an icon and the address it stands for.
struct LinkMetadata {
    std::string title;
    img::ImagePtr icon;
    std::string originalURL;
};

// A text offered to a share sheet with a subject and a link preview.
class ActivityItemSource {
public:
    ActivityItemSource(std::string title, std::string text, img::ImagePtr thumb);

    std::string title;
    std::string text;
    img::ImagePtr thumb;

    const std::string& activityViewControllerPlaceholderItem() const { return text; }
    // The same text for every kind of activity.
    const std::string& itemForActivityType(const std::string& activityType) const { return text; }
    const std::string& subjectForActivityType(const std::string& activityType) const { return title; }
    // The original address is the file URL of the path held in the text.
    LinkMetadata activityViewControllerLinkMetadata() const;

    // "file://" and the path with the bytes a URL path cannot hold percent-encoded.
    static std::string fileURL(const std::string& path);
};

}  // namespace pellix
